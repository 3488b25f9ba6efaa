// The program's name: the title of its main window and of message boxes that
// have none of their own, and the creator named in the files it writes.
#pragma once

#include <QString>

namespace tablovane {

inline constexpr char kApplicationTitle[] = "Kolvex Tablovane";

inline QString applicationTitle()
{
    return QString::fromLatin1(kApplicationTitle);
}

} // namespace tablovane
