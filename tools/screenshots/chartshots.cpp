// Pictures of the chart window for the README: the GPS sample's diameter
// distribution by species, and its height over diameter (see
// take-map-pictures.sh).
#include "core/app/appcontext.h"
#include "gui/chart/chartwindow.h"
#include "gui/common/prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>

int main(int argc, char *argv[])
{
    // The application object must exist before any window or picture is made.
    QApplication app(argc, argv);
    using namespace tablovane;
    if (argc != 3) {
        qWarning("usage: tablovane-chart-screenshots TRANSFER OUTPUT-FOLDER");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    const QString programDir = AppContext::findProgramDirectory(QApplication::applicationDirPath());
    // Settings go to a file in the output folder, removed again before the program exits.
    AppContext context(SettingsStore(out.filePath(QStringLiteral("settings.conf"))), programDir, out.path());
    ChartSource source = loadChartSource(file.readAll(), context.language());
    if (!source.ok) {
        qWarning("%s", qPrintable(source.failure.text(context.language())));
        return 1;
    }
    WidgetPrompter prompter;
    // Kept for finding the Height field when the second picture is set up.
    const TransferTrees trees = source.trees;
    ChartWindow window(context, prompter, source.trees);
    window.resize(1000, 760);
    window.show();
    // Twenty rounds of events with 20 ms pauses, about 400 ms, so layout and painting finish
    // before a grab.
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
    };
    settle();
    bool ok = window.grab().save(out.filePath(QStringLiteral("chart-window-bars.png")));
    ChartOptions options = window.options();
    // The y axis set to Height turns the chart into height over diameter for the second picture.
    options.yField = findMeasureField(trees, QStringLiteral("Height"));
    window.setOptions(options);
    settle();
    // The new save comes before "&& ok", so it runs even when the first picture failed.
    ok = window.grab().save(out.filePath(QStringLiteral("chart-window-scatter.png"))) && ok;
    QFile::remove(out.filePath(QStringLiteral("settings.conf")));
    return ok ? 0 : 1;
}
