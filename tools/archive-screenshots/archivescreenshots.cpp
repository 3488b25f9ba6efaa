// Saves pictures of the archive window (with a filter), of the reception
// window after a transfer from the caliper simulator was kept in the
// archive, and of Settings > Archive. Run under a virtual X server:
//
//   xvfb-run -a build/bin/tablovane-archive-screenshots docs/images
#include "core/app/appcontext.h"
#include "core/archive/archiveservice.h"
#include "core/model/caliperprogram.h"
#include "gui/archive/archivesettingswindow.h"
#include "gui/archive/archivewindow.h"
#include "gui/calc/calculationcommands.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/common/prompter.h"
#include "gui/link/receivewindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

using namespace tablovane;

namespace {

constexpr Language kEnglish = Language::English;

// Every dialog cancelled, every message taken as read.
class QuietPrompter : public Prompter
{
public:
    // Answers Ok to every message without showing anything; the two file-name methods return an
    // empty QString and print returns false, all without opening a dialog, and showModal returns
    // at once.
    Answer message(QWidget *, const QString &, const QString &, Icon, Buttons) override { return Answer::Ok; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool print(QWidget *, QPrinter &) override { return false; }
    void showModal(QDialog &) override {}
};

// Builds the text of one caliper transfer: fixed V, T, E and M header lines naming the program,
// then for each batch an H line and a W line numbered b + 1, followed by treesPerBatch D lines,
// every line ended by CR LF. For example, 3 batches of 40 trees give 3 H, 3 W and 120 D lines.
QByteArray transfer(const QByteArray &program, int batches, int treesPerBatch, int day)
{
    QByteArray t = "V,CAL 2.5.12," + program + ",Inventory,0,1\r\nT,Stand,0,4\r\nT,Date,3,8\r\nE,Plot,0,3\r\n"
                   "M,Species,1,0,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\nM,Dbh,2,3\r\nM,Height,0,3,1\r\n";
    for (int b = 0; b < batches; ++b) {
        // The H line's last field is a fixed prefix followed by 10 + day, so the days 1 to 7 used
        // below always give two digits.
        t += "H,1," + QByteArray::number(b + 1) + ",202405" + QByteArray::number(10 + day) + "\r\n";
        t += "W,0,0," + QByteArray::number(b + 1) + "\r\n";
        // Each D line carries the zero-based batch index, a species 1 to 3 cycling with i, then
        // 120 + (i × 37) mod 300, which stays within 120 to 419, and 140 + i mod 80, within 140 to
        // 219. Tree i = 5 gives species 3, 305 and 145.
        for (int i = 0; i < treesPerBatch; ++i)
            t += "D," + QByteArray::number(b) + ",0," + QByteArray::number(1 + i % 3) + ","
                 + QByteArray::number(120 + (i * 37) % 300) + "," + QByteArray::number(140 + i % 80) + "\r\n";
    }
    return t;
}

bool save(QWidget *widget, const QString &path)
{
    // Pending show, resize and filter events are handled first, so the grab shows the laid-out
    // widget and not its first paint.
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    // Prints "saved" to stdout or "FAILED" to stderr, with the path; the result is folded into ok,
    // so one failed picture makes the exit code 1.
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The output folder is the first argument, or else the current directory; mkpath creates it
    // and any missing parents.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.path());
    QTemporaryDir temp;
    AppContext context(SettingsStore(temp.filePath(QStringLiteral("settings.ini"))),
                       QApplication::applicationDirPath(), temp.path());
    context.settings().storingtype = 1111;
    QuietPrompter prompter;
    bool ok = true;

    // The archive uses default settings and a database file in the temporary folder; main ends
    // with exit code 1 before any picture if it cannot be opened.
    ArchiveService archive(ArchiveSettings(), temp.filePath(QStringLiteral("archive.sqlite")), kEnglish);
    if (!archive.open())
        return 1;
    struct Row
    {
        const char *program, *source, *stand, *note;
        int batches, trees, day;
        bool complete;
    };
    // Seven transfers from several sources; only the fifth is stored as incomplete, and three of
    // them are on the "North ridge" stand.
    const Row rows[] = {
        {"SPRUCE", "ttyUSB0", "North ridge", "first visit", 3, 40, 1, true},
        {"SPRUCE", "ttyUSB0", "North ridge", "second crew", 2, 55, 2, true},
        {"PINE", "rfcomm0", "Lake shore", "", 4, 30, 3, true},
        {"BIRCH", "plot-17.RAW", "Old mill", "imported from the laptop", 1, 80, 4, true},
        {"SPRUCE", "ttyUSB0", "North ridge", "cable pulled, rest on Friday", 1, 12, 5, false},
        {"PINE", "ttyUSB1", "South slope", "", 5, 25, 6, true},
        {"MIXED", "season.dat", "Northern block", "check heights", 6, 50, 7, true},
    };
    qint64 first = 0;
    for (const Row &r : rows) {
        // Each row's reception time moves on by one day and one hour with day. Day 3 gives the
        // 13th day at 12:15 UTC, which keeps the rows in time order.
        const IncomingTransfer incoming{transfer(r.program, r.batches, r.trees, r.day),
                                        QDateTime(QDate(2024, 5, 10 + r.day), QTime(9 + r.day, 15), Qt::UTC),
                                        QString::fromLatin1(r.source), r.complete};
        const qint64 id = archive.archive()->store(incoming).id;
        archive.archive()->setStand(id, QString::fromLatin1(r.stand));
        archive.archive()->setNote(id, QString::fromLatin1(r.note));
        // first keeps the id of the first stored row; the window below selects first + 1.
        if (!first)
            first = id;
    }
    {
        // Each window lives in its own block, so it is destroyed before the next one is built.
        ArchiveWindow window(context, prompter, archive);
        CalculationCommands calculations(context, prompter, &window); // Stock and Trozal on, as in the program
        window.setCalculations(&calculations);
        window.resize(1060, 420);
        window.show();
        // Columns are sized after the filter is set, and then one transfer is selected, so the
        // picture shows the filtered list with a selection.
        window.setFilter(QStringLiteral("north"));
        window.view()->resizeColumnsToContents();
        window.selectTransfer(first + 1);
        ok &= save(&window, out.filePath(QStringLiteral("archive-window.png")));
    }
    {
        // These team-database values are only handed to the settings window; the archive above
        // keeps its local database file.
        ArchiveSettings team;
        team.useTeamDatabase = true;
        team.host = QStringLiteral("db.forestry.example");
        team.database = QStringLiteral("tablovane");
        team.user = QStringLiteral("crew4");
        ArchiveSettingsWindow window(context, prompter, team, archive.localPath());
        window.show();
        ok &= save(&window, out.filePath(QStringLiteral("archive-settings.png")));
    }
    {
        // A real reception from the caliper simulator, every save dialog cancelled.
        QProcess sim;
        // Starts the simulator that sits beside this program, in send mode. It replays the sample
        // file once at 115200 bit/s, 200 ms after the port is opened.
        sim.start(QApplication::applicationDirPath() + QStringLiteral("/caliper-sim"),
                  {QStringLiteral("send"), QApplication::applicationDirPath() + QStringLiteral("/caliper-sim-sample.dat"),
                   QStringLiteral("--once"), QStringLiteral("--bitrate"), QStringLiteral("115200"),
                   QStringLiteral("--delay"), QStringLiteral("200")});
        // The simulator's first output line is its device path; if none arrives within 5 seconds,
        // main ends with exit code 1.
        if (!sim.waitForReadyRead(5000))
            return 1;
        const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
        // Pointing the port setting at that device makes the receive window read from the
        // simulator.
        context.settings().port = device;
        ReceiveWindow window(context, prompter, NewProgram(), QStringLiteral("[Noname.prg]"));
        window.setArchive(&archive);
        window.show();
        window.findChild<QPushButton *>(QStringLiteral("cmdReceive"))->click();
        QElapsedTimer waited;
        waited.start();
        auto *status = window.findChild<QLabel *>(QStringLiteral("lblstatus"));
        // Events keep being processed so the reception can go on. The loop stops when the status
        // label reads "Transfer ready" or after 15 seconds, and the picture is taken either way.
        while (status->text() != QLatin1String("Transfer ready") && waited.elapsed() < 15000) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        ok &= save(&window, out.filePath(QStringLiteral("reception-kept.png")));
        // The simulator is killed and reaped, so no child process outlives main.
        sim.kill();
        sim.waitForFinished();
    }
    return ok ? 0 : 1;
}
