// Messages turned into text from the string table.
#include "core/common/failure.h"

#include "core/i18n/stringtable.h"

namespace tablovane {

QString fillMessage(Language language, StringId id, const QStringList &args)
{
    const QString pattern = StringTable::builtIn().text(language, id);
    QString text;
    text.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                text += args[n - 1];
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

QString Message::text(Language language) const
{
    if (isEmpty())
        return QString();
    QString text = fillMessage(language, m_id, m_args);
    for (const Message &detail : m_details)
        text += u'\n' + detail.text(language);
    return text;
}

} // namespace tablovane
