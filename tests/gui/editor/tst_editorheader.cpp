// Header and lot rows: key rules, type choices, the value button (value
// list or GPS kind), the header and lot displays and group switching.
#include "gui/editor/headereditor.h"
#include "gui/editor/mainwindow.h"
#include "testhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tablovane;

namespace {

// Fills slots from index 0 in the order given, so listOf({"Pine", "Birch"}) puts "Pine" in slot 0
// and "Birch" in slot 1; the caller passes no more values than a ValueList holds.
ValueList listOf(std::initializer_list<const char *> values)
{
    // Braces value-initialise the list, so every slot past the given values stays empty and a list
    // made from no values compares equal to ValueList{}.
    ValueList list{};
    int i = 0;
    for (const char *v : values)
        list[i++] = QString::fromUtf8(v);
    return list;
}

} // namespace

// Each slot builds its own EditorFixture and MainWindow and works the header editor through the
// window, checking both the widgets and window.program().
class TestEditorHeader : public QObject
{
    Q_OBJECT
private slots:
    void keyRules_data();
    void keyRules();
    void typeChoicesKeepOrEmptyTheList();
    void gpsTypeLocksTheBoxes();
    void backspaceOnTypeEmptiesTheRow();
    void gpsKindFromValueButton();
    void valueListFromValueButton();
    void previews_data();
    void previews();
    void groupFollowsTheFocus();
};

// The box is named by object name, and the digits after the underscore are the header row. Traced
// through the rows: a comma is dropped ("Tree,no-1" becomes "Treeno-1"), a name stops at 10
// characters, accented letters pass, a length keeps digits only and at most two, and a decimals
// box drops '.' and 'x' and takes five digits in row 24.
void TestEditorHeader::keyRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name refuses comma") << "txtHeader_2" << "Tree,no-1" << "Treeno-1";
    QTest::newRow("name 10 characters") << "txtHeader_2" << "ABCDEFGHIJKL" << "ABCDEFGHIJ";
    QTest::newRow("name accents") << "txtHeader_21" << QString::fromUtf8("Dřevina ż") << QString::fromUtf8("Dřevina ż");
    QTest::newRow("length digits only") << "txtHlen_2" << "1a-" << "1";
    QTest::newRow("length 2 characters") << "txtHlen_2" << "123" << "12";
    QTest::newRow("decimals digits only") << "txtHdes_2" << "1.5x" << "15";
    QTest::newRow("decimals no limit") << "txtHdes_24" << "12345" << "12345";
}

void TestEditorHeader::keyRules()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    auto *edit = window.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    typeText(edit, typed);
    QCOMPARE(edit->text(), shown);
    // The row comes from the object name, e.g. "txtHlen_2".section('_', 1) gives "2", so the same
    // table serves any header or lot row.
    const int row = edit->objectName().section(u'_', 1).toInt();
    const HeaderField &h = window.program().headers[row];
    // The box prefix chooses which field of the program must hold the shown text: txtHeader gives
    // the name, txtHlen the length, and any other prefix (txtHdes) the decimals.
    QCOMPARE(box.startsWith(QLatin1String("txtHeader")) ? h.name
                                                         : box.startsWith(QLatin1String("txtHlen")) ? h.length
                                                                                                    : h.decimals,
             shown);
}

void TestEditorHeader::typeChoicesKeepOrEmptyTheList()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    CaliperProgram p = NewProgram();
    p.headers[2].name = QStringLiteral("Species");
    chooseHeaderType(p, 2, headertype::Txt);
    p.headerList(2) = listOf({"Pine", "Birch"});
    window.setProgram(p);
    HeaderEditor *h = window.headerEditor();
    // The button is painted in the highlight colour while the row's list holds values.
    QCOMPARE(h->valueButton(2)->palette().color(QPalette::Button), HeaderEditor::highlightColour());

    // Choosing TXT again keeps the list.
    pickEntry(h->typeList(2), headertype::Txt);
    QCOMPARE(window.program().headerList(2)[1], QStringLiteral("Birch"));
    // Picking an entry also records the type list as the place the focus returns to.
    QCOMPARE(window.lastFocus(), h->typeList(2));

    // Any other type empties it and the button loses its colour.
    pickEntry(h->typeList(2), headertype::Num);
    QCOMPARE(window.program().headers[2].type, headertype::Num);
    // Leaving TXT clears every slot, so the list equals a default ValueList.
    QCOMPARE(window.program().headerList(2), ValueList{});
    QVERIFY(h->valueButton(2)->palette().color(QPalette::Button) != HeaderEditor::highlightColour());

    // Back to TXT keeps the (now empty) list.
    pickEntry(h->typeList(2), headertype::Txt);
    QCOMPARE(window.program().headerList(2), ValueList{});
    // The TXT preview puts the first value between "< " and " >", so an empty list leaves two
    // spaces.
    QCOMPARE(h->displayFormat(2), QStringLiteral("<  >"));
}

void TestEditorHeader::gpsTypeLocksTheBoxes()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    HeaderEditor *h = window.headerEditor();
    for (int row : {4, 23}) {
        // Header and lot rows number their types separately, so the GPS code is taken from lottype
        // for lot row 23 and from headertype for header row 4.
        const int gps = isLotRow(row) ? lottype::Gps : headertype::Gps;
        pickEntry(h->typeList(row), gps);
        QCOMPARE(window.program().headers[row].type, gps);
        QCOMPARE(h->valueButton(row)->text(), QStringLiteral("Gps-data"));
        QVERIFY(!h->nameBox(row)->isEnabled());
        QVERIFY(!h->lengthBox(row)->isEnabled());
        QVERIFY(!h->decimalsBox(row)->isEnabled());
        // Entry 0 is a type other than GPS, which unlocks the three boxes and gives the button
        // back its "Values" caption.
        pickEntry(h->typeList(row), 0);
        QCOMPARE(h->valueButton(row)->text(), QStringLiteral("Values"));
        QVERIFY(h->nameBox(row)->isEnabled() && h->lengthBox(row)->isEnabled() && h->decimalsBox(row)->isEnabled());
    }
}

void TestEditorHeader::backspaceOnTypeEmptiesTheRow()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    HeaderEditor *h = window.headerEditor();
    CaliperProgram p = NewProgram();
    p.headers[3].name = QStringLiteral("Plot");
    chooseHeaderType(p, 3, headertype::Txt);
    p.headers[3].length = QStringLiteral("5");
    p.headers[3].decimals = QStringLiteral("1");
    p.headerList(3) = listOf({"A"});
    window.setProgram(p);
    QCOMPARE(h->displayFormat(3), QStringLiteral("< A >"));

    h->typeList(3)->setFocus();
    // Backspace on the type list must clear the whole row: its fields, its list and its type, and
    // also the name box, the type selection (-1) and the display line.
    QTest::keyClick(h->typeList(3), Qt::Key_Backspace);
    const HeaderField &row = window.program().headers[3];
    QCOMPARE(row.name, QString());
    QCOMPARE(row.length, QString());
    QCOMPARE(row.decimals, QString());
    QCOMPARE(row.type, kNoType);
    QCOMPARE(window.program().headerList(3), ValueList{});
    QCOMPARE(h->nameBox(3)->text(), QString());
    QCOMPARE(h->typeList(3)->currentIndex(), -1);
    QCOMPARE(h->displayName(3), QString());
    QCOMPARE(h->displayFormat(3), QString());
}

void TestEditorHeader::gpsKindFromValueButton()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QList<int> inValues;
    int answer = 2;
    MainWindow::Dialogs dialogs;
    // Records each row number the GPS kind dialog is opened for and answers with the current value
    // of `answer`, so later steps can change the choice between clicks.
    dialogs.gpsKind = [&](int value) {
        inValues.append(value);
        return answer;
    };
    // qFatal ends the test at once if the value-list dialog opens, which proves that a GPS row's
    // button opens only the kind dialog.
    dialogs.valueList = [](const ValueListRequest &) -> std::optional<ValueList> {
        qFatal("a GPS row has no value list window");
        return std::nullopt;
    };
    window.setDialogs(dialogs);
    HeaderEditor *h = window.headerEditor();
    CaliperProgram p = NewProgram();
    p.headers[7].name = QStringLiteral("Where");
    p.headerList(7) = listOf({"x"});
    window.setProgram(p);
    pickEntry(h->typeList(7), headertype::Gps);
    h->showGroup(2);

    h->valueButton(7)->click();
    // A header row passes its own row number, 7, to the dialog.
    QCOMPARE(inValues, QList<int>{7});
    const HeaderField &row = window.program().headers[7];
    QCOMPARE(row.name, QStringLiteral("Longitude"));
    QCOMPARE(row.length, QStringLiteral("10"));
    QCOMPARE(row.decimals, QStringLiteral("4"));
    QCOMPARE(row.gpsKind, QStringLiteral("2"));
    // Choosing a kind sets the name, length, decimals and kind number, and clears the "x" left in
    // the row's list.
    QCOMPARE(window.program().headerList(7), ValueList{});
    QCOMPARE(h->nameBox(7)->text(), QStringLiteral("Longitude"));
    QCOMPARE(h->lengthBox(7)->text(), QStringLiteral("10"));
    QVERIFY(!h->nameBox(7)->isEnabled());
    QCOMPARE(h->displayName(2), QStringLiteral("Longitude"));

    // A kind name longer than can be typed is kept whole.
    answer = 3;
    h->valueButton(7)->click();
    // "Satellite count" has 15 characters, more than the 10 a name box accepts from the keyboard,
    // yet the box shows it in full.
    QCOMPARE(h->nameBox(7)->text(), QStringLiteral("Satellite count"));
    QCOMPARE(window.program().headers[7].decimals, QString());

    // No choice leaves the row as it was.
    answer = -1;
    const CaliperProgram before = window.program();
    h->valueButton(7)->click();
    // An answer of -1 leaves the whole program equal to the copy taken before the click.
    QCOMPARE(window.program(), before);

    // A lot row passes its own number.
    pickEntry(h->typeList(24), lottype::Gps);
    answer = 6;
    h->valueButton(24)->click();
    QCOMPARE(inValues.last(), 24);
    QCOMPARE(window.program().headers[24].name, QStringLiteral("Date"));
    QCOMPARE(window.program().headers[24].length, QStringLiteral("8"));
    QCOMPARE(h->displayName(9), QStringLiteral("Date"));
}

void TestEditorHeader::valueListFromValueButton()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QList<ValueListRequest> requests;
    std::optional<ValueList> answer = listOf({"Pine", "Spruce"});
    MainWindow::Dialogs dialogs;
    // Records every request and answers with `answer`; std::nullopt stands for a cancelled dialog.
    dialogs.valueList = [&](const ValueListRequest &request) {
        requests.append(request);
        return answer;
    };
    window.setDialogs(dialogs);
    HeaderEditor *h = window.headerEditor();
    CaliperProgram p = NewProgram();
    p.headers[21].name = QStringLiteral("Species");
    chooseHeaderType(p, 21, lottype::Txt);
    p.headerList(21) = listOf({"Old"});
    window.setProgram(p);

    h->valueButton(21)->click();
    QCOMPARE(requests.size(), 1);
    // The request numbers lists from 1, so row 21 asks for list 22 and row 0 for list 1. Its title
    // is the row name, and it carries the row's current list.
    QCOMPARE(requests[0].listNumber, 22);
    QCOMPARE(requests[0].title, QStringLiteral("Species"));
    QCOMPARE(requests[0].typingLimit, 10);
    QCOMPARE(requests[0].list, listOf({"Old"}));
    QCOMPARE(window.program().headerList(21), listOf({"Pine", "Spruce"}));
    QCOMPARE(h->valueButton(21)->palette().color(QPalette::Button), HeaderEditor::highlightColour());
    QCOMPARE(h->displayFormat(6), QStringLiteral("< Pine >"));

    // Only the first slot decides the colour.
    answer = ValueList{};
    (*answer)[1] = QStringLiteral("Second");
    h->valueButton(21)->click();
    // With slot 0 empty and only slot 1 filled, the button loses the highlight.
    QVERIFY(h->valueButton(21)->palette().color(QPalette::Button) != HeaderEditor::highlightColour());

    // Cancel leaves the list alone.
    answer.reset();
    const ValueList before = window.program().headerList(21);
    h->valueButton(21)->click();
    QCOMPARE(window.program().headerList(21), before);

    // A row without a type opens the list too.
    answer = listOf({"x"});
    // Row 0 has no type, and its button still asks for list 1 and stores the answer.
    h->valueButton(0)->click();
    QCOMPARE(requests.last().listNumber, 1);
    QCOMPARE(window.program().headerList(0), listOf({"x"}));
}

void TestEditorHeader::previews_data()
{
    // The type column is the entry index picked in the row's type list, and -1 picks nothing.
    // Header and lot lists differ, so entry 3 is DAT for header row 6, while lot row 20 needs
    // entry 2 for DAT.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("firstValue");
    QTest::addColumn<QString>("preview");
    // Worked numbers: length 5 with 2 decimals gives "99.99", because the point takes one of the
    // five places. Length 3 with 2 decimals leaves no leading digit (".99"). Length 5 with 5
    // decimals leaves no room and shows "ERROR". An empty length shows nothing.
    QTest::newRow("NUM 5.2") << 0 << 0 << "5" << "2" << "" << "99.99";
    QTest::newRow("NUM no decimals") << 1 << 0 << "4" << "" << "" << "9999";
    QTest::newRow("NUM point counts") << 2 << 0 << "3" << "2" << "" << ".99";
    QTest::newRow("NUM no room") << 3 << 0 << "5" << "5" << "" << "ERROR";
    QTest::newRow("NUM empty length") << 4 << 0 << "" << "0" << "" << "";
    QTest::newRow("SMS") << 5 << 2 << "3" << "" << "" << "ABC";
    QTest::newRow("DAT") << 6 << 3 << "2" << "" << "" << "2006.04.10";
    QTest::newRow("TXT") << 7 << 1 << "7" << "" << "Pine" << "< Pine >";
    QTest::newRow("TXT empty list") << 8 << 1 << "7" << "" << "" << "<  >";
    QTest::newRow("none") << 9 << -1 << "7" << "2" << "" << "";
    QTest::newRow("lot DAT") << 20 << 2 << "8" << "" << "" << "2006.04.10";
    // Lot entry 3 is GPS. Its length box is disabled, so the typed length never reaches it and the
    // preview stays the empty list form.
    QTest::newRow("lot GPS") << 21 << 3 << "8" << "" << "" << "<  >";
    QTest::newRow("lot NUM") << 24 << 0 << "6" << "1" << "" << "9999.9";
}

void TestEditorHeader::previews()
{
    QFETCH(int, row);
    QFETCH(int, type);
    QFETCH(QString, length);
    QFETCH(QString, decimals);
    QFETCH(QString, firstValue);
    QFETCH(QString, preview);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    MainWindow::Dialogs dialogs;
    // The default value-list answer has an empty first slot.
    dialogs.valueList = [&](const ValueListRequest &) { return std::optional<ValueList>(listOf({""})); };
    window.setDialogs(dialogs);
    HeaderEditor *h = window.headerEditor();
    // Typed and chosen as the user does; the display follows each change.
    h->nameBox(row)->setFocus();
    QTest::keyClicks(h->nameBox(row), QStringLiteral("Field"));
    if (type >= 0)
        pickEntry(h->typeList(row), type);
    if (!firstValue.isEmpty()) {
        ValueList list{};
        list[0] = firstValue;
        // For a row with a first value, the dialogs are replaced by ones whose value-list answer
        // holds that value in slot 0. The click then stores it before the length is typed.
        window.setDialogs({{}, [list](const ValueListRequest &) { return std::optional<ValueList>(list); }, {}});
        h->valueButton(row)->click();
    }
    // GPS rows disable their length and decimals boxes, so keys are sent only where the boxes can
    // take them.
    if (h->lengthBox(row)->isEnabled()) {
        h->lengthBox(row)->setFocus();
        QTest::keyClicks(h->lengthBox(row), length);
        h->decimalsBox(row)->setFocus();
        QTest::keyClicks(h->decimalsBox(row), decimals);
    }
    const int line = row % 5 + (isLotRow(row) ? 5 : 0);
    QCOMPARE(h->displayName(line), QStringLiteral("Field"));
    QCOMPARE(h->displayFormat(line), preview);
}

void TestEditorHeader::groupFollowsTheFocus()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    HeaderEditor *h = window.headerEditor();
    CaliperProgram p = NewProgram();
    for (int r = 10; r < 15; ++r) {
        p.headers[r].name = QStringLiteral("Row%1").arg(r);
        chooseHeaderType(p, r, headertype::Dat);
    }
    p.headers[22].name = QStringLiteral("Lot");
    window.setProgram(p);
    // A fresh program shows the first group.
    QCOMPARE(h->headerDisplay()->title(), QStringLiteral("Batch Display 1"));

    for (QWidget *control : QList<QWidget *>{h->nameBox(12), h->typeList(12), h->lengthBox(12)}) {
        // Showing group 1 before each control means the switch to group 3 can only come from that
        // control taking the focus.
        h->showGroup(1);
        control->setFocus();
        // Row 12 belongs to group 3, which covers rows 10 to 14, so the five lines show exactly
        // the five DAT rows set up above.
        QCOMPARE(h->headerDisplay()->title(), QStringLiteral("Batch Display 3"));
        for (int line = 0; line < 5; ++line) {
            QCOMPARE(h->displayName(line), QStringLiteral("Row%1").arg(10 + line));
            QCOMPARE(h->displayFormat(line), QStringLiteral("2006.04.10"));
        }
    }
    // The decimals box does not switch on entering, only when changed.
    h->showGroup(1);
    h->decimalsBox(17)->setFocus();
    QCOMPARE(h->shownGroup(), 1);
    QTest::keyClick(h->decimalsBox(17), Qt::Key_1);
    // Typing in the decimals box of row 17 brings up group 4, which covers rows 15 to 19.
    QCOMPARE(h->shownGroup(), 4);
    // A lot row leaves the header display as it was.
    h->nameBox(22)->setFocus();
    QCOMPARE(h->shownGroup(), 4);
    QCOMPARE(h->displayName(7), QStringLiteral("Lot"));
    // Changes to rows of other groups do not reach the header display.
    QTest::keyClicks(h->nameBox(22), QStringLiteral("x"));
    h->nameBox(1)->setFocus();
    QCOMPARE(h->shownGroup(), 1);
    window.setProgram(p);
    // Loading the program again redraws the display from `p`, where row 0 has no name.
    QCOMPARE(h->displayName(0), QString());
}

QTEST_MAIN(TestEditorHeader)
#include "tst_editorheader.moc"
