// Calculation messages from the string table.
#include "calcmessage.h"

namespace tablovane {

CalcMessage calcMessage(int languageOffset, int id, const QStringList &args)
{
    return {id, fillMessage(languageOffset, id, args), Message(id, args)};
}

} // namespace tablovane
