// Calculation messages from the string table.
#include "calcmessage.h"

#include "i18n/stringtable.h"

namespace tablovane {

CalcMessage calcMessage(int languageOffset, int id, const QStringList &args)
{
    QString text = StringTable::builtIn().text(languageOffset, id);
    for (const QString &arg : args)
        text = text.arg(arg);
    return {id, text};
}

} // namespace tablovane
