// The reception window with the real storing runs: what the simulator sent
// ends up in the files the user chose, also when the cable was pulled part
// way.
#include "calipersim.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include "core/app/appcontext.h"
#include "core/model/caliperprogram.h"
#include "gui/link/receivewindow.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

// The recorded transfer that every case but garbageKeptAsReceived sends. The stored files are
// compared byte for byte with this file or with parts of it.
const QString kTransfer = QStringLiteral(TABLOVANE_TEST_DATA "/link/transfer.dat");

} // namespace

// Each slot starts the simulator before calling window(), because window() copies the simulator's
// device name into the port setting.
class TestReceptionStoring : public QObject
{
    Q_OBJECT
private slots:
    // Gives every test a new temporary directory, so settings.ini and stored files never carry
    // over. The prompter is reset so that queued file names, file requests and recorded messages
    // start empty.
    void init();
    // Releases the window before the context it was built from, then stops the simulator.
    void cleanup();
    void completeTransferStored();
    void cutOffTransferStoredOnClose();
    void garbageKeptAsReceived();
    void floodedLineStoredOnClose();

private:
    // Builds the context with its settings file and writable directory in the temporary directory.
    // It sets the simulator's port and the given storingtype, then shows a window holding
    // NewProgram() under the name "[Noname.prg]". m_sim must already be running.
    ReceiveWindow &window(qint16 storingtype);
    // findChild returns null for a name that is not there, so a wrong object name crashes the test
    // at the call site.
    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    // The label's text is what the QTRY macros poll to learn when a reception has ended.
    QString status() { return m_window->findChild<QLabel *>(QStringLiteral("lblstatus"))->text(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppContext> m_context;
    // Answers dialogs from script: fileNames is consumed one name per file dialog, and
    // fileRequests and messages record what the window asked and said.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ReceiveWindow> m_window;
    CaliperSim m_sim;
};

void TestReceptionStoring::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter = ScriptedPrompter();
}

void TestReceptionStoring::cleanup()
{
    m_window.reset();
    m_context.reset();
    m_sim.stop();
}

ReceiveWindow &TestReceptionStoring::window(qint16 storingtype)
{
    m_context = std::make_unique<AppContext>(SettingsStore(m_dir->filePath(QStringLiteral("settings.ini"))),
                                             QStringLiteral(TABLOVANE_BIN_DIR), m_dir->path());
    m_context->settings().port = m_sim.device();
    m_context->settings().storingtype = storingtype;
    m_window = std::make_unique<ReceiveWindow>(*m_context, m_prompter, NewProgram(), QStringLiteral("[Noname.prg]"));
    m_window->show();
    return *m_window;
}

void TestReceptionStoring::completeTransferStored()
{
    // The extra line after the DC3 lets the test check that nothing past the end mark reaches the
    // stored files.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "100", "--after-dc3", "D,9,9,999\r\n"}));
    window(1100);
    // Names are queued in dialog order: the RAW copy is asked for first, then the CSV.
    m_prompter.fileNames.enqueue(m_dir->filePath(QStringLiteral("plot.RAW")));
    m_prompter.fileNames.enqueue(m_dir->filePath(QStringLiteral("plot.CSV")));
    button("cmdReceive")->click();
    // Polls the status label for up to 5000 ms until the reception reports it is done.
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Transfer ready"), 5000);
    QCOMPARE(m_prompter.fileRequests.size(), 2);
    // The second dialog proposes the name chosen in the first.
    QCOMPARE(QFileInfo(m_prompter.fileRequests[1].initialPath).fileName(), QStringLiteral("plot.CSV"));
    // The RAW copy equals the transfer file, so the extra line sent after the end mark was not
    // stored.
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("plot.RAW"))), readFile(kTransfer));
    const QByteArray csv = readFile(m_dir->filePath(QStringLiteral("plot.CSV")));
    QVERIFY(csv.startsWith("KOLVEX TABLOVANE"));
    // The 999 from the line after the end mark must not reach the CSV either.
    QVERIFY(!csv.contains("999"));
    QVERIFY(m_prompter.messages.isEmpty());
}

void TestReceptionStoring::cutOffTransferStoredOnClose()
{
    // The simulator sends 150 bytes of the transfer, then its device disappears.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "50", "--cut-after", "150", "--vanish"}));
    window(100);
    button("cmdReceive")->click();
    // Waits for the one message that reports the lost connection.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.messages.size(), 1, 5000);
    // The name is queued only after the loss is reported; it is used by the file dialog that Close
    // opens.
    m_prompter.fileNames.enqueue(m_dir->filePath(QStringLiteral("partial.RAW")));
    button("cmdClose")->click();
    // Exactly the 150 bytes that arrived are stored, no more and no fewer.
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("partial.RAW"))), readFile(kTransfer).left(150));
}

// A caliper (or cable) that sends noise up to its end mark: the forms that
// need the layout say the transfer is in error, and the raw copy keeps the
// bytes exactly as they came.
void TestReceptionStoring::garbageKeptAsReceived()
{
    const QString garbage = QStringLiteral(TABLOVANE_TEST_DATA "/link/garbage.dat");
    QVERIFY(m_sim.start({"send", garbage, "--delay", "50", "--bitrate", "38400"}));
    // With this storingtype the test expects one file dialog (for the RAW copy) and three error
    // messages.
    window(1111);
    m_prompter.fileNames.enqueue(m_dir->filePath(QStringLiteral("noise.RAW")));
    button("cmdReceive")->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Transfer ready"), 5000);
    QCOMPARE(m_prompter.messages.size(), 3); // text report, workbook, tab-separated text
    for (const ScriptedPrompter::Message &message : m_prompter.messages) {
        QCOMPARE(message.text, QStringLiteral("Error on transferfile"));
        QCOMPARE(message.icon, Prompter::Icon::Information);
    }
    // The forms that failed ask for no file name, so only the RAW dialog is counted.
    QCOMPARE(m_prompter.fileRequests.size(), 1);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("noise.RAW"))), readFile(garbage));
    // input.dat in the writable directory also holds the received bytes unchanged.
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("input.dat"))), readFile(garbage));
}

// A line that floods the program is stopped at the reception's limit; what
// arrived up to it is kept and Close stores it.
void TestReceptionStoring::floodedLineStoredOnClose()
{
    // A zero delay and a high bitrate with 512-byte chunks make the line deliver far more than the
    // limit below.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "0", "--flood", "--bitrate", "2000000", "--chunk", "512"}));
    ReceiveWindow &w = window(100);
    ReceptionProtocol::Timing timing;
    // The limit is set before Receive is clicked, so this reception uses it.
    timing.maxBytes = 100000;
    w.setTiming(timing);
    button("cmdReceive")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.messages.size(), 1, 10000);
    // 100000 bytes divided by 1048576 gives 0.09537, which is shown rounded to 0.0954 MB.
    QCOMPARE(m_prompter.messages[0].text,
             QStringLiteral("The caliper sent more than 0.0954 MB without its end mark, so the reception was "
                            "stopped. The 100000 bytes received are kept: Close stores them."));
    QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Critical);
    // The reception has already stopped when the message is shown; Close then only stores.
    QVERIFY(!w.isReceiving());
    QVERIFY(!m_sim.waitFor(QStringLiteral("FLOODED")).isEmpty()); // the port was closed
    m_prompter.fileNames.enqueue(m_dir->filePath(QStringLiteral("flood.RAW")));
    button("cmdClose")->click();
    // The flooding simulator repeats the transfer. For a 30000-byte file, 100000 / 30000 + 1 = 4
    // copies give 120000 bytes, and left(100000) keeps what the limit let in.
    const QByteArray file = readFile(kTransfer);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("flood.RAW"))),
             file.repeated(100000 / file.size() + 1).left(100000));
}

QTEST_MAIN(TestReceptionStoring)
#include "tst_receptionstoring.moc"
