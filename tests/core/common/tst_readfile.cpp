// Every reader of a file the user picks, given something that is not a
// file: a device that never ends, a pipe that waits for a writer, a folder.
// Each refuses it at once with its usual failure, instead of reading until
// memory runs out or waiting for ever.
#include "core/calc/calculationdata.h"
#include "core/calc/stock.h"
#include "core/common/readfile.h"
#include "core/editor/valuelistfile.h"
#include "core/model/programfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace tablovane;

// m_dir holds the pipe and the folder. They are made once in initTestCase, so every row of
// notAFile finds them.
class TestReadFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void notAFile_data();
    void notAFile();
    void sizeLimit();

private:
    QTemporaryDir m_dir;
};

void TestReadFile::initTestCase()
{
#ifdef Q_OS_UNIX
    QVERIFY(mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600) == 0);
#endif
    // The folder has a program file's suffix, so the name alone does not tell it apart from a
    // program.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("folder.prg"))));
}

void TestReadFile::notAFile_data()
{
    QTest::addColumn<QString>("path");
#ifdef Q_OS_UNIX
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    QTest::newRow("pipe without a writer") << m_dir.filePath(QStringLiteral("pipe"));
#endif
    QTest::newRow("folder") << m_dir.filePath(QStringLiteral("folder.prg"));
}

// Each reader is given the same path, and each fails in its own way. The program reader gives
// CannotOpen, the calculation loader gives ReadError with message 186, and the class table failure
// puts the path and the reason "not a file" into its English text.
void TestReadFile::notAFile()
{
    QFETCH(QString, path);
    const ReadOutcome read = readWholeFile(path);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, QStringLiteral("not a file"));

    QCOMPARE(ReadProgramFile(path, Language::English, QStringLiteral("Gps")).status, ProgramReadResult::Status::CannotOpen);
    QVERIFY(!readValueListFile(path, Language::English).ok());
    CalculationData data;
    const CalculationLoadResult loaded = LoadCalculationData(kAnyCalculation, path, CodePage::Windows1252, data);
    QCOMPARE(loaded.status, CalculationLoadResult::Status::ReadError);
    QCOMPARE(stringIdNumber(loaded.messageId()), 186);
    const Result<StockClassTable> classes = ReadStockClassTable(path);
    QVERIFY(!classes.ok());
    QCOMPARE(classes.failure().text(Language::English), QStringLiteral("The class table %1 cannot be read: not a file").arg(path));
}

// The limit is inclusive. The 12-byte line, which is 10 characters plus CR LF, is read whole with
// a limit of 12 and refused as "too large" with a limit of 11. A missing file also fails.
void TestReadFile::sizeLimit()
{
    const QString path = m_dir.filePath(QStringLiteral("trees.RAW"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("D,0,0,1,75\r\n") == 12);
    file.close();
    QCOMPARE(readWholeFile(path, 12).bytes, QByteArray("D,0,0,1,75\r\n"));
    const ReadOutcome tooLarge = readWholeFile(path, 11);
    QVERIFY(!tooLarge.ok);
    QCOMPARE(tooLarge.error, QStringLiteral("too large"));
    QVERIFY(!readWholeFile(m_dir.filePath(QStringLiteral("gone.RAW"))).ok);
}

QTEST_GUILESS_MAIN(TestReadFile)
#include "tst_readfile.moc"
