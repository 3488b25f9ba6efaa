// A message of a calculation: its string id (also the number shown with
// it) and its text in the user's language with the details filled in.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QString>
#include <QStringList>

namespace tablovane {

struct CalcMessage
{
    StringId id = StringId::None;
    QString text;
    Message message; // the same as a value, for showing in another language
    bool isEmpty() const { return id == StringId::None; }
};

// The string `id` at `language` with %1, %2 ... replaced by `args`.
CalcMessage calcMessage(Language language, StringId id, const QStringList &args = {});

// How a failed stock calculation or report is told, in the window and by the
// tool alike: the message, a line break and its number.
QString numberedText(const Message &failure, Language language);

} // namespace tablovane
