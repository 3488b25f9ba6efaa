// tablovane-cli when the disk or the files fail it: a disk that is full
// while an existing output is replaced, an output that is the full device,
// and an input that is not a file (an endless device, a pipe nobody writes
// to). Each run ends at once with exit code 1 and the system's reason, and
// an existing output keeps its old content.
#include "faultinjection.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <sys/stat.h>

using namespace tablovane::test;

namespace {

// Runs tablovane-cli under each failure in turn and checks the same three results after every run:
// exit code 1, the expected system reason on standard error, and an output file that still holds
// kOld. The cli helper starts the tool, optionally inside a DiskFull scope, and collects its
// result. faults_data lists argument sets that use OUT and PIPE as placeholders, and faults swaps
// those for paths in m_dir. initTestCase creates the FIFO once in m_dir. Every row shares the same
// directory and FIFO, so each row rewrites the old output before it runs.
const QString kBin = QStringLiteral(TABLOVANE_BIN_DIR);
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);
const QByteArray kOld = "an older output that must survive\r\n";

// Result of one tool run: the exit code, or -1 after a crash and -2 after a timeout, and all of
// standard error decoded as UTF-8.
struct Run
{
    int exitCode;
    QString err;
};

Run cli(const QStringList &args, bool diskFull)
{
    QProcess p;
    {
        // The limit is inherited by the program started meanwhile.
        std::optional<DiskFull> disk;
        if (diskFull)
            disk.emplace(0);
        // The block ends once the child has started, so the DiskFull object is gone before the
        // test waits for the tool and reads the output.
        p.start(kBin + QStringLiteral("/tablovane-cli"), args);
        p.waitForStarted();
    }
    // A tool that never ends is killed after 30 s and reported as -2, which fails the exit-code
    // check instead of hanging the whole test.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {-2, QStringLiteral("did not finish")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCliFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faults_data();
    void faults();

private:
    QTemporaryDir m_dir;
};

void TestCliFaults::initTestCase()
{
    // Created once for all rows. No process ever opens it for writing, so the PIPE rows read from
    // a pipe that has no writer.
    QVERIFY(mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.raw"))).constData(), 0600) == 0);
}

void TestCliFaults::faults_data()
{
    QTest::addColumn<QStringList>("args"); // OUT stands for the output, PIPE for a pipe
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");
    const QString prg = kData + QStringLiteral("/model/example.prg");
    const QString forest = kData + QStringLiteral("/transfer/forest.dat");
    const QString cubing = kData + QStringLiteral("/calc/cubing-basic.raw");
    const QString stock = kData + QStringLiteral("/calc/stock-basic.raw");
    const QString coefficients = kBin + QStringLiteral("/cubic.val");
    const QString full = QStringLiteral("No space left on device");
    const QString tooLarge = QStringLiteral("File too large");

    QTest::newRow("program, disk full") << QStringList{"program", prg, "--write", "OUT"} << true << tooLarge;
    // /dev/full has no placeholder, so these rows write to the device itself and leave the old OUT
    // file out of the run entirely.
    QTest::newRow("program, full device") << QStringList{"program", prg, "--write", "/dev/full"} << false << full;
    for (const char *format : {"txt", "csv", "raw", "xlsx"})
        QTest::newRow(qPrintable(QStringLiteral("convert %1, disk full").arg(QLatin1String(format))))
            << QStringList{"convert", forest, "--output", "OUT", "--format", format} << true << tooLarge;
    QTest::newRow("convert xlsx, full device")
        << QStringList{"convert", forest, "--output", "/dev/full", "--format", "xlsx"} << false << full;
    QTest::newRow("cubing, disk full")
        << QStringList{"cubing", cubing, "--coefficients", coefficients, "--output", "OUT"} << true << tooLarge;
    QTest::newRow("stock, disk full") << QStringList{"stock", stock, "--output", "OUT"} << true << tooLarge;
    QTest::newRow("stock, full device") << QStringList{"stock", stock, "--output", "/dev/full"} << false << full;

    QTest::newRow("program from an endless device")
        << QStringList{"program", "/dev/zero", "--write", "OUT"} << false << "could not be read";
    QTest::newRow("convert from an endless device")
        << QStringList{"convert", "/dev/zero", "--output", "OUT", "--format", "raw"} << false << "could not be read";
    QTest::newRow("cubing from a pipe")
        << QStringList{"cubing", "PIPE", "--coefficients", coefficients, "--output", "OUT"} << false
        << "Error on transferfile";
    QTest::newRow("stock from a pipe") << QStringList{"stock", "PIPE", "--output", "OUT"} << false
                                       << "Error on transferfile";
}

void TestCliFaults::faults()
{
    QFETCH(QStringList, args);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    // Each row first writes kOld to out, so the check below shows whether this run touched the
    // file, whatever earlier rows did.
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QFile old(out);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write(kOld) == kOld.size());
    old.close();
    // The patterns are anchored, so only arguments that are exactly OUT or PIPE are replaced;
    // /dev/full and /dev/zero pass unchanged.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), out);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^PIPE$")), m_dir.filePath(QStringLiteral("pipe.raw")));

    const Run run = cli(args, diskFull);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(fileBytes(out), kOld);
    // Only the output and the FIFO may remain, so a run may not leave a temporary or partial file
    // beside the output.
    QCOMPARE(folderEntries(m_dir.path()), (QStringList{QStringLiteral("out"), QStringLiteral("pipe.raw")}));
    // /dev/full must still be a character device afterwards. A run that put a regular file in its
    // place fails here rather than misleading the later /dev/full rows.
    struct stat info{};
    QCOMPARE(stat("/dev/full", &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
}

QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_cli_faults.moc"
