// How the failures of the calculations are put into words: the failure's
// string id is also the number shown with it.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QString>
#include <QStringList>

namespace tablovane {

// How a failed stock calculation or report is told, in the window and by the
// tool alike: the message, a line break and its number.
QString numberedText(const Message &failure, Language language);

// How a failed class table is shown: "Error # ", its number, " " and its
// description.
QString classTableFailureText(const Message &failure, Language language);

} // namespace tablovane
