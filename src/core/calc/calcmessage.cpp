// Calculation messages from the string table.
#include "core/calc/calcmessage.h"

namespace tablovane {

CalcMessage calcMessage(int languageOffset, int id, const QStringList &args)
{
    return {id, fillMessage(languageOffset, id, args), Message(id, args)};
}

QString numberedText(const Message &failure, int languageOffset)
{
    return failure.text(languageOffset) + u'\n' + QString::number(failure.id());
}

} // namespace tablovane
