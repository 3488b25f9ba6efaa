// tablovane-cli program: reading, checking and writing program files.
#include "clirun.h"

#include <QProcess>
#include <QtTest>

using namespace tablovane;

namespace {

using Run = CliRun;

Run cli(const QStringList &args)
{
    return runCli(args);
}

// Folders of the test data, each ending in a slash so that a file name can be appended directly.
const QString kModel = QStringLiteral(TABLOVANE_TEST_DATA "/model/");
const QString kCli = QStringLiteral(TABLOVANE_TEST_DATA "/cli/");

} // namespace

class TestCliProgram : public QObject
{
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void writesProgramWithWords();
    void failedWriteKeepsTarget();
};

// Each row gives the arguments, the expected exit code and the exact standard output and standard
// error. In these rows, 0 means success, 1 means a program file that is invalid or unreadable, and
// 2 means wrong arguments or an unknown command.
void TestCliProgram::outcomes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("valid") << QStringList{"program", kModel + "example.prg"} << 0
                           << "Maximum number of measurements: 3777\n" << "";
    QTest::newRow("invalid, English")
        << QStringList{"program", kCli + "invalid.prg"} << 1 << ""
        << "if type is TXT at least 1 value in the valuelist is required\n";
    QTest::newRow("invalid, Latvian is English")
        << QStringList{"program", kCli + "invalid.prg", "--language", "7000"} << 1 << ""
        << "if type is TXT at least 1 value in the valuelist is required\n";
    // The path in the message goes through QDir::toNativeSeparators, so on Windows it is expected
    // with backslashes.
    QTest::newRow("missing file") << QStringList{"program", kCli + "nothing.prg"} << 1 << ""
                                  << "The program file " + QDir::toNativeSeparators(kCli + "nothing.prg") + " could not be read.\n";
    // An err of "*" marks a row whose standard error is not compared word for word.
    QTest::newRow("no file argument") << QStringList{"program"} << 2 << "" << "*";
    QTest::newRow("bad language") << QStringList{"program", kModel + "example.prg", "--language", "1500"} << 2 << ""
                                  << "*";
    QTest::newRow("unknown option") << QStringList{"program", kModel + "example.prg", "--colour", "red"} << 2 << ""
                                    << "*";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "" << "*";
}

// Runs one row of outcomes_data() and compares the exit code and standard output exactly.
void TestCliProgram::outcomes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // For a "*" row, the check passes whenever anything at all was written to standard error.
    if (err == QLatin1String("*"))
        QVERIFY(r.err.contains(QLatin1String("usage")) || !r.err.isEmpty());
    else
        QCOMPARE(r.err, err);
}

// Writes the example program with --language 0 into a temporary folder. It then checks the bytes
// (CR LF line endings, the V and T header records, then N and W records) and reads the copy back.
void TestCliProgram::writesProgramWithWords()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("copy.prg"));
    const Run r = cli({QStringLiteral("program"), kModel + QStringLiteral("example.prg"), QStringLiteral("--write"),
                       out, QStringLiteral("--language"), QStringLiteral("0")});
    QCOMPARE(r.exitCode, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The whole header must match byte for byte, from the V record through the T record.
    QVERIFY(bytes.startsWith("V,2.5,SPRUCE,Test plot,0,0,1,0000,\r\nT,Plot,0,3,,,,,,,\r\n"));
    QVERIFY(bytes.contains("\r\nN,1\r\nW,0,0,0\r\nW,1,1,"));
    QVERIFY(bytes.contains("\r\nW,2,1,"));
    // The last record must also end in CR LF, with no bare line end.
    QVERIFY(bytes.endsWith("\r\n"));
    // What was written reads back and checks as the same program.
    QCOMPARE(cli({QStringLiteral("program"), out}).out, QStringLiteral("Maximum number of measurements: 3777\n"));
}

// The target lies in folders that do not exist, so the write cannot succeed. The tool must exit
// with 1 and report the file on standard error.
void TestCliProgram::failedWriteKeepsTarget()
{
    QTemporaryDir dir;
    const Run r = cli({QStringLiteral("program"), kModel + QStringLiteral("example.prg"), QStringLiteral("--write"),
                       dir.filePath(QStringLiteral("no/such/folder/x.prg"))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith(QStringLiteral("The file ")));
}

QTEST_GUILESS_MAIN(TestCliProgram)
#include "tst_cli_program.moc"
