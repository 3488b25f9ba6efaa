// Calculation messages from the string table.
#include "calcmessage.h"

#include "i18n/stringtable.h"

namespace tablovane {

CalcMessage calcMessage(int languageOffset, int id, const QStringList &args)
{
    // Fill %1, %2 ... in one pass, so a "%2" inside a file name is never
    // taken for a placeholder.
    const QString pattern = StringTable::builtIn().text(languageOffset, id);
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
    return {id, text};
}

} // namespace tablovane
