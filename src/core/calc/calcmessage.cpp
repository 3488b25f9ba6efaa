// Calculation messages from the string table.
#include "core/calc/calcmessage.h"

namespace tablovane {

CalcMessage calcMessage(Language language, StringId id, const QStringList &args)
{
    return {id, fillMessage(language, id, args), Message(id, args)};
}

QString numberedText(const Message &failure, Language language)
{
    return failure.text(language) + u'\n' + QString::number(stringIdNumber(failure.id()));
}

} // namespace tablovane
