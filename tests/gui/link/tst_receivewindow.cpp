// The reception window against the caliper simulator: storing choices,
// reception up to DC3 and the storing runs in order with the base name
// carried over, a cut-off reception that is still stored, Cancel, every way
// of closing the window during a reception, and the Send Program entry.
#include "calipersim.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include "core/app/appcontext.h"
#include "core/archive/archiveservice.h"
#include "core/archive/transferarchive.h"
#include "core/model/caliperprogram.h"
#include "gui/link/receivewindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

// The storing runs are recorded here instead of run; the conversion and the
// writers have tests of their own. Each run "chooses" a new base name.
struct StoreCall
{
    // Index of the form handed to the storer: the test expects 0, 1, 2, 3 in the order of the four
    // check boxes Check1_0 to Check1_3.
    int storingType;
    // The bytes the window passed for storing, compared with the simulator's file or a prefix of
    // it.
    QByteArray received;
    // The base name as it arrived, before recordStore overwrites it, so a test can see which name
    // each run was offered.
    QString baseNameIn;
};
// recordStore is a plain function without captures, so its calls are kept at file scope; init
// clears the list before every test.
QList<StoreCall> g_storeCalls;

// The transfer the simulator sends in "send" mode, and the reference every stored or kept byte
// string is compared with.
const QString kTransfer = QStringLiteral(TABLOVANE_TEST_DATA "/link/transfer.dat");

// Records the call before renaming, so the runs chain: with four ticked forms the names coming in
// are "", "plot1", "plot2", "plot3". Returning true reports every store as done.
bool recordStore(const QByteArray &received, int storingType, QString &baseName)
{
    g_storeCalls.append({storingType, received, baseName});
    baseName = QStringLiteral("plot%1").arg(g_storeCalls.size());
    return true;
}

} // namespace

// Each test starts the simulator first and then builds the window with window(), because the
// context takes the simulator's device name as its port.
class TestReceiveWindow : public QObject
{
    Q_OBJECT
private slots:
    // A fresh temporary directory per test keeps settings.ini, input.dat and the archive from
    // carrying over between tests.
    void init();
    void cleanup();
    // The data column is the stored storingtype; each decimal digit, read from the right, ticks
    // one form.
    void opensWithStoringChoices_data();
    void opensWithStoringChoices();
    void receivesAndStoresEveryTickedForm();
    void noFormTicked();
    void cutOffReceptionIsStillStored();
    void cancelKeepsWhatArrived();
    void closingDuringReceptionStoresSettingsOnly();
    void sendProgramValidatesFirst();
    // Last: the program's quit ends every event loop the test would start later.
    void closingDuringReceptionKeepsWhatArrived_data();
    void closingDuringReceptionKeepsWhatArrived();

private:
    // Builds a new context on the test's settings file, points it at the simulator's port with the
    // given storing type, and shows a window that stores through recordStore. The simulator must
    // already be started.
    ReceiveWindow &window(qint16 storingtype, const CaliperProgram &program = NewProgram());
    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    // The storing check boxes are numbered 0 to 3, in the same order as StoreCall::storingType.
    QCheckBox *box(int t) { return m_window->findChild<QCheckBox *>(QStringLiteral("Check1_%1").arg(t)); }
    QString status() { return m_window->findChild<QLabel *>(QStringLiteral("lblstatus"))->text(); }
    int gauge() { return m_window->findChild<QProgressBar *>(QStringLiteral("Gauge1"))->value(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppContext> m_context;
    // Records messages instead of showing them; init replaces it so no test sees another test's
    // messages.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ReceiveWindow> m_window;
    CaliperSim m_sim;
};

void TestReceiveWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter = ScriptedPrompter();
    g_storeCalls.clear();
}

// The window is built on *m_context, so it is destroyed before the context; the simulator is
// stopped last, after the port has been let go.
void TestReceiveWindow::cleanup()
{
    m_window.reset();
    m_context.reset();
    m_sim.stop();
}

ReceiveWindow &TestReceiveWindow::window(qint16 storingtype, const CaliperProgram &program)
{
    m_context = std::make_unique<AppContext>(SettingsStore(m_dir->filePath(QStringLiteral("settings.ini"))),
                                             QStringLiteral(TABLOVANE_BIN_DIR), m_dir->path());
    m_context->settings().port = m_sim.device();
    m_context->settings().storingtype = storingtype;
    m_window = std::make_unique<ReceiveWindow>(*m_context, m_prompter, program, QStringLiteral("[Noname.prg]"));
    // Installed before the window is shown and before any reception, so no real save dialog can
    // open.
    m_window->setStorer(recordStore);
    m_window->show();
    return *m_window;
}

void TestReceiveWindow::opensWithStoringChoices_data()
{
    QTest::addColumn<int>("storingtype");
    QTest::addColumn<QList<bool>>("ticked");
    // 10 ticks only the tens digit, the workbook form; 1011 ticks forms 0, 1 and 3 (digits 1, 1,
    // 0, 1 from the right).
    QTest::newRow("default: workbook only") << 10 << QList<bool>{false, true, false, false};
    QTest::newRow("1011") << 1011 << QList<bool>{true, true, false, true};
    QTest::newRow("1010") << 1010 << QList<bool>{false, true, false, true};
    QTest::newRow("none") << 0 << QList<bool>{false, false, false, false};
}

void TestReceiveWindow::opensWithStoringChoices()
{
    QFETCH(int, storingtype);
    QFETCH(QList<bool>, ticked);
    QVERIFY(m_sim.start({"send", kTransfer}));
    ReceiveWindow &w = window(static_cast<qint16>(storingtype));
    QCOMPARE(w.windowTitle(), QStringLiteral("Receive data from Caliper"));
    QCOMPARE(status(), QStringLiteral("Idle"));
    QCOMPARE(w.findChild<QPlainTextEdit *>("Text1")->toPlainText(),
             QStringLiteral("1. Select serial port.\n2. Select data type\n3. Press Receive Button to start\n"
                            "4. Start sending data from caliper\n5. Wait until all data is received"));
    QCOMPARE(w.findChild<QGroupBox *>("Frame1")->title(), QStringLiteral("Stored as"));
    const QStringList captions{"Text File (*.TXT)", "Excel File (*.XLS)", "Raw Data (*.RAW)",
                               "Text file (*.CSV) TAB-delimiter"};
    for (int t = 0; t < 4; ++t) {
        QCOMPARE(box(t)->text(), captions[t]);
        QCOMPARE(box(t)->isChecked(), ticked[t]);
    }
    QCOMPARE(w.findChild<QAction *>("mnuSendProgramReceive")->text(), QStringLiteral("Send Program to Calliper"));
    QVERIFY(!button("cmdCancel")->isEnabled());
    // The port list shows the simulator's device, taken from the context settings, together with
    // its label.
    QCOMPARE(w.findChild<QComboBox *>("Combo1")->currentText(), m_sim.device() + QStringLiteral(" - Caliper simulator"));
}

// Everything before DC3 is stored, once per ticked form, in the order text
// report, workbook, raw transfer, tab-separated text; each save dialog
// proposes the name chosen in the one before.
void TestReceiveWindow::receivesAndStoresEveryTickedForm()
{
    // The record sent after DC3 must not reach the buffer, which has to equal the file exactly;
    // the 200 ms delay keeps the "Waiting ..." state long enough to check it.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "200", "--after-dc3", "D,9,9,999\r\n"}));
    // 1111 ticks all four forms.
    ReceiveWindow &w = window(1111);
    button("cmdReceive")->click();
    QVERIFY(w.isReceiving());
    QCOMPARE(status(), QStringLiteral("Waiting ..."));
    QCOMPARE(gauge(), 0);
    QVERIFY(!button("cmdReceive")->isEnabled());
    QVERIFY(!button("cmdClose")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Receiving"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Transfer ready"), 5000);
    QCOMPARE(gauge(), 100);
    QVERIFY(button("cmdReceive")->isEnabled());

    const QByteArray sent = readFile(kTransfer);
    QCOMPARE(w.receptionBuffer(), sent);
    QCOMPARE(g_storeCalls.size(), 4);
    // Each run after the first is offered the name the one before it chose.
    const QStringList proposed{"", "plot1", "plot2", "plot3"};
    for (int t = 0; t < 4; ++t) {
        QCOMPARE(g_storeCalls[t].storingType, t);
        QCOMPARE(g_storeCalls[t].received, sent);
        QCOMPARE(g_storeCalls[t].baseNameIn, proposed[t]);
    }
    QVERIFY(m_prompter.messages.isEmpty());

    // Close offers every ticked form once more, each with an empty name.
    g_storeCalls.clear();
    button("cmdClose")->click();
    QCOMPARE(g_storeCalls.size(), 4);
    for (const StoreCall &call : g_storeCalls) {
        QCOMPARE(call.received, sent);
        QCOMPARE(call.baseNameIn, QString());
    }
    QVERIFY(!w.isVisible());
}

void TestReceiveWindow::noFormTicked()
{
    QVERIFY(m_sim.start({"send", kTransfer}));
    ReceiveWindow &w = window(0);
    button("cmdReceive")->click();
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages.first().text, QStringLiteral("Atleast one storing data type must be selected"));
    QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Critical);
    QVERIFY(!w.isReceiving());
    // If the simulator reports no OPENED within 300 ms, the port was never opened.
    QVERIFY(m_sim.waitFor(QStringLiteral("OPENED"), 300).isEmpty());
}

// The caliper's cable is pulled part way: the window says so, keeps every
// byte that came, and Close stores them.
void TestReceiveWindow::cutOffReceptionIsStillStored()
{
    // The simulator stops after 150 bytes and its device disappears, which the window reports as a
    // lost connection.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "50", "--cut-after", "150", "--vanish"}));
    // 100 ticks only the hundreds digit, the raw form, so the single store below has storingType
    // 2.
    ReceiveWindow &w = window(100);
    button("cmdReceive")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.messages.size(), 1, 5000);
    QCOMPARE(m_prompter.messages.first().text,
             QStringLiteral("The connection to the caliper was lost. The 150 bytes received so far are kept: "
                            "Close stores them."));
    QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Critical);
    QCOMPARE(status(), QStringLiteral("Connection lost"));
    QVERIFY(!w.isReceiving());
    QVERIFY(button("cmdClose")->isEnabled());
    QVERIFY(g_storeCalls.isEmpty());

    button("cmdClose")->click();
    QCOMPARE(g_storeCalls.size(), 1);
    QCOMPARE(g_storeCalls.first().storingType, 2);
    QCOMPARE(g_storeCalls.first().received, readFile(kTransfer).left(150));
    QSettings stored(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Close writes the storing choices to the settings file.
    QCOMPARE(stored.value(QStringLiteral("storingtype")).toString(), QStringLiteral("100"));
}

void TestReceiveWindow::cancelKeepsWhatArrived()
{
    // At 2400 bit/s the transfer is still running after the 150 ms wait, so Cancel cuts it part
    // way.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "0", "--bitrate", "2400"}));
    ReceiveWindow &w = window(10);
    button("cmdReceive")->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Receiving"), 3000);
    QTest::qWait(150);
    button("cmdCancel")->click();
    QCOMPARE(status(), QStringLiteral("Canceled"));
    QVERIFY(!w.isReceiving());
    const QByteArray kept = w.receptionBuffer();
    QVERIFY(!kept.isEmpty());
    // What was kept is a true prefix of the file: the bytes arrived in order, and not all of them
    // came.
    QVERIFY(readFile(kTransfer).startsWith(kept) && kept.size() < readFile(kTransfer).size());
    QVERIFY(g_storeCalls.isEmpty());
    // Cancel also closes the port.
    QVERIFY(!m_sim.waitFor(QStringLiteral("CLOSED")).isEmpty());

    // Receive again starts from an empty buffer.
    button("cmdReceive")->click();
    // The buffer is emptied as soon as Receive is clicked.
    QVERIFY(w.receptionBuffer().isEmpty());
    // Ends this second reception so the test does not leave a reception running.
    button("cmdCancel")->click();
}

void TestReceiveWindow::closingDuringReceptionStoresSettingsOnly()
{
    // With a 5000 ms delay nothing has arrived when the window closes, so there is nothing to
    // keep.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "5000"}));
    ReceiveWindow &w = window(10);
    // Ticking the tab-separated form turns 10 into 1010, the value checked in the settings file
    // below.
    box(3)->setChecked(true);
    button("cmdReceive")->click();
    QVERIFY(w.isReceiving());
    QVERIFY(!m_sim.waitFor(QStringLiteral("OPENED")).isEmpty());
    w.close();
    QVERIFY(!w.isReceiving());
    QVERIFY(g_storeCalls.isEmpty());
    QVERIFY(!m_sim.waitFor(QStringLiteral("CLOSED")).isEmpty());
    QSettings stored(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("storingtype")).toString(), QStringLiteral("1010"));
    QCOMPARE(stored.value(QStringLiteral("port")).toString(), m_sim.device());
    // Only what the window owns is written; the language stays unset.
    QVERIFY(!stored.contains(QStringLiteral("language")));
}

// The entry runs the send command: a program that fails validation gets
// its message and no upload window.
void TestReceiveWindow::sendProgramValidatesFirst()
{
    QVERIFY(m_sim.start({"load"}));
    CaliperProgram program = NewProgram();
    // A text-type first header that validation rejects with the value-list message.
    program.headers[0] = {QStringLiteral("Species"), headertype::Txt, {}, QStringLiteral("7"), {}};
    ReceiveWindow &w = window(10, program);
    w.findChild<QAction *>("mnuSendProgramReceive")->trigger();
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages.first().text,
             QStringLiteral("if type is TXT at least 1 value in the valuelist is required"));
    QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Warning);
    // The window stays open after the failed validation.
    QVERIFY(w.isVisible());
}

// However the window goes while the caliper sends (Esc, the close box, the
// program quitting while the window is open over the main window), the bytes
// that came are in input.dat and in the archive as a cut-off transfer, no
// save dialog opens, and the user is told where they are.
void TestReceiveWindow::closingDuringReceptionKeepsWhatArrived_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close box";
    QTest::newRow("program quits") << "quit";
}

void TestReceiveWindow::closingDuringReceptionKeepsWhatArrived()
{
    QFETCH(QString, how);
    // At 1200 bit/s and no delay, a wait of 600 ms lands part way through the file.
    QVERIFY(m_sim.start({"send", kTransfer, "--delay", "0", "--bitrate", "1200"}));
    // An older input.dat is written first, so the prefix check below also shows it was replaced by
    // the cut-off bytes.
    const QString input = m_dir->filePath(QStringLiteral("input.dat"));
    {
        QFile old(input);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older transfer");
    }
    // An empty archive in the temporary directory, so the cut-off transfer becomes transfer 1.
    ArchiveService archive({}, m_dir->filePath(QStringLiteral("archive.sqlite")), Language::English);
    QVERIFY2(archive.open(), qPrintable(archive.openMessage().text(Language::English)));

    // The open main window is the window's parent, as when the program runs it, and gives the quit
    // case a top-level window to end.
    QMainWindow main;
    main.show();
    m_context = std::make_unique<AppContext>(SettingsStore(m_dir->filePath(QStringLiteral("settings.ini"))),
                                             QStringLiteral(TABLOVANE_BIN_DIR), m_dir->path());
    m_context->settings().port = m_sim.device();
    m_context->settings().storingtype = 1010;
    m_window = std::make_unique<ReceiveWindow>(*m_context, m_prompter, NewProgram(), QStringLiteral("[Noname.prg]"),
                                               &main);
    ReceiveWindow &w = *m_window;
    w.setStorer(recordStore);
    // Without an archive the bytes would only go to input.dat; with it the message also names the
    // transfer number.
    w.setArchive(&archive);
    w.setWindowModality(Qt::ApplicationModal); // as the main window runs it
    w.show();
    // The key click and windowHandle() below need the window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    button("cmdReceive")->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Receiving"), 3000);
    QTest::qWait(600); // about half the transfer
    QVERIFY(w.isReceiving());
    if (how == QLatin1String("esc")) {
        QTest::keyClick(&w, Qt::Key_Escape);
    } else if (how == QLatin1String("close box")) {
        // Closing the native window handle goes the way of the title-bar close box; it returns
        // true only when the close is accepted.
        QVERIFY(w.windowHandle()->close());
    } else {
        // sendEvent delivers the quit at once, so the checks below see its effect without running
        // an event loop.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    }
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isReceiving());
    QVERIFY(!m_sim.waitFor(QStringLiteral("CLOSED")).isEmpty());

    const QByteArray sent = readFile(kTransfer);
    const QByteArray kept = readFile(input);
    QVERIFY2(!kept.isEmpty() && kept.size() < sent.size() && sent.startsWith(kept), kept.constData());
    // value_or turns a missing transfer into an empty array, so the comparison fails instead of
    // dereferencing nothing.
    QCOMPARE(archive.archive()->rawBytes(1).value_or(QByteArray()), kept);
    QVERIFY(!archive.archive()->transfer(1)->complete);
    QCOMPARE(w.archivedId(), qint64(1));
    QVERIFY(g_storeCalls.isEmpty());

    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_prompter.messages.first().text,
             QStringLiteral("The window was closed during the reception. The %1 bytes received until then are kept "
                            "in input.dat.\nKept in the archive as transfer 1")
                 .arg(kept.size()));
    QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Information);
    QSettings stored(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("storingtype")).toString(), QStringLiteral("1010"));
    // The window holds a pointer to the local archive, so it is destroyed before the archive goes
    // out of scope.
    m_window.reset();
}

QTEST_MAIN(TestReceiveWindow)
#include "tst_receivewindow.moc"
