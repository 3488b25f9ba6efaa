// Unsaved changes and undo: the modified title, the "Save changes" question
// before New, Open and closing, undo and redo of every kind of change, and
// the mouse wheel over a type list.
#include "gui/editor/headereditor.h"
#include "gui/editor/mainwindow.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>

using namespace tablovane;

namespace {

using L = MeasureLine;

// Searches every descendant of the window for a QAction whose object name matches, such as
// mnuEditUndo; findChild gives nullptr when no action has that name.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

QString sample()
{
    // Full path of sample.prg, resolved by editorTestData; the same path also serves as the
    // expected title and the expected name in the save question.
    return editorTestData(QStringLiteral("sample.prg"));
}

// Opens sample.prg: rows 0-3 and fields 1-3 filled, nothing to save.
void openSample(EditorFixture &f, MainWindow &window)
{
    // The prompter answers file dialogs from this queue, so the name must be queued before
    // openProgram asks for it.
    f.prompter.fileNames.enqueue(sample());
    // A failing QVERIFY returns only from this helper, not from the calling test, though the test
    // is still marked failed.
    QVERIFY(window.openProgram());
    QVERIFY(!window.isWindowModified());
}

// Every control shows what the program holds.
void checkViewShowsProgram(MainWindow &window)
{
    // Compares each widget against the program the window holds; undo and redo must refresh both,
    // so the tests call this after each.
    const CaliperProgram &p = window.program();
    HeaderEditor *h = window.headerEditor();
    QCOMPARE(window.programNameBox()->text(), p.programName);
    QCOMPARE(window.programDescriptionBox()->text(), p.programDescription);
    for (int r = 0; r < kHeaderRowCount; ++r) {
        QCOMPARE(h->nameBox(r)->text(), p.headers[r].name);
        QCOMPARE(h->typeList(r)->currentIndex(), p.headers[r].type);
        QCOMPARE(h->lengthBox(r)->text(), p.headers[r].length);
        QCOMPARE(h->decimalsBox(r)->text(), p.headers[r].decimals);
    }
    MeasureGridModel *m = window.measureGridModel();
    // Measure fields are numbered from 1, so the loop runs from 1 to kMeasureFieldCount inclusive.
    for (int field = 1; field <= kMeasureFieldCount; ++field) {
        QCOMPARE(m->data(m->cellIndex(field, L::Name), Qt::DisplayRole).toString(), p.measure(field).name);
        // The type cell is compared through TypeIndexRole as a number, not through its shown text.
        QCOMPARE(m->data(m->cellIndex(field, L::Type), MeasureGridModel::TypeIndexRole).toInt(),
                 p.measure(field).type);
        QCOMPARE(m->data(m->cellIndex(field, L::Length), Qt::DisplayRole).toString(), p.measure(field).length);
    }
}

void typeIntoCell(MeasureGrid *grid, int field, MeasureLine line, const QString &text)
{
    // Focus goes to the grid before the cell is chosen, so key presses land in the grid or in
    // whatever editor it opens.
    grid->setFocus();
    grid->setActiveCell(field, line);
    // focusWidget is read again for every character, so each key reaches whichever widget holds
    // focus at that moment, which may change once the cell starts editing.
    for (QChar c : text)
        typeText(QApplication::focusWidget(), QString(c));
    // Return commits the edit; processEvents then lets queued updates reach the program before the
    // caller checks it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// One entry per kind of edit that undoAndRedoEachChange makes and then undoes and redoes.
enum class Change {
    ProgramName,
    HeaderName,
    HeaderLength,
    HeaderDecimals,
    HeaderTypeEmptiesList,
    HeaderBackspace,
    HeaderValueList,
    HeaderGpsKind,
    MeasureCellText,
    MeasureTypePick,
    MeasureBackspace,
    MeasureValueList,
    MeasureGpsKind,
};

} // namespace

// Registers Change with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Change)

class TestEditorUndo : public QObject
{
    Q_OBJECT
private slots:
    void titleShowsUnsavedChanges();
    // QTest runs each slot once per row that its _data slot adds.
    void saveChangesQuestion_data();
    void saveChangesQuestion();
    void failedSaveDoesNotGoOn();
    void nothingToSaveAsksNothing();
    void sendingChangesNothing();
    void undoAndRedoEachChange_data();
    void undoAndRedoEachChange();
    void typingIsOneStep();
    void undoKeysReachTheWindowFromATextBox();
    void wheelOverTypeListChangesNothing();
};

void TestEditorUndo::titleShowsUnsavedChanges()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    openSample(f, window);
    // fileTitle gives the expected window title for a path; its second argument true asks for the
    // modified form.
    QCOMPARE(shownTitle(window), fileTitle(sample()));

    window.programNameBox()->setFocus();
    QTest::keyClicks(window.programNameBox(), QStringLiteral("X"));
    // A single typed key is enough to mark the window modified.
    QVERIFY(window.isWindowModified());
    QCOMPARE(shownTitle(window), fileTitle(sample(), true));

    // Undone back to the file: nothing to save.
    action(window, "mnuEditUndo")->trigger();
    QVERIFY(!window.isWindowModified());

    // A save makes the saved state the clean one; the upload window's
    // program box still gets only the file name.
    QTest::keyClicks(window.programNameBox(), QStringLiteral("Y"));
    const QString target = f.tempPath(QStringLiteral("saved.prg"));
    // saveProgram asks the prompter for a file name, and this queued path is where the program is
    // written.
    f.prompter.fileNames.enqueue(target);
    QVERIFY(window.saveProgram());
    QVERIFY(!window.isWindowModified());
    QCOMPARE(shownTitle(window), fileTitle(target));
    // Z makes the window modified again after the save, yet the send below must still name only
    // the saved file.
    QTest::keyClicks(window.programNameBox(), QStringLiteral("Z"));
    QString box;
    MainWindow::Commands commands;
    // Stands in for the real upload and records only the program-box text it is given.
    commands.send = [&](const CaliperProgram &, const QString &programBox) { box = programBox; };
    window.setCommands(commands);
    window.sendProgram();
    // The expected text is the saved path in brackets, with separators in the platform's own form.
    QCOMPARE(box, QStringLiteral("[%1]").arg(QDir::toNativeSeparators(target)));
}

void TestEditorUndo::saveChangesQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");
    // Four commands times three answers gives twelve rows; Save and Discard go on, only Cancel
    // stops, and only Save writes a file.
    for (const char *command : {"new", "open", "close", "exit"}) {
        QTest::addRow("%s save", command) << command << Prompter::Answer::Save << true << true;
        QTest::addRow("%s discard", command) << command << Prompter::Answer::Discard << true << false;
        QTest::addRow("%s cancel", command) << command << Prompter::Answer::Cancel << false << false;
    }
}

void TestEditorUndo::saveChangesQuestion()
{
    QFETCH(QString, command);
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    openSample(f, window);
    window.programNameBox()->setFocus();
    // Selecting all makes PINE replace the file's name instead of being appended to it.
    window.programNameBox()->selectAll();
    QTest::keyClicks(window.programNameBox(), QStringLiteral("PINE"));
    // Kept so a cancelled command can be shown to leave the program exactly as edited.
    const CaliperProgram edited = window.program();

    const QString target = f.tempPath(QStringLiteral("saved.prg"));
    // One answer for the one Save changes question each command asks.
    f.prompter.answers.enqueue(answer);
    // Queued before other, so the Save dialog takes target and the later Open dialog takes other;
    // reversing the order would swap the files.
    if (saved)
        f.prompter.fileNames.enqueue(target);
    const QString other = f.tempPath(QStringLiteral("other.prg"));
    // A separate copy gives Open a path of its own, so the new title can be told apart from
    // sample's.
    QVERIFY(QFile::copy(sample(), other));
    if (command == QLatin1String("open"))
        f.prompter.fileNames.enqueue(other);

    // Counts the request made by openSample, so index requestsBefore is the first file request the
    // command itself makes.
    const int requestsBefore = f.prompter.fileRequests.size();
    if (command == QLatin1String("new"))
        action(window, "mnuFileClear")->trigger();
    else if (command == QLatin1String("open"))
        action(window, "mnuFileOpen")->trigger();
    else if (command == QLatin1String("exit"))
        action(window, "mnuFileExit")->trigger();
    else
        window.close();

    // Exactly one message: the question, whatever the answer.
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, QStringLiteral("Save changes to sample.prg?"));
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::SaveDiscardCancel);
    QCOMPARE(QFile::exists(target), saved);
    if (saved) {
        // The first file request after the command is a save request, so Save went through a file
        // dialog.
        QCOMPARE(f.prompter.fileRequests[requestsBefore].save, true);
        // The written file begins with this prefix followed by the edited name, so the unsaved
        // edit reached the disk.
        QVERIFY(fileBytes(target).startsWith("V,2.5,PINE,"));
    }
    if (!goesOn) {
        // Cancel leaves everything as it was: program, title, window, undo.
        QCOMPARE(f.prompter.fileRequests.size(), requestsBefore);
        QCOMPARE(window.program(), edited);
        QVERIFY(window.isVisible());
        QCOMPARE(shownTitle(window), fileTitle(sample(), true));
        QVERIFY(window.undoStack()->canUndo());
        return;
    }
    if (command == QLatin1String("new")) {
        // New replaces the program with NewProgram, shows the Noname title and leaves nothing to
        // undo.
        QCOMPARE(window.program(), NewProgram());
        QCOMPARE(shownTitle(window), QStringLiteral("Kolvex Tablovane [Noname.prg]"));
        QVERIFY(!window.undoStack()->canUndo());
    } else if (command == QLatin1String("open")) {
        QCOMPARE(shownTitle(window), fileTitle(other));
        // other is a copy of sample, so its name SPRUCE shows the edit was not carried into the
        // newly opened program.
        QCOMPARE(window.program().programName, QStringLiteral("SPRUCE"));
    } else {
        // Both close and Exit end with the window hidden.
        QVERIFY(!window.isVisible());
    }
}

void TestEditorUndo::failedSaveDoesNotGoOn()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    openSample(f, window);
    // A change the check refuses: a NUM row without a length.
    window.headerEditor()->lengthBox(0)->setFocus();
    // Backspaces clear row 0's length box, leaving the NUM row the comment above describes.
    QTest::keyClick(window.headerEditor()->lengthBox(0), Qt::Key_Backspace);
    QTest::keyClick(window.headerEditor()->lengthBox(0), Qt::Key_Backspace);
    QVERIFY(window.isWindowModified());

    f.prompter.answers.enqueue(Prompter::Answer::Save);
    // newProgram returns false when the chosen Save cannot be done, and the program stays as it
    // was.
    QVERIFY(!window.newProgram());
    QCOMPARE(f.prompter.messages.size(), 2); // the question, then why the program cannot be saved
    QVERIFY(f.prompter.fileRequests.size() == 1); // only the Open
    // Still the opened program, not a new one.
    QCOMPARE(window.program().programName, QStringLiteral("SPRUCE"));
    QVERIFY(window.isWindowModified());

    // Save chosen, then its dialog cancelled: nothing goes on either.
    window.headerEditor()->lengthBox(0)->setText(QStringLiteral("4"));
    f.prompter.answers.enqueue(Prompter::Answer::Save);
    // close returns false, so the close is refused and the window stays shown.
    QVERIFY(!window.close());
    // The second request is that Save dialog, after the Open.
    QCOMPARE(f.prompter.fileRequests.size(), 2);
    QVERIFY(window.isVisible());
}

void TestEditorUndo::nothingToSaveAsksNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    openSample(f, window);
    // Typed and erased again is no change.
    window.programNameBox()->setFocus();
    // end(false) moves the cursor to the end without selecting, so A is appended and Backspace
    // removes exactly it.
    window.programNameBox()->end(false);
    QTest::keyClicks(window.programNameBox(), QStringLiteral("A"));
    QTest::keyClick(window.programNameBox(), Qt::Key_Backspace);
    QVERIFY(!window.isWindowModified());
    // With nothing modified, New goes ahead without any question, and close below does likewise.
    QVERIFY(window.newProgram());
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(window.close());
    QVERIFY(f.prompter.messages.isEmpty());
}

// The check before a send leaves a program read from its file as it was
// (its TXT row's blank decimals included): nothing to save afterwards.
void TestEditorUndo::sendingChangesNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    openSample(f, window);
    // Row 1 is the TXT row the comment above names, whose blank decimals the check must leave
    // blank.
    QCOMPARE(window.program().headers[1].type, headertype::Txt);
    const CaliperProgram opened = window.program();
    int sent = 0;
    MainWindow::Commands commands;
    commands.send = [&](const CaliperProgram &p, const QString &) {
        ++sent;
        // The program handed to send equals the one read from the file, so the check altered
        // nothing.
        QCOMPARE(p, opened);
    };
    window.setCommands(commands);
    window.sendProgram();
    QCOMPARE(sent, 1);
    QVERIFY(!window.isWindowModified());
    // The send adds no undo step either.
    QVERIFY(!window.undoStack()->canUndo());
    QCOMPARE(shownTitle(window), fileTitle(sample()));
    QVERIFY(window.close());
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestEditorUndo::undoAndRedoEachChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("program name typed") << Change::ProgramName;
    QTest::newRow("header name typed") << Change::HeaderName;
    QTest::newRow("header length typed") << Change::HeaderLength;
    QTest::newRow("header decimals typed") << Change::HeaderDecimals;
    QTest::newRow("header type that empties the list") << Change::HeaderTypeEmptiesList;
    QTest::newRow("header backspace empties the row") << Change::HeaderBackspace;
    QTest::newRow("header value list") << Change::HeaderValueList;
    QTest::newRow("header GPS kind") << Change::HeaderGpsKind;
    QTest::newRow("measure cell typed") << Change::MeasureCellText;
    QTest::newRow("measure type picked") << Change::MeasureTypePick;
    QTest::newRow("measure backspace empties the field") << Change::MeasureBackspace;
    QTest::newRow("measure value list") << Change::MeasureValueList;
    QTest::newRow("measure GPS kind") << Change::MeasureGpsKind;
}

void TestEditorUndo::undoAndRedoEachChange()
{
    QFETCH(Change, change);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    MainWindow::Dialogs dialogs;
    // Value-initialized, so every slot but the first two stays default.
    ValueList newList{};
    newList[0] = QStringLiteral("Oak");
    newList[1] = QStringLiteral("Ash");
    // Replace the real dialogs: every value-list request returns newList and every GPS kind
    // request returns 3, so clicks change the program without any user.
    dialogs.valueList = [&](const ValueListRequest &) { return std::optional<ValueList>(newList); };
    dialogs.gpsKind = [](int) { return 3; };
    window.setDialogs(dialogs);
    QVERIFY(showActive(&window));
    openSample(f, window);
    if (change == Change::MeasureGpsKind) {
        // Starts from a GPS field without a kind.
        CaliperProgram p = window.program();
        p.measure(4).type = measuretype::Gps;
        // Field 4 becomes a GPS field before before is taken, so this setup is not the change
        // under test; the count of 1 below also requires that setProgram leaves no undo step.
        SetupMeasureColumn(p, 4, QStringLiteral("Gps"));
        window.setProgram(p);
    }
    const CaliperProgram before = window.program();
    HeaderEditor *h = window.headerEditor();
    MeasureGrid *grid = window.measureGrid();

    switch (change) {
    case Change::ProgramName:
        window.programNameBox()->setFocus();
        QTest::keyClicks(window.programNameBox(), QStringLiteral("X2"));
        break;
    case Change::HeaderName:
        h->nameBox(4)->setFocus();
        QTest::keyClicks(h->nameBox(4), QStringLiteral("Owner"));
        break;
    case Change::HeaderLength:
        h->lengthBox(0)->setFocus();
        QTest::keyClicks(h->lengthBox(0), QStringLiteral("5"));
        break;
    case Change::HeaderDecimals:
        h->decimalsBox(0)->setFocus();
        QTest::keyClicks(h->decimalsBox(0), QStringLiteral("1"));
        break;
    case Change::HeaderTypeEmptiesList:
        // Species is TXT with Pine, Spruce, Birch; SMS empties the list.
        QVERIFY(firstSlotFilled(before.headerList(1)));
        // Choosing SMS on the TXT row clears its value list in the same step.
        pickEntry(h->typeList(1), headertype::Sms);
        QVERIFY(!firstSlotFilled(window.program().headerList(1)));
        break;
    case Change::HeaderBackspace:
        h->typeList(1)->setFocus();
        // Backspace on a type list clears the row's type to kNoType.
        QTest::keyClick(h->typeList(1), Qt::Key_Backspace);
        QCOMPARE(window.program().headers[1].type, kNoType);
        break;
    case Change::HeaderValueList:
        // Opens the value-list dialog, which the stub answers with newList.
        h->valueButton(1)->click();
        break;
    case Change::HeaderGpsKind:
        // The gpsKind stub's 3 is stored in the header as the text "3".
        h->valueButton(2)->click();
        QCOMPARE(window.program().headers[2].gpsKind, QStringLiteral("3"));
        break;
    case Change::MeasureCellText:
        typeIntoCell(grid, 2, L::Unit, QStringLiteral("dm"));
        QCOMPARE(window.program().measure(2).unit, QStringLiteral("dm"));
        break;
    case Change::MeasureTypePick:
        // Sets the type straight through the model, with no widget involved; it must still record
        // an undo step.
        window.measureGridModel()->setData(window.measureGridModel()->cellIndex(3, L::Type), measuretype::Num);
        break;
    case Change::MeasureBackspace:
        grid->setFocus();
        grid->setActiveCell(3, L::Type);
        // Backspace on the active type cell clears that field's type.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(window.program().measure(3).type, kNoType);
        break;
    case Change::MeasureValueList:
        window.measureListButton(3);
        break;
    case Change::MeasureGpsKind:
        // Field 4 was made GPS above, so the button asks for a GPS kind and stores the stub's 3 as
        // a number.
        window.measureListButton(4);
        QCOMPARE(window.program().gpsKind(4), 3);
        break;
    }

    const CaliperProgram after = window.program();
    QVERIFY(after != before);
    QVERIFY(window.isWindowModified());
    // Every kind of change, including those made through dialogs, is exactly one undo step.
    QCOMPARE(window.undoStack()->count(), 1);
    QVERIFY(action(window, "mnuEditUndo")->isEnabled());

    action(window, "mnuEditUndo")->trigger();
    QCOMPARE(window.program(), before);
    QVERIFY(!window.isWindowModified());
    checkViewShowsProgram(window);
    // With only that one step undone, Undo is disabled again.
    QVERIFY(!action(window, "mnuEditUndo")->isEnabled());

    action(window, "mnuEditRedo")->trigger();
    QCOMPARE(window.program(), after);
    QVERIFY(window.isWindowModified());
    checkViewShowsProgram(window);

    // A change after an undo is recorded from the undone state.
    action(window, "mnuEditUndo")->trigger();
    // Typing after an undo drops the redo step; undoing this typing lands on before, so the new
    // step was recorded from the undone state and not from after.
    window.programDescriptionBox()->setFocus();
    QTest::keyClicks(window.programDescriptionBox(), QStringLiteral("!"));
    action(window, "mnuEditUndo")->trigger();
    QCOMPARE(window.program(), before);
}

void TestEditorUndo::typingIsOneStep()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    HeaderEditor *h = window.headerEditor();
    // No file is opened, so this starts from NewProgram.
    h->nameBox(5)->setFocus();
    QTest::keyClicks(h->nameBox(5), QStringLiteral("Stand"));
    h->nameBox(6)->setFocus();
    QTest::keyClicks(h->nameBox(6), QStringLiteral("Owner"));
    // Each box's run of keys is one step, so two boxes give two steps rather than one per key.
    QCOMPARE(window.undoStack()->count(), 2);
    action(window, "mnuEditUndo")->trigger();
    QCOMPARE(h->nameBox(6)->text(), QString());
    QCOMPARE(h->nameBox(5)->text(), QStringLiteral("Stand"));
    QCOMPARE(h->displayName(1), QString());
    action(window, "mnuEditUndo")->trigger();
    // Undoing both steps returns to the empty new program.
    QCOMPARE(window.program(), NewProgram());
    QCOMPARE(h->displayName(0), QString());
}

void TestEditorUndo::undoKeysReachTheWindowFromATextBox()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    HeaderEditor *h = window.headerEditor();
    // A type choice, then typing: Ctrl+Z in the box undoes the typing and
    // then the type (the box's own undo would know nothing of the type).
    pickEntry(h->typeList(0), headertype::Num);
    h->nameBox(0)->setFocus();
    QTest::keyClicks(h->nameBox(0), QStringLiteral("Plot"));
    // Ctrl+Z typed inside the box reaches the window's undo, which also holds the type choice.
    QTest::keyClick(h->nameBox(0), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h->nameBox(0)->text(), QString());
    QCOMPARE(window.program().headers[0].type, headertype::Num);
    QTest::keyClick(h->nameBox(0), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.program().headers[0].type, kNoType);
    // Ctrl+Y redoes the type choice.
    QTest::keyClick(h->nameBox(0), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.program().headers[0].type, headertype::Num);
    // Ctrl+Shift+Z is also accepted as redo and restores the typing.
    QTest::keyClick(h->nameBox(0), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(h->nameBox(0)->text(), QStringLiteral("Plot"));
}

void TestEditorUndo::wheelOverTypeListChangesNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    openSample(f, window);
    const CaliperProgram before = window.program();
    QComboBox *list = window.headerEditor()->typeList(1); // TXT with a value list
    // Focus is put elsewhere so the list starts unfocused.
    window.programNameBox()->setFocus();
    const QPoint centre = list->rect().center();
    // 120 is one wheel notch in Qt's angle-delta units; the events go down, up and down again.
    for (int notch : {-120, 120, -120}) {
        QWheelEvent wheel(centre, list->mapToGlobal(centre), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
    }
    // The wheel neither gives the list focus nor changes its entry, so no undo step or modified
    // mark can appear.
    QVERIFY(!list->hasFocus());
    QCOMPARE(list->currentText(), QStringLiteral("TXT"));
    QCOMPARE(window.program(), before);
    QVERIFY(!window.isWindowModified());
}

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestEditorUndo)
#include "tst_editorundo.moc"
