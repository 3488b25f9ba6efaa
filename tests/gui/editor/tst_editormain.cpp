// The main window as a whole: start-up state, menus, tab order, and the
// commands New, Open, Save, Send, Receive, About, the manuals and the
// calculation entries.
#include "core/app/version.h"
#include "gui/editor/headereditor.h"
#include "gui/editor/mainwindow.h"
#include "gui/editor/measuredisplay.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "testhelpers.h"
#include "testlanguage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QDir>
#include <QTest>
#include <QUrl>

using namespace tablovane;

namespace {

// The title shown while the program has no file behind it.
const QString kNonameTitle = QStringLiteral("Kolvex Tablovane [Noname.prg]");

// Finds a menu action by its object name. Qt's findChild gives nullptr when no action has that
// name.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// A program that passes validation.
CaliperProgram validProgram()
{
    // Holds one NUM header row with a length and one Dia measure field with its column set up.
    // Other tests start from it as a program that passes validation.
    CaliperProgram p = NewProgram();
    p.programName = QStringLiteral("TEST");
    p.headers[0].name = QStringLiteral("Plot");
    chooseHeaderType(p, 0, headertype::Num);
    p.headers[0].length = QStringLiteral("3");
    p.measure(1).name = QStringLiteral("Dbh");
    p.measure(1).type = measuretype::Dia;
    SetupMeasureColumn(p, 1, QStringLiteral("Gps"));
    return p;
}

} // namespace

// Each slot builds its own EditorFixture. The fixture's prompter queues the answers to file
// dialogs and records every file request and message, which the slots then check.
class TestEditorMain : public QObject
{
    Q_OBJECT
private slots:
    void startsWithAnEmptyProgram();
    void menusHaveAcceleratorsAndFixedCaptions();
    void windowHasTheDesignedFixedSize();
    void tabOrderFollowsTheRows();
    void programTextsRefuseCommas();
    void newProgramEmptiesEverything();
    void openAndSaveRoundTrip();
    void openCancelledChangesNothing();
    void unreadableFileKeepsProgramAndTitle_data();
    void unreadableFileKeepsProgramAndTitle();
    void saveValidatesFirst_data();
    void saveValidatesFirst();
    void saveCancelledWritesNothing();
    void saveTakesAnOpenCellEdit();
    void failedSaveTellsAndKeepsTitle_data();
    void failedSaveTellsAndKeepsTitle();
    void sendValidatesAndPassesProgramAndBox();
    void commandsNotYetAvailableSaySo_data();
    void commandsNotYetAvailableSaySo();
    void calculationEntriesRunTheirCommands();
    void entriesWithoutActionDoNothing();
    void aboutShowsVersion();
    void focusReturnsToLastFocusAfterModalWindow();
};

void TestEditorMain::startsWithAnEmptyProgram()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QCOMPARE(shownTitle(window), kNonameTitle);
    QCOMPARE(window.program(), NewProgram());
    for (int field = 1; field <= kMeasureFieldCount; ++field)
        QCOMPARE(window.program().gpsKind(field), -1);
    QCOMPARE(window.maxMeasurementsText(), QStringLiteral("Maximum number of measurements: "));
    // Header rows (0–19) offer five types and lot rows (20 and on) four. DAT is entry 3 in the
    // header lists and entry 2 in the lot lists.
    QCOMPARE(window.headerEditor()->typeList(0)->count(), 5);
    QCOMPARE(window.headerEditor()->typeList(19)->count(), 5);
    QCOMPARE(window.headerEditor()->typeList(20)->count(), 4);
    QCOMPARE(window.headerEditor()->typeList(3)->itemText(3), QStringLiteral("DAT"));
    QCOMPARE(window.headerEditor()->typeList(23)->itemText(2), QStringLiteral("DAT"));
    QCOMPARE(window.headerEditor()->headerDisplay()->title(), QStringLiteral("Batch Display 1"));
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestEditorMain::menusHaveAcceleratorsAndFixedCaptions()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QStringList seen;
    // Walks the menus recursively. `letters` is local to each call, so accelerator letters only
    // need to differ within one menu, and letters are lowercased so that 'A' and 'a' count as the
    // same.
    std::function<void(const QList<QAction *> &)> check = [&](const QList<QAction *> &actions) {
        QString letters;
        for (QAction *a : actions) {
            if (a->isSeparator())
                continue;
            const QString t = a->text();
            const qsizetype amp = t.indexOf(u'&');
            // The '&' must be followed by a character, and that character must not be a second
            // '&', because "&&" draws a plain ampersand and is no accelerator.
            QVERIFY2(amp >= 0 && amp + 1 < t.size() && t[amp + 1] != u'&', qPrintable(t));
            const QChar letter = t[amp + 1].toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(t));
            letters += letter;
            // Captions are collected without the '&' so they can be compared with the plain names
            // below.
            seen << QString(t).remove(u'&');
            if (a->menu())
                check(a->menu()->actions());
        }
    };
    check(window.menuBar()->actions());
    for (const char *caption : {"File", "Transfers", "Settings", "Report", "Help", "New table", "Open table",
                                "Save table", "Exit Tablovane", "Send table to caliper", "Receive table from caliper",
                                "Language", "Log", "Stock", "Pile", "Inventory", "Trozal", "Common inventory",
                                "Finnish pile", "Finnish log (special birch)", "About Kolvex Tablovane",
                                "Tablovane Help", "Tablovane User Manual (Calipers and data collectors)"})
        QVERIFY2(seen.contains(QLatin1String(caption)), caption);
    QCOMPARE(action(window, "mnuHelpHelp")->shortcut(), QKeySequence(Qt::Key_F1));

    // The calculation entries stay English in another language.
    EditorFixture russian(Language::Russian);
    MainWindow other(russian.context, russian.prompter);
    // The same object names in a Russian window still carry the English captions.
    QCOMPARE(action(other, "Sovel1")->text().remove(u'&'), QStringLiteral("Stock"));
    QCOMPARE(action(other, "mnuInventoryProg_1")->text().remove(u'&'), QStringLiteral("Trozal"));
}

void TestEditorMain::windowHasTheDesignedFixedSize()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.centralWidget()->size(), QSize(890, 694));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // Every area lies inside the window and the areas do not overlap.
    const QStringList names{"fraProgram", "fraHeader1", "fraHeader2", "fraHeaderDisplay", "fraLot",
                            "fraLotDisplay", "fraMeasureDisplay", "fraMeasure"};
    QList<QRect> rects;
    for (const QString &name : names) {
        auto *w = window.centralWidget()->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(window.centralWidget()->rect().contains(w->geometry()), qPrintable(name));
        // Every area is compared with all areas before it, so no two areas may intersect.
        for (const QRect &other : std::as_const(rects))
            QVERIFY2(!other.intersects(w->geometry()), qPrintable(name));
        rects.append(w->geometry());
    }
}

void TestEditorMain::tabOrderFollowsTheRows()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    window.programNameBox()->setFocus();
    // Starting from the program name box, each Tab press must land on the next widget in this
    // list: the description, then the five controls of each header row in row order, and last the
    // measure grid.
    QList<QWidget *> expected{window.programDescriptionBox()};
    HeaderEditor *h = window.headerEditor();
    for (int r = 0; r < kHeaderRowCount; ++r)
        expected << h->nameBox(r) << h->typeList(r) << h->lengthBox(r) << h->decimalsBox(r) << h->valueButton(r);
    expected << window.measureGrid();
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestEditorMain::programTextsRefuseCommas()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QVERIFY(showActive(&window));
    QTest::keyClicks(window.programNameBox(), QStringLiteral("AB,CDEFGHIJKL"));
    // The comma is dropped and the rest is cut to 10 characters: "AB,CDEFGHIJKL" becomes
    // "ABCDEFGHIJKL", then "ABCDEFGHIJ".
    QCOMPARE(window.program().programName, QStringLiteral("ABCDEFGHIJ"));
    QTest::keyClicks(window.programDescriptionBox(), QStringLiteral("North, block 7"));
    // The description also drops commas, and here it is not cut.
    QCOMPARE(window.program().programDescription, QStringLiteral("North block 7"));
}

void TestEditorMain::newProgramEmptiesEverything()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    // A queued name answers the next file dialog. The sample is opened first, so that New has
    // something to clear.
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("sample.prg")));
    window.openProgram();
    QVERIFY(window.program() != NewProgram());
    action(window, "mnuFileClear")->trigger();
    QCOMPARE(window.program(), NewProgram());
    QCOMPARE(shownTitle(window), kNonameTitle);
    QCOMPARE(window.headerEditor()->nameBox(0)->text(), QString());
    QCOMPARE(window.headerEditor()->typeList(0)->currentIndex(), -1);
    QCOMPARE(window.headerEditor()->displayName(0), QString());
    QCOMPARE(window.headerEditor()->displayFormat(0), QString());
    QCOMPARE(window.measureGridModel()->data(window.measureGridModel()->cellIndex(1, MeasureLine::Name),
                                             Qt::DisplayRole).toString(), QString());
    QCOMPARE(window.measureDisplay()->nameText(), QString());
    QCOMPARE(window.measureDisplay()->valueText(), QString());
    QCOMPARE(window.maxMeasurementsText(), QStringLiteral("Maximum number of measurements: "));
}

void TestEditorMain::openAndSaveRoundTrip()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    const QString source = editorTestData(QStringLiteral("sample.prg"));
    f.prompter.fileNames.enqueue(source);
    action(window, "mnuFileOpen")->trigger();
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    QCOMPARE(f.prompter.fileRequests[0].save, false);
    // The open dialog starts in the fixture's temporary folder with a "*.PRG" pattern.
    QCOMPARE(f.prompter.fileRequests[0].initialPath, f.tempPath(QStringLiteral("*.PRG")));
    QCOMPARE(f.prompter.fileRequests[0].filter, QStringLiteral("Calliper programs|*.prg"));
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(shownTitle(window), fileTitle(source));

    // The controls show what was read, and the previews follow.
    HeaderEditor *h = window.headerEditor();
    QCOMPARE(window.programNameBox()->text(), QStringLiteral("SPRUCE"));
    QCOMPARE(window.programDescriptionBox()->text(), QStringLiteral("Test plot"));
    QCOMPARE(h->nameBox(1)->text(), QStringLiteral("Species"));
    QCOMPARE(h->typeList(1)->currentText(), QStringLiteral("TXT"));
    QCOMPARE(h->valueButton(1)->palette().color(QPalette::Button), HeaderEditor::highlightColour());
    QCOMPARE(h->typeList(2)->currentText(), QStringLiteral("GPS"));
    QCOMPARE(h->valueButton(2)->text(), QStringLiteral("Gps-data"));
    QVERIFY(!h->lengthBox(2)->isEnabled());
    QCOMPARE(h->displayFormat(0), QStringLiteral("999"));
    QCOMPARE(h->displayFormat(1), QStringLiteral("< Pine >"));
    QCOMPARE(h->displayName(5), QStringLiteral("Date"));
    QCOMPARE(h->displayFormat(5), QStringLiteral("2006.04.10"));
    QCOMPARE(window.measureDisplay()->page(), 1);
    QCOMPARE(window.measureDisplay()->nameText(), QStringLiteral("Dbh"));
    QCOMPARE(window.measureDisplay()->valueText(), QStringLiteral("999"));
    QCOMPARE(window.measureDisplay()->unitText(), QStringLiteral("mm"));
    // Reading the file also fills in the maximum measurement count.
    QCOMPARE(window.maxMeasurementsText(), QStringLiteral("Maximum number of measurements: 3777"));

    const QString target = f.tempPath(QStringLiteral("copy.prg"));
    f.prompter.fileNames.enqueue(target);
    action(window, "mnuFileSave")->trigger();
    QVERIFY2(f.prompter.messages.isEmpty(), qPrintable(f.prompter.messages.value(0).text));
    QCOMPARE(f.prompter.fileRequests.last().save, true);
    // The dialog proposes the file the program was opened from.
    QCOMPARE(f.prompter.fileRequests.last().initialPath, editorTestData(QStringLiteral("sample.prg")));
    QCOMPARE(shownTitle(window), fileTitle(target));
    // Saving what was read reproduces the file byte for byte, so reading and writing agree on this
    // sample.
    QCOMPARE(fileBytes(target), fileBytes(source));
}

void TestEditorMain::openCancelledChangesNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    window.setProgram(validProgram());
    // No name is queued, so the open dialog gives no file: one request is made, and the program,
    // the title and the message list stay as they were.
    window.openProgram();
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    QCOMPARE(window.program(), validProgram());
    QCOMPARE(shownTitle(window), kNonameTitle);
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestEditorMain::unreadableFileKeepsProgramAndTitle_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // A missing file and a file whose third line cannot be read each give their own message, with
    // %1 filled in with the path in native separators.
    QTest::newRow("missing") << QStringLiteral("no-such.prg")
                             << QStringLiteral("The file %1 could not be read. The program was not opened.");
    QTest::newRow("partial") << QStringLiteral("partial.prg")
                             << QStringLiteral("Line 3 of the file %1 could not be read. The program was not opened.");
}

void TestEditorMain::unreadableFileKeepsProgramAndTitle()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    const QString first = editorTestData(QStringLiteral("sample.prg"));
    f.prompter.fileNames.enqueue(first);
    window.openProgram();
    const CaliperProgram before = window.program();

    const QString path = editorTestData(file);
    f.prompter.fileNames.enqueue(path);
    window.openProgram();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, message.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    // A failed open keeps the program and title from the earlier successful open, and the controls
    // still show it.
    QCOMPARE(window.program(), before);
    QCOMPARE(shownTitle(window), fileTitle(first));
    QCOMPARE(window.headerEditor()->nameBox(0)->text(), QStringLiteral("Plot"));
}

void TestEditorMain::saveValidatesFirst_data()
{
    // `failure` picks one defect that saveValidatesFirst builds into the program. `focus` is the
    // object name that must hold the focus afterwards, and the digits in it are the row. A field
    // of 0 means the grid's active cell is not checked.
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");     // object name of the focused control
    QTest::addColumn<int>("field");         // measure field of the active cell
    QTest::addColumn<int>("line");          // its line
    QTest::newRow("header without type") << 0 << "Type is required field" << "cboHType_3" << 0 << 0;
    QTest::newRow("TXT header without values")
        << 1 << "if type is TXT at least 1 value in the valuelist is required" << "cmdValues_3" << 0 << 0;
    QTest::newRow("NUM header too long") << 2 << "Length must be 1..8" << "txtHlen_3" << 0 << 0;
    QTest::newRow("header decimals") << 3 << "Decimals can't be more than length-2 (leading zero+decimal point)"
                                     << "txtHdes_3" << 0 << 0;
    QTest::newRow("GPS lot row without length") << 4 << "Length is required field" << "cmdValues_22" << 0 << 0;
    QTest::newRow("measure min too big") << 5 << "Min. field exceeds current maximum length" << "sprMeasure" << 4
                                         << int(MeasureLine::Min);
    QTest::newRow("measure ask if") << 6 << "Error in AskIf field" << "sprMeasure" << 4 << int(MeasureLine::AskIf);
    QTest::newRow("GPS field without kind") << 7 << "GPS-data type not selected" << "sprMeasure" << 4
                                            << int(MeasureLine::List);
}

void TestEditorMain::saveValidatesFirst()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, field);
    QFETCH(int, line);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    CaliperProgram p = validProgram();
    // Failure 4 builds its defect in lot row 22, and every other failure in header row 3. The row
    // gets a name and length 4, so without a type (failure 0) it fails with "Type is required
    // field".
    HeaderField &h = p.headers[failure == 4 ? 22 : 3];
    h.name = QStringLiteral("Row");
    h.length = QStringLiteral("4");
    // Measure field 4 is a valid NUM field of length 3 until failures 5 to 7 change it.
    MeasureField &m = p.measure(4);
    m.name = QStringLiteral("Height");
    m.type = measuretype::Num;
    m.length = QStringLiteral("3");
    switch (failure) {
    case 0: break;
    case 1: chooseHeaderType(p, 3, headertype::Txt); break;
    // A length of 9 is outside 1..8.
    case 2: chooseHeaderType(p, 3, headertype::Num); h.length = QStringLiteral("9"); break;
    // Three decimals with length 4 break the rule in the message, since 3 > 4 − 2 = 2.
    case 3: chooseHeaderType(p, 3, headertype::Num); h.decimals = QStringLiteral("3"); break;
    // The length box of a GPS row is disabled, and the expected focus for this row is its value
    // button.
    case 4: chooseHeaderType(p, 22, lottype::Gps); h.length.clear(); break;
    default:
        chooseHeaderType(p, 3, headertype::Num);
        if (failure == 5)
            m.minValue = QStringLiteral("1000");
        else if (failure == 6)
            m.askIf = QStringLiteral("3>=10");
        else
            m.type = measuretype::Gps;
    }
    window.setProgram(p);
    action(window, "mnuFileSave")->trigger();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, message);
    QCOMPARE(f.prompter.messages[0].title, QStringLiteral("Kolvex Tablovane"));
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    // No file request was made, so validation stops the save before the file dialog opens.
    QVERIFY(f.prompter.fileRequests.isEmpty());
    QVERIFY(window.focusWidget());
    QCOMPARE(window.focusWidget()->objectName(), focus);
    if (field > 0) {
        // For measure defects, the grid's active cell must move to the line named in the data row.
        QCOMPARE(window.measureGrid()->activeField(), field);
        QCOMPARE(int(window.measureGrid()->activeLine()), line);
    }
}

void TestEditorMain::saveCancelledWritesNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    window.setProgram(validProgram());
    window.saveProgram();
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(shownTitle(window), kNonameTitle);
    // Both spellings of the extension are listed, so a file written under either name would show
    // up.
    QCOMPARE(QDir(f.temp.path()).entryList({QStringLiteral("*.prg"), QStringLiteral("*.PRG")}), QStringList());
}

void TestEditorMain::saveTakesAnOpenCellEdit()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    window.setProgram(validProgram());
    QVERIFY(showActive(&window));
    MeasureGrid *grid = window.measureGrid();
    grid->setFocus();
    grid->setActiveCell(2, MeasureLine::Name);
    // Keys are sent one at a time to whatever widget has the focus, because the first key opens
    // the cell's editor and the focus moves into it.
    for (QChar c : QStringLiteral("Vol"))
        typeText(QApplication::focusWidget(), QString(c));
    QVERIFY(QApplication::focusWidget() != grid); // the cell's editor is open
    // The menu is used while the cell is still being edited.
    action(window, "mnuFileSave")->trigger();
    // The save first takes the text still in the open editor, so the name reaches the program
    // before validation runs.
    QCOMPARE(window.program().measure(2).name, QStringLiteral("Vol"));
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, QStringLiteral("Type is required field"));
    QCOMPARE(grid->activeField(), 2);
    // Field 2 has a name but no type, so validation puts the active cell on its Type line.
    QCOMPARE(grid->activeLine(), MeasureLine::Type);
}

void TestEditorMain::failedSaveTellsAndKeepsTitle_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // No Czech word files among the fixtures.
    QTest::newRow("word file missing")
        << 4000 << "old.prg"
        << QString::fromUtf8("Program nebyl uložen: soubor slov %1 nelze přečíst.")
               .arg(QDir::toNativeSeparators(editorTestData(QStringLiteral("InterpreterWordsCZ.txt"))));
    // The target folder does not exist. The message starts with this text, followed by the error
    // text.
    QTest::newRow("cannot write") << 1000 << "no-such-folder/new.prg"
                                  << QStringLiteral("The program could not be saved to %1: ");
}

void TestEditorMain::failedSaveTellsAndKeepsTitle()
{
    const Language language = fetchLanguage("language");
    QFETCH(QString, file);
    QFETCH(QString, message);
    EditorFixture f(language);
    MainWindow window(f.context, f.prompter);
    const QString path = f.tempPath(file);
    QFile old(f.tempPath(QStringLiteral("old.prg")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content\r\n");
    old.close();
    window.setProgram(validProgram());
    f.prompter.fileNames.enqueue(path);
    window.saveProgram();
    QCOMPARE(f.prompter.messages.size(), 1);
    // The check uses startsWith because the message can carry more text after the expected start.
    // The path is filled in only when the expected text has a placeholder.
    QVERIFY2(f.prompter.messages[0].text.startsWith(message.contains(u'%') ? message.arg(QDir::toNativeSeparators(path)) : message),
             qPrintable(f.prompter.messages[0].text));
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(shownTitle(window), kNonameTitle);
    // Both failures leave the bytes of old.prg exactly as written above.
    QCOMPARE(fileBytes(f.tempPath(QStringLiteral("old.prg"))), QByteArray("old content\r\n"));
}

void TestEditorMain::sendValidatesAndPassesProgramAndBox()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    int calls = 0;
    QString box;
    CaliperProgram sent;
    MainWindow::Commands commands;
    commands.send = [&](const CaliperProgram &p, const QString &programBox) {
        ++calls;
        sent = p;
        box = programBox;
    };
    window.setCommands(commands);

    CaliperProgram bad = validProgram();
    bad.headers[5].name = QStringLiteral("Untyped");
    window.setProgram(bad);
    // Row 5 has a name but no type, so validation stops the send: the command is not called, one
    // message is shown and the row's type list takes the focus.
    action(window, "mnuCalliperSend")->trigger();
    QCOMPARE(calls, 0);
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(window.focusWidget(), window.headerEditor()->typeList(5));

    window.setProgram(validProgram());
    action(window, "mnuCalliperSend")->trigger();
    QCOMPARE(calls, 1);
    // The box passes the window's file label in brackets, which is "[Noname.prg]" before any save.
    QCOMPARE(box, QStringLiteral("[Noname.prg]"));
    QCOMPARE(sent, window.program());

    const QString path = f.tempPath(QStringLiteral("plot.prg"));
    f.prompter.fileNames.enqueue(path);
    window.saveProgram();
    window.sendProgram();
    QCOMPARE(calls, 2);
    // After a save, the same label holds the saved path in native separators.
    QCOMPARE(box, QStringLiteral("[%1]").arg(QDir::toNativeSeparators(path)));
}

void TestEditorMain::commandsNotYetAvailableSaySo_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("send") << "mnuCalliperSend";
    QTest::newRow("receive") << "mnuCalliperReceive";
    QTest::newRow("stock") << "Sovel1";
    QTest::newRow("trozal") << "mnuInventoryProg_1";
}

// No commands are set here, so each of these entries shows one information message instead of
// running anything.
void TestEditorMain::commandsNotYetAvailableSaySo()
{
    QFETCH(QString, entry);
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    window.setProgram(validProgram());
    action(window, entry.toLatin1().constData())->trigger();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, QStringLiteral("This function is not available in this version."));
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Information);
}

void TestEditorMain::calculationEntriesRunTheirCommands()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    QStringList ran;
    MainWindow::Commands commands;
    commands.stock = [&] { ran << QStringLiteral("stock"); };
    commands.trozal = [&] { ran << QStringLiteral("trozal"); };
    commands.receive = [&](const CaliperProgram &, const QString &box) { ran << box; };
    window.setCommands(commands);
    action(window, "Sovel1")->trigger();
    action(window, "mnuInventoryProg_1")->trigger();
    action(window, "mnuCalliperReceive")->trigger();
    // With commands set, the entries run them in trigger order. Receive gets the "[Noname.prg]"
    // label as its box.
    QCOMPARE(ran, (QStringList{"stock", "trozal", "[Noname.prg]"}));
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestEditorMain::entriesWithoutActionDoNothing()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    window.setProgram(validProgram());
    const QStringList inert{"mnuLogProg_1", "mnuLogProg_2", "mnuLogProg_3", "mnuLogProg_4", "mnuLogProg_5",
                            "mnuPileProg_1", "mnuInventoryProg_2"};
    for (const QString &name : inert) {
        QAction *a = action(window, name.toLatin1().constData());
        // Each entry must exist and be enabled, and triggering it must show no message, request no
        // file and leave the program unchanged.
        QVERIFY2(a && a->isEnabled(), qPrintable(name));
        a->trigger();
    }
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(f.prompter.fileRequests.isEmpty());
    QCOMPARE(window.program(), validProgram());
}

void TestEditorMain::aboutShowsVersion()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    action(window, "mnuHelpInfo")->trigger();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].title, QStringLiteral("Kolvex Tablovane"));
    // The version the build was made as, in the form the About box always had.
    QCOMPARE(f.prompter.messages[0].text, QStringLiteral("Kolvex Tablovane\nVersion %1").arg(QLatin1String(kVersionText)));
    // The regular expression also requires that the version has three dot-separated numbers.
    QVERIFY(QRegularExpression(QStringLiteral("^Kolvex Tablovane\nVersion \\d+\\.\\d+\\.\\d+$"))
                .match(f.prompter.messages[0].text)
                .hasMatch());
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::Ok);
}

void TestEditorMain::focusReturnsToLastFocusAfterModalWindow()
{
    EditorFixture f;
    MainWindow window(f.context, f.prompter);
    MainWindow::Dialogs dialogs;
    QWidget *focusDuringDialog = nullptr;
    // The dialog records which widget has the focus while it is open, then answers as if
    // cancelled.
    dialogs.valueList = [&](const ValueListRequest &) -> std::optional<ValueList> {
        focusDuringDialog = QApplication::focusWidget();
        return std::nullopt;
    };
    window.setDialogs(dialogs);
    QVERIFY(showActive(&window));
    HeaderEditor *h = window.headerEditor();
    h->nameBox(6)->setFocus();
    QCOMPARE(window.lastFocus(), h->nameBox(6));
    // The value button takes the focus when it is clicked; afterwards the
    // focus goes back to the name box.
    QTest::mouseClick(h->valueButton(6), Qt::LeftButton);
    // The click moved the focus onto the value button before the dialog opened.
    QCOMPARE(focusDuringDialog, h->valueButton(6));
    // After the dialog closes, the focus goes back to the last focus, name box 6, and not to the
    // button.
    QCOMPARE(QApplication::focusWidget(), h->nameBox(6));
    // A length typed last is the place to come back to.
    h->lengthBox(8)->setFocus();
    QTest::keyClick(h->lengthBox(8), Qt::Key_4);
    // Typing in length box 8 makes it the last focus.
    QCOMPARE(window.lastFocus(), h->lengthBox(8));
    window.measureGrid()->setFocus();
    // Focusing the grid also updates the last focus.
    QCOMPARE(window.lastFocus(), window.measureGrid());
}

QTEST_MAIN(TestEditorMain)
#include "tst_editormain.moc"
