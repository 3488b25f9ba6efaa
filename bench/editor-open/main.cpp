// Measures how long the main window takes to open: construction (menus,
// 25 rows, grid, displays, the empty program) until it is shown and painted.
// The first opening also loads the string table; later ones show the
// window's own cost.
//
// Usage: bench-editor-open [repetitions]   (run under Xvfb or -platform offscreen)
#include "core/app/appcontext.h"
#include "gui/common/prompter.h"
#include "gui/editor/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <QTextStream>
#include <algorithm>

using namespace tablovane;

namespace {

double openOnce(AppContext &context, Prompter &prompter)
{
    QElapsedTimer timer;
    timer.start();
    MainWindow window(context, prompter);
    window.show();
    QElapsedTimer deadline;
    deadline.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (deadline.elapsed() > 5000)
            return -1;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    window.repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir work;
    AppContext context(SettingsStore(work.filePath(QStringLiteral("settings.ini"))), work.path(), work.path());
    WidgetPrompter prompter;

    QTextStream out(stdout);
    const double first = openOnce(context, prompter);
    QList<double> times;
    for (int i = 0; i < repetitions; ++i)
        times.append(openOnce(context, prompter));
    std::sort(times.begin(), times.end());
    out << "platform " << QGuiApplication::platformName() << '\n';
    out << "first opening: " << QString::number(first, 'f', 1) << " ms\n";
    out << "later openings (" << repetitions << "): min " << QString::number(times.first(), 'f', 1)
        << " ms, median " << QString::number(times[times.size() / 2], 'f', 1) << " ms, max "
        << QString::number(times.last(), 'f', 1) << " ms\n";
    return first < 0 ? 1 : 0;
}
