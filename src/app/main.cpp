// Starts the desktop program: settings, language, then the main window.
#include "app/appcontext.h"
#include "common/prompter.h"
#include "editor/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tablovane"));
    QApplication::setOrganizationName(QStringLiteral("Kolvex"));

    const QString programDir = tablovane::AppContext::findProgramDirectory(QApplication::applicationDirPath());
    tablovane::AppContext context(tablovane::SettingsStore(), programDir,
                                  tablovane::AppContext::findWritableDirectory(programDir));
    tablovane::WidgetPrompter prompter;
    if (!context.loadSettings())
        prompter.message(nullptr, QStringLiteral("Kolvex Tablovane"), context.loadText(170),
                         tablovane::Prompter::Icon::None);

    tablovane::MainWindow window(context, prompter);
    window.show();
    return app.exec();
}
