// The run's shared state: directories of a build tree and of a read-only
// install, and the language taken from the settings.
#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"

#include <QStandardPaths>
#include <QtTest>

using namespace tablovane;

class TestAppContext : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void buildTreeIsProgramDirectory();
    void installedCopyUsesSharedData();
    void readOnlyProgramDirectoryWritesToUserData();
    void languageFromSettings();
};

void TestAppContext::buildTreeIsProgramDirectory()
{
    QTemporaryDir dir;
    QFile(dir.filePath("InterpreterWords.txt")).open(QIODevice::WriteOnly);
    QCOMPARE(AppContext::findProgramDirectory(dir.path()), QDir(dir.path()).absolutePath());
    QCOMPARE(AppContext::findWritableDirectory(dir.path()), dir.path());
}

void TestAppContext::installedCopyUsesSharedData()
{
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("bin");
    QDir(prefix.path()).mkpath("share/tablovane");
    QFile(prefix.filePath("share/tablovane/InterpreterWords.txt")).open(QIODevice::WriteOnly);
    const QString shared = AppContext::findProgramDirectory(prefix.filePath("bin"));
    QCOMPARE(shared, QDir(prefix.filePath("share/tablovane")).absolutePath());
    // Installed data stays untouched even where it could be written (a
    // package installed under /usr and the program run by root): the
    // writable files go to the user's data folder.
    QVERIFY(QFileInfo(shared).isWritable());
    const QString writable = AppContext::findWritableDirectory(shared);
    QVERIFY(writable != shared);
    QVERIFY(!writable.startsWith(prefix.path()));
    QVERIFY(QFileInfo(writable).isDir());
    QVERIFY(QDir(shared).entryList(QDir::Files | QDir::Hidden) == QStringList{"InterpreterWords.txt"});
}

void TestAppContext::readOnlyProgramDirectoryWritesToUserData()
{
    // /proc cannot take new files, not even from root: it stands for an
    // installed program directory that is read-only.
    const QString writable = AppContext::findWritableDirectory(QStringLiteral("/proc"));
    QVERIFY(writable != QLatin1String("/proc"));
    QVERIFY(QFileInfo(writable).isDir());
    QVERIFY(QFileInfo(writable).isWritable());
}

void TestAppContext::languageFromSettings()
{
    QTemporaryDir dir;
    const QString conf = dir.filePath("t.conf");
    {
        SettingsStore store(conf);
        Settings s;
        s.defaultSettings = QStringLiteral("0");
        s.language = QStringLiteral("5000");
        QVERIFY(store.SaveSettings(s, 0));
    }
    AppContext context(SettingsStore(conf), dir.path(), dir.path());
    QVERIFY(context.loadSettings());
    QCOMPARE(context.language(), Language::Russian);
    QCOMPARE(context.loadText(Msg::Language), QStringLiteral("\u042f\u0437\u044b\u043a"));
    QCOMPARE(context.workFile("input.dat"), QDir(dir.path()).filePath("input.dat"));
}

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_appcontext.moc"
