// tablovane-cli as a command-line tool of its platform: --help and
// --version, "--option=value", wrong values named with what they accept,
// and the count of arriving bytes when standard error is a terminal.
#include "clirun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "calipersim.h"

#include <fcntl.h>
#include <unistd.h>
#endif

using namespace tablovane;

namespace {

// The root of the test data, from a build-time macro.
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);
// Every command must show up in the overview help; the help_data rows give one option for each of
// them.
const QStringList kCommands{"convert", "cubing", "program", "receive", "stock", "upload"};

} // namespace

class TestCliConventions : public QObject
{
    Q_OBJECT
private slots:
    void overviewHelp_data();
    void overviewHelp();
    void commandHelp_data();
    void commandHelp();
    void version();
    void optionWithEquals();
    void wrongValues_data();
    void wrongValues();
#ifdef Q_OS_UNIX
    void receiveCountsBytesOnTerminal();
#endif
};

void TestCliConventions::overviewHelp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    QTest::newRow("help") << QStringList{"help"};
}

void TestCliConventions::overviewHelp()
{
    QFETCH(QStringList, args);
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY(run.out.startsWith(QLatin1String("usage: tablovane-cli COMMAND")));
    // The regular expression needs a line with two leading spaces, the command name, at least one
    // space and then a non-space character, so each command is listed with a description.
    for (const QString &command : kCommands)
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("\\n  %1 +\\S").arg(command))),
                 qPrintable(command));
}

void TestCliConventions::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    // Each row pairs a command with one option that is printed only in that command's help.
    QTest::addColumn<QString>("option"); // one of its own options
    QTest::newRow("convert") << "convert" << "--format txt|csv|xlsx|raw";
    QTest::newRow("cubing") << "cubing" << "--coefficients FILE";
    QTest::newRow("program") << "program" << "--write OUT";
    QTest::newRow("receive") << "receive" << "--timeout SECONDS";
    QTest::newRow("stock") << "stock" << "--reports DIR";
    QTest::newRow("upload") << "upload" << "--wake-timeout SECONDS";
}

// A command's help goes to standard output even when its other arguments
// are missing or wrong; nothing is done.
void TestCliConventions::commandHelp()
{
    QFETCH(QString, command);
    QFETCH(QString, option);
    // The three forms are: --help after the command, -h together with an extra option that would
    // otherwise be read, and "help COMMAND".
    for (const QStringList &args : {QStringList{command, "--help"}, QStringList{command, "-h", "--port=/dev/null"},
                                    QStringList{"help", command}}) {
        const CliRun run = runCli(args);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QVERIFY2(run.out.startsWith(QStringLiteral("usage: tablovane-cli %1").arg(command)), qPrintable(run.out));
        QVERIFY2(run.out.contains(option), qPrintable(run.out));
        // The --language and -h, --help options are shared, so every command's help must list
        // them.
        QVERIFY(run.out.contains(QLatin1String("--language OFFSET")));
        QVERIFY(run.out.contains(QLatin1String("-h, --help")));
    }
}

void TestCliConventions::version()
{
    const CliRun run = runCli({"--version"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Standard output must be only the name, a 2.5.x version and one line break.
    QVERIFY2(QRegularExpression(QStringLiteral("^tablovane-cli 2\\.5\\.\\d+\\n$")).match(run.out).hasMatch(),
             qPrintable(run.out));
}

void TestCliConventions::optionWithEquals()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("forest.csv"));
    // The reference holds Finnish short dates.
    const CliRun run = runCli({"convert", kData + "/transfer/forest.dat", "--format=csv", "--output=" + out,
                               "--language=1000"},
                              {{QStringLiteral("LC_ALL"), QStringLiteral("fi_FI.UTF-8")}});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(out), readFile(kData + "/transfer/forest-flat.csv"));
}

void TestCliConventions::wrongValues_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row gives the second line of standard error, which names the option, the rejected value
    // and what the option accepts.
    QTest::addColumn<QString>("reason"); // the line after the usage
    const QString forest = kData + "/transfer/forest.dat";
    const QString program = kData + "/editor/sample.prg";
    QTest::newRow("format")
        << QStringList{"convert", forest, "--format", "xls", "--output", "out"}
        << "tablovane-cli convert: --format: 'xls' is not accepted; it takes txt, csv, xlsx or raw";
    QTest::newRow("formats")
        << QStringList{"receive", "--port", "/dev/null", "--format=raw,doc", "--output", "out"}
        << "tablovane-cli receive: --format: 'raw,doc' is not accepted; it takes one or more of txt, csv, xlsx "
           "and raw, joined by commas";
    QTest::newRow("seconds")
        << QStringList{"upload", program, "--port", "/dev/null", "--wake-timeout=soon"}
        << "tablovane-cli upload: --wake-timeout: 'soon' is not accepted; it takes a number from 0 to 86400";
    QTest::newRow("negative seconds")
        << QStringList{"receive", "--port", "/dev/null", "--format", "raw", "--output", "out", "--timeout", "-1"}
        << "tablovane-cli receive: --timeout: '-1' is not accepted; it takes a number from 0 to 86400";
    // The language is an offset in steps of 1000 from 0 to 9000, so 1500 is refused.
    QTest::newRow("language") << QStringList{"program", program, "--language", "1500"}
                              << "tablovane-cli program: --language: '1500' is not accepted; it takes 0, 1000, "
                                 "2000, ... 9000";
    QTest::newRow("missing option") << QStringList{"stock", "x.raw"}
                                    << "tablovane-cli stock: --output OUT.xlsx is required";
    QTest::newRow("missing value") << QStringList{"stock", "x.raw", "--output"}
                                   << "tablovane-cli stock: Missing value after '--output'.";
    QTest::newRow("unknown option") << QStringList{"stock", "x.raw", "--output", "o", "--colour=red"}
                                    << "tablovane-cli stock: unknown option --colour";
    // convert without a transfer: no positional argument was given where one is expected.
    QTest::newRow("arguments") << QStringList{"convert", "--format", "csv", "--output", "o"}
                               << "tablovane-cli convert: expects TRANSFER, got 0 argument(s)";
}

void TestCliConventions::wrongValues()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliRun run = runCli(args);
    // Every usage error exits with 2, writes nothing to standard output and starts standard error
    // with the command's usage line.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    const QStringList lines = run.err.split(u'\n');
    QVERIFY2(lines.size() >= 2, qPrintable(run.err));
    // The usage line must be followed by a space, so a prefix such as "usage: tablovane-cli
    // convert" does not also match another command.
    QVERIFY(lines[0].startsWith(QStringLiteral("usage: tablovane-cli %1 ").arg(args.first())));
    QCOMPARE(lines[1], reason);
}

#ifdef Q_OS_UNIX
// With standard error on a terminal, reception shows the bytes as they
// arrive, on one line rewritten in place; the last count is the whole
// transfer.
void TestCliConventions::receiveCountsBytesOnTerminal()
{
    // A pseudo-terminal is opened; its slave end becomes the tool's standard error, and the test
    // reads what it shows from the master end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // The slave side can be opened only after grantpt and unlockpt succeed.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    const QString transfer = kData + "/link/transfer.dat";
    const qint64 size = readFile(transfer).size();
    CaliperSim sim;
    // The simulator sends the transfer once with a delay, so the bytes arrive in several parts and
    // the count is shown more than once.
    QVERIFY(sim.start({"send", transfer, "--delay", "100", "--once"}));
    QTemporaryDir dir;
    QProcess process;
    // Because standard error is opened on the terminal, the tool sees a terminal and shows the
    // running count.
    process.setStandardErrorFile(terminal, QIODevice::Append);
    process.start(QStringLiteral(TABLOVANE_BIN_DIR "/tablovane-cli"),
                  {"receive", "--port", sim.device(), "--format", "raw", "--output", dir.filePath("plot"),
                   "--timeout", "5"});
    QByteArray shown;
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
    };
    // The master is drained while waiting, for up to 20 seconds, so the terminal's buffer cannot
    // fill and stall the tool.
    QVERIFY(QTest::qWaitFor([&] { drain(); return process.state() == QProcess::NotRunning; }, 20000));
    drain();
    ::close(master);
    QCOMPARE(process.exitCode(), 0);
    // The count is rewritten in place with carriage returns, so splitting on '\r' gives one piece
    // for each count shown.
    const QList<QByteArray> counts = shown.trimmed().split('\r');
    QVERIFY2(counts.size() >= 2, shown.constData());
    // The last count must equal the size of the transfer file.
    QCOMPARE(counts.last().trimmed(), QByteArray::number(size) + " bytes received");
    QVERIFY(counts.first().endsWith(" bytes received"));
}
#endif

QTEST_GUILESS_MAIN(TestCliConventions)
#include "tst_cli_conventions.moc"
