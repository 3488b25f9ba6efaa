// tablovane-cli convert: the four outputs of a transfer file, failures and
// bad arguments.
#include "clirun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

// Ends with a slash, so file names can be appended to it directly.
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA "/transfer/");

using Run = CliRun;

// The Finnish locale gives the short date format of the reference files.
Run cli(const QStringList &args)
{
    // Every run is a convert run with LC_ALL set to the Finnish locale.
    return runCli(QStringList{QStringLiteral("convert")} + args, {{QStringLiteral("LC_ALL"), QStringLiteral("fi_FI.UTF-8")}});
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // QVERIFY returns only from this helper, so a file that cannot be opened is reported as a
    // failure while the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestCliConvert : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void outputs_data();
    void outputs();
    void failures_data();
    void failures();

private:
    // The folder belongs to the test object and lasts for every test function and every data row.
    QTemporaryDir m_dir;
    QString m_transfer;
    QByteArray m_forest;
};

// The received file as a capture might hold it: the caliper's DC3 and
// whatever followed it on the line.
void TestCliConvert::init()
{
    QVERIFY(m_dir.isValid());
    m_forest = readFile(kData + "forest.dat");
    m_transfer = m_dir.filePath("received.dat");
    // init runs before each test function and data row, and writes the DC3 byte and trailing text
    // after the transfer. The raw row then shows that output stops at the end mark, because it
    // must equal forest.dat.
    writeFile(m_transfer, m_forest + "\x13" "after the end mark\r\n");
}

void TestCliConvert::outputs_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reference"); // empty: checked below
    QTest::newRow("txt") << "txt" << "forest-report.txt";
    QTest::newRow("csv") << "csv" << "forest-flat.csv";
    QTest::newRow("raw") << "raw" << "forest.dat";
    QTest::newRow("xlsx") << "xlsx" << "";
}

void TestCliConvert::outputs()
{
    QFETCH(QString, format);
    QFETCH(QString, reference);
    const QString out = m_dir.filePath("forest." + format);
    const Run r = cli({m_transfer, "--format", format, "--output", out});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    if (!reference.isEmpty())
        QCOMPARE(readFile(out), readFile(kData + reference));
    else
        QVERIFY(readFile(out).startsWith("PK\x03\x04"));
}

void TestCliConvert::failures_data()
{
    QTest::addColumn<QByteArray>("transfer"); // written to the input file; empty: no input file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // "*": any usage text
    // The caliper's version 2.4 does not match the PC's 2.5, which gives the three-line message.
    const QByteArray mismatch = "V,CAL 2.4.0\r\nH,k,v\r\n";
    QTest::newRow("version mismatch") << mismatch << QStringList{"--format", "txt"} << 1
                                      << "Caliper and Pc version not compatible!\nCal v.2.4\nPc v.2.5\n";
    QTest::newRow("malformed, German")
        << QByteArray("V,CAL25\r\n") << QStringList{"--format", "csv", "--language", "3000"} << 1
        << QString::fromUtf8("Fehler in der Übertragungsdatei\n");
    // Raw output stores the transfer even when the versions do not match; failures checks it
    // equals the input byte for byte.
    QTest::newRow("raw of a mismatch is stored") << mismatch << QStringList{"--format", "raw"} << 0 << "";
    const QByteArray lfLines = "V,CAL 2.5.12\nM,Dia,2\nH,1,12\nD,1,1,254\n";
    const QString noRecord = "No record was found in the transfer. Its lines end with LF alone instead of CR LF: "
                             "the file may have been changed by another program.\n";
    QTest::newRow("lines ending with LF alone, csv") << lfLines << QStringList{"--format", "csv"} << 1 << noRecord;
    QTest::newRow("lines ending with LF alone, xlsx") << lfLines << QStringList{"--format", "xlsx"} << 1 << noRecord;
    QTest::newRow("lines ending with LF alone, txt") << lfLines << QStringList{"--format", "txt"} << 1 << noRecord;
    // An empty transfer means no input file is written. The %1 is filled in with the native form
    // of the input path.
    QTest::newRow("no input file") << QByteArray() << QStringList{"--format", "txt"} << 1
                                   << "The transfer file %1 could not be read.\n";
    QTest::newRow("unknown format") << mismatch << QStringList{"--format", "xls"} << 2 << "*";
    QTest::newRow("no format") << mismatch << QStringList{} << 2 << "*";
    QTest::newRow("bad language") << mismatch << QStringList{"--format", "raw", "--language", "42"} << 2 << "*";
}

void TestCliConvert::failures()
{
    QFETCH(QByteArray, transfer);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const QString input = m_dir.filePath("input.dat");
    // Earlier rows share m_dir, so the input and output from the previous row are removed first.
    QFile::remove(input);
    if (!transfer.isEmpty())
        writeFile(input, transfer);
    const QString out = m_dir.filePath("out");
    QFile::remove(out);
    const Run r = cli(QStringList{input, "--output", out} + options);
    QCOMPARE(r.exitCode, exitCode);
    if (err == u"*")
        QVERIFY(r.err.startsWith("usage: tablovane-cli convert"));
    else
        QCOMPARE(r.err, err.contains("%1") ? err.arg(QDir::toNativeSeparators(input)) : err);
    // An output file exists only after a run that exits with 0.
    QCOMPARE(QFile::exists(out), exitCode == 0);
    if (exitCode == 0)
        QCOMPARE(readFile(out), transfer);
}

QTEST_GUILESS_MAIN(TestCliConvert)
#include "tst_cli_convert.moc"
