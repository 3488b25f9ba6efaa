// Archive benchmark.
//
// 1. 1,000 transfer files of 500 trees each: the time to store each as a raw
//    file (read, then written as `convert --format raw` writes it) against
//    the time to import each into a new SQLite archive (read, summary,
//    hash, one transaction). Target: the import takes at most twice as long.
// 2. An archive of 10,000 transfers: the time from opening the archive to
//    the archive window showing its first rows. Target: under 0.5 s.
//
//   bench_archive [--transfers N] [--trees N] [--window-transfers N] [--keep DIR]
#include "core/app/appcontext.h"
#include "core/archive/archiveimport.h"
#include "core/archive/archiveservice.h"
#include "core/transfer/transferoutput.h"
#include "gui/archive/archivemodel.h"
#include "gui/archive/archivewindow.h"
#include "gui/common/prompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace tablovane;

namespace {

// Every language-dependent call below, the archives, the raw store and the failure text, gets
// English, so the runs differ only in the timed work.
constexpr Language kEnglish = Language::English;

// Builds one transfer: the V, T, E and M definition lines, then a D line per tree, with an H line
// every 250 trees and a W line every 50. Trace for i = 260 with n = 0: no H or W line is added,
// and the D line reads header 1, lot 0 within the header, species 3, diameter 320 and height 230.
QByteArray transfer(int n, int trees)
{
    // The plot number in the V line differs by n, so each generated transfer has its own contents.
    QByteArray t = "V,CAL 2.5.12,PLOT" + QByteArray::number(n)
                   + ",bench,0,1\r\nT,Stand,0,4\r\nT,Owner,1,0,0,0,0,0,0,0,0,State,Company,Private\r\n"
                     "T,Date,3,8\r\nE,Plot,0,3\r\nE,Visited,3,8\r\n"
                     "M,Species,1,0,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\nM,Dbh,2,3\r\nM,Height,0,3,1\r\n";
    // Five lots of 50 make up each header, so the H test below uses 250 and the lot index within a
    // header is i / 50 % 5.
    const int perLot = 50;
    for (int i = 0; i < trees; ++i) {
        if (i % (perLot * 5) == 0)
            t += "H,1," + QByteArray::number(n % 9000 + 1) + ",2,20240601\r\n";
        // W numbers run on across headers rather than restarting. For example, i = 250 writes lot
        // 6.
        if (i % perLot == 0)
            t += "W,0,0," + QByteArray::number(i / perLot + 1) + ",20240602\r\n";
        t += "D," + QByteArray::number(i / (perLot * 5)) + "," + QByteArray::number(i / perLot % 5) + ","
             + QByteArray::number(1 + i % 3) + "," + QByteArray::number(100 + (i * 7 + n) % 400) + ","
             + QByteArray::number(150 + i % 90) + "\r\n";
    }
    return t;
}

// Answers every message with Ok and every file or print request with an empty name or false, so
// the archive window can never wait on a dialog during the timed open.
class SilentPrompter : public Prompter
{
public:
    Answer message(QWidget *, const QString &, const QString &, Icon, Buttons) override { return Answer::Ok; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool print(QWidget *, QPrinter &) override { return false; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int transfers = 1000, trees = 500, windowTransfers = 10000;
    QString keep;
    const QStringList args = app.arguments();
    // Options are read as name and value pairs. An unknown name skips its value, and a name with
    // no value after it is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--transfers"))
            transfers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--trees"))
            trees = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--window-transfers"))
            windowTransfers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QTemporaryDir temp;
    // With --keep, every file goes into that directory and outlives the run; otherwise it all goes
    // into the temporary directory, which is removed when main returns.
    const QDir dir(keep.isEmpty() ? temp.path() : keep);
    QDir().mkpath(dir.filePath(QStringLiteral("in")));
    QDir().mkpath(dir.filePath(QStringLiteral("raw")));

    QStringList files;
    qint64 bytes = 0;
    // Every input file is generated and written before any timer starts, so generation cost is in
    // neither figure. Any short write ends the run with 1.
    for (int n = 0; n < transfers; ++n) {
        files << dir.filePath(QStringLiteral("in/t%1.RAW").arg(n));
        QFile f(files.last());
        const QByteArray t = transfer(n, trees);
        bytes += t.size();
        if (!f.open(QIODevice::WriteOnly) || f.write(t) != t.size())
            return 1;
    }
    std::printf("%d transfers of %d trees, %.1f MB\n", transfers, trees, double(bytes) / 1e6);

    // Raw files, as convert --format raw stores them.
    QElapsedTimer timer;
    // The raw figure covers both reading each input and storing it as the raw output.
    timer.start();
    for (int n = 0; n < transfers; ++n) {
        QFile in(files[n]);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        const Result<void> written =
            storeOutput(in.readAll(), storingtype::Raw, dir.filePath(QStringLiteral("raw/t%1.RAW").arg(n)),
                                kEnglish, QStringLiteral("d.M.yyyy"));
        if (!written.ok())
            return 1;
    }
    // nsecsElapsed divided by 1e6 gives milliseconds with sub-millisecond precision. The import
    // figure below is derived the same way.
    const double rawMs = double(timer.nsecsElapsed()) / 1e6;

    const QString archivePath = dir.filePath(QStringLiteral("import.sqlite"));
    // Removing any earlier archive means every run imports into an empty archive.
    QFile::remove(archivePath);
    TransferArchive archive(kEnglish);
    if (!archive.open(ArchiveLocation::sqlite(archivePath))) {
        std::fprintf(stderr, "%s\n", qPrintable(archive.lastFailure().text(kEnglish)));
        return 1;
    }
    timer.restart();
    for (const QString &file : files) {
        // Any result other than Stored ends the run with 1, so the timing only stands when all
        // files were imported.
        if (importTransferFile(archive, file).status != ArchiveStoreResult::Status::Stored)
            return 1;
    }
    const double importMs = double(timer.nsecsElapsed()) / 1e6;
    // The archive is closed after the timer is read, so closing is not counted in the import time.
    archive.close();
    // The ratio is import time over raw time. For example, 400 ms raw and 700 ms import gives
    // 1.75, which meets the target.
    std::printf("raw files: %.0f ms (%.2f ms each)\nimport:    %.0f ms (%.2f ms each)\n"
                "ratio %.2f (target at most 2.00): %s\n",
                rawMs, rawMs / transfers, importMs, importMs / transfers, importMs / rawMs,
                importMs <= 2 * rawMs ? "met" : "NOT MET");

    // An archive of windowTransfers transfers, filled without timing.
    const QString bigPath = dir.filePath(QStringLiteral("big.sqlite"));
    QFile::remove(bigPath);
    {
        // The block ends big's lifetime before the service below opens the same file.
        TransferArchive big(kEnglish);
        if (!big.open(ArchiveLocation::sqlite(bigPath)))
            return 1;
        // One summary, computed from transfer 0, is reused for every store, so the fill does not
        // run the summary 10,000 times.
        const TransferSummary summary = summarizeTransfer(transfer(0, trees), kEnglish);
        for (int n = 0; n < windowTransfers; ++n) {
            const QByteArray t = transfer(n, trees);
            // Each transfer is dated n seconds before now and named t<n>.RAW.
            IncomingTransfer incoming{t, QDateTime::currentDateTimeUtc().addSecs(-n), QStringLiteral("t%1.RAW").arg(n),
                                      true};
            if (!big.store(incoming, summary, false).ok())
                return 1;
        }
    }
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    SilentPrompter prompter;
    // The timer starts before the service is built, so opening the archive counts toward the 0.5
    // s.
    timer.restart();
    ArchiveService service(ArchiveSettings(), bigPath, kEnglish);
    if (!service.open())
        return 1;
    ArchiveWindow window(context, prompter, service);
    window.show();
    // Pending show and layout events are handled first. The forced viewport repaint then draws the
    // first rows before the timer is read.
    QApplication::processEvents();
    window.view()->viewport()->repaint();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("archive window on %d transfers: first %d rows shown in %.0f ms (target under 500 ms): %s\n",
                windowTransfers, window.model()->rowCount(), openMs, openMs < 500 ? "met" : "NOT MET");
    return 0;
}
