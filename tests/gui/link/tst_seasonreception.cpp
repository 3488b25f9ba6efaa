// A season's transfer from the simulator through the reception window to
// the results window: the text report is the one the tool writes, the
// window shows all of it, and what the program holds while it shows it
// stays a small multiple of the transfer.
#include "calipersim.h"
#include "scriptedprompter.h"
#include "seasontransfer.h"

#include "app/appcontext.h"
#include "link/receivewindow.h"
#include "model/caliperprogram.h"
#include "results/resultswindow.h"
#include "transfer/transferoutput.h"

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

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    ScriptedPrompter prompter;
    const QString report = m_dir.filePath(QStringLiteral("season.TXT"));
    const QString again = m_dir.filePath(QStringLiteral("again.TXT"));
    prompter.fileNames.enqueue(report);
    prompter.fileNames.enqueue(m_dir.filePath(QStringLiteral("season.CSV")));

    qint64 heapBefore = 0;
    qint64 heapShown = -1;
    int shownRows = -1;
    QString firstCell;
    QString lastShown;
    prompter.onShowModal = [&](QDialog &window) {
        auto *results = qobject_cast<ResultsWindow *>(&window);
        QVERIFY(results);
        heapShown = heapInUse() - heapBefore;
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
    window.show();
    heapBefore = heapInUse();
    window.findChild<QPushButton *>(QStringLiteral("cmdReceive"))->click();
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblstatus"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Transfer ready"), 60000);
    QVERIFY(prompter.messages.isEmpty());

    // The file is the tool's, and Save as in the window writes it again.
    const QString byTool = m_dir.filePath(QStringLiteral("tool.TXT"));
    QVERIFY(storeOutput(m_transfer, storingtype::Text, byTool, context.languageOffset(),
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
    // its rows a few times over at most, not a text and an item per cell.
    const qint64 limit = 6 * m_transfer.size();
    qInfo("heap in use while the results window shows: %lld bytes for a transfer of %lld bytes",
          static_cast<long long>(heapShown), static_cast<long long>(m_transfer.size()));
    QVERIFY2(heapShown > 0 && heapShown <= limit,
             qPrintable(QStringLiteral("%1 bytes in use for a transfer of %2 bytes")
                            .arg(heapShown)
                            .arg(m_transfer.size())));
}

QTEST_MAIN(TestSeasonReception)
#include "tst_seasonreception.moc"
