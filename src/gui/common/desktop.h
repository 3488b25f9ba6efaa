// Handing files to the desktop: a document to the program registered for its
// type, and the program's manuals.
#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace tablovane {

class AppContext;
class Prompter;

// Hands `url` to the desktop's program for its type, as a double click
// would; false when no program took it. Nothing is waited for.
bool openWithDesktop(const QUrl &url);
// How a document reaches the desktop; tests give their own.
using DocumentOpener = std::function<bool(const QUrl &)>;

enum class Manual { Pc, Caliper };

// The path of a manual: the chosen language's file, else the English one.
QString manualPath(const AppContext &context, Manual manual);

// Opens a manual. A missing manual is not reported; when nothing can show
// it, the user is told where the file is, to open or copy it some other way.
void openManual(const AppContext &context, Prompter &prompter, QWidget *parent, Manual manual,
                const DocumentOpener &opener);

} // namespace tablovane
