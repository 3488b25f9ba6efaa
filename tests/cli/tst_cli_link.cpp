// tablovane-cli upload and receive against the caliper simulator: their
// outcomes, exit codes and messages, and that a cut-off transfer is stored.
#include "clirun.h"

#include "calipersim.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tablovane;

namespace {

using Run = CliRun;

// Runs the upload and receive commands of tablovane-cli against a CaliperSim started in load or
// send mode, whose device path is passed as --port. Each test compares the tool's standard output,
// standard error and exit code exactly. It also asks the simulator through waitFor whether it saw
// its device opened or the program loaded. cli wraps runCli with the same extra arguments for
// every call. The permission test instead creates its own pseudo-terminal and runs the tool as
// another user through setpriv.
Run cli(const QStringList &args)
{
    return runCli(args, {}, 20000);
}

const QString kProgram = QStringLiteral(TABLOVANE_TEST_DATA "/model/example.prg");
const QString kTransfer = QStringLiteral(TABLOVANE_TEST_DATA "/link/transfer.dat");

} // namespace

class TestCliLink : public QObject
{
    Q_OBJECT
private slots:
    void upload_data();
    void upload();
    void uploadRefusals_data();
    void uploadRefusals();
    void receive();
    void receiveCutOff_data();
    void receiveCutOff();
    void receiveUsage();
    void portWithoutPermission_data();
    void portWithoutPermission();
};

void TestCliLink::upload_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("caliperLoaded"); // the caliper took the whole program
    // Success prints only "Program is loaded" to standard output and nothing to standard error.
    QTest::newRow("loaded") << QStringList{} << QStringList{} << 0 << "Program is loaded\n" << "" << true;
    // The load mode is named with the caliper's own word in the language chosen.
    QTest::newRow("caliper not in its load mode")
        << QStringList{"--mode", "silent"} << QStringList{"--wake-timeout", "1"} << 1 << ""
        << "The caliper did not answer within 1 seconds. Check the cable and that the caliper is waiting in its "
           "\u201cLoad\u201d mode.\n"
        << false;
    QTest::newRow("caliper not in its load mode, German")
        << QStringList{"--mode", "silent"} << QStringList{"--wake-timeout", "1", "--language", "3000"} << 1 << ""
        << "Die Kluppe hat innerhalb von 1 Sekunden nicht geantwortet. Prüfen Sie das Kabel und ob die Kluppe im "
           "Modus \u201eLaden\u201c wartet.\n"
        << false;
    // The same two lines as the upload window shows.
    QTest::newRow("caliper acknowledges wrongly")
        << QStringList{"--mode", "bad-ack"} << QStringList{} << 1 << ""
        << "Error on transferfile\nNo \"**\" came within 8 seconds; the caliper answered \"??\".\n" << true;
    // The simulator's device goes away partway. The tool reports the lost connection, and the
    // simulator never reports LOADED.
    QTest::newRow("device disappears") << QStringList{"--vanish-after", "100"} << QStringList{} << 1 << ""
                                       << "The connection to the caliper was lost. The program was not loaded.\n"
                                       << false;
}

void TestCliLink::upload()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, extraArgs);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(bool, caliperLoaded);
    CaliperSim sim;
    QVERIFY(sim.start(QStringList{"load"} + simArgs));
    const Run run = cli(QStringList{"upload", kProgram, "--port", sim.device()} + extraArgs);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, exitCode);
    // LOADED is awaited for 2 s when it is expected but only 100 ms when it is not, so the
    // negative rows stay quick. The bad-ack row expects LOADED too, because the caliper took the
    // whole program there.
    QCOMPARE(!sim.waitFor(QStringLiteral("LOADED"), caliperLoaded ? 2000 : 100).isEmpty(), caliperLoaded);
}

// Nothing reaches the line when the program or the port is not usable.
void TestCliLink::uploadRefusals_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("realPort");
    QTest::addColumn<QString>("err");
    QTest::newRow("invalid program") << QStringLiteral(TABLOVANE_TEST_DATA "/cli/invalid.prg") << true
                                     << "if type is TXT at least 1 value in the valuelist is required\n";
    QTest::newRow("missing port") << kProgram << false
                                  << "Serial error, check used port and close other programs using serial port!\n\n"
                                     "The system reports for /dev/no-such-port: No such file or directory\n";
}

void TestCliLink::uploadRefusals()
{
    QFETCH(QString, program);
    QFETCH(bool, realPort);
    QFETCH(QString, err);
    CaliperSim sim;
    QVERIFY(sim.start({"load"}));
    // The invalid program is tried on the simulator's real device, so its refusal shows the
    // program is checked before the port is opened. The missing port must report the system's own
    // reason.
    const Run run = cli({"upload", program, "--port", realPort ? sim.device() : QStringLiteral("/dev/no-such-port")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, err);
    // OPENED must not appear, which means the simulator never saw its device opened.
    QVERIFY(sim.waitFor(QStringLiteral("OPENED"), 100).isEmpty());
}

void TestCliLink::receive()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("plot"));
    CaliperSim sim;
    // --after-dc3 makes the simulator send an extra line after the end mark. The stored raw file
    // must equal the transfer exactly, so those extra bytes are not kept.
    QVERIFY(sim.start({"send", kTransfer, "--delay", "200", "--after-dc3", "D,9,9,999\r\n"}));
    const Run run = cli({"receive", "--port", sim.device(), "--format", "csv,raw", "--output", base});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The raw file is listed before the csv file, even though the formats were requested as
    // csv,raw.
    QCOMPARE(run.out, base + ".raw\n" + base + ".csv\n");
    QCOMPARE(readFile(base + ".raw"), readFile(kTransfer));
    QVERIFY(readFile(base + ".csv").startsWith("KOLVEX TABLOVANE"));
    // Only the requested formats are written.
    QVERIFY(!QFile::exists(base + ".txt"));
}

// A transfer that ends before DC3 is stored all the same, and the tool
// says that it was cut off.
void TestCliLink::receiveCutOff_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("err");
    QTest::newRow("device disappears")
        << QStringList{"--cut-after", "150", "--vanish"} << 150
        << "The connection to the caliper was lost.\n"
           "The transfer was cut off before its end mark; the 150 bytes received were stored.\n";
    QTest::newRow("caliper falls silent")
        << QStringList{"--cut-after", "100"} << 100
        << "Nothing arrived from the caliper for 1 seconds.\n"
           "The transfer was cut off before its end mark; the 100 bytes received were stored.\n";
    // The simulator waits 5 s before sending, which is longer than --timeout 1, so nothing arrives
    // and no file is stored.
    QTest::newRow("nothing sent") << QStringList{"--delay", "5000"} << 0
                                  << "Nothing arrived from the caliper for 1 seconds.\n"
                                     "Nothing was received from the caliper.\n";
}

void TestCliLink::receiveCutOff()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, kept);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("plot"));
    CaliperSim sim;
    QVERIFY(sim.start(QStringList{"send", kTransfer, "--delay", "100"} + simArgs));
    // --timeout 1 sets the one second that the silence messages name.
    const Run run = cli({"receive", "--port", sim.device(), "--format", "raw", "--output", base, "--timeout", "1"});
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, 1);
    // The raw file exists only when bytes arrived, and then it holds exactly the first kept bytes
    // of the transfer.
    QCOMPARE(QFile::exists(base + ".raw"), kept > 0);
    QCOMPARE(readFile(base + ".raw"), readFile(kTransfer).left(kept));
}

void TestCliLink::receiveUsage()
{
    // Each list is wrong in one way: an unknown format, no port, no output, an upload with no
    // port, or a negative wake timeout. Each must exit 2 with the usage text.
    for (const QStringList &args : {QStringList{"receive", "--port", "/dev/null", "--format", "doc", "--output", "x"},
                                    QStringList{"receive", "--format", "raw", "--output", "x"},
                                    QStringList{"receive", "--port", "/dev/null", "--format", "raw"},
                                    QStringList{"upload", kProgram},
                                    QStringList{"upload", kProgram, "--port", "/dev/null", "--wake-timeout", "-1"}}) {
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.startsWith(QLatin1String("usage:")));
    }
}

void TestCliLink::portWithoutPermission_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("advice");
    // With mode 0660 the group can read and write the device, so joining dialout helps. With 0620
    // the group can only write, so the advice is to ask the administrator instead.
    QTest::newRow("the group may use the device")
        << 0660 << "Your user may not use %1: the device belongs to the group dialout. Add your user to that "
                   "group (for example: sudo adduser nobody dialout), then log out and back in.\n";
    QTest::newRow("only root's group may write")
        << 0620 << "Your user may not use %1; ask the administrator of this computer for access.\n";
}

// A device the user may not open: the message says why and how to get
// access. The tool runs as the user "nobody" on a pseudo-terminal given to
// root and the group dialout, as a serial adapter is.
void TestCliLink::portWithoutPermission()
{
    QFETCH(int, mode);
    QFETCH(QString, advice);
    // Root is needed to hand the terminal to root and dialout, and setpriv is needed to drop to
    // another user.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to run the tool as another user");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // grantpt and unlockpt must both succeed before the secondary side named by ptsname can be
    // used.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    const group *dialout = ::getgrnam("dialout");
    if (!dialout)
        QSKIP("no group dialout on this machine");
    // Owner root, group dialout and the row's mode make the terminal look like a serial adapter.
    // Neither mode gives any access bits to other users.
    QVERIFY(::chown(QFile::encodeName(device).constData(), 0, dialout->gr_gid) == 0);
    QVERIFY(::chmod(QFile::encodeName(device).constData(), mode_t(mode)) == 0);
    QProcess process;
    // The tool runs with real and effective ids 65534 and no supplementary groups, so it is
    // neither the owner nor in dialout, and opening the port is refused before the output path
    // matters.
    process.start(QStringLiteral("setpriv"),
                  {"--reuid=65534", "--regid=65534", "--clear-groups", TABLOVANE_BIN_DIR "/tablovane-cli", "receive",
                   "--port", device, "--format", "raw", "--output", "/nonexistent/plot"});
    QVERIFY(process.waitForFinished(10000));
    ::close(master);
    QCOMPARE(process.exitCode(), 1);
    // The system's reason comes first, then the row's advice, both with the device path filled in.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("Serial error, check used port and close other programs using serial port!\n\n"
                            "The system reports for %1: Permission denied\n")
                     .arg(device)
                 + advice.arg(device));
}

QTEST_GUILESS_MAIN(TestCliLink)
#include "tst_cli_link.moc"
