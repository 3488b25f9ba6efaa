// String table loading and lookup.
#include "core/i18n/stringtable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace tablovane {

bool isLanguageOffset(int offset)
{
    for (const Language &l : kLanguages)
        if (l.offset == offset)
            return true;
    return false;
}

const StringTable &StringTable::builtIn()
{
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
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        if (cols.size() != 12)
            continue;
        bool ok = false;
        const int id = cols[0].toInt(&ok);
        if (!ok || id < 1 || id > 999 || !identifier.match(cols[1]).hasMatch())
            continue;
        m_names.insert(id, cols[1]);
        for (int i = 0; i < 10; ++i)
            m_entries.insert(kLanguages[i].offset + id, cols[i + 2]);
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
}

QString StringTable::text(int languageOffset, int id) const
{
    if (!isLanguageOffset(languageOffset))
        return QString();
    return m_entries.value(languageOffset + id);
}

bool StringTable::contains(int languageOffset, int id) const
{
    return isLanguageOffset(languageOffset) && m_entries.contains(languageOffset + id);
}

QList<int> StringTable::ids() const
{
    return m_ids;
}

QString StringTable::name(int id) const
{
    return m_names.value(id);
}

} // namespace tablovane
