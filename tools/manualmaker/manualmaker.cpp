// Turns a manual written in Markdown (with pictures beside it) into a PDF
// book with a table of contents and bookmarks, so that the Help menu's
// manuals are built from text kept in the repository.
#include "manualbook.h"

#include <QGuiApplication>
#include <cstdio>

using namespace manualmaker;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 5) {
        std::fputs("usage: manualmaker INPUT.md OUTPUT.pdf TITLE LANGUAGE\n"
                   "A TITLE of \"-\" takes the book's first two headings; LANGUAGE is the\n"
                   "text's language tag (en, de, ...).\n", stderr);
        return 2;
    }
    QString error;
    if (!makeManual(args[1], args[2], args[3] == QLatin1String("-") ? QString() : args[3], args[4], &error)) {
        std::fprintf(stderr, "manualmaker: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
