// The file dialogs' shared rules: the default extension of each kind of
// file, the remembered folder per kind, and that neither touches the seven
// stored settings.
#include "app/appcontext.h"
#include "common/filedialogs.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

Q_DECLARE_METATYPE(FileKind)

class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void defaultExtension_data();
    void defaultExtension();
    void everyKindAddsItsExtension_data();
    void everyKindAddsItsExtension();
    void foldersAreRememberedPerKind();
    void goneFolderFallsBackToTheWritableFolder();
};

void TestFileDialogs::defaultExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("result");
    QTest::newRow("no extension") << "/tmp/x/plot1" << ".prg" << "/tmp/x/plot1.prg";
    QTest::newRow("own extension kept") << "/tmp/x/plot1.PRG" << ".prg" << "/tmp/x/plot1.PRG";
    QTest::newRow("other extension kept") << "/tmp/x/plot1.txt" << ".prg" << "/tmp/x/plot1.txt";
    QTest::newRow("dotted name kept") << "/tmp/x/forest.june" << ".TXT" << "/tmp/x/forest.june";
    QTest::newRow("trailing dot") << "/tmp/x/plot1." << ".lst" << "/tmp/x/plot1.lst";
    QTest::newRow("dot in folder only") << "/tmp/x.y/plot1" << ".xlsx" << "/tmp/x.y/plot1.xlsx";
    QTest::newRow("hidden name") << "/tmp/x/.plot" << ".RAW" << "/tmp/x/.plot.RAW";
    QTest::newRow("cancelled") << "" << ".prg" << "";
}

void TestFileDialogs::defaultExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, extension);
    QFETCH(QString, result);
    QCOMPARE(withDefaultExtension(typed, extension), result);
}

void TestFileDialogs::everyKindAddsItsExtension_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("extension");
    QTest::newRow("program") << filekind::program() << ".prg";
    QTest::newRow("value list") << filekind::valueList() << ".lst";
    QTest::newRow("transfer text") << filekind::transferText() << ".TXT";
    QTest::newRow("transfer workbook") << filekind::transferWorkbook() << ".xlsx";
    QTest::newRow("transfer raw") << filekind::transferRaw() << ".RAW";
    QTest::newRow("transfer tab-separated") << filekind::transferTabSeparated() << ".CSV";
    QTest::newRow("results text") << filekind::resultsText() << ".TXT";
    QTest::newRow("calculation workbook") << filekind::calculationWorkbook() << ".xlsx";
}

void TestFileDialogs::everyKindAddsItsExtension()
{
    QFETCH(FileKind, kind);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    ScriptedPrompter prompter;
    prompter.fileNames.enqueue(dir.filePath(QStringLiteral("plot1")));
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind), dir.filePath("plot1" + extension));
    QCOMPARE(prompter.fileRequests[0].initialPath, dir.filePath(kind.pattern));

    // A proposed name comes with the extension; an existing file picked
    // without one (a device, an old file) is written as it is.
    QFile old(dir.filePath(QStringLiteral("notes")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    prompter.fileNames.enqueue(old.fileName());
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind, QStringLiteral("forest")), old.fileName());
    QCOMPARE(prompter.fileRequests[1].initialPath, dir.filePath("forest" + extension));
}

void TestFileDialogs::foldersAreRememberedPerKind()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("programs")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("lists")));
    const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    {
        AppContext context(SettingsStore(settingsFile), dir.path(), dir.path());
        ScriptedPrompter prompter;
        prompter.fileNames.enqueue(dir.filePath(QStringLiteral("programs/a.prg")));
        prompter.fileNames.enqueue(dir.filePath(QStringLiteral("lists/species")));
        chooseSaveFile(context, prompter, nullptr, QString(), filekind::program());
        chooseSaveFile(context, prompter, nullptr, QString(), filekind::valueList());
        // A cancelled dialog forgets nothing.
        chooseOpenFile(context, prompter, nullptr, QString(), filekind::program());
    }
    // The next run starts each kind where it was last used.
    AppContext context(SettingsStore(settingsFile), dir.path(), dir.path());
    ScriptedPrompter prompter;
    chooseOpenFile(context, prompter, nullptr, QString(), filekind::program());
    chooseOpenFile(context, prompter, nullptr, QString(), filekind::valueList());
    chooseSaveFile(context, prompter, nullptr, QString(), filekind::transferRaw(), QStringLiteral("plot"));
    QCOMPARE(prompter.fileRequests[0].initialPath, dir.filePath(QStringLiteral("programs/*.PRG")));
    QCOMPARE(prompter.fileRequests[1].initialPath, dir.filePath(QStringLiteral("lists/*.LST")));
    QCOMPARE(prompter.fileRequests[2].initialPath, dir.filePath(QStringLiteral("plot.RAW")));

    // Kept in a store of their own: the settings file is not even created.
    QVERIFY(!QFile::exists(settingsFile));
    QSettings own(context.desktopState().location(), QSettings::IniFormat);
    QCOMPARE(own.value(QStringLiteral("folders/program")).toString(), dir.filePath(QStringLiteral("programs")));
}

void TestFileDialogs::goneFolderFallsBackToTheWritableFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("stick")));
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    ScriptedPrompter prompter;
    prompter.fileNames.enqueue(dir.filePath(QStringLiteral("stick/a.prg")));
    chooseOpenFile(context, prompter, nullptr, QString(), filekind::program());
    QVERIFY(QDir(dir.filePath(QStringLiteral("stick"))).removeRecursively());
    chooseOpenFile(context, prompter, nullptr, QString(), filekind::program());
    QCOMPARE(prompter.fileRequests[1].initialPath, dir.filePath(QStringLiteral("*.PRG")));
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
