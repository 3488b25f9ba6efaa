// The results window: its table, Save as (fixed-width text in the
// language's code page) and Print (a paged fixed-width layout, every copy).
#include "core/app/appcontext.h"
#include "gui/results/resultswindow.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "testlanguage.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

// Fills every cell with "text row.column", with setCell taking the column first and both counted
// from 1. In gridOf(2, 2), cell (2, 1) holds "cell 1.2".
TextGrid gridOf(int rows, int columns, const QString &text = QStringLiteral("cell"))
{
    TextGrid grid(rows, columns);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            grid.setCell(c, r, QStringLiteral("%1 %2.%3").arg(text).arg(r).arg(c));
    return grid;
}

int pdfPages(const QByteArray &pdf)
{
    // Matches page objects but not the "/Type /Pages" tree node, which the negative lookahead
    // excludes. It is static so it is compiled once.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // fromLatin1 maps each byte to one character, so binary PDF streams do not break the count.
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

class TestResultsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionsAndTable();
    void saveAs_data();
    void saveAs();
    void saveCancelledKeepsFile();
    void saveFailureIsReported();
    void print_data();
    void print();
    void printCancelled();
    void printKeepsTheChosenPrinter();

private:
    // Prints the table to a new PDF file through a results window and returns the file's path.
    QString printPdf(const TextGrid &table, int copies);

    // Raw pointers created in init and deleted in cleanup, context first and then the directory it
    // names.
    QTemporaryDir *m_dir = nullptr;
    AppContext *m_context = nullptr;
};

void TestResultsWindow::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The temporary directory serves as both the program directory and the writable directory.
    m_context = new AppContext(SettingsStore(m_dir->filePath("settings.conf")), m_dir->path(), m_dir->path());
}

void TestResultsWindow::cleanup()
{
    delete m_context;
    delete m_dir;
}

void TestResultsWindow::captionsAndTable()
{
    ScriptedPrompter prompter;
    ResultsWindow window(*m_context, prompter);
    QCOMPARE(window.windowTitle(), "Results");
    QCOMPARE(window.findChild<QPushButton *>("cmdPrint")->text(), "Print");
    QCOMPARE(window.findChild<QPushButton *>("cmdSave")->text(), "Save as...");
    QCOMPARE(window.findChild<QPushButton *>("cmdClose")->text(), "Close");

    // 28 columns run past Z, so the headers must go on to two letters.
    TextGrid table(3, 28);
    table.setCell(1, 1, "KOLVEX TABLOVANE");
    table.setCell(28, 3, "last");
    window.setTable(table);
    QCOMPARE(window.table(), table);
    const QAbstractItemModel *grid = window.findChild<QTableView *>("vaSpread1")->model();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 28);
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), "A");
    QCOMPARE(grid->headerData(27, Qt::Horizontal).toString(), "AB");
    // The model counts from 0: index(2, 27) is the cell set as (28, 3).
    QCOMPARE(grid->index(2, 27).data().toString(), "last");

    // Setting a cell outside the table grows it to 30 columns and 4 rows and keeps the cells
    // already set.
    window.setCell(30, 4, "grown");
    QCOMPARE(window.rowCount(), 4);
    QCOMPARE(window.columnCount(), 30);
    QCOMPARE(window.cell(30, 4), "grown");
    QCOMPARE(window.cell(28, 3), "last");
    // A cleared table equals a default-constructed TextGrid.
    window.clearTable();
    QCOMPARE(window.table(), TextGrid());
}

void TestResultsWindow::saveAs_data()
{
    QTest::addColumn<TextGrid>("table");
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("expected");
    // Every cell is written as 12 characters. Row 1 is 12 letters, 12 of the 13, and 12 blanks for
    // the empty third cell, then CRLF. Row 2 is 36 blanks.
    TextGrid widths(2, 3);
    widths.setCell(1, 1, "ABCDEFGHIJKL");
    widths.setCell(2, 1, "ABCDEFGHIJKLM");
    QTest::newRow("12 characters whole, 13 cut, empty row 36 blanks")
        << widths << 1000 << QByteArray("ABCDEFGHIJKLABCDEFGHIJKL" + QByteArray(12, ' ') + "\r\n"
                                        + QByteArray(36, ' ') + "\r\n");
    // A table with no rows writes no bytes at all, not even a line end.
    QTest::newRow("no rows: empty file") << TextGrid(0, 3) << 1000 << QByteArray();
    TextGrid czech(1, 1);
    czech.setCell(1, 1, QString::fromUtf8("Smrk ztepilý"));
    // The accented letter becomes the single byte 0xFD; the rest stays ASCII.
    QTest::newRow("Czech in Windows-1250") << czech << 4000 << QByteArray("Smrk ztepil\xFD\r\n");
}

void TestResultsWindow::saveAs()
{
    QFETCH(TextGrid, table);
    const Language language = fetchLanguage("language");
    QFETCH(QByteArray, expected);
    m_context->setLanguage(language);
    ScriptedPrompter prompter;
    const QString path = m_dir->filePath("results.TXT");
    prompter.fileNames.enqueue(path);
    ResultsWindow window(*m_context, prompter);
    window.setTable(table);
    window.saveAs();
    QCOMPARE(prompter.fileRequests.size(), 1);
    QVERIFY(prompter.fileRequests[0].save);
    // The dialog starts in the writable directory with a "*.TXT" pattern.
    QCOMPARE(prompter.fileRequests[0].initialPath, m_dir->path() + "/*.TXT");
    QCOMPARE(prompter.fileRequests[0].filter, "Text Files|*.txt");
    QCOMPARE(readFile(path), expected);
    QVERIFY(prompter.messages.isEmpty());
}

void TestResultsWindow::saveCancelledKeepsFile()
{
    ScriptedPrompter prompter; // no file name: the dialog is cancelled
    const QString path = m_dir->filePath("results.TXT");
    // A file already at the path; it must survive a cancelled save.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    ResultsWindow window(*m_context, prompter);
    window.setTable(gridOf(2, 2));
    window.saveAs();
    QCOMPARE(readFile(path), QByteArray("kept"));
    QVERIFY(prompter.messages.isEmpty());
}

void TestResultsWindow::saveFailureIsReported()
{
    ScriptedPrompter prompter;
    // The missing subdirectory makes the write fail.
    const QString path = m_dir->filePath("missing/results.TXT");
    prompter.fileNames.enqueue(path);
    ResultsWindow window(*m_context, prompter);
    window.setTable(gridOf(2, 2));
    window.saveAs();
    QCOMPARE(prompter.messages.size(), 1);
    // The message shows the path with the platform's separators.
    QVERIFY(prompter.messages[0].text.startsWith("The file " + QDir::toNativeSeparators(path) + " could not be saved"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
    // A failed save leaves the table as it was.
    QCOMPARE(window.table(), gridOf(2, 2));
}

QString TestResultsWindow::printPdf(const TextGrid &table, int copies)
{
    // Each call writes to a new file (print1.pdf, print2.pdf, ...), so a second print never reads
    // the first one's pages.
    static int run = 0;
    const QString pdf = m_dir->filePath(QStringLiteral("print%1.pdf").arg(++run));
    ScriptedPrompter prompter;
    prompter.printAccepted = true;
    // The lambda keeps references to pdf and copies; it runs during window.print(), while both
    // still exist.
    prompter.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(copies);
    };
    ResultsWindow window(*m_context, prompter);
    window.setTable(table);
    window.print();
    return pdf;
}

void TestResultsWindow::print_data()
{
    QTest::addColumn<TextGrid>("table");
    // The page ranges are for one copy; print() checks 3 copies against three times that count.
    QTest::addColumn<int>("minPages"); // for one copy
    QTest::addColumn<int>("maxPages");
    QTest::newRow("one row") << gridOf(1, 3) << 1 << 1;
    // 200 rows do not fit one page, and 40 columns do not fit one page width.
    QTest::newRow("200 rows go down several pages") << gridOf(200, 3) << 2 << 8;
    QTest::newRow("40 columns go across several pages") << gridOf(1, 40) << 2 << 10;
}

void TestResultsWindow::print()
{
    QFETCH(TextGrid, table);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    // The page count of one copy is the base for the three-copy check below.
    const int pages = pdfPages(readFile(printPdf(table, 1)));
    QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
    // Every copy asked for is printed.
    QCOMPARE(pdfPages(readFile(printPdf(table, 3))), 3 * pages);
}

void TestResultsWindow::printCancelled()
{
    // printAccepted is left false, so the print dialog is declined.
    ScriptedPrompter prompter;
    const QString pdf = m_dir->filePath("cancelled.pdf");
    prompter.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    ResultsWindow window(*m_context, prompter);
    window.setTable(gridOf(3, 3));
    window.print();
    // The dialog was shown exactly once, and the declined print writes no file.
    QCOMPARE(prompter.printRequests, 1);
    QVERIFY(!QFile::exists(pdf));
}

// The printer and settings chosen at one Print are offered at the next,
// also in a results window opened later in the run.
void TestResultsWindow::printKeepsTheChosenPrinter()
{
    // Both prints use this path: the second one is only accepted, so it must still go here.
    const QString pdf = m_dir->filePath("chosen.pdf");
    {
        ScriptedPrompter prompter;
        prompter.printAccepted = true;
        prompter.onPrint = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            printer.setCopyCount(2);
        };
        ResultsWindow first(*m_context, prompter);
        first.setTable(gridOf(1, 3));
        first.print();
    }
    const int firstPages = pdfPages(readFile(pdf));
    // A one-row table fits one page; two copies give 2.
    QCOMPARE(firstPages, 2);
    QVERIFY(QFile::remove(pdf));

    // Each default differs from the first print's choices, so every match below shows a
    // carried-over setting.
    struct Offered
    {
        QPrinter::OutputFormat format = QPrinter::NativeFormat;
        QString file;
        QPageSize::PageSizeId size = QPageSize::A4;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        int copies = 0;
    } offered;
    ScriptedPrompter prompter;
    prompter.printAccepted = true;
    prompter.onPrint = [&](QPrinter &printer) {
        offered = {printer.outputFormat(), printer.outputFileName(), printer.pageLayout().pageSize().id(),
                   printer.pageLayout().orientation(), printer.copyCount()};
    };
    // A second window, opened after the first was destroyed, still gets the earlier choices.
    ResultsWindow second(*m_context, prompter);
    second.setTable(gridOf(1, 3));
    second.print();
    QCOMPARE(prompter.printRequests, 1);
    QCOMPARE(offered.format, QPrinter::PdfFormat);
    QCOMPARE(offered.file, pdf);
    QCOMPARE(offered.size, QPageSize::A5);
    QCOMPARE(offered.orientation, QPageLayout::Landscape);
    QCOMPARE(offered.copies, 2);
    // Accepted as offered, the print goes where the first one went.
    QCOMPARE(pdfPages(readFile(pdf)), firstPages);

    // Later tests start from the usual page.
    QPrinter &printer = ResultsWindow::sessionPrinter();
    // sessionPrinter() lasts for the whole run, so the A4, portrait, one-copy setup is restored
    // here for later tests.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(1);
}

QTEST_MAIN(TestResultsWindow)
#include "tst_resultswindow.moc"
