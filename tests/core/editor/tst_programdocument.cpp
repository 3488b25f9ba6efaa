// The editor's document without a window: open, edits and their undo back to
// the state of the file, save and a save that fails, New, and the recent
// programs (a gone one included).
#include "core/app/appcontext.h"
#include "core/editor/programdocument.h"
#include "core/i18n/stringids.h"
#include "core/model/caliperprogram.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace tablovane;

namespace {

// The path lies under the test data folder given at build time. With no name, the result stands
// for the editor folder itself, which Workspace uses as its default word directory.
QString editorData(const QString &name = QString())
{
    return QDir(QStringLiteral(TABLOVANE_TEST_DATA "/editor")).filePath(name);
}

// A run context whose program directory holds the word files a save adds
// (or, with `wordDirectory` elsewhere, does not).
struct Workspace
{
    // The settings file lives in this test's own temporary folder, so each test starts with its
    // own empty list of recent programs.
    explicit Workspace(const QString &wordDirectory = editorData())
        : context(SettingsStore(temp.filePath(QStringLiteral("settings.ini"))), wordDirectory, temp.path())
    {
    }
    // This only forms a name inside the temporary folder; no file is made.
    QString path(const QString &name) const { return temp.filePath(name); }
    // A copy of the sample program under `name`.
    QString sample(const QString &name)
    {
        const QString copy = path(name);
        QFile::copy(editorData(QStringLiteral("sample.prg")), copy);
        return copy;
    }

    // temp must stay declared before context. Members are built in the order they are declared,
    // and context's initialiser already uses temp's paths.
    QTemporaryDir temp;
    AppContext context;
};

// A file that cannot be opened reads as empty, so a missing target compares as no bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types into the program name as the program name box does: one step per box.
void typeProgramName(ProgramDocument &document, const QString &name)
{
    // The same key "programName" on each call lets successive typings merge into one undo step, as
    // the count of 1 after "P" and "PINE" shows.
    document.editableProgram().programName = name;
    document.recordEdit(QStringLiteral("programName"));
}

} // namespace

class TestProgramDocument : public QObject
{
    Q_OBJECT
private slots:
    void startsEmptyWithoutFile();
    void openEditAndUndoToTheFile();
    void undoPutsBackWithoutRecording();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void saveMakesTheSavedStateClean();
    void failedSaveKeepsFileAndChanges_data();
    void failedSaveKeepsFileAndChanges();
    void newAndReplaceLeaveNothingToUndo();
    void recentFilesNewestFirstAndKept();
    void goneRecentFile();
};

void TestProgramDocument::startsEmptyWithoutFile()
{
    Workspace w;
    ProgramDocument document(w.context);
    // A new document holds NewProgram() under the name "Noname.prg" with no file behind it, and
    // there is no history to undo.
    QCOMPARE(document.program(), NewProgram());
    QCOMPARE(document.currentFile(), QStringLiteral("Noname.prg"));
    QVERIFY(!document.hasFile());
    QVERIFY(!document.isModified());
    QVERIFY(!document.undoStack()->canUndo());
}

void TestProgramDocument::openEditAndUndoToTheFile()
{
    Workspace w;
    ProgramDocument document(w.context);
    const QString file = w.sample(QStringLiteral("plot.prg"));
    // The spies are connected before open so that they catch the signals open sends.
    QSignalSpy fileChanges(&document, &ProgramDocument::currentFileChanged);
    QSignalSpy modified(&document, &ProgramDocument::modifiedChanged);
    QVERIFY(document.open(file));
    QCOMPARE(fileChanges.size(), 1);
    QCOMPARE(fileChanges[0][0].toString(), file);
    QCOMPARE(document.currentFile(), file);
    QVERIFY(document.hasFile());
    QCOMPARE(document.program().programName, QStringLiteral("SPRUCE"));
    QCOMPARE(document.program().headers[1].name, QStringLiteral("Species"));
    const CaliperProgram opened = document.program();
    QVERIFY(!document.isModified());
    // The document was clean before the open and is clean after it, so modifiedChanged is not
    // sent.
    QVERIFY(modified.isEmpty());

    // Typing into one box is one step; a change elsewhere is the next.
    typeProgramName(document, QStringLiteral("P"));
    typeProgramName(document, QStringLiteral("PINE"));
    QCOMPARE(document.undoStack()->count(), 1);
    document.editableProgram().headers[4].name = QStringLiteral("Owner");
    // recordEdit with no key does not merge with the program name step, so it makes a second one.
    document.recordEdit();
    QCOMPARE(document.undoStack()->count(), 2);
    QVERIFY(document.isModified());
    QCOMPARE(modified.size(), 1);
    QCOMPARE(modified[0][0].toBool(), true);
    // Nothing changed since the last step: nothing is recorded.
    document.recordEdit();
    QCOMPARE(document.undoStack()->count(), 2);

    QSignalSpy restored(&document, &ProgramDocument::programRestored);
    // Undo sends programRestored and takes back only the last step. The header goes back to empty
    // while the name stays "PINE".
    document.undoStack()->undo();
    QCOMPARE(restored.size(), 1);
    QCOMPARE(document.program().headers[4].name, QString());
    QCOMPARE(document.program().programName, QStringLiteral("PINE"));
    QVERIFY(document.isModified());
    // Back at the opened state, the document is clean again, and modifiedChanged reports false a
    // second time.
    document.undoStack()->undo();
    QCOMPARE(document.program(), opened);
    QVERIFY(!document.isModified());
    QCOMPARE(modified.size(), 2);
    QCOMPARE(modified[1][0].toBool(), false);
    document.undoStack()->redo();
    QCOMPARE(document.program().programName, QStringLiteral("PINE"));
    QVERIFY(document.isModified());

    // Typed and erased again in one box is no change at all.
    document.undoStack()->undo();
    typeProgramName(document, QStringLiteral("SPRUCEX"));
    typeProgramName(document, QStringLiteral("SPRUCE"));
    QVERIFY(!document.isModified());
    QVERIFY(!document.undoStack()->canUndo());

    // Opening again starts the history anew, announced once.
    typeProgramName(document, QStringLiteral("FIR"));
    modified.clear();
    // Reopening throws away the history. Only one modifiedChanged is sent, from modified back to
    // clean.
    QVERIFY(document.open(file));
    QCOMPARE(document.program(), opened);
    QVERIFY(!document.isModified());
    QCOMPARE(document.undoStack()->count(), 0);
    QCOMPARE(modified.size(), 1);
    QCOMPARE(modified[0][0].toBool(), false);
    QCOMPARE(fileChanges.size(), 1); // the same file as before
}

// What the controls do while they show a state put back is no change of
// the user's: it is not recorded, and redo stays possible.
void TestProgramDocument::undoPutsBackWithoutRecording()
{
    Workspace w;
    ProgramDocument document(w.context);
    typeProgramName(document, QStringLiteral("PLOT"));
    // This stands for a control that tidies the program while it shows a restored state. Its
    // recordEdit must not add a step, since that would take away the redo.
    connect(&document, &ProgramDocument::programRestored, &document, [&document] {
        document.editableProgram().programDescription = QStringLiteral("tidied by a control");
        document.recordEdit();
    });
    document.undoStack()->undo();
    // The one step is still there after the control's edit, so the count stays at 1.
    QCOMPARE(document.undoStack()->count(), 1);
    QVERIFY(document.undoStack()->canRedo());
    document.undoStack()->redo();
    QCOMPARE(document.program().programName, QStringLiteral("PLOT"));
}

void TestProgramDocument::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("failure");
    // "gone.prg" is relative, so it resolves inside the temporary folder. The partial file's path
    // is absolute, and QDir::filePath leaves an absolute path unchanged.
    QTest::newRow("missing") << QStringLiteral("gone.prg") << int(Msg::CannotRead);
    QTest::newRow("read in part") << editorData(QStringLiteral("partial.prg")) << int(Msg::ReadPartly);
}

void TestProgramDocument::unreadableFileChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(int, failure);
    Workspace w;
    ProgramDocument document(w.context);
    const QString first = w.sample(QStringLiteral("first.prg"));
    QVERIFY(document.open(first));
    typeProgramName(document, QStringLiteral("PINE"));
    const CaliperProgram edited = document.program();
    QSignalSpy fileChanges(&document, &ProgramDocument::currentFileChanged);
    QSignalSpy recentChanges(&document, &ProgramDocument::recentFilesChanged);

    // A failed open must leave the program, the file name, the modified flag, the history and the
    // recent list as they were, and send no signals.
    const Result<void> opened = document.open(QDir(w.temp.path()).filePath(file));
    QVERIFY(!opened);
    QCOMPARE(stringIdNumber(opened.failure().id()), failure);
    QCOMPARE(document.program(), edited);
    QCOMPARE(document.currentFile(), first);
    QVERIFY(document.isModified());
    QCOMPARE(document.undoStack()->count(), 1);
    QCOMPARE(document.recentFiles(), QStringList{first});
    QVERIFY(fileChanges.isEmpty());
    QVERIFY(recentChanges.isEmpty());
}

void TestProgramDocument::saveMakesTheSavedStateClean()
{
    Workspace w;
    ProgramDocument document(w.context);
    const QString file = w.sample(QStringLiteral("plot.prg"));
    QVERIFY(document.open(file));
    typeProgramName(document, QStringLiteral("PINE"));
    const QString target = w.path(QStringLiteral("saved.prg"));
    QSignalSpy fileChanges(&document, &ProgramDocument::currentFileChanged);
    // The saved file starts with the V line carrying the program name and description. It also
    // carries W lines taken from the word directory.
    QVERIFY(document.save(target));
    QVERIFY(fileBytes(target).startsWith("V,2.5,PINE,Test plot,"));
    // The words of the program directory go with the program.
    QVERIFY(fileBytes(target).contains("\r\nW,"));
    QCOMPARE(document.currentFile(), target);
    QCOMPARE(fileChanges.size(), 1);
    QVERIFY(!document.isModified());
    // The saved file goes to the front of the recent list, ahead of the file that was opened.
    QCOMPARE(document.recentFiles(), QStringList({target, file}));
    // The saved state is the clean one: undoing past it is a change again.
    QVERIFY(document.undoStack()->canUndo());
    document.undoStack()->undo();
    QCOMPARE(document.program().programName, QStringLiteral("SPRUCE"));
    QVERIFY(document.isModified());
    document.undoStack()->redo();
    QVERIFY(!document.isModified());
}

void TestProgramDocument::failedSaveKeepsFileAndChanges_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withWords");
    QTest::addColumn<int>("failure");
    // The first row saves into a folder that does not exist. The second row points the word
    // directory at an empty folder, so the words a save adds cannot be found.
    QTest::newRow("folder missing") << QStringLiteral("missing/saved.prg") << true << int(Msg::CannotWrite);
    QTest::newRow("word files missing") << QStringLiteral("saved.prg") << false << int(Msg::WordFileMissing);
}

void TestProgramDocument::failedSaveKeepsFileAndChanges()
{
    QFETCH(QString, target);
    QFETCH(bool, withWords);
    QFETCH(int, failure);
    QTemporaryDir noWords;
    // noWords is an empty temporary folder, used as the word directory when the row asks for no
    // words.
    Workspace w(withWords ? editorData() : noWords.path());
    ProgramDocument document(w.context);
    const QString file = w.sample(QStringLiteral("plot.prg"));
    QVERIFY(document.open(file));
    typeProgramName(document, QStringLiteral("PINE"));
    const QByteArray before = fileBytes(file);
    QSignalSpy fileChanges(&document, &ProgramDocument::currentFileChanged);

    const QString path = w.path(target);
    const Result<void> saved = document.save(path);
    QVERIFY(!saved);
    QCOMPARE(stringIdNumber(saved.failure().id()), failure);
    // Neither failure leaves a file at the target, and the opened file keeps its old bytes.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(document.currentFile(), file);
    QVERIFY(fileChanges.isEmpty());
    QVERIFY(document.isModified());
    QCOMPARE(document.program().programName, QStringLiteral("PINE"));
    QCOMPARE(document.recentFiles(), QStringList{file});
}

void TestProgramDocument::newAndReplaceLeaveNothingToUndo()
{
    Workspace w;
    ProgramDocument document(w.context);
    const QString file = w.sample(QStringLiteral("plot.prg"));
    QVERIFY(document.open(file));
    typeProgramName(document, QStringLiteral("PINE"));

    // A program put in as a file read does keeps the file's name.
    CaliperProgram replacement = NewProgram();
    replacement.programName = QStringLiteral("OAK");
    // replaceProgram makes the new program the clean state with an empty history, and currentFile
    // still names the opened file.
    document.replaceProgram(replacement);
    QCOMPARE(document.program(), replacement);
    QCOMPARE(document.currentFile(), file);
    QVERIFY(!document.isModified());
    QCOMPARE(document.undoStack()->count(), 0);

    typeProgramName(document, QStringLiteral("ASH"));
    QSignalSpy fileChanges(&document, &ProgramDocument::currentFileChanged);
    // newProgram goes back to "Noname.prg" and announces the change of file once. The recent list
    // is not touched.
    document.newProgram();
    QCOMPARE(document.program(), NewProgram());
    QCOMPARE(document.currentFile(), QStringLiteral("Noname.prg"));
    QCOMPARE(fileChanges.size(), 1);
    QVERIFY(!document.hasFile());
    QVERIFY(!document.isModified());
    QCOMPARE(document.undoStack()->count(), 0);
    QCOMPARE(document.recentFiles(), QStringList{file});
}

void TestProgramDocument::recentFilesNewestFirstAndKept()
{
    Workspace w;
    const QString a = w.sample(QStringLiteral("a.prg"));
    const QString b = w.sample(QStringLiteral("b.prg"));
    const QString c = w.path(QStringLiteral("c.prg"));
    {
        ProgramDocument document(w.context);
        QSignalSpy recentChanges(&document, &ProgramDocument::recentFilesChanged);
        QVERIFY(document.open(a));
        QVERIFY(document.open(b));
        QVERIFY(document.save(c));
        QCOMPARE(document.recentFiles(), QStringList({c, b, a}));
        // Opened again, a file moves to the front rather than twice on the list.
        QVERIFY(document.open(a));
        QCOMPARE(document.recentFiles(), QStringList({a, c, b}));
        // There are four changes: opening a, opening b, saving c and opening a again.
        QCOMPARE(recentChanges.size(), 4);
    }
    // The list outlives the run: the next one starts with it.
    AppContext next(SettingsStore(w.path(QStringLiteral("settings.ini"))), editorData(), w.temp.path());
    ProgramDocument document(next);
    QCOMPARE(document.recentFiles(), QStringList({a, c, b}));
    QSignalSpy recentChanges(&document, &ProgramDocument::recentFilesChanged);
    // The cleared list is kept in the settings, so a document made on the first context, which
    // uses the same settings file, also finds the list empty.
    document.clearRecentFiles();
    QCOMPARE(recentChanges.size(), 1);
    QVERIFY(document.recentFiles().isEmpty());
    QVERIFY(ProgramDocument(w.context).recentFiles().isEmpty());
}

void TestProgramDocument::goneRecentFile()
{
    Workspace w;
    ProgramDocument document(w.context);
    const QString a = w.sample(QStringLiteral("a.prg"));
    const QString b = w.sample(QStringLiteral("b.prg"));
    QVERIFY(document.open(a));
    QVERIFY(document.open(b));
    // isGone is static and looks only at the path on disk: the removed a is gone, while b is still
    // there.
    QVERIFY(QFile::remove(a));
    QVERIFY(ProgramDocument::isGone(a));
    QVERIFY(!ProgramDocument::isGone(b));

    // Opening it fails and leaves the program where it was; the entry stays
    // until it is taken off.
    QVERIFY(!document.open(a));
    QCOMPARE(document.currentFile(), b);
    QCOMPARE(document.recentFiles(), QStringList({b, a}));
    QSignalSpy recentChanges(&document, &ProgramDocument::recentFilesChanged);
    // forgetRecentFile takes off only the named entry and sends one recentFilesChanged.
    document.forgetRecentFile(a);
    QCOMPARE(recentChanges.size(), 1);
    QCOMPARE(document.recentFiles(), QStringList{b});
}

QTEST_GUILESS_MAIN(TestProgramDocument)
#include "tst_programdocument.moc"
