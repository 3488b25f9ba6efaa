// The upload window against the caliper simulator: its texts and port
// list, Load with each of the caliper's answers, a busy port, Cancel,
// closing during an upload, and a program that cannot be written.
#include "calipersim.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include "core/app/appcontext.h"
#include "core/model/caliperprogram.h"
#include "gui/link/uploadwindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

// A minimal program with one numeric header and one diameter measure. Its name PLOT is what
// loadAnswers finds in output.prg.
CaliperProgram smallProgram()
{
    CaliperProgram p = NewProgram();
    p.programName = QStringLiteral("PLOT");
    p.headers[0] = {QStringLiteral("Plot"), headertype::Num, {}, QStringLiteral("3"), {}};
    p.measure(1).name = QStringLiteral("Dbh");
    p.measure(1).type = measuretype::Dia;
    p.measure(1).length = QStringLiteral("3");
    return p;
}

} // namespace

// Registers the icon type so it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(tablovane::Prompter::Icon)

class TestUploadWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTextsAndPort();
    void loadAnswers_data();
    void loadAnswers();
    void busyPort();
    void cancelDuringUpload();
    void cancelWhileAnswerAwaited();
    void closingEndsUploadAndStoresPort();
    void missingWordFileSendsNothing();

private:
    // The program directory is where the word files are looked up. missingWordFileSendsNothing
    // passes an empty directory instead of TABLOVANE_BIN_DIR.
    AppContext &context(const QString &programDirectory = QStringLiteral(TABLOVANE_BIN_DIR));
    // Needs context() to have run first, since the window is built on *m_context.
    UploadWindow &window();
    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppContext> m_context;
    // Reset in init so that each test starts with no queued names and no recorded messages.
    ScriptedPrompter m_prompter;
    std::unique_ptr<UploadWindow> m_window;
    CaliperSim m_sim;
};

void TestUploadWindow::init()
{
    // A new directory per test keeps settings.ini and output.prg from an earlier test out of the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter = ScriptedPrompter();
}

void TestUploadWindow::cleanup()
{
    // The window goes first, then its context, then the simulator.
    m_window.reset();
    m_context.reset();
    m_sim.stop();
}

AppContext &TestUploadWindow::context(const QString &programDirectory)
{
    m_context = std::make_unique<AppContext>(SettingsStore(m_dir->filePath(QStringLiteral("settings.ini"))),
                                             programDirectory, m_dir->path());
    // Points the port setting at the simulator's device; the port list is expected to select it.
    m_context->settings().port = m_sim.device();
    return *m_context;
}

UploadWindow &TestUploadWindow::window()
{
    m_window = std::make_unique<UploadWindow>(*m_context, m_prompter, smallProgram(), QStringLiteral("[Noname.prg]"));
    UploadProtocol::Timing timing;
    // A 500 ms wait for the caliper's answer keeps the failing rows short. It is also the "0.5
    // seconds" in the expected messages.
    timing.ackTimeoutMs = 500;
    m_window->setTiming(timing);
    m_window->show();
    return *m_window;
}

void TestUploadWindow::opensWithTextsAndPort()
{
    QVERIFY(m_sim.start({"load"}));
    context();
    UploadWindow &w = window();
    QCOMPARE(w.windowTitle(), QStringLiteral("Load table"));
    QCOMPARE(w.findChild<QLineEdit *>("txtOhjelma")->text(), QStringLiteral("[Noname.prg]"));
    QCOMPARE(w.findChild<QPlainTextEdit *>("txtOhje")->toPlainText(),
             QStringLiteral("1. Select serial port.\n2. Connect a cable between the PC and the Caliper.\n"
                            "3. Choose LOAD in caliper.\n4. Choose YES to questin Begin transfer? in calliper.\n"
                            "5. Start loading from the PC clicking Load-button.\n"
                            "6. When loading is finished, the loaded program is\n    ready to use in caliper\n"));
    // Before an upload, Load and Close are enabled and Cancel is not; loadAnswers checks the
    // reverse while uploading.
    QVERIFY(button("cmdAsenna")->isEnabled());
    QVERIFY(button("cmdClose")->isEnabled());
    QVERIFY(!button("cmdCancel")->isEnabled());
    // The running simulator's device is listed, and chosen as the port setting names it.
    QCOMPARE(w.findChild<QComboBox *>("Combo1")->currentText(), m_sim.device() + QStringLiteral(" - Caliper simulator"));
    QCOMPARE(m_context->settings().port, m_sim.device());
}

void TestUploadWindow::loadAnswers_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Prompter::Icon>("icon");
    QTest::addColumn<bool>("loaded"); // the progress bar ends full only then
    // The row where the simulator answers normally: the only one with an empty message icon that
    // also ends with the bar full.
    QTest::newRow("caliper answers **") << QStringList{} << "Program is loaded" << Prompter::Icon::None << true;
    // The acknowledgement time-out (0.5 s here) says why: no answer at all,
    // one too late, or the bytes that came instead.
    QTest::newRow("caliper never acknowledges")
        << QStringList{"--mode", "no-ack"}
        << "Error on transferfile\nThe caliper did not answer within 0.5 seconds after the checksum."
        << Prompter::Icon::None << false;
    // An answer after 1500 ms exceeds the 500 ms wait, so it reads the same as no answer at all.
    QTest::newRow("caliper acknowledges late")
        << QStringList{"--ack-after", "1500"}
        << "Error on transferfile\nThe caliper did not answer within 0.5 seconds after the checksum."
        << Prompter::Icon::None << false;
    QTest::newRow("caliper acknowledges wrongly")
        << QStringList{"--mode", "bad-ack"}
        << "Error on transferfile\nNo \"**\" came within 0.5 seconds; the caliper answered \"??\"."
        << Prompter::Icon::None << false;
    // Losing the device gives a Critical message instead of the transfer error.
    QTest::newRow("device disappears") << QStringList{"--vanish-after", "60"}
                                       << "The connection to the caliper was lost. The program was not loaded."
                                       << Prompter::Icon::Critical << false;
}

void TestUploadWindow::loadAnswers()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QString, message);
    QFETCH(Prompter::Icon, icon);
    QFETCH(bool, loaded);
    QVERIFY(m_sim.start(QStringList{"load"} + simArgs));
    context();
    UploadWindow &w = window();
    // The click returns with the upload running; the buttons are checked before it ends.
    button("cmdAsenna")->click();
    QVERIFY(w.isUploading());
    QVERIFY(!button("cmdAsenna")->isEnabled());
    QVERIFY(!button("cmdClose")->isEnabled());
    QVERIFY(button("cmdCancel")->isEnabled());
    // Up to 5 s for the one message that ends each row, whether it reports success or failure.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.messages.size(), 1, 5000);
    QCOMPARE(m_prompter.messages.first().text, message);
    QCOMPARE(m_prompter.messages.first().icon, icon);
    QCOMPARE(m_prompter.messages.first().title, QStringLiteral("Kolvex Tablovane"));
    QVERIFY(!w.isUploading());
    QVERIFY(button("cmdAsenna")->isEnabled());
    QVERIFY(!button("cmdCancel")->isEnabled());
    // The bar reaches 100 only when the program was loaded; any failure leaves it lower.
    const int progress = w.findChild<QProgressBar *>("ProgressBar1")->value();
    if (loaded)
        QCOMPARE(progress, 100);
    else
        QVERIFY2(progress < 100, qPrintable(QString::number(progress)));
    // output.prg stays in the writable directory; the port is closed again.
    QVERIFY(readFile(m_dir->filePath(QStringLiteral("output.prg"))).startsWith("V,2.5,PLOT,"));
    // A vanished device cannot report CLOSED, so that row skips the check.
    if (!simArgs.contains(QStringLiteral("--vanish-after")))
        QVERIFY(!m_sim.waitFor(QStringLiteral("CLOSED")).isEmpty());
}

void TestUploadWindow::busyPort()
{
    QVERIFY(m_sim.start({"load"}));
    context();
    UploadWindow &w = window();
    // A second open handle on the simulator's device makes the window's own open fail.
    QSerialPort other;
    other.setPortName(m_sim.device());
    QVERIFY(other.open(QIODevice::ReadWrite));
    button("cmdAsenna")->click();
    // Checked without waiting: the failure to open is reported before the click returns.
    QCOMPARE(m_prompter.messages.size(), 1);
    // The message, then the system's reason; the user has the permission,
    // so no advice about it.
    const QString text = m_prompter.messages.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Serial error, check used port and close other programs using serial "
                                            "port!\n\nThe system reports for %1: ")
                                 .arg(m_sim.device())),
             qPrintable(text));
    // Both line breaks come from the fixed prefix, so the system's reason is one line and nothing
    // follows it.
    QVERIFY(text.count(u'\n') == 2);
    QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Critical);
    QVERIFY(!w.isUploading());
    QVERIFY(button("cmdAsenna")->isEnabled());

    // Once the port is free, the same window loads the program.
    other.close();
    // The same window recovers: no state from the failed open blocks a second try.
    button("cmdAsenna")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.messages.size(), 2, 5000);
    QCOMPARE(m_prompter.messages.last().text, QStringLiteral("Program is loaded"));
}

void TestUploadWindow::cancelDuringUpload()
{
    // The simulator writes every byte it receives here, so the test can see how far the upload
    // got.
    const QString capture = m_dir->filePath(QStringLiteral("capture.bin"));
    QVERIFY(m_sim.start({"load", "--capture", capture}));
    context();
    UploadWindow &w = window();
    button("cmdAsenna")->click();
    // Once this sequence has arrived at least twice the upload is under way, and Cancel interrupts
    // it mid-stream.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(capture).count("\x11\r\n") >= 2, 3000);
    button("cmdCancel")->click();
    QVERIFY(!w.isUploading());
    QVERIFY(button("cmdAsenna")->isEnabled());
    QVERIFY(!m_sim.waitFor(QStringLiteral("CLOSED")).isEmpty());
    // No TSUM was captured, so nothing that comes later in the upload was sent after the cancel.
    QVERIFY(!readFile(capture).contains("TSUM"));
    // A cancel the user asked for shows no message.
    QVERIFY(m_prompter.messages.isEmpty());
}

// The program and its checksum have gone out: Cancel does not end the wait
// for the caliper's answer, which comes late but in time.
void TestUploadWindow::cancelWhileAnswerAwaited()
{
    const QString capture = m_dir->filePath(QStringLiteral("capture.bin"));
    // An answer after 300 ms falls inside the 500 ms wait, so the upload still succeeds.
    QVERIFY(m_sim.start({"load", "--ack-after", "300", "--capture", capture}));
    context();
    UploadWindow &w = window();
    button("cmdAsenna")->click();
    QTRY_VERIFY_WITH_TIMEOUT(readFile(capture).contains("TSUM"), 5000);
    QVERIFY(button("cmdCancel")->isEnabled());
    button("cmdCancel")->click();
    // Cancel does not stop an upload that is waiting for the answer; it is still running.
    QVERIFY(w.isUploading());
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.messages.size(), 1, 3000);
    QCOMPARE(m_prompter.messages.first().text, QStringLiteral("Program is loaded"));
    QVERIFY(!w.isUploading());
}

void TestUploadWindow::closingEndsUploadAndStoresPort()
{
    // In silent mode the simulator never answers, so the upload runs until the window is closed.
    QVERIFY(m_sim.start({"load", "--mode", "silent"}));
    context();
    UploadWindow &w = window();
    button("cmdAsenna")->click();
    QVERIFY(w.isUploading());
    // Gives the upload time to open the port and start sending before the close.
    QTest::qWait(300);
    w.close(); // the window's own close box
    QVERIFY(!w.isUploading());
    QVERIFY(!w.isVisible());
    QVERIFY(!m_sim.waitFor(QStringLiteral("CLOSED")).isEmpty());
    QVERIFY(m_prompter.messages.isEmpty());
    // Reads the INI file directly to see what closing wrote to disk.
    QSettings stored(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("port")).toString(), m_sim.device());
    QVERIFY(!stored.contains(QStringLiteral("storingtype"))); // only the port is written
}

// Without its word files the program cannot be written; an older
// output.prg must not be sent in its place.
void TestUploadWindow::missingWordFileSendsNothing()
{
    QVERIFY(m_sim.start({"load"}));
    // An empty directory used as the program directory, so no word file is found.
    QTemporaryDir noWords;
    context(noWords.path());
    const QString output = m_dir->filePath(QStringLiteral("output.prg"));
    {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("V,2.5,OLD,,0,,1,0000,\r\n");
    }
    window();
    button("cmdAsenna")->click();
    // The missing word file is reported at once, without waiting.
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY(m_prompter.messages.first().text.contains(QLatin1String("InterpreterWords.txt")));
    QCOMPARE(m_prompter.messages.first().icon, Prompter::Icon::Critical);
    QVERIFY(!m_window->isUploading());
    // Nothing signals OPENED within 300 ms: the port was never opened.
    QVERIFY(m_sim.waitFor(QStringLiteral("OPENED"), 300).isEmpty());
    // The old output.prg is untouched: it was neither sent nor overwritten.
    QCOMPARE(readFile(output), QByteArray("V,2.5,OLD,,0,,1,0000,\r\n"));
}

QTEST_MAIN(TestUploadWindow)
#include "tst_uploadwindow.moc"
