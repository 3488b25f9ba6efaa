// Calculation messages from the string table.
#include "core/calc/calcmessage.h"

namespace tablovane {

// Turns a message into display text with its string-table number, either appended on a new line or
// wrapped in the error-number message.
QString numberedText(const Message &failure, Language language)
{
    return failure.text(language) + u'\n' + QString::number(stringIdNumber(failure.id()));
}

QString classTableFailureText(const Message &failure, Language language)
{
    return Message(Msg::ErrorNumber, {QString::number(stringIdNumber(failure.id())), failure.text(language)})
        .text(language);
}

} // namespace tablovane
