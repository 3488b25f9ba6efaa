// The File menu beyond New, Open and Save: shortcuts, the recent programs
// list, a program named on the command line (tests/app has how it is
// found among the arguments), and the default extension of
// Save table; and the editing details of the program editor (a click into a
// box, Backspace on an open type list, the Batch Display after Open, Enter
// in the value list window, the field a failed check marks).
#include "app/commandline.h"
#include "gui/editor/headereditor.h"
#include "gui/editor/mainwindow.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "gui/editor/valueswindow.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

using namespace tablovane;

namespace {

using L = MeasureLine;

QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

QStringList recentEntries(MainWindow &window)
{
    QStringList paths;
    for (QAction *a : window.recentMenu()->actions())
        if (!a->data().toString().isEmpty())
            paths.append(a->data().toString());
    return paths;
}

// Copies the sample program under a new name in the fixture's folder.
QString copyOfSample(EditorFixture &f, const QString &name)
{
    const QString path = f.tempPath(name);
    QFile::copy(editorTestData(QStringLiteral("sample.prg")), path);
    return path;
}

} // namespace

class TestEditorFiles : public QObject
{
    Q_OBJECT
private slots:
    void fileMenuShortcuts();
    void saveAddsTheExtension();
    void saveOverAnotherProgramAsks_data();
    void saveOverAnotherProgramAsks();
    void namelessRowsAreNamedBeforeSaving();
    void goneRecentFileSaysSo_data();
    void goneRecentFileSaysSo();
    void recentProgramsKeepTheLastFive();
    void recentEntryOpensAndAsksFirst();
    void commandLineFileOpens();
    void clickIntoBoxSelectsItsText();
    void backspaceOnClickedTypeCellEmptiesTheField();
    void batchDisplayFollowsTheFilledRows();
    void enterMovesToTheNextValueLine();
    void failedCheckMarksTheField();
};

void TestEditorFiles::fileMenuShortcuts()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QCOMPARE(action(window, "mnuFileClear")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(action(window, "mnuFileOpen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(action(window, "mnuFileSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(action(window, "mnuFileExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(action(window, "mnuEditUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    const QList<QKeySequence> redo{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
    QCOMPARE(action(window, "mnuEditRedo")->shortcuts(), redo);
    // The shortcuts reach their commands, also from a text box.
    QVERIFY(showActive(&window));
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    window.programNameBox()->setFocus();
    QTest::keyClick(window.programNameBox(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    QCOMPARE(window.program().programName, QStringLiteral("SPRUCE"));
    QTest::keyClick(window.programNameBox(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.prompter.fileRequests.size(), 2);
    QVERIFY(f.prompter.fileRequests[1].save);
}

void TestEditorFiles::saveAddsTheExtension()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    QVERIFY(window.openProgram());
    f.prompter.fileNames.enqueue(f.tempPath(QStringLiteral("plot1")));
    QVERIFY(window.saveProgram());
    QVERIFY(QFile::exists(f.tempPath(QStringLiteral("plot1.prg"))));
    QVERIFY(!QFile::exists(f.tempPath(QStringLiteral("plot1"))));
    QCOMPARE(window.currentFile(), f.tempPath(QStringLiteral("plot1.prg")));
}

// Open plot2.prg, Save, type "plot1": plot1.prg exists (the extension is
// added after the dialog) and is replaced only when the user says so.
void TestEditorFiles::saveOverAnotherProgramAsks_data()
{
    QTest::addColumn<QStringList>("typed"); // names typed in the dialogs, "" cancels
    QTest::addColumn<QList<bool>>("answers"); // to the replace questions
    QTest::addColumn<QString>("savedAs");    // "" when nothing was written
    QTest::addColumn<int>("questions");
    QTest::newRow("yes replaces") << QStringList{"plot1"} << QList<bool>{true} << "plot1.prg" << 1;
    QTest::newRow("no, then cancel") << QStringList{"plot1", ""} << QList<bool>{false} << "" << 1;
    QTest::newRow("no, then another name") << QStringList{"plot1", "plot3"} << QList<bool>{false} << "plot3.prg"
                                           << 1;
    QTest::newRow("no twice, then yes") << QStringList{"plot1.prg", "plot1", "plot1"}
                                        << QList<bool>{false, false, true} << "plot1.prg" << 3;
    QTest::newRow("own file asks nothing") << QStringList{"plot2"} << QList<bool>{} << "plot2.prg" << 0;
    QTest::newRow("a new name asks nothing") << QStringList{"plot4"} << QList<bool>{} << "plot4.prg" << 0;
}

void TestEditorFiles::saveOverAnotherProgramAsks()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, savedAs);
    QFETCH(int, questions);
    EditorFixture f;
    const QByteArray other("V,2.5,OTHER,,0,0,1,0000,\r\n");
    for (const char *name : {"plot1.prg", "plot2.prg"}) {
        QFile file(f.tempPath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
    QFile::remove(f.tempPath(QStringLiteral("plot2.prg")));
    const QString plot2 = copyOfSample(f, QStringLiteral("plot2.prg"));
    MainWindow window(f.context, f.prompter);
    f.prompter.fileNames.enqueue(plot2);
    QVERIFY(window.openProgram());
    const QByteArray plot2Bytes = fileBytes(plot2);

    for (const QString &name : typed)
        f.prompter.fileNames.enqueue(name.isEmpty() ? QString() : f.tempPath(name));
    for (bool answer : answers)
        f.prompter.replaceAnswers.enqueue(answer);
    QCOMPARE(window.saveProgram(), !savedAs.isEmpty());

    // The dialog proposes the program's own file; after No it comes back
    // with the name that was refused.
    QCOMPARE(f.prompter.fileRequests.size(), 1 + typed.size());
    QCOMPARE(f.prompter.fileRequests[1].initialPath, plot2);
    if (typed.size() > 1)
        QCOMPARE(f.prompter.fileRequests[2].initialPath, f.tempPath(QStringLiteral("plot1.prg")));
    QCOMPARE(f.prompter.replaceQuestions.size(), questions);
    for (const ScriptedPrompter::Message &m : f.prompter.replaceQuestions)
        QCOMPARE(m.text, QStringLiteral("plot1.prg already exists.\nDo you want to replace it?"));
    QVERIFY(f.prompter.messages.isEmpty());
    if (savedAs.isEmpty()) {
        QCOMPARE(window.currentFile(), plot2);
    } else {
        QCOMPARE(window.currentFile(), f.tempPath(savedAs));
        QVERIFY(!fileBytes(f.tempPath(savedAs)).isEmpty());
        QVERIFY(!fileBytes(f.tempPath(savedAs)).startsWith("V,2.5,OTHER"));
    }
    if (savedAs != QLatin1String("plot1.prg"))
        QCOMPARE(fileBytes(f.tempPath(QStringLiteral("plot1.prg"))), other);
    if (savedAs != QLatin1String("plot2.prg"))
        QCOMPARE(fileBytes(plot2), plot2Bytes);
}

// A batch row or a measure field that holds something but no name is not
// stored. Save says which ones before it leaves them out, and the capacity
// label counts only what the file keeps (the same after reopening).
void TestEditorFiles::namelessRowsAreNamedBeforeSaving()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    f.prompter.fileNames.enqueue(copyOfSample(f, QStringLiteral("plot2.prg")));
    QVERIFY(window.openProgram());
    const QString shownBefore = window.maxMeasurementsText();

    // Batch row 8 (row 7): NUM and a length, no name; data field 5: DIA, no name.
    HeaderEditor *header = window.headerEditor();
    pickEntry(header->typeList(7), headertype::Num);
    header->lengthBox(7)->setFocus();
    QTest::keyClicks(header->lengthBox(7), QStringLiteral("5"));
    MeasureGridModel *grid = window.measureGridModel();
    QVERIFY(grid->setData(grid->cellIndex(5, L::Type), measuretype::Dia, Qt::EditRole));
    QCOMPARE(window.program().measure(5).length, QStringLiteral("3"));
    QCOMPARE(window.maxMeasurementsText(), shownBefore);
    QVERIFY(window.hasUnsavedChanges());

    // No: nothing written, the row to name has the focus, still modified.
    const QString target = f.tempPath(QStringLiteral("named.prg"));
    f.prompter.answers.enqueue(Prompter::Answer::No);
    f.prompter.fileNames.enqueue(target);
    QVERIFY(!window.saveProgram());
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::YesNo);
    QCOMPARE(f.prompter.messages[0].text,
             QStringLiteral("These rows and fields have content but no name and will not be stored in the file:\n"
                            "Batch field 8\nData field 5\n\nSave without them?"));
    QCOMPARE(f.prompter.fileRequests.size(), 1); // no save dialog
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QApplication::focusWidget(), header->nameBox(7));
    QVERIFY(window.hasUnsavedChanges());

    // Yes: saved without them; reopened, the label shows the same number.
    f.prompter.answers.enqueue(Prompter::Answer::Yes);
    QVERIFY(window.saveProgram());
    QCOMPARE(window.currentFile(), target);
    f.prompter.fileNames.enqueue(target);
    QVERIFY(window.openProgram());
    QCOMPARE(window.maxMeasurementsText(), shownBefore);
    QCOMPARE(window.program().measure(5).type, kNoType);

    // Named, they are stored and nothing is asked.
    const qsizetype asked = f.prompter.messages.size();
    pickEntry(header->typeList(7), headertype::Num);
    QTest::keyClicks(header->lengthBox(7), QStringLiteral("5"));
    QTest::keyClicks(header->nameBox(7), QStringLiteral("Area"));
    f.prompter.fileNames.enqueue(target);
    QVERIFY(window.saveProgram());
    QCOMPARE(f.prompter.messages.size(), asked);
    QVERIFY(fileBytes(target).contains("T,Area,0,5,"));
}

void TestEditorFiles::goneRecentFileSaysSo_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("taken off the list") << true;
    QTest::newRow("kept on the list") << false;
}

void TestEditorFiles::goneRecentFileSaysSo()
{
    QFETCH(bool, remove);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    const QString first = copyOfSample(f, QStringLiteral("first.prg"));
    const QString second = copyOfSample(f, QStringLiteral("second.prg"));
    for (const QString &path : {first, second}) {
        f.prompter.fileNames.enqueue(path);
        QVERIFY(window.openProgram());
    }
    // Changed, so that only a file that is there would ask to save first.
    window.programNameBox()->setText(QStringLiteral("CHANGED"));
    QVERIFY(QFile::remove(first));
    f.prompter.answers.enqueue(remove ? Prompter::Answer::Yes : Prompter::Answer::No);
    action(window, "mnuFileRecent_2")->trigger();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::YesNo);
    QCOMPARE(f.prompter.messages[0].text, QDir::toNativeSeparators(first) +
                                              QStringLiteral(" no longer exists.\n"
                                                             "Remove it from the list of recent programs?"));
    QCOMPARE(window.currentFile(), second);
    QCOMPARE(window.program().programName, QStringLiteral("CHANGED"));
    QCOMPARE(recentEntries(window), remove ? QStringList{second} : QStringList({second, first}));
}

void TestEditorFiles::recentProgramsKeepTheLastFive()
{
    EditorFixture f;
    QStringList opened;
    {
        MainWindow window(f.context, f.prompter);
        QVERIFY(!window.recentMenu()->isEnabled());
        for (int i = 1; i <= 6; ++i) {
            const QString path = copyOfSample(f, QStringLiteral("plot%1.prg").arg(i));
            f.prompter.fileNames.enqueue(path);
            QVERIFY(window.openProgram());
            opened.prepend(path);
        }
        // Saving puts the saved file first too; an entry is never doubled.
        f.prompter.fileNames.enqueue(f.tempPath(QStringLiteral("plot4.prg")));
        QVERIFY(window.saveProgram());
        QCOMPARE(recentEntries(window), QStringList({f.tempPath(QStringLiteral("plot4.prg")), opened[0], opened[1],
                                                     opened[3], opened[4]}));
        const QList<QAction *> actions = window.recentMenu()->actions();
        QCOMPARE(actions[0]->text(), QStringLiteral("&1 %1").arg(QDir::toNativeSeparators(f.tempPath("plot4.prg"))));
        QCOMPARE(actions[4]->text().left(3), QStringLiteral("&5 "));
    }
    // The list outlives the window (and the run), not in the settings file.
    MainWindow next(f.context, f.prompter);
    QCOMPARE(recentEntries(next).size(), 5);
    QVERIFY(!QFile::exists(f.settingsFile()));
    action(next, "mnuFileRecentClear")->trigger();
    QVERIFY(recentEntries(next).isEmpty());
    QVERIFY(!next.recentMenu()->isEnabled());
}

void TestEditorFiles::recentEntryOpensAndAsksFirst()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    const QString first = copyOfSample(f, QStringLiteral("first.prg"));
    const QString second = copyOfSample(f, QStringLiteral("second.prg"));
    for (const QString &path : {first, second}) {
        f.prompter.fileNames.enqueue(path);
        QVERIFY(window.openProgram());
    }
    window.programNameBox()->setFocus();
    QTest::keyClicks(window.programNameBox(), QStringLiteral("2"));

    // Cancel at the question: the second program stays.
    f.prompter.answers.enqueue(Prompter::Answer::Cancel);
    action(window, "mnuFileRecent_2")->trigger();
    QCOMPARE(window.currentFile(), second);
    f.prompter.answers.enqueue(Prompter::Answer::Discard);
    action(window, "mnuFileRecent_2")->trigger();
    QCOMPARE(window.currentFile(), first);
    QCOMPARE(window.program().programName, QStringLiteral("SPRUCE"));
    QCOMPARE(f.prompter.fileRequests.size(), 2); // no dialog for a recent entry
    QCOMPARE(recentEntries(window), QStringList({first, second}));
}

void TestEditorFiles::commandLineFileOpens()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    const QString path = copyOfSample(f, QStringLiteral("double-clicked.prg"));
    QVERIFY(window.openProgramFile(programFileArgument({"tablovane", path})));
    QCOMPARE(shownTitle(window), fileTitle(path));
    QCOMPARE(window.program().programName, QStringLiteral("SPRUCE"));
    QVERIFY(f.prompter.fileRequests.isEmpty());
    // A file that cannot be read is reported and leaves the empty program.
    MainWindow other(f.context, f.prompter);
    QVERIFY(!other.openProgramFile(f.tempPath(QStringLiteral("gone.prg"))));
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(other.program(), NewProgram());
}

void TestEditorFiles::clickIntoBoxSelectsItsText()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    QVERIFY(window.openProgram());
    HeaderEditor *h = window.headerEditor();
    for (QLineEdit *box : {h->nameBox(0), h->lengthBox(0), h->nameBox(1), h->lengthBox(1)}) {
        // The sample fills every one of these boxes, so each click is checked.
        QVERIFY2(box->isEnabled() && !box->text().isEmpty(), qPrintable(box->objectName()));
        window.programNameBox()->setFocus();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QVERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), box->text());
    }
    // A digit typed after the click replaces the length.
    window.programNameBox()->setFocus();
    QTest::mouseClick(h->lengthBox(0), Qt::LeftButton);
    QTest::keyClicks(h->lengthBox(0), QStringLiteral("5"));
    QCOMPARE(window.program().headers[0].length, QStringLiteral("5"));
    // A second click in the box with the focus places the cursor as usual.
    QTest::mouseClick(h->nameBox(0), Qt::LeftButton);
    QTest::mouseClick(h->nameBox(0), Qt::LeftButton, {}, QPoint(3, h->nameBox(0)->height() / 2));
    QVERIFY(!h->nameBox(0)->hasSelectedText());
}

void TestEditorFiles::backspaceOnClickedTypeCellEmptiesTheField()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    QVERIFY(window.openProgram());
    MeasureGrid *grid = window.measureGrid();
    const QModelIndex cell = window.measureGridModel()->cellIndex(3, L::Type);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    auto *list = grid->findChild<QComboBox *>(QStringLiteral("typeList"));
    QVERIFY(list);
    QTRY_VERIFY(list->view()->isVisible()); // the click opened the list
    QTest::keyClick(list->view(), Qt::Key_Backspace);
    QTRY_COMPARE(window.program().measure(3), MeasureField{});
    QCOMPARE(window.program().measureList(3), ValueList{});
    QVERIFY(!list->view()->isVisible());
    // Undo brings the field back.
    action(window, "mnuEditUndo")->trigger();
    QCOMPARE(window.program().measure(3).name, QStringLiteral("Quality"));
}

void TestEditorFiles::batchDisplayFollowsTheFilledRows()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    // Working in the third group, then opening a program: the display shows
    // the group its rows were read into, not the one last worked in.
    window.headerEditor()->nameBox(12)->setFocus();
    QCOMPARE(window.headerEditor()->shownGroup(), 3);
    f.prompter.answers.enqueue(Prompter::Answer::Discard);
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    QVERIFY(window.openProgram());
    QCOMPARE(window.headerEditor()->shownGroup(), 1);
    QCOMPARE(window.headerEditor()->headerDisplay()->title(), QStringLiteral("Batch Display 1"));
    QCOMPARE(window.headerEditor()->displayName(1), QStringLiteral("Species"));
    // New goes back to the first group too.
    window.headerEditor()->nameBox(17)->setFocus();
    QCOMPARE(window.headerEditor()->shownGroup(), 4);
    QVERIFY(window.newProgram());
    QCOMPARE(window.headerEditor()->shownGroup(), 1);
}

void TestEditorFiles::enterMovesToTheNextValueLine()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setTypingLimit(10);
    QVERIFY(showActive(&window));
    QTableWidget *grid = window.grid();
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    for (const QString &entry : {QStringLiteral("Pine"), QStringLiteral("Spruce"), QStringLiteral("Birch")}) {
        // The first key opens the line's editor, which takes the others.
        for (QChar c : entry)
            typeText(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.lineTexts().mid(0, 4), QStringList({"Pine", "Spruce", "Birch", ""}));
    QCOMPARE(grid->currentRow(), 3);
    // Enter on a line not being edited moves on too, and stops at line 20.
    grid->setCurrentCell(18, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 19);
}

void TestEditorFiles::failedCheckMarksTheField()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    HeaderEditor *h = window.headerEditor();
    MeasureGridModel *m = window.measureGridModel();

    // A NUM row of group 3 without a length: the box is selected, shown and marked.
    CaliperProgram p = NewProgram();
    p.programName = QStringLiteral("TEST");
    p.headers[13].name = QStringLiteral("Stand");
    chooseHeaderType(p, 13, headertype::Num);
    p.headers[13].length = QStringLiteral("0");
    window.setProgram(p);
    window.saveProgram();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(window.markedControl(), h->lengthBox(13));
    QVERIFY(h->lengthBox(13)->hasFocus());
    QCOMPARE(h->lengthBox(13)->selectedText(), QStringLiteral("0"));
    QCOMPARE(h->shownGroup(), 3);
    QVERIFY(h->lengthBox(13)->palette().color(QPalette::Base) != h->lengthBox(12)->palette().color(QPalette::Base));
    // The mark goes with the next change.
    QTest::keyClicks(h->lengthBox(13), QStringLiteral("3"));
    QVERIFY(!window.markedControl());
    QCOMPARE(h->lengthBox(13)->palette().color(QPalette::Base), h->lengthBox(12)->palette().color(QPalette::Base));

    // A measure field without a type: its cell is selected and marked.
    p.headers[13].length = QStringLiteral("3");
    p.measure(2).name = QStringLiteral("Height");
    window.setProgram(p);
    window.saveProgram();
    QCOMPARE(f.prompter.messages.size(), 2);
    const QModelIndex current = window.measureGrid()->currentIndex();
    QCOMPARE(MeasureGridModel::fieldOf(current), 2);
    QVERIFY(window.measureGrid()->selectionModel()->isSelected(current));
    QCOMPARE(m->data(current, Qt::BackgroundRole).value<QColor>(), MeasureGridModel::faultCell());
    QVERIFY(window.measureGrid()->viewport()->rect().intersects(window.measureGrid()->visualRect(current)));
}

QTEST_MAIN(TestEditorFiles)
#include "tst_editorfiles.moc"
