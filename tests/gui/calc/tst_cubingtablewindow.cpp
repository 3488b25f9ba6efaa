// The cubing coefficient window and the Calculation menu's commands, with
// every prompt answered by the scripted prompter.
#include "core/app/appcontext.h"
#include "core/calc/workbookpackage.h"
#include "gui/calc/calculationcommands.h"
#include "gui/calc/cubingtablewindow.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tablovane;

namespace {

// Build folder holding the shipped calculation files and the caliper sample; Folders copies from
// it, and tests compare the work copy of cubic.val against its copy as the reference table.
const QString kBin = QStringLiteral(TABLOVANE_BIN_DIR);

// A program folder with the shipped calculation files and a separate
// writable folder, as for an installed program.
struct Folders
{
    // The temporary tree holds both program and work, and all of it is removed when the Folders
    // value is destroyed, so every test starts from fresh folders.
    QTemporaryDir root;
    QString program, work;

    // With withShippedFiles false, the program folder holds only an empty reports subfolder, which
    // lets missingTable make the first table read fail.
    explicit Folders(bool withShippedFiles = true)
    {
        program = root.filePath(QStringLiteral("program"));
        work = root.filePath(QStringLiteral("work"));
        // The reports subfolder is made before copying because QFile::copy creates no missing
        // folders, and the two reports files could not land without it.
        QDir().mkpath(program + QStringLiteral("/reports"));
        QDir().mkpath(work);
        if (withShippedFiles)
            for (const char *name : {"cubic.val", "Pelmar.jpg", "reports/sovel1.dat", "reports/sovel1.dev"})
                QFile::copy(kBin + u'/' + QLatin1String(name), program + u'/' + QLatin1String(name));
    }
    // Only joins the path with a slash and checks nothing, so it also builds wildcard paths such
    // as "*.RAW" that tests compare with dialog requests.
    QString workFile(const QString &name) const { return work + u'/' + name; }
};

// The settings file sits in the work folder, so settings written during one test stay inside that
// test's temporary tree.
std::unique_ptr<AppContext> makeContext(const Folders &folders)
{
    return std::make_unique<AppContext>(SettingsStore(folders.workFile(QStringLiteral("settings.ini"))),
                                        folders.program, folders.work);
}

// What every test starts from: the folders, the program's context on them
// and the scripted answers to its questions.
struct Setup
{
    Folders folders;
    std::unique_ptr<AppContext> context;
    // Tests enqueue fileNames as answers to the file dialogs, and an empty queue acts as a
    // cancelled dialog; afterwards they inspect the recorded messages and fileRequests.
    ScriptedPrompter prompter;

    // Members are built in declaration order, so folders exists before makeContext reads its
    // paths; moving context above folders would hand it empty program and work paths.
    explicit Setup(bool withShippedFiles = true) : folders(withShippedFiles), context(makeContext(folders)) {}
};

// Runs `during` once the modal window is showing (it must close it).
void whileShown(std::function<void()> during)
{
    // A zero-delay single shot runs on the next pass of the event loop, which is the loop the
    // modal call enters, so `during` runs with the window up; if it never closes the window, the
    // modal call never returns and the test hangs.
    QTimer::singleShot(0, qApp, std::move(during));
}

// The name patterns of a dialog filter "Name|*.a;*.b|Other|*.c".
QStringList filterPatterns(const QString &filter)
{
    // For "Name|*.a;*.b|Other|*.c" the parts are four; the odd indexes 1 and 3 give "*.a;*.b" and
    // "*.c", so the patterns are *.a, *.b and *.c, and a trailing name without a pattern adds
    // nothing.
    const QStringList parts = filter.split(u'|');
    QStringList patterns;
    for (qsizetype i = 1; i < parts.size(); i += 2)
        patterns += parts[i].split(u';');
    return patterns;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open or short write stops the whole run at once, instead of letting later
    // comparisons fail against a file that was never written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("test file not written");
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that the slot of the
// same name without the suffix fetches.
class TestCubingTableWindow : public QObject
{
    Q_OBJECT

private slots:
    void loadsShippedTableIntoWorkFolder();
    void missingTable();
    void keyFilter();
    void typedValues_data();
    void typedValues();
    void saveTable();
    void saveFails();
    void showingResults();
    void cubingKeepsWindowUntilItRuns();
    void closingDiscardsWindow();
    void cubingWritesWorkbook();
    void cubingFailures();
    void stockReport();
    void stockFailures();
    void stockRefusalSaysWhy_data();
    void stockRefusalSaysWhy();
    void openDialogsShowTransfers_data();
    void openDialogsShowTransfers();
};

void TestCubingTableWindow::loadsShippedTableIntoWorkFolder()
{
    Setup setup;
    // The structured binding gives references to the Setup members, so changes to the prompter are
    // seen by the window built on it.
    auto &[folders, context, prompter] = setup;
    CubingTableWindow window(*context, prompter);
    // With no work copy yet, loading copies the shipped table into the work folder without any
    // message, as the next two checks show.
    window.loadCoefficientFile();
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(readFile(folders.workFile(QStringLiteral("cubic.val"))), readFile(kBin + QStringLiteral("/cubic.val")));
    // Coefficients are addressed from row 1, while the grid counts from 0 with its label column
    // first: coefficient row r is grid row r-1, labelled r+9, so row 1 shows 10 and row 61 shows
    // 70.
    QCOMPARE(window.coefficientText(1, 1), QStringLiteral("43.73"));
    QCOMPARE(window.coefficientText(61, 6), QStringLiteral("3440.81"));
    QCOMPARE(window.grid()->item(0, 0)->text(), QStringLiteral("10"));
    QCOMPARE(window.grid()->item(60, 0)->text(), QStringLiteral("70"));
    QVERIFY(!(window.grid()->item(0, 0)->flags() & Qt::ItemIsEditable));
    QCOMPARE(window.windowTitle(), QStringLiteral("Cubicar:"));
    QCOMPARE(window.backButton()->text(), QStringLiteral("Atras"));
    QCOMPARE(window.saveButton()->text(), QStringLiteral("Guardar"));
    QCOMPARE(window.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("C.D"));

    // An existing table in the work folder is the one read.
    writeFile(folders.workFile(QStringLiteral("cubic.val")), "1.5;;3\r\n");
    CubingTableWindow second(*context, prompter);
    second.loadCoefficientFile();
    QCOMPARE(second.coefficientText(1, 1), QStringLiteral("1.50"));
    QCOMPARE(second.coefficientText(1, 2), QString());
    QCOMPARE(second.coefficientText(1, 3), QStringLiteral("3.00"));
    QCOMPARE(second.coefficientText(2, 1), QString());
}

void TestCubingTableWindow::missingTable()
{
    // Without shipped files neither the work folder nor the program folder has cubic.val, so the
    // load must fail.
    Setup setup(false);
    auto &[folders, context, prompter] = setup;
    CubingTableWindow window(*context, prompter);
    window.loadCoefficientFile();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, QStringLiteral("Error al abrir archivo!"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
    // After the failed load the grid is left empty rather than partly filled.
    QCOMPARE(window.coefficientText(1, 1), QString());
}

void TestCubingTableWindow::keyFilter()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CubingTableWindow window(*context, prompter);
    window.show();
    // Key events need a mapped window that can hold focus, so the test waits for exposure before
    // typing.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *grid = window.grid();
    grid->setFocus();
    // Grid cell (4, 2) is coefficient (5, 2), which the final check reads back.
    grid->setCurrentCell(4, 2);
    // A refused character does not even open the cell.
    QTest::keyClick(grid, Qt::Key_A);
    QVERIFY(!grid->findChild<QLineEdit *>());
    QTest::keyClick(grid, Qt::Key_1);
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("1"));
    // Of "x2;,5e " only 2, the comma and 5 get through, giving "12,5"; Backspace then drops the 5,
    // and "75" makes "12,75", committed with the comma as decimal separator to 12.75.
    QTest::keyClicks(editor, QStringLiteral("x2;,5e "));
    QCOMPARE(editor->text(), QStringLiteral("12,5"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("75"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(window.coefficientText(5, 2), QStringLiteral("12.75")); // committed after the key event
}

void TestCubingTableWindow::typedValues_data()
{
    // Each row gives the text typed into a cell and the text the cell should then show.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // "!" when refused
    QTest::newRow("whole") << "8" << "8.00";
    QTest::newRow("point") << "12.5" << "12.50";
    QTest::newRow("comma") << "12,5" << "12.50";
    // Values keep two decimals after rounding: 1.237 becomes 1.24, and 9999.99 is the largest
    // accepted while 10000 is refused.
    QTest::newRow("rounded to two decimals") << "1.237" << "1.24";
    QTest::newRow("largest") << "9999.99" << "9999.99";
    QTest::newRow("too large") << "10000" << "!";
    QTest::newRow("negative") << "-1" << "!";
    QTest::newRow("two separators") << "1.2.3" << "!";
    QTest::newRow("empty clears") << "" << "";
}

void TestCubingTableWindow::typedValues()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CubingTableWindow window(*context, prompter);
    // The cell is first set to 4, so a refused value can be seen to leave "4.00" untouched.
    window.setCoefficientText(3, 3, QStringLiteral("4"));
    // setCoefficientText reports acceptance; an empty string is accepted and clears the cell.
    QCOMPARE(window.setCoefficientText(3, 3, typed), shown != QLatin1String("!"));
    QCOMPARE(window.coefficientText(3, 3), shown == QLatin1String("!") ? QStringLiteral("4.00") : shown);
}

void TestCubingTableWindow::saveTable()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    {
        CubingTableWindow window(*context, prompter);
        window.loadCoefficientFile();
        window.setCoefficientText(1, 1, QStringLiteral("7,5"));
        window.setCoefficientText(1, 2, QString());
        // Save writes the work folder's cubic.val and reports a single information message.
        window.saveButton()->click();
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].text, QStringLiteral("Tabla de Coef. Cúbicos guardada!"));
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Information);
    }
    const QByteArray saved = readFile(folders.workFile(QStringLiteral("cubic.val")));
    // Values are written with two decimals and a point, an emptied cell as nothing between
    // semicolons, lines ending in CRLF; the rest of row 1 keeps the shipped values.
    QVERIFY(saved.startsWith("7.50;;38.49;35.86;33.24;30.61\r\n56.43;"));
    // Sixty-one line ends mean one line for each coefficient row, 1 to 61.
    QCOMPARE(saved.count("\r\n"), 61);
    // The shipped table is not touched.
    QCOMPARE(readFile(folders.program + QStringLiteral("/cubic.val")), readFile(kBin + QStringLiteral("/cubic.val")));
    // A new window shows the saved values.
    CubingTableWindow again(*context, prompter);
    again.loadCoefficientFile();
    QCOMPARE(again.coefficientText(1, 1), QStringLiteral("7.50"));
    QCOMPARE(again.coefficientText(1, 2), QString());
}

void TestCubingTableWindow::saveFails()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CubingTableWindow window(*context, prompter);
    window.loadCoefficientFile();
    // The work table is replaced with a folder of the same name, so opening it for writing must
    // fail and the error path runs.
    QVERIFY(QFile::remove(folders.workFile(QStringLiteral("cubic.val"))));
    QVERIFY(QDir().mkpath(folders.workFile(QStringLiteral("cubic.val"))));
    // Called directly rather than through the Save button.
    window.saveTable();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, QStringLiteral("Error al guardar archivo!"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
}

void TestCubingTableWindow::showingResults()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CubingTableWindow window(*context, prompter);
    // ask shows the window modally and returns -1 after Ok and 0 after refusal, hiding the window
    // in both cases.
    whileShown([&] { window.okButton()->click(); });
    QCOMPARE(window.ask(), qint16(-1));
    QVERIFY(window.isHidden());
    whileShown([&] { window.backButton()->click(); });
    QCOMPARE(window.ask(), qint16(0));
    // The window's own close button counts as refusal, also after an earlier "Ok".
    whileShown([&] { window.close(); });
    QCOMPARE(window.ask(), qint16(0));
    whileShown([&] { QTest::keyClick(&window, Qt::Key_Escape); });
    QCOMPARE(window.ask(), qint16(0));
}

void TestCubingTableWindow::cubingKeepsWindowUntilItRuns()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    // The document opener records paths instead of opening them, so tests see which workbook would
    // be opened.
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });

    // "Ok", then the transfer dialog is cancelled: the window stays with its edit.
    whileShown([&] {
        commands.coefficientWindow()->setCoefficientText(2, 2, QStringLiteral("99"));
        commands.coefficientWindow()->okButton()->click();
    });
    // The coefficient window is shown first; with no file name queued, the transfer dialog that
    // follows counts as cancelled.
    commands.runCubing();
    QVERIFY(commands.coefficientWindow());
    QCOMPARE(prompter.fileRequests.size(), 1);
    // The open dialog starts in the work folder with a wildcard and lists the caliper file types.
    QCOMPARE(prompter.fileRequests[0].initialPath, folders.workFile(QStringLiteral("*.RAW")));
    QCOMPARE(prompter.fileRequests[0].filter, QStringLiteral("Calliper data|*.raw;*.dat"));

    // Data refused (the stock transfer): message 191 without icon, window still kept.
    prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw"));
    QString seen;
    whileShown([&] {
        // Read inside the second showing, so it proves the same window came back with the earlier
        // unsaved edit, shown as 99.00.
        seen = commands.coefficientWindow()->coefficientText(2, 2);
        commands.coefficientWindow()->okButton()->click();
    });
    commands.runCubing();
    QCOMPARE(seen, QStringLiteral("99.00"));
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, QStringLiteral("Selected calculation cannot be done for opened file"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::None);
    QVERIFY(commands.coefficientWindow());
    // Nothing was written, so nothing was handed to the opener.
    QVERIFY(opened.isEmpty());
}

void TestCubingTableWindow::closingDiscardsWindow()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    whileShown([&] {
        commands.coefficientWindow()->setCoefficientText(1, 1, QStringLiteral("1"));
        commands.coefficientWindow()->okButton()->click();
    });
    commands.runCubing(); // the transfer dialog is cancelled
    // Closing the window during this showing drops it: runCubing then asks for no transfer and
    // keeps no window.
    whileShown([&] { commands.coefficientWindow()->close(); });
    commands.runCubing();
    QVERIFY(!commands.coefficientWindow());
    QCOMPARE(prompter.fileRequests.size(), 1); // no transfer was asked for
    // The next showing reads cubic.val again: the unsaved edit is gone.
    QString seen;
    // Back also ends with no kept window, as the check after this run shows.
    whileShown([&] {
        seen = commands.coefficientWindow()->coefficientText(1, 1);
        commands.coefficientWindow()->backButton()->click();
    });
    commands.runCubing();
    // 43.73 is the shipped value at (1, 1), the same one the first test reads.
    QCOMPARE(seen, QStringLiteral("43.73"));
    QVERIFY(!commands.coefficientWindow());
}

void TestCubingTableWindow::cubingWritesWorkbook()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    // The queued answers are used in order: the transfer to open, then the save name without
    // extension.
    const QString output = folders.workFile(QStringLiteral("cubing.xlsx"));
    prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw"));
    prompter.fileNames.enqueue(folders.workFile(QStringLiteral("cubing")));
    whileShown([&] {
        // The grid as shown is used, saved or not.
        commands.coefficientWindow()->setCoefficientText(1, 1, QStringLiteral("11.11"));
        commands.coefficientWindow()->okButton()->click();
    });
    commands.runCubing();
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(!commands.coefficientWindow());
    QCOMPARE(opened, QStringList{output}); // typed without extension: the workbook's is added
    QCOMPARE(prompter.fileRequests.size(), 2);
    QCOMPARE(prompter.fileRequests[1].save, true);
    QCOMPARE(prompter.fileRequests[1].initialPath, folders.workFile(QStringLiteral("*.xlsx")));
    QCOMPARE(prompter.fileRequests[1].filter, QStringLiteral("Excel Files|*.xlsx"));
    WorkbookPackage package;
    QString error;
    QVERIFY(package.load(output, &error));
    // Only the first worksheet is read; its cell at column 5, row 13 must carry the edited
    // coefficient (1, 1).
    const QList<WorksheetCell> cells = readWorksheetCells(package.entry(package.worksheets().first().path));
    const auto e13 = std::find_if(cells.begin(), cells.end(), [](const WorksheetCell &c) {
        return c.column == 5 && c.row == 13;
    });
    QVERIFY(e13 != cells.end());
    QCOMPARE(e13->value, QStringLiteral("11.11"));
    // The workbook is expected to carry an embedded JPEG under its media entries.
    QVERIFY(package.contains(QStringLiteral("xl/media/image1.jpeg")));
}

void TestCubingTableWindow::cubingFailures()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    // A single shot fires once, so okNow must be called before each runCubing that needs the
    // window's Ok.
    const auto okNow = [&] { whileShown([&] { commands.coefficientWindow()->okButton()->click(); }); };

    // A species outside 1..20: Msg::TransferFileError and why, without icon, the window is closed.
    const QString bad = folders.workFile(QStringLiteral("bad.raw"));
    QByteArray raw = readFile(QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw"));
    // The seventh field of this tree record, the species in the expected message, goes from 1 to
    // 21, one past the accepted range.
    writeFile(bad, raw.replace("D,0,0,2,1,106,1,160", "D,0,0,2,1,106,21,160"));
    prompter.fileNames.enqueue(bad);
    okNow();
    commands.runCubing();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text,
             QStringLiteral("Error on transferfile\nTrozal cannot be calculated: tree 2 of lot 1 of header 1 has form "
                            "1, diameter 106 mm and species 21; Trozal takes forms 1 to 6, diameters up to 32767 mm "
                            "and species 1 to 20."));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::None);
    // Here the refusal drops the window, unlike the stock-transfer refusal in
    // cubingKeepsWindowUntilItRuns, where it is kept.
    QVERIFY(!commands.coefficientWindow());

    // A transfer that cannot be read: Msg::TransferFileError with the error icon.
    prompter.fileNames.enqueue(folders.workFile(QStringLiteral("missing.raw")));
    okNow();
    commands.runCubing();
    // Messages accumulate across runs, so each new failure is checked at the next index.
    QCOMPARE(prompter.messages.size(), 2);
    QCOMPARE(prompter.messages[1].icon, Prompter::Icon::Critical);

    // A workbook that cannot be written is reported.
    prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw"));
    // A save path under folders that do not exist makes the workbook write fail.
    prompter.fileNames.enqueue(folders.workFile(QStringLiteral("no/such/folder/cubing.xlsx")));
    okNow();
    commands.runCubing();
    QCOMPARE(prompter.messages.size(), 3);
    QVERIFY(prompter.messages[2].text.startsWith(QStringLiteral("The workbook ")));
    QCOMPARE(prompter.messages[2].icon, Prompter::Icon::Critical);

    // A cancelled save dialog ends quietly.
    prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw"));
    // Only the transfer is queued, so the save dialog that follows gets no answer and counts as
    // cancelled.
    okNow();
    commands.runCubing();
    QCOMPARE(prompter.messages.size(), 3);
    QVERIFY(opened.isEmpty());
}

void TestCubingTableWindow::stockReport()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });

    commands.runStock(); // the transfer dialog is cancelled
    QVERIFY(prompter.messages.isEmpty());
    // The cancelled transfer dialog is the only request and ends without any message.
    QCOMPARE(prompter.fileRequests.size(), 1);

    // A tree of 100 m falls in no class: the report is written and the count told.
    const QString raw = folders.workFile(QStringLiteral("stock.raw"));
    writeFile(raw, readFile(QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw")) + "D,2,0,1,10000\r\n");
    const QString output = folders.workFile(QStringLiteral("stock.xlsx"));
    prompter.fileNames.enqueue(raw);
    prompter.fileNames.enqueue(output);
    // The first queued answer is the transfer and the second the report path.
    commands.runStock();
    QCOMPARE(opened, QStringList{output});
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text,
             QStringLiteral("Trees that fell in no class of the class table and were not counted: 1"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Information);
    // Index 2 is this run's save dialog: request 0 came from the cancelled run above, and request
    // 1 from this run's transfer.
    QCOMPARE(prompter.fileRequests[2].filter, QStringLiteral("Excel Files|*.xlsx"));
    WorkbookPackage package;
    QString error;
    QVERIFY(package.load(output, &error));
    // The stock report is expected to hold fifteen worksheets.
    QCOMPARE(package.worksheets().size(), 15);
}

void TestCubingTableWindow::stockFailures()
{
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    const QString raw = QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw");

    // A cancelled save dialog is reported as the failure it is to this command.
    prompter.fileNames.enqueue(raw);
    commands.runStock();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].title, QStringLiteral("Error"));
    QCOMPARE(prompter.messages[0].text, QStringLiteral("Canceled\n177"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);

    // No class table: "Error # ", the number and the description.
    QVERIFY(QFile::remove(folders.program + QStringLiteral("/reports/sovel1.dat")));
    prompter.fileNames.enqueue(raw);
    commands.runStock();
    QCOMPARE(prompter.messages.size(), 2);
    QVERIFY(prompter.messages[1].text.startsWith(QStringLiteral("Error # 414 The class table ")));
    QCOMPARE(prompter.messages[1].icon, Prompter::Icon::None);
    // The first run made two requests, the transfer and the cancelled save, and the second run
    // only its transfer: three in all.
    QCOMPARE(prompter.fileRequests.size(), 3); // the transfer, but no report, was asked for
    QVERIFY(opened.isEmpty());
}

// A transfer the stock calculation refuses: the window says why, as the
// command-line tool does, and asks for no report.
void TestCubingTableWindow::stockRefusalSaysWhy_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to"); // replaces `from` in the stock fixture
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // %1: the transfer's path
    // The lot factor "20" becomes "2O" with a letter O, so the third lot field no longer reads as
    // a number.
    QTest::newRow("a lot factor that is not a number")
        << QByteArray("W,0,,1,North,20,0.5") << QByteArray("W,0,,1,North,2O,0.5") << QStringLiteral("Error")
        << QStringLiteral("The stock cannot be calculated: lot field 3 of lot 1 of header 1 is not a number.\n422");
    QTest::newRow("a record it cannot read: the file and the line")
        << QByteArray("H,2,3,Brown,Elmwood\r\n") << QByteArray("H,2,3,Brown,Elmwood\r\nH,0,x\r\n")
        << QStringLiteral("Kolvex Tablovane") << QStringLiteral("Error on transferfile\n%1: line 25");
}

void TestCubingTableWindow::stockRefusalSaysWhy()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    QByteArray raw = readFile(QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw"));
    // Guards the fixture: without `from` the replace would change nothing and the row would test
    // an unrefused file.
    QVERIFY(raw.contains(from));
    const QString path = folders.workFile(QStringLiteral("refused.raw"));
    writeFile(path, raw.replace(from, to));
    prompter.fileNames.enqueue(path);
    commands.runStock();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].title, title);
    if (text.contains(u"%1"))
        text = text.arg(QDir::toNativeSeparators(path));
    QCOMPARE(prompter.messages[0].text, text);
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
    // The refusal comes before the report dialog, so only the transfer was requested.
    QCOMPARE(prompter.fileRequests.size(), 1); // no report was asked for
    QVERIFY(opened.isEmpty());
}

// Stock and Trozal ask for their transfer in a dialog that lists the raw
// copies the reception stores and the caliper's transfers as they arrive
// (.dat, as input.dat and the bundled sample are), and both calculations
// run on the bundled sample picked there.
void TestCubingTableWindow::openDialogsShowTransfers_data()
{
    QTest::addColumn<bool>("cubing");
    QTest::newRow("Stock") << false;
    QTest::newRow("Trozal") << true;
}

void TestCubingTableWindow::openDialogsShowTransfers()
{
    QFETCH(bool, cubing);
    Setup setup;
    auto &[folders, context, prompter] = setup;
    CalculationCommands commands(*context, prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    // The sample is a .dat transfer from the build folder, and the test fails early if it was not
    // built there.
    const QString sample = kBin + QStringLiteral("/caliper-sim-sample.dat");
    QVERIFY(QFile::exists(sample));
    const QString output = folders.workFile(QStringLiteral("result.xlsx"));
    prompter.fileNames.enqueue(sample);
    prompter.fileNames.enqueue(output);
    // Trozal first shows the coefficient window, which needs its Ok before the transfer dialog
    // opens; Stock goes straight to the dialog.
    if (cubing) {
        whileShown([&] { commands.coefficientWindow()->okButton()->click(); });
        commands.runCubing();
    } else {
        commands.runStock();
    }

    QVERIFY(prompter.fileRequests.size() >= 1);
    // The first request is the open dialog for the transfer, whichever command ran.
    const ScriptedPrompter::FileRequest &open = prompter.fileRequests.first();
    QVERIFY(!open.save);
    QCOMPARE(open.initialPath, folders.workFile(QStringLiteral("*.RAW")));
    QVERIFY(open.filter.startsWith(QLatin1String("Calliper data|")));
    const QStringList patterns = filterPatterns(open.filter);
    // The shown names cover the .dat transfers and both spellings of the raw extension; the hidden
    // ones are workbooks, text, program output and the coefficient table.
    for (const char *shown : {"caliper-sim-sample.dat", "input.dat", "plot.RAW", "plot.raw"})
        QVERIFY2(QDir::match(patterns, QLatin1String(shown)), shown);
    for (const char *hidden : {"plot.xlsx", "plot.TXT", "output.prg", "cubic.val"})
        QVERIFY2(!QDir::match(patterns, QLatin1String(hidden)), hidden);

    QCOMPARE(prompter.messages.size(), 0);
    // Both calculations must finish quietly and hand exactly the chosen workbook to the opener.
    QCOMPARE(opened, QStringList{output});
    QVERIFY(QFile::exists(output));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in turn.
QTEST_MAIN(TestCubingTableWindow)
#include "tst_cubingtablewindow.moc"
