// A season's transfer from the simulator through the reception window to
// the results window: the text report is the one the tool writes, the
// window shows all of it, and what the program holds while it shows it
// stays a small multiple of the transfer.
#include "calipersim.h"
#include "scriptedprompter.h"
#include "seasontransfer.h"
#include "testfiles.h"

#include "core/app/appcontext.h"
#include "core/archive/archiveservice.h"
#include "core/model/caliperprogram.h"
#include "core/transfer/transferoutput.h"
#include "gui/link/receivewindow.h"
#include "gui/results/resultswindow.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

using namespace tablovane;

namespace {

constexpr int kTrees = 30000;

// A size of /proc/self/status in bytes.
qint64 statusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = status.readAll();
    const QByteArray name = QByteArray(key) + ':';
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return -1;
    const qsizetype from = at + name.size();
    return text.mid(from, text.indexOf('\n', at) - from).trimmed().split(' ').first().toLongLong() * 1024;
}

// Starts the resident high-water mark anew from the present size.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Under AddressSanitizer the heap is the sanitizer's (mallinfo2 does not
// see it) and freed blocks wait in its quarantine: the memory figures say
// nothing about the program there, so only the other checks run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

// Bytes the heap hands out at this moment.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

} // namespace

class TestSeasonReception : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void receivedShownAndStored();

private:
    QTemporaryDir m_dir;
    QString m_transferPath;
    QByteArray m_transfer;
};

void TestSeasonReception::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_transferPath = m_dir.filePath(QStringLiteral("season.dat"));
    m_transfer = bench::makeSeasonTransfer(kTrees);
    QFile file(m_transferPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(m_transfer), m_transfer.size());
}

void TestSeasonReception::receivedShownAndStored()
{
    CaliperSim sim;
    QVERIFY(sim.start({"send", m_transferPath, "--delay", "50", "--bitrate", "20000000", "--chunk", "4096"}));
    AppContext context(SettingsStore(m_dir.filePath(QStringLiteral("settings.ini"))),
                       QStringLiteral(TABLOVANE_BIN_DIR), m_dir.path());
    context.settings().port = sim.device();
    context.settings().storingtype = 1001; // text report and tab-separated text
    ArchiveService archive(ArchiveSettings(), m_dir.filePath(QStringLiteral("archive.sqlite")), Language::English);
    QVERIFY(archive.open());
    ScriptedPrompter prompter;
    const QString report = m_dir.filePath(QStringLiteral("season.TXT"));
    const QString again = m_dir.filePath(QStringLiteral("again.TXT"));
    prompter.fileNames.enqueue(report);
    prompter.fileNames.enqueue(m_dir.filePath(QStringLiteral("season.CSV")));

    qint64 heapBefore = 0;
    qint64 heapShown = -1;
    qint64 residentBefore = 0;
    qint64 peakShown = -1;
    int shownRows = -1;
    QString firstCell;
    QString lastShown;
    prompter.onShowModal = [&](QDialog &window) {
        auto *results = qobject_cast<ResultsWindow *>(&window);
        QVERIFY(results);
        heapShown = heapInUse() - heapBefore;
        peakShown = statusBytes("VmHWM") - residentBefore;
        auto *view = results->findChild<QTableView *>(QStringLiteral("vaSpread1"));
        QVERIFY(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shownRows = view->model()->rowCount();
        firstCell = view->model()->index(0, 0).data().toString();
        view->scrollToBottom();
        QApplication::processEvents();
        QVERIFY(view->verticalScrollBar()->value() > 0);
        // The row at the bottom of the view is the table's last.
        const QModelIndex bottom = view->indexAt(QPoint(1, view->viewport()->height() - 2));
        QVERIFY(bottom.isValid());
        QVERIFY2(bottom.row() >= shownRows - 3, qPrintable(QString::number(bottom.row())));
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            cells << view->model()->index(shownRows - 1, c).data().toString();
        lastShown = cells.join(u'|');
        // Save as writes the text the window holds.
        prompter.fileNames.prepend(again);
        results->saveAs();
        window.hide();
    };

    ReceiveWindow window(context, prompter, NewProgram(), QStringLiteral("[Noname.prg]"));
    window.setArchive(&archive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const bool peakMeasured = resetPeak();
    residentBefore = statusBytes("VmRSS");
    heapBefore = heapInUse();
    window.findChild<QPushButton *>(QStringLiteral("cmdReceive"))->click();
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblstatus"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Transfer ready"), 60000);
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(window.archivedId() > 0);

    // The file is the tool's, and Save as in the window writes it again.
    const QString byTool = m_dir.filePath(QStringLiteral("tool.TXT"));
    QVERIFY(storeOutput(m_transfer, storingtype::Text, byTool, context.language(),
                        QLocale::system().dateFormat(QLocale::ShortFormat)));
    const QByteArray written = readFile(report);
    QCOMPARE(written.size(), readFile(byTool).size());
    QVERIFY(written == readFile(byTool));
    QVERIFY(readFile(again) == written);

    // Every line of the report is a row of the window, the last one too.
    const QList<QByteArray> lines = written.split('\n');
    QCOMPARE(shownRows, int(lines.size() - 1));
    QCOMPARE(firstCell, QStringLiteral("KOLVEX TABLOVANE"));
    const QByteArray lastLine = lines[lines.size() - 2].chopped(1);
    QStringList lastCells;
    for (qsizetype at = 0; at < lastLine.size(); at += 12)
        lastCells << QString::fromLatin1(lastLine.mid(at, 12)).trimmed();
    QCOMPARE(lastShown, lastCells.join(u'|'));
    QVERIFY(!lastShown.remove(u'|').isEmpty());

    // While the window shows the report, the heap holds the transfer and
    // its rows, the reception's and the archive's buffers: under ten times
    // the transfer. A text and an item per cell take over thirty.
    if (!kMemoryMeasured) {
        qInfo("memory not measured under AddressSanitizer");
        return;
    }
    const qint64 limit = 10 * m_transfer.size();
    qInfo("heap in use while the results window shows: %lld bytes, resident peak since the reception "
          "began: %lld bytes more, for a transfer of %lld bytes",
          static_cast<long long>(heapShown), static_cast<long long>(peakShown),
          static_cast<long long>(m_transfer.size()));
    QVERIFY2(heapShown > 0 && heapShown <= limit,
             qPrintable(QStringLiteral("%1 bytes in use for a transfer of %2 bytes")
                            .arg(heapShown)
                            .arg(m_transfer.size())));

    // Nor did the reception, the archive and the layout need a table of the
    // whole transfer on the way there.
    if (peakMeasured) {
        const qint64 peakLimit = 10 * m_transfer.size();
        QVERIFY2(peakShown > 0 && peakShown <= peakLimit,
                 qPrintable(QStringLiteral("%1 bytes more at the peak for a transfer of %2 bytes")
                                .arg(peakShown)
                                .arg(m_transfer.size())));
    }
}

QTEST_MAIN(TestSeasonReception)
#include "tst_seasonreception.moc"
