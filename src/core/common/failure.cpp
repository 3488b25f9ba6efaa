// Messages turned into text from the string table.
#include "core/common/failure.h"

#include "core/i18n/stringtable.h"

namespace tablovane {

namespace {

// `pattern` with %1, %2 ... replaced in one pass by what `argument(n - 1)`
// gives for the n-th of `count` arguments.
template <typename ArgumentText>
QString fill(const QString &pattern, qsizetype count, ArgumentText argument)
{
    QString text;
    text.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Only one digit is read after '%', so "%12" is %1 followed by '2', and at most nine
        // arguments can be filled. "%0" and a number above `count` are copied as they are.
        // Argument text is not scanned again.
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= count) {
                text += argument(n - 1);
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

} // namespace

QString fillMessage(Language language, StringId id, const QStringList &args)
{
    return fill(StringTable::builtIn().text(language, id), args.size(),
                [&](qsizetype i) -> const QString & { return args[i]; });
}

QString Message::text(Language language) const
{
    // A message with id None that is not a literal gives empty text, even when it has details.
    if (isEmpty())
        return QString();
    // Arguments are messages too, rendered recursively in the same language. Each detail is also
    // rendered recursively, with its own details, and put on a new line.
    QString text = m_isLiteral ? m_text
                               : fill(StringTable::builtIn().text(language, m_id), m_args.size(),
                                      [&](qsizetype i) { return m_args[i].text(language); });
    for (const Message &detail : m_details)
        text += u'\n' + detail.text(language);
    return text;
}

} // namespace tablovane
