// The atomic save every user-chosen file goes through, when the save
// location fails: the failure is reported with the system's reason, an
// existing file keeps its old content and no scratch file is left behind.
#include "core/common/atomicfile.h"
#include "faultinjection.h"

#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>

using namespace tablovane;
using namespace tablovane::test;

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void fullDeviceIsWrittenDirectly();
    void replacesWholeFile();
};

namespace {

const QByteArray kOld = "old content that must survive\r\n";
const QByteArray kNew = QByteArray(64 * 1024, 'n');

enum class Fault { DiskFull, DiskFullNoOldFile, FolderVanished, ReadOnlyFolder, TargetIsFolder };

} // namespace

Q_DECLARE_METATYPE(Fault)

void TestAtomicFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason"); // the system's words, as the user reads them
    QTest::newRow("disk fills up while an existing file is replaced") << Fault::DiskFull << "File too large";
    QTest::newRow("disk fills up while a new file is written") << Fault::DiskFullNoOldFile << "File too large";
    QTest::newRow("folder gone between the dialog and the write") << Fault::FolderVanished << "No such file";
    QTest::newRow("read-only location") << Fault::ReadOnlyFolder << "denied";
    QTest::newRow("a folder of the chosen name") << Fault::TargetIsFolder << "is a folder";
}

void TestAtomicFile::failedSaveKeepsOldFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/trees.TXT");
    if (fault != Fault::DiskFullNoOldFile)
        QVERIFY(writeBytes(path, kOld));
    if (fault == Fault::FolderVanished)
        QVERIFY(QDir(folder).removeRecursively());
    if (fault == Fault::ReadOnlyFolder) {
        folder = readOnlyFolder();
        path = folder + QStringLiteral("/trees.TXT");
    }
    if (fault == Fault::TargetIsFolder) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }
    const QStringList before = folderEntries(folder);

    SaveOutcome outcome;
    {
        const bool full = fault == Fault::DiskFull || fault == Fault::DiskFullNoOldFile;
        std::optional<DiskFull> disk;
        if (full)
            disk.emplace(1024);
        outcome = saveFileAtomically(path, kNew);
    }
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(reason, Qt::CaseInsensitive), qPrintable(outcome.error));
    QCOMPARE(folderEntries(folder), before);
    if (fault == Fault::DiskFull)
        QCOMPARE(fileBytes(path), kOld);
    if (fault == Fault::TargetIsFolder)
        QVERIFY(QFileInfo(path).isDir());
}

void TestAtomicFile::fullDeviceIsWrittenDirectly()
{
    // A device cannot be replaced, so it is written directly; a full one
    // says so, and stays the device it was.
    const SaveOutcome outcome = saveFileAtomically(fullDevice(), kNew);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(QLatin1String("No space left"), Qt::CaseInsensitive), qPrintable(outcome.error));
    struct stat info{};
    QCOMPARE(stat("/dev/full", &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    // Nothing written with an empty content either.
    QVERIFY(saveFileAtomically(QStringLiteral("/dev/null"), QByteArray()).ok);
}

void TestAtomicFile::replacesWholeFile()
{
    // With room on the disk the same save replaces the old content at once
    // and leaves only the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trees.TXT"));
    QVERIFY(writeBytes(path, kOld + kOld + kOld));
    QVERIFY(saveFileAtomically(path, kNew).ok);
    QCOMPARE(fileBytes(path), kNew);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("trees.TXT")});
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
