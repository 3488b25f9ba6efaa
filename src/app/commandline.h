// The desktop program's command line: --help and --version, answered before
// any window is made, and the program file to open at start-up.
#pragma once

#include <QString>
#include <QStringList>

namespace tablovane {

// Prints the help or the version on standard output when they are all that
// was asked for (the manual page is made from them); false otherwise.
bool answeredInformationOption(int argc, char *argv[]);

// The program file named on the command line (a double click on a .prg
// file): the first argument that is not an option, a file name or a file://
// URL; empty when none.
QString programFileArgument(const QStringList &arguments);

} // namespace tablovane
