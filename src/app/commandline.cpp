// The desktop program's own command-line arguments.
#include "app/commandline.h"

#include "core/app/version.h"

#include <QUrl>
#include <cstdio>
#include <cstring>

namespace tablovane {

// Answers only when the single argument is exactly --version, --help or -h, and returns true after
// printing so that main can exit before any QApplication exists. Any other command line, such as a
// file name next to --help, returns false and goes on to Qt.
bool answeredInformationOption(int argc, char *argv[])
{
    // argc counts the program name, so 2 means exactly one argument was given.
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("tablovane %s\n", kVersionText);
        return true;
    }
    // Any other single argument, such as a program file name, is not answered here.
    if (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)
        return false;
    std::fputs("usage: tablovane [FILE.prg]\n"
               "\n"
               "The desktop companion of the Kolvex electronic forest caliper: design the\n"
               "measurement program the caliper runs, load it into the caliper over a serial\n"
               "line, receive the measured trees and store them as a text report, a\n"
               "tab-separated file, a spreadsheet workbook and the raw transfer, keep them in\n"
               "the transfer archive, and compute volume tables, stock reports, maps and\n"
               "charts. A program file given as FILE.prg opens at start-up.\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this help and exit\n"
               "  --version      print the version and exit\n"
               "\n"
               "Qt's own options (for example -platform, -style) are accepted as well.\n"
               "The functions without windows are in tablovane-cli.\n",
               stdout);
    return true;
}

QString programFileArgument(const QStringList &arguments)
{
    // Index 0 is the program itself. Arguments that are empty or start with '-' are skipped, so
    // Qt's own options are never taken for the file.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a.isEmpty() || a.startsWith(u'-'))
            continue;
        const QUrl url(a);
        return url.isLocalFile() ? url.toLocalFile() : a;
    }
    return QString();
}

} // namespace tablovane
