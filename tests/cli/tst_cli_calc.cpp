// tablovane-cli cubing and stock.
#include "clirun.h"

#include "core/calc/workbookpackage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

namespace {

const QString kBin = QStringLiteral(TABLOVANE_BIN_DIR);
const QString kCubingRaw = QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw");
const QString kStockRaw = QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw");

using Run = CliRun;

Run cli(const QStringList &args)
{
    return runCli(args);
}

} // namespace

class TestCliCalc : public QObject
{
    Q_OBJECT

private slots:
    void cubing();
    void cubingFailures_data();
    void cubingFailures();
    void stock();
    void stockFailures();
    void bundledSample_data();
    void bundledSample();
};

// Runs the cubing command on the basic cubing transfer with the coefficients from the build
// folder. It writes both the workbook and the text table into a temporary folder and checks each
// of them.
void TestCliCalc::cubing()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("cubing.xlsx"));
    const QString table = dir.filePath(QStringLiteral("cubing.txt"));
    // The transfer, the coefficients file and the two output paths are all given, so the run must
    // leave standard error empty and exit with 0.
    const Run run = cli({"cubing", kCubingRaw, "--coefficients", kBin + "/cubic.val", "--output", output, "--table",
                         table});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    WorkbookPackage package;
    QString error;
    QVERIFY(package.load(output, &error));
    // The first worksheet must be the one named "Calliper", and the package must hold a JPEG image
    // under xl/media.
    QCOMPARE(package.worksheets().first().name, QStringLiteral("Calliper"));
    QVERIFY(package.contains(QStringLiteral("xl/media/image1.jpeg")));
    // The table as the results window saves it: 8 cells of 12 characters a line.
    const QList<QByteArray> lines = readFile(table).split('\n');
    // Splitting on '\n' gives 48 pieces. The loop checks only the first 47; the piece after the
    // last line break is left unchecked.
    QCOMPARE(lines.size(), 48);
    // Each of the 47 lines holds eight cells padded to 12 characters (96 bytes) plus one byte
    // more, 97 in all.
    for (int i = 0; i < 47; ++i)
        QCOMPARE(lines[i].size(), 8 * 12 + 1);
    // The thirteenth line is the first data row. Trimming drops the trailing padding, and each
    // value stays left-aligned in its 12-character cell, e.g. "1" followed by 11 spaces.
    QCOMPARE(lines[12].trimmed(), QByteArray("1           10          2           Pine        43.73       150"));
    // The header line is compared byte for byte as a QByteArray, over its first 36 bytes, which
    // are exactly its first three 12-character cells.
    QCOMPARE(lines[11].left(36), QByteArray("Forma       Diametro    N\xba DE ARBOLE"));
}

// Each row gives the arguments, the expected exit code and a piece of text that standard error
// must contain. Failures during the run give 1, and argument errors give 2 with the usage text.
void TestCliCalc::cubingFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString coefficients = kBin + "/cubic.val";
    // A stock transfer passed to cubing must be refused as the wrong kind of collection.
    QTest::newRow("collected for another calculation")
        << QStringList{"cubing", kStockRaw, "--coefficients", coefficients, "--output", "OUT"} << 1
        << "Selected calculation cannot be done for opened file";
    // The relative name is resolved in the empty temporary folder made current by cubingFailures,
    // so the file never exists there.
    QTest::newRow("no transfer") << QStringList{"cubing", "missing.raw", "--coefficients", coefficients, "--output",
                                                "OUT"}
                                 << 1 << "Error on transferfile";
    QTest::newRow("no coefficients") << QStringList{"cubing", kCubingRaw, "--coefficients", "missing.val", "--output",
                                                    "OUT"}
                                     << 1 << "Error al abrir archivo!";
    // The output folder does not exist, so the workbook cannot be written even though the
    // calculation itself succeeds.
    QTest::newRow("workbook cannot be written")
        << QStringList{"cubing", kCubingRaw, "--coefficients", coefficients, "--output", "no/such/folder/out.xlsx"}
        << 1 << "The workbook no/such/folder/out.xlsx could not be written";
    // Leaving out --output is a usage error, so the exit code is 2 and the message only needs to
    // mention the usage.
    QTest::newRow("no output") << QStringList{"cubing", kCubingRaw, "--coefficients", coefficients} << 2 << "usage";
}

void TestCliCalc::cubingFailures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The temporary folder is made current so that the relative "OUT" and "missing.raw" resolve
    // inside it. The check below can then tell whether a failed run left an output file behind.
    QDir::setCurrent(dir.path());
    const Run run = cli(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No failure, argument error included, may leave a partly written "OUT".
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("OUT"))));
}

void TestCliCalc::stock()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("stock.xlsx"));
    Run run = cli({"stock", kStockRaw, "--output", output});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    WorkbookPackage package;
    QString error;
    QVERIFY(package.load(output, &error));
    // The stock workbook has 15 worksheets, and the fourth one is hidden.
    QCOMPARE(package.worksheets().size(), 15);
    QCOMPARE(package.worksheets()[3].state, QStringLiteral("hidden"));

    // A tree in no class is not counted, and the run says so.
    const QString raw = dir.filePath(QStringLiteral("stock.raw"));
    QFile file(raw);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two more D records are appended to the sample. According to the message expected below, both
    // fall outside the class table, which gives a count of 2.
    file.write(readFile(kStockRaw) + "D,2,0,1,10000\r\nD,2,0,2,12000\r\n");
    file.close();
    // This run passes the reports folder from the build folder explicitly. The run still succeeds,
    // and only the warning is written to standard error.
    run = cli({"stock", raw, "--output", output, "--reports", kBin + "/reports"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err.trimmed(), QStringLiteral("Trees that fell in no class of the class table and were not counted: 2"));
}

void TestCliCalc::stockFailures()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("stock.xlsx"));
    // No class table in the reports folder.
    Run run = cli({"stock", kStockRaw, "--output", output, "--reports", dir.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("Error # 414 The class table ")), qPrintable(run.err));
    // A class table but no template: the description, a line break, the number.
    QVERIFY(QFile::copy(kBin + "/reports/sovel1.dat", dir.filePath(QStringLiteral("sovel1.dat"))));
    run = cli({"stock", kStockRaw, "--output", output, "--reports", dir.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("The report template ")), qPrintable(run.err));
    QVERIFY(run.err.trimmed().endsWith(QStringLiteral("\n417")));
    QVERIFY(!QFile::exists(output));
    // A transfer that cannot be read.
    run = cli({"stock", dir.filePath(QStringLiteral("missing.raw")), "--output", output});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed(), QStringLiteral("Error on transferfile"));
    // A transfer that cannot be counted: the reason and its number, as the window shows it.
    const QString uncountable = dir.filePath(QStringLiteral("uncountable.raw"));
    QFile file(uncountable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One W record's number is replaced with text. If the sample no longer held this exact text,
    // replace would change nothing and the run would succeed, failing the test on its exit code.
    file.write(readFile(kStockRaw).replace("W,0,,1,North,20,0.5", "W,0,,1,North,twenty,0.5"));
    file.close();
    run = cli({"stock", uncountable, "--output", output, "--reports", kBin + "/reports"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("The stock cannot be calculated: ")), qPrintable(run.err));
    // The message ends with the reason, a line break and error number 422, and no workbook may be
    // left.
    QVERIFY2(run.err.trimmed().endsWith(QStringLiteral(" is not a number.\n422")), qPrintable(run.err));
    QVERIFY(!QFile::exists(output));
}

void TestCliCalc::bundledSample_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row holds only the command and its own options; bundledSample adds the transfer and the
    // output.
    QTest::newRow("stock") << QStringList{"stock"};
    QTest::newRow("cubing") << QStringList{"cubing", "--coefficients", kBin + "/cubic.val"};
}

// The sample shipped with the simulator, as the manual's commands use it.
void TestCliCalc::bundledSample()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("sample.xlsx"));
    // The simulator's sample is inserted after the command name, e.g. {"cubing", sample,
    // "--coefficients", ...}, because the transfer is the first positional argument.
    args.insert(1, kBin + "/caliper-sim-sample.dat");
    // The output is given in the "--output=PATH" form.
    const Run run = cli(args + QStringList{"--output=" + output});
    // Standard error is checked before the exit code, so that a failure prints the tool's message.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    WorkbookPackage package;
    QString error;
    // The load error is printed if the workbook cannot be opened.
    QVERIFY2(package.load(output, &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestCliCalc)
#include "tst_cli_calc.moc"
