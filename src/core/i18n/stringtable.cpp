// String table loading and lookup.
#include "core/i18n/stringtable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace tablovane {

const StringTable &StringTable::builtIn()
{
    // Built once, on the first call, by the language's static initialization. Files load in name
    // order, so a later file's row replaces an earlier one's for the same id. A file that cannot
    // be opened is skipped without notice.
    static const StringTable table = [] {
        StringTable t;
        QDir dir(QStringLiteral(":/tablovane/i18n"));
        const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                t.addTable(QString::fromUtf8(f.readAll()));
        }
        return t;
    }();
    return table;
}

void StringTable::addTable(const QString &tsvUtf8)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QStringList lines = tsvUtf8.split(u'\n');
    for (QString line : lines) {
        // Lines are split at LF, and dropping a trailing CR makes CR LF files read the same.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        // Exactly 12 columns are needed (id, name, ten texts), so a tab inside a text makes the
        // row too wide and skips it.
        if (cols.size() != 12)
            continue;
        bool ok = false;
        const int id = cols[0].toInt(&ok);
        if (!ok || id < 1 || id > 999 || !identifier.match(cols[1]).hasMatch())
            continue;
        const auto stringId = static_cast<StringId>(id);
        m_names.insert(stringId, cols[1]);
        // Column i + 2 holds language i of kLanguages, stored under its offset plus the id: id 105
        // in German is key 3105.
        for (int i = 0; i < 10; ++i)
            m_entries.insert(languageOffset(kLanguages[i].language) + id, cols[i + 2]);
        // Each id is kept once, in the order first seen, even when a later row replaces its texts.
        if (!m_ids.contains(stringId))
            m_ids.append(stringId);
    }
}

// An id is below 1000, so a language's offset and an id add up to one key.
static int entryKey(Language language, StringId id)
{
    const int number = stringIdNumber(id);
    // Ids outside 1 to 999 map to -1, which addTable never stores, so text returns empty and
    // contains returns false.
    return number >= 1 && number <= 999 ? languageOffset(language) + number : -1;
}

QString StringTable::text(Language language, StringId id) const
{
    return m_entries.value(entryKey(language, id));
}

bool StringTable::contains(Language language, StringId id) const
{
    return m_entries.contains(entryKey(language, id));
}

QList<StringId> StringTable::ids() const
{
    return m_ids;
}

QString StringTable::name(StringId id) const
{
    return m_names.value(id);
}

} // namespace tablovane
