// The file dialogs' shared rules: the default extension of each kind of
// file, the question before a file is replaced, the remembered folder per
// kind, and that neither touches the seven stored settings.
#include "core/app/appcontext.h"
#include "core/transfer/transferoutput.h"
#include "gui/common/filedialogs.h"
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
    // QTest pairs each slot ending in _data with the slot of the same name before it, and runs
    // that slot once per row of the table it builds.
    void defaultExtension_data();
    void defaultExtension();
    void everyKindAddsItsExtension_data();
    void everyKindAddsItsExtension();
    void formatKindsKeepOnlyTheirExtensions_data();
    void formatKindsKeepOnlyTheirExtensions();
    void replacingAFileAsksFirst_data();
    void replacingAFileAsksFirst();
    void replaceQuestionIsAYesNoBox_data();
    void replaceQuestionIsAYesNoBox();
    void foldersAreRememberedPerKind();
    void goneFolderFallsBackToTheWritableFolder();
};

// Rows for the extension rule. An extension is added only when the file's own name has none. Any
// extension already there is kept, whether it is the default in another case or a different one. A
// trailing dot counts as no extension, so "plot1." becomes "plot1.lst" with no doubled dot. A dot
// in a folder name is ignored, and ".plot" counts as having no extension. An empty name, meaning a
// cancelled dialog, stays empty.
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
    // This overload takes the extension as a plain string; the map-data test uses the overload
    // that takes a FileKind.
    QCOMPARE(withDefaultExtension(typed, extension), result);
}

// Each kind paired with the extension it appends. The transfer text and results text kinds share
// ".TXT", and both workbook kinds share ".xlsx".
void TestFileDialogs::everyKindAddsItsExtension_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("extension");
    QTest::newRow("program") << filekind::program() << ".prg";
    QTest::newRow("value list") << filekind::valueList() << ".lst";
    QTest::newRow("transfer text") << filekind::transferOutput(storingtype::Text) << ".TXT";
    QTest::newRow("transfer workbook") << filekind::transferOutput(storingtype::Workbook) << ".xlsx";
    QTest::newRow("transfer raw") << filekind::transferOutput(storingtype::Raw) << ".RAW";
    QTest::newRow("transfer tab-separated") << filekind::transferOutput(storingtype::TabSeparated) << ".CSV";
    QTest::newRow("results text") << filekind::resultsText() << ".TXT";
    QTest::newRow("calculation workbook") << filekind::calculationWorkbook() << ".xlsx";
}

void TestFileDialogs::everyKindAddsItsExtension()
{
    QFETCH(FileKind, kind);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    // Both folder arguments and the settings file lie in the temporary folder, so every dialog
    // path the test expects is built from dir.
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    ScriptedPrompter prompter;
    // The scripted prompter hands this name, with no extension, to the next file dialog.
    prompter.fileNames.enqueue(dir.filePath(QStringLiteral("plot1")));
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind), dir.filePath("plot1" + extension));
    // fileRequests records each dialog in order. With no proposed name, the first dialog of a kind
    // opens on that kind's pattern inside the folder.
    QCOMPARE(prompter.fileRequests[0].initialPath, dir.filePath(kind.pattern));

    // A proposed name comes with the extension; an existing file picked
    // without one (a device, an old file) is written as it is.
    QFile old(dir.filePath(QStringLiteral("notes")));
    // An empty file with no extension is made so that the dialog can return a name that already
    // exists.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    prompter.fileNames.enqueue(old.fileName());
    // The extra argument is the proposed name: the dialog starts at "forest" plus the extension,
    // but the chosen existing "notes" comes back without one.
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind, QStringLiteral("forest")), old.fileName());
    QCOMPARE(prompter.fileRequests[1].initialPath, dir.filePath("forest" + extension));
}

// For map data, an extension is kept only when the kind accepts it, in any case. Any other
// extension gets the first pattern's added, so "stand.txt" becomes "stand.txt.geojson".
void TestFileDialogs::formatKindsKeepOnlyTheirExtensions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("no extension") << "/tmp/x/stand" << "/tmp/x/stand.geojson";
    QTest::newRow("one of the formats") << "/tmp/x/stand.KML" << "/tmp/x/stand.KML";
    QTest::newRow("json is GeoJSON") << "/tmp/x/stand.json" << "/tmp/x/stand.json";
    QTest::newRow("another extension") << "/tmp/x/stand.txt" << "/tmp/x/stand.txt.geojson";
    QTest::newRow("trailing dot") << "/tmp/x/stand." << "/tmp/x/stand.geojson";
    QTest::newRow("cancelled") << "" << "";
}

void TestFileDialogs::formatKindsKeepOnlyTheirExtensions()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    // The filter alternates a label and a pattern, separated by '|'. Its first pattern,
    // ".geojson", is the extension that gets added.
    const FileKind kind = filekind::mapData(QStringLiteral("GeoJSON|*.geojson|GPX|*.gpx|KML|*.kml"));
    QCOMPARE(withDefaultExtension(typed, kind), result);
}

// Every save dialog asks before it replaces a file, judged on the name with
// its extension added; No goes back to the dialog with that name, and
// cancelling it then saves nothing.
void TestFileDialogs::replacingAFileAsksFirst_data()
{
    // Reuses every row of the earlier table, since the columns match, then adds two kinds built
    // from filters whose default is their first pattern.
    everyKindAddsItsExtension_data();
    QTest::newRow("map data") << filekind::mapData(QStringLiteral("GeoJSON files|*.geojson|GPX files|*.gpx"))
                              << ".geojson";
    QTest::newRow("chart image") << filekind::chartImage(QStringLiteral("PNG image|*.png|PDF document|*.pdf"))
                                 << ".png";
}

void TestFileDialogs::replacingAFileAsksFirst()
{
    QFETCH(FileKind, kind);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    // The file is created under the name the dialog's answer becomes once the extension is added,
    // so the question must be triggered by the extended name.
    const QString existing = dir.filePath("plot1" + extension);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    ScriptedPrompter prompter;
    prompter.fileNames.enqueue(dir.filePath(QStringLiteral("plot1")));
    // Answers No to the first replace question.
    prompter.replaceAnswers.enqueue(false);
    // After No the dialog is shown again, but it gets no queued name, so the call ends with an
    // empty string.
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QStringLiteral("Save"), kind), QString());
    QCOMPARE(prompter.replaceQuestions.size(), 1);
    QCOMPARE(prompter.replaceQuestions[0].title, QStringLiteral("Save"));
    // The question names only the file, not its folder.
    QCOMPARE(prompter.replaceQuestions[0].text, "plot1" + extension + " already exists.\nDo you want to replace it?");
    // The second request is the dialog shown again, starting at the name that was refused.
    QCOMPARE(prompter.fileRequests.size(), 2);
    QCOMPARE(prompter.fileRequests[1].initialPath, existing);

    // No, then the same file picked again and Yes.
    prompter.fileNames.enqueue(dir.filePath(QStringLiteral("plot1")));
    prompter.fileNames.enqueue(existing);
    prompter.replaceAnswers.enqueue(false);
    prompter.replaceAnswers.enqueue(true);
    // The dialog gives plot1, which exists, and No is answered. The dialog then gives the existing
    // file, and Yes returns it. That adds two questions, for three in all.
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind), existing);
    QCOMPARE(prompter.replaceQuestions.size(), 3);
    // An empty title makes the question carry the application's name.
    QCOMPARE(prompter.replaceQuestions[1].title, QStringLiteral("Kolvex Tablovane"));

    // A file that is not there, or the document's own file, asks nothing.
    prompter.fileNames.enqueue(dir.filePath(QStringLiteral("plot2")));
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind), dir.filePath("plot2" + extension));
    prompter.fileNames.enqueue(existing);
    // The proposed name equals the chosen file, so it is the document's own file and no question
    // is asked.
    QCOMPARE(chooseSaveFile(context, prompter, nullptr, QString(), kind, existing), existing);
    QCOMPARE(prompter.fileRequests.last().initialPath, existing);
    QCOMPARE(prompter.replaceQuestions.size(), 3);
    // The scripted prompter takes questions through confirmReplace, so no message was recorded.
    QVERIFY(prompter.messages.isEmpty());
}

// The real prompter asks with a Yes/No message box; only Yes replaces.
class MessageOnlyPrompter : public ScriptedPrompter
{
public:
    // Forwards to the base Prompter instead of the scripted replace answers, so the question
    // arrives as a message that can be inspected.
    bool confirmReplace(QWidget *parent, const QString &title, const QString &question) override
    {
        return Prompter::confirmReplace(parent, title, question);
    }
};

void TestFileDialogs::replaceQuestionIsAYesNoBox_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << Prompter::Answer::Yes << true;
    QTest::newRow("no") << Prompter::Answer::No << false;
}

void TestFileDialogs::replaceQuestionIsAYesNoBox()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, replaced);
    MessageOnlyPrompter prompter;
    // The answer the message box returns.
    prompter.answers.enqueue(answer);
    QCOMPARE(prompter.confirmReplace(nullptr, QStringLiteral("Save"), QStringLiteral("Replace?")), replaced);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].buttons, Prompter::Buttons::YesNo);
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
    // The scripted replace queue is bypassed entirely.
    QVERIFY(prompter.replaceQuestions.isEmpty());
}

// The first context is destroyed at the end of its block before the second is built, so the
// remembered folders have to survive in a file.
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
        // "lists/species" gets ".lst" added, and its folder "lists" is what gets remembered for
        // the value-list kind.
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
    chooseSaveFile(context, prompter, nullptr, QString(), filekind::transferOutput(storingtype::Raw), QStringLiteral("plot"));
    // The start path is the remembered folder joined with the kind's pattern, which is upper-case
    // here.
    QCOMPARE(prompter.fileRequests[0].initialPath, dir.filePath(QStringLiteral("programs/*.PRG")));
    QCOMPARE(prompter.fileRequests[1].initialPath, dir.filePath(QStringLiteral("lists/*.LST")));
    // Raw transfers were never used, so the proposed name starts in dir.
    QCOMPARE(prompter.fileRequests[2].initialPath, dir.filePath(QStringLiteral("plot.RAW")));

    // Kept in a store of their own: the settings file is not even created.
    QVERIFY(!QFile::exists(settingsFile));
    // The folders live in the INI file named by desktopState(), under keys such as
    // "folders/program".
    QSettings own(context.desktopState().location(), QSettings::IniFormat);
    QCOMPARE(own.value(QStringLiteral("folders/program")).toString(), dir.filePath(QStringLiteral("programs")));
}

// The first open remembers "stick"; once that folder is removed, the next dialog starts at dir's
// pattern instead.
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

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
