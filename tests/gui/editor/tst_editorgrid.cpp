// The measure grid sprMeasure: type choices and their effect on the
// field's cells, the List button, typing rules, Backspace on the type line,
// the measure display and the maximum number of measurements.
#include "gui/editor/mainwindow.h"
#include "gui/editor/measuredisplay.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "testhelpers.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QWindow>
#include <QTest>

using namespace tablovane;

namespace {

using L = MeasureLine;

// A field with every property filled, so that a type choice shows what it
// empties and what it keeps.
MeasureField filledField()
{
    MeasureField m;
    m.name = QStringLiteral("Tree");
    m.type = measuretype::Num;
    m.length = QStringLiteral("5");
    m.decimals = QStringLiteral("1");
    m.minValue = QStringLiteral("10");
    m.maxValue = QStringLiteral("90");
    m.step = QStringLiteral("2");
    m.unit = QStringLiteral("cm");
    m.defaultValue = QStringLiteral("20");
    m.sampleFrequency = QStringLiteral("3");
    m.askIf = QStringLiteral("1>2");
    return m;
}

// Reads the text the model hands the grid for one cell, so the checks see what the user sees and
// not only what the program stores.
QString cell(MainWindow &window, int field, MeasureLine line)
{
    return window.measureGridModel()->data(window.measureGridModel()->cellIndex(field, line), Qt::DisplayRole)
        .toString();
}

// The List line is a button whose state shows in its background colour, so this reads that colour
// through the model.
QColor listColour(MainWindow &window, int field)
{
    return window.measureGridModel()
        ->data(window.measureGridModel()->cellIndex(field, L::List), Qt::BackgroundRole)
        .value<QColor>();
}

// Scrolling first matters because visualRect of a cell outside the viewport lies outside it, and
// the click would miss the cell.
void clickCell(MeasureGrid *grid, int field, MeasureLine line)
{
    const QModelIndex index = grid->gridModel()->cellIndex(field, line);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Types into a cell as the user does (the first key opens the cell's
// editor) and ends the entry with Return.
void typeIntoCell(MeasureGrid *grid, int field, MeasureLine line, const QString &text)
{
    // The grid takes focus first so that the first key reaches it and opens the editor;
    // setActiveCell picks which cell that editor belongs to.
    grid->setFocus();
    grid->setActiveCell(field, line);
    // Each character goes to whatever widget has focus at that moment: the first one lands on the
    // grid and opens the editor, and the rest land in that editor. That lets the editor's own
    // typing rules act on every key.
    for (QChar c : text)
        typeText(QApplication::focusWidget(), QString(c));
    // Return commits the entry; without it the text would stay in the editor and never reach the
    // program.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The cell editor hands its text to the grid once the key is processed.
    QCoreApplication::processEvents();
}

// Collects the item view's complaints about editors while it lives: each one
// means the grid and its cell editors have lost track of each other.
class EditorWarnings
{
public:
    // The previous handler is kept so that the destructor can put it back and so that each message
    // is still passed on to it.
    EditorWarnings() { s_previous = qInstallMessageHandler(&EditorWarnings::handle); }
    ~EditorWarnings() { qInstallMessageHandler(s_previous); }
    // Static because a Qt message handler is a plain function pointer and cannot reach an
    // instance; the class never clears it, so a test must clear it itself.
    static QStringList seen;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Only warnings with these two texts are kept; every other message just goes on to the
        // previous handler.
        if (type == QtWarningMsg && (message.contains(QLatin1String("does not belong to this view")) ||
                                     message.contains(QLatin1String("editing failed"))))
            seen.append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    // Static for the same reason as seen: handle has no instance to read it from.
    static inline QtMessageHandler s_previous = nullptr;
};
QStringList EditorWarnings::seen;

} // namespace

// Each slot builds its own fixture and window, so no state from one test reaches the next, except
// EditorWarnings::seen.
class TestEditorGrid : public QObject
{
    Q_OBJECT
private slots:
    void gridLayout();
    void typeChoicePreparesTheField_data();
    void typeChoicePreparesTheField();
    void typeIsPickedInTheDropDown();
    void gpsNameIsRemovedOnTypeChoice();
    void typingRules_data();
    void typingRules();
    void backspaceOnTypeEmptiesTheField();
    void listButtonOfGpsFieldChoosesKind();
    void listButtonOpensValueList();
    void lockedListButtonDoesNothing();
    void measureDisplayWalksNamedFields();
    void measureDisplayPatterns_data();
    void measureDisplayPatterns();
    void maximumNumberFollowsChanges();
    void typeListByMouse();
};

void TestEditorGrid::gridLayout()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    MeasureGrid *grid = window.measureGrid();
    QCOMPARE(grid->objectName(), QStringLiteral("sprMeasure"));
    // Columns are fields and rows are lines. Field numbers start at 1, so fields 1 and 30 below
    // are the first and the last column.
    QCOMPARE(grid->model()->columnCount(), 30);
    QCOMPARE(grid->model()->rowCount(), 13);
    // Only rows 0 to 11 carry titles; the thirteenth row exists in the model but stays hidden.
    QVERIFY(grid->isRowHidden(12));
    const QStringList titles{"Name", "Type", "Length", "Des.", "Min.", "Max.", "Step", "Unit", "Default", "List",
                             "Sample frequency", "Ask If"};
    for (int line = 0; line < 12; ++line)
        QCOMPARE(grid->model()->headerData(line, Qt::Vertical, Qt::DisplayRole).toString(), titles[line]);
    // The first and the last field both start with a grey "Values" button.
    for (int field : {1, 30}) {
        QCOMPARE(cell(window, field, L::List), QStringLiteral("Values"));
        QCOMPARE(listColour(window, field), MeasureGridModel::listGrey());
    }
}

void TestEditorGrid::typeChoicePreparesTheField_data()
{
    QTest::addColumn<int>("type");
    // Seven entries, one each for Length, Des., Min., Max., Step, Unit and Default.
    QTest::addColumn<QStringList>("texts");  // lines 3 to 9 after the choice
    // Eight characters, the last one for the List line. For example DIA's "00110000" leaves only
    // Min. and Max. open.
    QTest::addColumn<QString>("open");       // lines 3 to 10 that stay open: "1" open, "0" fixed
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("listKept");
    QTest::addColumn<int>("lengthLimit");
    const QStringList empty{"", "", "", "", "", "", ""};
    QTest::newRow("NUM") << 0 << empty << "11111111" << "Values" << false << 1;
    QTest::newRow("TXT") << 1 << empty << "10000101" << "Values" << true << 1;
    // DIA keeps Min. 10 and Max. 90 from filledField and empties the other properties, but forces
    // Length 3 and Unit mm.
    QTest::newRow("DIA") << 2 << QStringList{"3", "", "10", "90", "", "mm", ""} << "00110000" << "Values" << false
                         << 1;
    QTest::newRow("MDIA") << 3 << QStringList{"3", "", "10", "90", "", "mm", ""} << "00110000" << "Values" << false
                          << 1;
    QTest::newRow("INPUT") << 4 << QStringList{"8", "1", "", "", "", "", ""} << "01000001" << "Values" << false << 1;
    // GPS is the only type whose Length accepts two characters, and its button reads "Gps-data".
    QTest::newRow("GPS") << 5 << empty << "00000001" << "Gps-data" << true << 2;
    QTest::newRow("CALC1") << 6 << QStringList{"5", "1", "", "", "", "", ""} << "11000101" << "Calc" << true << 1;
    // Type 55 is the last entry of the 56-entry type list checked in typeIsPickedInTheDropDown, so
    // CALC50 must behave like CALC1.
    QTest::newRow("CALC50") << 55 << QStringList{"5", "1", "", "", "", "", ""} << "11000101" << "Calc" << true << 1;
}

void TestEditorGrid::typeChoicePreparesTheField()
{
    QFETCH(int, type);
    QFETCH(QStringList, texts);
    QFETCH(QString, open);
    QFETCH(QString, caption);
    QFETCH(bool, listKept);
    QFETCH(int, lengthLimit);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    CaliperProgram p = NewProgram();
    // Field 7 starts fully filled and with a first list value, so every row shows both what the
    // choice empties and what it keeps.
    p.measure(7) = filledField();
    p.measureList(7)[0] = QStringLiteral("A");
    window.setProgram(p);

    MeasureGridModel *model = window.measureGridModel();
    // The type goes in as a plain integer through setData, which is the path a committed editor
    // value takes.
    QVERIFY(model->setData(model->cellIndex(7, L::Type), type));
    QCOMPARE(window.program().measure(7).type, type);
    QCOMPARE(cell(window, 7, L::Type), measureTypeName(type));
    for (int line = 3; line <= 9; ++line)
        QCOMPARE(cell(window, 7, MeasureLine(line)), texts[line - 3]);
    // The List line (10) is checked only for its lock; its caption and colour are compared after
    // the loop.
    for (int line = 3; line <= 10; ++line) {
        const bool expectOpen = open[line - 3] == u'1';
        QCOMPARE(model->isLocked(7, MeasureLine(line)), !expectOpen);
        if (line != 10) {
            QCOMPARE(bool(model->flags(model->cellIndex(7, MeasureLine(line))) & Qt::ItemIsEditable), expectOpen);
            QCOMPARE(model->data(model->cellIndex(7, MeasureLine(line)), Qt::BackgroundRole).value<QColor>(),
                     expectOpen ? MeasureGridModel::openCell() : MeasureGridModel::fixedCell());
        }
    }
    // Sample frequency and Ask If are never touched.
    QCOMPARE(cell(window, 7, L::SampleFrequency), QStringLiteral("3"));
    QCOMPARE(cell(window, 7, L::AskIf), QStringLiteral("1>2"));
    QVERIFY(model->flags(model->cellIndex(7, L::AskIf)) & Qt::ItemIsEditable);
    QCOMPARE(cell(window, 7, L::List), caption);
    // When the list is not kept, its first value comes back empty.
    QCOMPARE(window.program().measureList(7)[0], listKept ? QStringLiteral("A") : QString());
    QCOMPARE(listColour(window, 7), listKept ? MeasureGridModel::listYellow() : MeasureGridModel::listGrey());
    QCOMPARE(model->typingLimit(7, L::Length), lengthLimit);
    // The display and the maximum number follow the changed field.
    QCOMPARE(window.measureDisplay()->page(), 7);
    QCOMPARE(window.maxMeasurementsText(),
             QStringLiteral("Maximum number of measurements: %1").arg(MaxMeasurements(window.program())));
}

void TestEditorGrid::typeIsPickedInTheDropDown()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    MeasureGrid *grid = window.measureGrid();
    CaliperProgram p = NewProgram();
    p.measure(2) = filledField();
    window.setProgram(p);

    // Entering the list and leaving it without a pick changes nothing.
    grid->setFocus();
    grid->setActiveCell(2, L::Type);
    // F2 opens the type editor on the active cell. The editor is a combo box named typeList, and
    // it starts on the field's current type.
    QTest::keyClick(grid, Qt::Key_F2);
    auto *list = grid->findChild<QComboBox *>(QStringLiteral("typeList"));
    QVERIFY(list);
    QCOMPARE(list->currentText(), QStringLiteral("NUM"));
    QCOMPARE(list->count(), 56);
    QCOMPARE(list->itemText(55), QStringLiteral("CALC50"));
    // Escape must leave the whole field equal to filledField, so merely opening the list changes
    // nothing.
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(window.program().measure(2), filledField());

    // A pick prepares the field.
    QTest::keyClick(grid, Qt::Key_F2);
    // The second editor is found through focus, because it is a new editor and not the one closed
    // by Escape.
    list = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY(list);
    // One step down from NUM picks TXT at once, with no Return. The result matches the TXT row of
    // typeChoicePreparesTheField: Length is emptied and Ask If is kept.
    QTest::keyClick(list, Qt::Key_Down); // TXT
    QCOMPARE(window.program().measure(2).type, measuretype::Txt);
    QCOMPARE(window.program().measure(2).length, QString());
    QCOMPARE(window.program().measure(2).askIf, QStringLiteral("1>2"));
    QCOMPARE(window.measureDisplay()->page(), 2);
}

void TestEditorGrid::gpsNameIsRemovedOnTypeChoice()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    CaliperProgram p = NewProgram();
    p.measure(1).name = QStringLiteral("Gps");
    p.measure(2).name = QStringLiteral("Gps2");
    window.setProgram(p);
    // Picking a type removes only a name that is exactly "Gps"; "Gps2" survives the same pick.
    window.measureGridModel()->pickType(1, measuretype::Num);
    window.measureGridModel()->pickType(2, measuretype::Num);
    QCOMPARE(window.program().measure(1).name, QString());
    QCOMPARE(window.program().measure(2).name, QStringLiteral("Gps2"));
}

void TestEditorGrid::typingRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Min. and Step refuse the minus sign, and Max. and Des. refuse the point. The refused key is
    // simply dropped, so "-5" stores "5".
    QTest::newRow("min refuses minus") << 0 << int(L::Min) << "-5" << "5";
    QTest::newRow("max refuses point") << 0 << int(L::Max) << "9.5" << "95";
    QTest::newRow("step refuses minus") << 0 << int(L::Step) << "-1" << "1";
    QTest::newRow("decimals refuses point") << 0 << int(L::Decimals) << ".2" << "2";
    // Sample frequency refuses both the minus and the point, leaving only the digit.
    QTest::newRow("sample frequency") << 0 << int(L::SampleFrequency) << "-.4" << "4";
    QTest::newRow("default takes minus") << 0 << int(L::Default) << "-5.5" << "-5.5";
    // A Length limit of 1 (see lengthLimit above) keeps only the first digit of "12".
    QTest::newRow("length one character") << 0 << int(L::Length) << "12" << "1";
    QTest::newRow("CALC length one character") << 6 << int(L::Length) << "12" << "1";
    // INPUT leaves Des. open, so the digit is stored.
    QTest::newRow("INPUT decimals") << 4 << int(L::Decimals) << "3" << "3";
    QTest::newRow("name refuses comma") << 0 << int(L::Name) << "a,b" << "ab";
    QTest::newRow("unit refuses comma") << 0 << int(L::Unit) << "m,m" << "mm";
    QTest::newRow("ask if refuses comma") << 0 << int(L::AskIf) << "1>,2" << "1>2";
    // Non-ASCII letters and the space pass the Name rules unchanged; only the comma is refused.
    QTest::newRow("name letters") << 0 << int(L::Name) << QString::fromUtf8("Výška ł") << QString::fromUtf8("Výška ł");
}

void TestEditorGrid::typingRules()
{
    QFETCH(int, type);
    QFETCH(int, line);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    // The type is set before typing so that the cell's locks and limits match that type when the
    // editor opens.
    window.measureGridModel()->pickType(3, type);
    typeIntoCell(window.measureGrid(), 3, MeasureLine(line), typed);
    QCOMPARE(window.program().measure(3).text(MeasureLine(line)), stored);
}

void TestEditorGrid::backspaceOnTypeEmptiesTheField()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    CaliperProgram p = NewProgram();
    p.measure(4) = filledField();
    // A GPS field with a kind and a list value lets the Backspace check show that the kind and the
    // list are reset as well.
    p.measure(4).type = measuretype::Gps;
    p.gpsKind(4) = 3;
    p.measureList(4)[0] = QStringLiteral("A");
    window.setProgram(p);
    MeasureGrid *grid = window.measureGrid();
    grid->setFocus();
    grid->setActiveCell(4, L::Type);
    QTest::keyClick(grid, Qt::Key_Backspace);
    // Backspace on the Type line returns the field to a default MeasureField, empties its list and
    // sets the GPS kind to -1.
    QCOMPARE(window.program().measure(4), MeasureField{});
    QCOMPARE(window.program().measureList(4), ValueList{});
    QCOMPARE(window.program().gpsKind(4), -1);
    for (int line = 1; line <= 12; ++line) {
        // The List line is skipped because its caption goes back to "Values" rather than empty.
        if (line == 10)
            continue;
        QCOMPARE(cell(window, 4, MeasureLine(line)), QString());
        QVERIFY(!grid->gridModel()->isLocked(4, MeasureLine(line)));
    }
    QCOMPARE(cell(window, 4, L::List), QStringLiteral("Values"));
    QCOMPARE(listColour(window, 4), MeasureGridModel::listGrey());

    // Backspace on another line leaves the field alone.
    window.setProgram(p);
    grid->setActiveCell(4, L::Name);
    QTest::keyClick(grid, Qt::Key_Backspace);
    QCOMPARE(window.program().measure(4).type, measuretype::Gps);
    QCOMPARE(window.program().gpsKind(4), 3);
    QCOMPARE(window.program().measureList(4)[0], QStringLiteral("A"));
}

void TestEditorGrid::listButtonOfGpsFieldChoosesKind()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    QList<int> inValues;
    int answer = 1;
    MainWindow::Dialogs dialogs;
    // The dialog records the value it is opened with and returns whatever answer holds at that
    // moment.
    dialogs.gpsKind = [&](int value) {
        inValues.append(value);
        return answer;
    };
    window.setDialogs(dialogs);
    CaliperProgram p = NewProgram();
    p.measure(4).type = measuretype::Gps;
    p.measureList(4)[0] = QStringLiteral("kept");
    window.setProgram(p);
    MeasureGrid *grid = window.measureGrid();
    // A GPS field with a first list value shows a yellow button.
    QCOMPARE(listColour(window, 4), MeasureGridModel::listYellow());

    clickCell(grid, 4, L::List);
    // A field with no kind opens the dialog with 100.
    QCOMPARE(inValues, QList<int>{100});
    // Kind 1 fills Name Latitude, Length 9 and Des. 4, and it empties the list, so the button
    // turns grey.
    QCOMPARE(window.program().measure(4).name, QStringLiteral("Latitude"));
    QCOMPARE(window.program().measure(4).length, QStringLiteral("9"));
    QCOMPARE(window.program().measure(4).decimals, QStringLiteral("4"));
    QCOMPARE(window.program().gpsKind(4), 1);
    QCOMPARE(window.program().measureList(4), ValueList{});
    QCOMPARE(listColour(window, 4), MeasureGridModel::listGrey());
    QCOMPARE(cell(window, 4, L::Name), QStringLiteral("Latitude"));

    // The current kind goes in; kind 0 goes in as 100 like no kind at all.
    answer = 0;
    clickCell(grid, 4, L::List);
    // With the current kind 1 the dialog gets 101. The next two opens give 100 after kind 0 and
    // 104 after kind 4, so kind 0 goes in like no kind at all.
    QCOMPARE(inValues.last(), 101);
    // Kind 0 sets Des. to 0.
    QCOMPARE(window.program().measure(4).decimals, QStringLiteral("0"));
    answer = 4;
    clickCell(grid, 4, L::List);
    QCOMPARE(inValues.last(), 100);
    answer = -1;
    const CaliperProgram before = window.program();
    clickCell(grid, 4, L::List);
    QCOMPARE(inValues.last(), 104);
    // Answering -1 leaves the whole program as it was.
    QCOMPARE(window.program(), before);

    // The keyboard presses the button too.
    grid->setFocus();
    grid->setActiveCell(4, L::List);
    // Space on the active List cell presses the button, which makes the fifth dialog call.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(inValues.size(), 5);
}

void TestEditorGrid::listButtonOpensValueList()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    QList<ValueListRequest> requests;
    std::optional<ValueList> answer = ValueList{};
    (*answer)[0] = QStringLiteral("A");
    (*answer)[1] = QStringLiteral("B");
    MainWindow::Dialogs dialogs;
    // The requests are recorded; a reset answer means the dialog was cancelled.
    dialogs.valueList = [&](const ValueListRequest &r) {
        requests.append(r);
        return answer;
    };
    // A GPS dialog would stop the test run at once, so only the value-list dialog may open here.
    dialogs.gpsKind = [](int) {
        qFatal("not a GPS field");
        return -1;
    };
    window.setDialogs(dialogs);
    CaliperProgram p = NewProgram();
    p.measure(1).name = QStringLiteral("Dbh");
    p.measure(5).name = QStringLiteral("Quality");
    p.measure(5).type = measuretype::Txt;
    window.setProgram(p);

    clickCell(window.measureGrid(), 5, L::List);
    QCOMPARE(requests.size(), 1);
    // Field 5 asks for list 30; fields 9 and 10 below ask for 34 and 35.
    QCOMPARE(requests[0].listNumber, 30);
    QCOMPARE(requests[0].title, QStringLiteral("Quality"));
    // The title is the field's name, and each value may hold at most 8 characters.
    QCOMPARE(requests[0].typingLimit, 8);
    QCOMPARE(window.program().measureList(5)[1], QStringLiteral("B"));
    QCOMPARE(listColour(window, 5), MeasureGridModel::listYellow());
    // The display shows the field's first list value between angle brackets.
    QCOMPARE(window.measureDisplay()->valueText(), QStringLiteral("< A >"));

    // Cancel keeps the list; a list without a first value turns the button grey.
    answer.reset();
    clickCell(window.measureGrid(), 5, L::List);
    QCOMPARE(window.program().measureList(5)[0], QStringLiteral("A"));
    // The button colour depends only on the first value: a list with only its third value set
    // turns the button grey.
    answer = ValueList{};
    (*answer)[2] = QStringLiteral("C");
    clickCell(window.measureGrid(), 5, L::List);
    QCOMPARE(listColour(window, 5), MeasureGridModel::listGrey());

    // A field without a type and a CALC field open the list as well.
    clickCell(window.measureGrid(), 9, L::List);
    QCOMPARE(requests.last().listNumber, 34);
    // Calc1 + 4 is a CALC type, and its button still opens the value list.
    window.measureGridModel()->pickType(10, measuretype::Calc1 + 4);
    clickCell(window.measureGrid(), 10, L::List);
    QCOMPARE(requests.last().listNumber, 35);
}

void TestEditorGrid::lockedListButtonDoesNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    int calls = 0;
    // Both dialogs only count their calls; the third member of Dialogs is left default.
    window.setDialogs({[&](int) { return ++calls, -1; },
                       [&](const ValueListRequest &) { return ++calls, std::optional<ValueList>(); }, {}});
    // For DIA and MDIA the List button is locked against both the mouse and Space, so neither
    // dialog may run.
    for (int type : {measuretype::Dia, measuretype::Mdia}) {
        window.measureGridModel()->pickType(2, type);
        clickCell(window.measureGrid(), 2, L::List);
        window.measureGrid()->setActiveCell(2, L::List);
        QTest::keyClick(window.measureGrid(), Qt::Key_Space);
    }
    QCOMPARE(calls, 0);
}

void TestEditorGrid::measureDisplayWalksNamedFields()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    CaliperProgram p = NewProgram();
    // Fields 1 to 3 get NUM lengths 2, 3 and 4, so their display patterns are 99, 999 and 9999.
    for (int field = 1; field <= 3; ++field) {
        p.measure(field).name = QStringLiteral("F%1").arg(field);
        p.measure(field).type = measuretype::Num;
        p.measure(field).length = QString::number(field + 1);
    }
    // Field 5 is named, but it never appears in the walk below: after F3 the walk goes back to F1.
    p.measure(5).name = QStringLiteral("After a gap");
    window.setProgram(p);
    MeasureDisplay *display = window.measureDisplay();
    QCOMPARE(display->page(), 1);
    QStringList walk;
    for (int i = 0; i < 5; ++i) {
        // Starting at page 1, five steps pass F2 and F3, wrap to F1, and pass F2 and F3 again.
        QTest::mouseClick(display->nextButton(), Qt::LeftButton);
        walk << display->nameText() + u'=' + display->valueText();
    }
    QCOMPARE(walk, (QStringList{"F2=999", "F3=9999", "F1=99", "F2=999", "F3=9999"}));

    // Any cell of a named field, here its Unit, brings that field onto the display.
    clickCell(window.measureGrid(), 3, L::Unit);
    QCOMPARE(display->page(), 3);
    QCOMPARE(display->nameText(), QStringLiteral("F3"));
    // A field without a name sends the display back to field 1.
    clickCell(window.measureGrid(), 4, L::Name);
    QCOMPARE(display->page(), 1);
    QCOMPARE(display->nameText(), QStringLiteral("F1"));
    // Changing a cell shows its field.
    typeIntoCell(window.measureGrid(), 2, L::Unit, QStringLiteral(" cm "));
    QCOMPARE(display->page(), 2);
    QCOMPARE(display->unitText(), QStringLiteral("cm"));
}

void TestEditorGrid::measureDisplayPatterns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("decimals");
    // The NUM value pattern is 9s with a point before the decimals: length 5 with 1 decimal gives
    // "999.9". Length 3 with 3 decimals leaves no room and shows "ERROR".
    QTest::addColumn<QString>("value"); // "same" when the line keeps the previous field's pattern
    QTest::newRow("DIA") << int(measuretype::Dia) << "" << "" << "999";
    QTest::newRow("INPUT") << int(measuretype::Input) << "" << "" << "99999999";
    QTest::newRow("NUM 5.1") << int(measuretype::Num) << "5" << "1" << "999.9";
    QTest::newRow("NUM no room") << int(measuretype::Num) << "3" << "3" << "ERROR";
    QTest::newRow("TXT") << int(measuretype::Txt) << "" << "" << "< A >";
    QTest::newRow("none") << -1 << "" << "" << "";
    // For MDIA, GPS and CALC the display keeps field 1's "99" when moving to field 2.
    QTest::newRow("MDIA") << int(measuretype::Mdia) << "" << "" << "same";
    QTest::newRow("GPS") << int(measuretype::Gps) << "" << "" << "same";
    QTest::newRow("CALC") << int(measuretype::Calc1) << "4" << "" << "same";
}

void TestEditorGrid::measureDisplayPatterns()
{
    QFETCH(int, type);
    QFETCH(QString, length);
    QFETCH(QString, decimals);
    QFETCH(QString, value);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    CaliperProgram p = NewProgram();
    p.measure(1).name = QStringLiteral("First");
    p.measure(1).type = measuretype::Num;
    p.measure(1).length = QStringLiteral("2");
    p.measure(2).name = QStringLiteral("Second");
    p.measure(2).type = type;
    SetupMeasureColumn(p, 2, QStringLiteral("Gps"));
    // An empty length in the row leaves field 2's length as it stands after SetupMeasureColumn.
    if (!length.isEmpty())
        p.measure(2).length = length;
    p.measure(2).decimals = decimals;
    // The unit and the list value carry spaces, which the display trims: "m" and "< A >".
    p.measure(2).unit = QStringLiteral("  m ");
    p.measureList(2)[0] = QStringLiteral(" A ");
    window.setProgram(p);
    // Page 1 shows field 1's pattern, two 9s for length 2.
    QCOMPARE(window.measureDisplay()->valueText(), QStringLiteral("99"));
    // This moves the display to field 2, whose texts are checked next.
    window.measureDisplay()->Label2_Click();
    QCOMPARE(window.measureDisplay()->nameText(), QStringLiteral("Second"));
    QCOMPARE(window.measureDisplay()->valueText(), value == QLatin1String("same") ? QStringLiteral("99") : value);
    QCOMPARE(window.measureDisplay()->unitText(), QStringLiteral("m"));
}

void TestEditorGrid::maximumNumberFollowsChanges()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    MeasureGridModel *model = window.measureGridModel();
    // Only named fields are stored, so only they take room.
    for (int field = 1; field <= 3; ++field) {
        model->pickType(field, measuretype::Num);
        const QString unnamed = window.maxMeasurementsText();
        typeIntoCell(window.measureGrid(), field, L::Length, QStringLiteral("3"));
        QCOMPARE(window.maxMeasurementsText(), unnamed);
        typeIntoCell(window.measureGrid(), field, L::Name, QStringLiteral("F%1").arg(field));
    }
    // Three named NUM fields of length 3 leave room for 3400 measurements.
    QCOMPARE(window.maxMeasurementsText(), QStringLiteral("Maximum number of measurements: 3400"));
    model->pickType(1, measuretype::Txt);
    model->pickType(2, measuretype::Dia);
    model->pickType(3, measuretype::Num); // its length is emptied and costs nothing
    // After the type changes the room grows to 4857.
    QCOMPARE(window.maxMeasurementsText(), QStringLiteral("Maximum number of measurements: 4857"));
}

// The type list under real mouse clicks (through the window, as the window
// system delivers them, so that an open list gets them first).
void TestEditorGrid::typeListByMouse()
{
    // The warning handler goes in before the window is built, so warnings from building the window
    // are collected too. seen is cleared because it is static and outlives earlier tests.
    EditorWarnings warnings;
    EditorWarnings::seen.clear();
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    // The prompter hands this file name to openProgram.
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    QVERIFY(window.openProgram());
    // The opened program is kept, so every later step can show that nothing changed unless a type
    // was really picked.
    const CaliperProgram opened = window.program();
    QCOMPARE(opened.measure(1).type, measuretype::Dia); // Dbh, 50 to 999 mm
    MeasureGrid *grid = window.measureGrid();
    QWindow *handle = window.windowHandle();
    auto typeCell = [&](int field) { return grid->visualRect(grid->gridModel()->cellIndex(field, L::Type)); };
    auto clickType = [&](int field) {
        // The click goes to the window handle at the cell's position mapped into window
        // coordinates. That way an open popup receives it first, as it would from the window
        // system.
        QTest::mouseClick(handle, Qt::LeftButton, {}, grid->viewport()->mapTo(&window, typeCell(field).center()));
    };

    // The list opens beside the cell, not over it, 16 entries high.
    clickType(1);
    // The popup appears asynchronously, so the check waits for it.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget *popup = QApplication::activePopupWidget();
    auto *list = popup->findChild<QAbstractItemView *>();
    QVERIFY(list);
    // The list opens on the field's current type, DIA.
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("DIA"));
    // The cell is placed in screen coordinates because the popup is a top-level widget whose
    // geometry is on the screen.
    const QRect cellOnScreen(grid->viewport()->mapToGlobal(typeCell(1).topLeft()), typeCell(1).size());
    // (Its edge may share the cell's last line of pixels.)
    QVERIFY2(!popup->geometry().intersects(cellOnScreen.adjusted(0, 2, 0, -2)), "the list covers the cell");
    const int entryHeight = list->sizeHintForRow(0);
    // The height must lie between 10 entries and 16 entries plus 12 pixels of frame.
    QVERIFY2(popup->height() <= 16 * entryHeight + 12 && popup->height() >= 10 * entryHeight,
             qPrintable(QStringLiteral("list %1 pixels high").arg(popup->height())));

    // A second click on the cell closes the list and picks nothing.
    clickType(1);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(window.program(), opened);

    // Escape leaves the list; every next click on a type cell opens one.
    for (int field : {1, 2, 2, 3, 1, 1}) {
        clickType(field);
        QTRY_VERIFY2(QApplication::activePopupWidget(), qPrintable(QStringLiteral("field %1").arg(field)));
        // The key goes to the popup's own window, since the popup and not the grid has the
        // keyboard.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(window.program(), opened);
    }

    // The list still picks: Home and Enter choose NUM.
    clickType(3);
    QTRY_VERIFY(QApplication::activePopupWidget());
    popup = QApplication::activePopupWidget();
    // Home moves to the first entry, NUM, and Return picks it.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Home);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(window.program().measure(3).type, measuretype::Num);
    QCOMPARE(window.program().measure(1), opened.measure(1));
    // No editor warning may have appeared during the whole test.
    QCOMPARE(EditorWarnings::seen, QStringList());
}

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(TestEditorGrid)
#include "tst_editorgrid.moc"
