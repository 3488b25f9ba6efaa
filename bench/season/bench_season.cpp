// The windows at season scale: a generated transfer (bench_map's GPS
// program, 100,000 trees by default) is sent by tools/caliper-sim over a
// pseudo-terminal and received by the real reception window offscreen,
// kept in a local archive and stored in all four forms, the results
// window shown, scrolled to its end, then its chart and map data opened.
// Prints the peak resident memory of each stage and of the whole path, the
// time from the text report's save dialog to the first rows painted, and
// the time of each scroll step.
//
//   bench_season [--trees N] [--bitrate BPS] [--no-extras]
//
// Each stage's peak is measured from the start of that stage (the kernel's
// high-water mark is reset through /proc/self/clear_refs where allowed).
#include "seasontransfer.h"

#include "calipersim.h"
#include "scriptedprompter.h"

#include "core/app/appcontext.h"
#include "core/archive/archiveservice.h"
#include "core/model/caliperprogram.h"
#include "gui/link/receivewindow.h"
#include "gui/results/resultswindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tablovane;

namespace {

// The memory target applies to the highest stage peak on the reception and storing path; chart and
// map stages are left out of it.
constexpr double kTargetMb = 100;
constexpr double kTargetFirstRowsMs = 500;
// The scroll bar is moved in 40 equal steps from top to bottom.
constexpr int kScrollSteps = 40;

// A value of /proc/self/status in megabytes (Linux; 0 elsewhere).
double statusMegabytes(const char *key)
{
    // Finds the line starting with the key and a colon, and takes the first token after it, in
    // kilobytes. For example, "VmHWM:   204800 kB" gives 200.0 MB. A missing file or key gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    const QByteArray name = QByteArray(key) + ':';
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return 0;
    const qsizetype from = at + name.size();
    return text.mid(from, text.indexOf('\n', at) - from).trimmed().split(' ').first().toDouble() / 1024.0;
}

// Holds the result of the latest reset. When it is false, each stage's peak is the run's peak so
// far, and a note is printed.
bool g_canResetPeak = true;

// Starts a new high-water mark at the present resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to clear_refs resets the peak resident size to the current one.
    g_canResetPeak = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Stage
{
    QString name;
    double peakMb = 0;
    double afterMb = 0;
    double ms = 0;
};

// At most one stage is open at a time. begin closes any open stage first, so consecutive begin
// calls chain stages without gaps, and end with no open stage does nothing.
class Stages
{
public:
    void begin(const QString &name)
    {
        end();
        m_current = {name, 0, 0, 0};
        m_open = true;
        // The peak is reset before the clock starts, so the stage's VmHWM read in end covers only
        // this stage.
        resetPeak();
        m_clock.start();
    }
    void end()
    {
        if (!m_open)
            return;
        m_current.ms = double(m_clock.nsecsElapsed()) / 1e6;
        m_current.peakMb = statusMegabytes("VmHWM");
        m_current.afterMb = statusMegabytes("VmRSS");
        m_done.push_back(m_current);
        m_open = false;
    }
    const std::vector<Stage> &done() const { return m_done; }

private:
    std::vector<Stage> m_done;
    Stage m_current;
    bool m_open = false;
    QElapsedTimer m_clock;
};

// Paints seen on the results view, with the time of the first.
class PaintWatch : public QObject
{
public:
    // Keeps a reference to the caller's clock, which must outlive the filter.
    explicit PaintWatch(QElapsedTimer &clock) : m_clock(clock) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint is recorded. The event is passed on, not consumed, so the view
        // still paints.
        if (event->type() == QEvent::Paint && firstMs < 0)
            firstMs = double(m_clock.nsecsElapsed()) / 1e6;
        return QObject::eventFilter(watched, event);
    }
    double firstMs = -1;

private:
    QElapsedTimer &m_clock;
};

// A value of -1 means the figure was never measured.
struct ResultsFigures
{
    double firstRowsMs = -1;
    double firstPaintedMs = -1;
    double bottomMs = -1;
    double slowestStepMs = 0;
    int rows = 0;
    int columns = 0;
    QString lastRowText;
};

// What the user does in the results window: looks at the first rows,
// drags the scroll bar down in steps, jumps to the end.
void lookThrough(QTableView &view, QElapsedTimer &sinceSave, ResultsFigures &figures)
{
    PaintWatch watch(sinceSave);
    view.viewport()->installEventFilter(&watch);
    QWidget *window = view.window();
    window->show();
    (void)QTest::qWaitFor([&] { return watch.firstMs >= 0; }, 30000);
    QApplication::processEvents();
    figures.firstPaintedMs = watch.firstMs;
    figures.firstRowsMs = double(sinceSave.nsecsElapsed()) / 1e6;
    view.viewport()->removeEventFilter(&watch);
    figures.rows = view.model()->rowCount();
    figures.columns = view.model()->columnCount();

    QScrollBar *bar = view.verticalScrollBar();
    QElapsedTimer step;
    for (int i = 1; i <= kScrollSteps; ++i) {
        step.start();
        // The product is taken in 64 bits so maximum × i cannot overflow int. For example, a
        // maximum of 99,975 at step 10 gives 24,993.
        bar->setValue(int(qint64(bar->maximum()) * i / kScrollSteps));
        view.viewport()->repaint();
        QApplication::processEvents();
        figures.slowestStepMs = std::max(figures.slowestStepMs, double(step.nsecsElapsed()) / 1e6);
    }
    // The view returns to the top so the jump to the end is timed over the full distance.
    bar->setValue(0);
    view.viewport()->repaint();
    step.start();
    view.scrollToBottom();
    view.viewport()->repaint();
    QApplication::processEvents();
    figures.bottomMs = double(step.nsecsElapsed()) / 1e6;
    // If there are no rows, this index is invalid and the text comes out empty.
    const QModelIndex last = view.model()->index(figures.rows - 1, 0);
    figures.lastRowText = last.data().toString();
}

// Marks the moment each save dialog opens.
class BenchPrompter : public ScriptedPrompter
{
public:
    std::function<void()> onSaveDialog;
    QString saveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                         const QString &filter) override
    {
        // The hook runs before the scripted answer, so it marks the dialog's opening rather than
        // the choice.
        if (onSaveDialog)
            onSaveDialog();
        return ScriptedPrompter::saveFileName(parent, title, initialPath, filter);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen is the default, but a platform set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the integer after the option's name, or the fallback if the name is absent or last.
    auto option = [&](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int trees = option("--trees", 100000);
    const int bitrate = option("--bitrate", 4000000);
    const bool extras = !args.contains(QStringLiteral("--no-extras"));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString transferPath = dir.filePath(QStringLiteral("season.dat"));
    qint64 transferSize = 0;
    {
        QFile file(transferPath);
        const QByteArray transfer = bench::makeSeasonTransfer(trees);
        transferSize = transfer.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(transfer) != transfer.size()) {
            std::fprintf(stderr, "bench_season: the transfer could not be written\n");
            return 1;
        }
    }

    CaliperSim sim;
    if (!sim.start({QStringLiteral("send"), transferPath, QStringLiteral("--delay"), QStringLiteral("100"),
                    QStringLiteral("--bitrate"), QString::number(bitrate), QStringLiteral("--chunk"),
                    QStringLiteral("4096")})) {
        std::fprintf(stderr, "bench_season: caliper-sim did not start\n");
        return 1;
    }

    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))),
                       QStringLiteral(TABLOVANE_BIN_DIR), dir.path());
    context.settings().port = sim.device();
    context.settings().storingtype = 1111;
    ArchiveService archive(ArchiveSettings(), dir.filePath(QStringLiteral("archive.sqlite")), Language::English);
    if (!archive.open()) {
        std::fprintf(stderr, "bench_season: the archive did not open: %s\n", qPrintable(archive.openMessage().text(Language::English)));
        return 1;
    }

    Stages stages;
    ResultsFigures figures;
    QElapsedTimer sinceSave;
    BenchPrompter prompter;
    // These four names are queued for the save dialogs. The stage hooks below only react to these
    // names.
    const QStringList outputs{QStringLiteral("season.TXT"), QStringLiteral("season.xlsx"),
                              QStringLiteral("season.RAW"), QStringLiteral("season.CSV")};
    for (const QString &name : outputs)
        prompter.fileNames.enqueue(dir.filePath(name));
    bool firstDialog = true;
    // The first save dialog ends the reception stage. Later stages are opened by onFileChosen, so
    // later dialogs leave the stages alone.
    prompter.onSaveDialog = [&] {
        if (firstDialog)
            stages.end();
        firstDialog = false;
    };
    // A chosen output file starts a stage named after its suffix. The TXT choice also starts the
    // clock that the first-rows figure is measured from.
    prompter.onFileChosen = [&](const QString &path) {
        const QFileInfo file(path);
        if (!outputs.contains(file.fileName()))
            return;
        stages.begin(QStringLiteral("stored as ") + file.suffix());
        if (file.suffix() == QLatin1String("TXT"))
            sinceSave.start();
    };
    // Modal windows are handled by type. The chart window is only shown, painted and hidden, while
    // the results window is scrolled through and then, unless --no-extras is given, opens its
    // chart and map data.
    prompter.onShowModal = [&](QDialog &window) {
        auto *results = qobject_cast<ResultsWindow *>(&window);
        if (!results) {
            // The chart window: shown and painted once.
            window.show();
            QApplication::processEvents();
            window.hide();
            return;
        }
        auto *view = results->findChild<QTableView *>(QStringLiteral("vaSpread1"));
        if (view)
            lookThrough(*view, sinceSave, figures);
        if (extras) {
            stages.begin(QStringLiteral("chart from results"));
            results->showChart();
            stages.begin(QStringLiteral("map data from results"));
            // The GeoJSON name goes to the front of the queue so the map-data dialog takes it
            // ahead of the remaining outputs. It is not among the outputs, so it opens no stage of
            // its own.
            prompter.fileNames.prepend(dir.filePath(QStringLiteral("season.geojson")));
            results->saveMapData();
            // Whatever the text report does after the results window closes is counted in a stage
            // of its own.
            stages.begin(QStringLiteral("stored as TXT (rest)"));
        }
        window.hide();
    };

    ReceiveWindow window(context, prompter, NewProgram(), QStringLiteral("[Noname.prg]"));
    window.setArchive(&archive);
    window.show();
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblstatus"));
    QApplication::processEvents();
    // The resident size before reception is printed as the program's starting size.
    const double startMb = statusMegabytes("VmRSS");
    stages.begin(QStringLiteral("reception to first save dialog"));
    QElapsedTimer total;
    total.start();
    window.findChild<QPushButton *>(QStringLiteral("cmdReceive"))->click();
    // Allows 60 s plus four times the send time at 10 bits per byte, capped at 10 min. For
    // example, 6.4 MB at 4,000,000 bit/s gives 60 s + 64 s = 124 s.
    const int patienceMs = int(std::min<qint64>(600000, 60000 + transferSize * 10 * 4000 / bitrate));
    (void)QTest::qWaitFor([&] { return status->text() == QStringLiteral("Transfer ready"); }, patienceMs);
    // This closes whichever stage is open when the wait ends.
    stages.end();
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    const bool ready = status->text() == QStringLiteral("Transfer ready");
    sim.stop();

    std::printf("transfer: %d trees, %.2f MB, sent at %d bit/s; the program held %.1f MB before it\n", trees,
                double(transferSize) / 1048576.0, bitrate, startMb);
    if (!g_canResetPeak)
        std::printf("(the peak could not be reset between stages: each peak is the run's so far)\n");
    double pathPeak = 0;
    for (const Stage &stage : stages.done()) {
        std::printf("%-32s %9.0f ms   peak %7.1f MB   after %7.1f MB\n", qPrintable(stage.name), stage.ms,
                    stage.peakMb, stage.afterMb);
        // The chart and map-data stages are named "from results" and are left out of the path
        // peak.
        if (!stage.name.contains(QLatin1String("from results")))
            pathPeak = std::max(pathPeak, stage.peakMb);
    }
    std::printf("results window: %d rows x %d columns, last row \"%s\"\n", figures.rows, figures.columns,
                qPrintable(figures.lastRowText));
    std::printf("save dialog to first rows painted: %.0f ms (first paint event at %.0f ms)\n",
                figures.firstRowsMs, figures.firstPaintedMs);
    std::printf("scroll: slowest of %d steps %.1f ms, jump to the end %.1f ms\n", kScrollSteps,
                figures.slowestStepMs, figures.bottomMs);
    std::printf("whole path %.1f s, peak %.1f MB (target %.0f MB; the chart and map stages not counted)\n",
                totalMs / 1000, pathPeak, kTargetMb);
    for (const QString &name : outputs) {
        std::printf("  %-12s %10lld bytes\n", qPrintable(name),
                    static_cast<long long>(QFileInfo(dir.filePath(name)).size()));
    }
    // The targets only decide the printed verdict; the exit code depends on the reception alone.
    const bool met = ready && pathPeak <= kTargetMb && figures.firstRowsMs >= 0
                     && figures.firstRowsMs <= kTargetFirstRowsMs;
    std::printf("%s\n", !ready ? "FAILED: the reception did not end" : (met ? "targets met" : "targets missed"));
    return ready ? 0 : 1;
}
