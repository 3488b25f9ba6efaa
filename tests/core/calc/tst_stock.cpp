// The stock calculation: class table, counts and volumes, and the report
// filled from its template.
#include "celltexts.h"
#include "core/calc/calcmessage.h"
#include "core/calc/calculationdata.h"
#include "core/calc/spreadsheetcell.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"
#include "core/calc/workbookpackage.h"
#include "core/i18n/stringids.h"
#include "testhelpers_xlsx.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

using namespace tablovane;
using tablovane::test::WorkbookReadBack;

namespace {

// The shipped class table is read as a workbook. A plain text file with the same name fails with
// 414 (see shippedClassTable).
const QString kShippedTable = QStringLiteral(TABLOVANE_BIN_DIR "/reports/sovel1.dat");
const QString kShippedTemplate = QStringLiteral(TABLOVANE_BIN_DIR "/reports/sovel1.dev");
constexpr Language kEnglish = Language::English;

// A cell of a test workbook: a text, or a number when `number` is set,
// or a formula when the text starts with "=".
struct TestCell
{
    QString address;
    QString text;
    std::optional<double> number;
};

// Writes a workbook with one worksheet per entry of `sheets`; inline
// strings instead of shared ones when `inlineStrings` is set.
void writeWorkbook(const QString &path, const QList<QList<TestCell>> &sheets, bool inlineStrings = false)
{
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    for (const QList<TestCell> &cells : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        // Constant memory mode writes inline strings and only accepts cells in row order, so the
        // cells are sorted by row, then column.
        QList<TestCell> sorted = cells; // constant memory mode writes row by row
        std::sort(sorted.begin(), sorted.end(), [](const TestCell &a, const TestCell &b) {
            int ca, ra, cb, rb;
            parseCellName(a.address, &ca, &ra);
            parseCellName(b.address, &cb, &rb);
            return std::tie(ra, ca) < std::tie(rb, cb);
        });
        for (const TestCell &cell : sorted) {
            int column = 0, row = 0;
            parseCellName(cell.address, &column, &row);
            // Cell names count from 1, while libxlsxwriter counts rows and columns from 0.
            const auto r = lxw_row_t(row - 1);
            const auto c = lxw_col_t(column - 1);
            if (cell.number)
                worksheet_write_number(sheet, r, c, *cell.number, nullptr);
            else if (cell.text.startsWith(u'='))
                worksheet_write_formula_str(sheet, r, c, cell.text.toUtf8().constData(), nullptr,
                                            "#cached");
            else
                worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), nullptr);
        }
    }
    // A workbook that cannot be written stops the whole run through qFatal.
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("test workbook not written");
}

// The count goes in A2, written as text when given as a string and as a number otherwise. Class
// rows start at row 4, with code, lower and upper limit in columns A to C.
QList<TestCell> classSheet(const QList<QList<QVariant>> &rows, const QVariant &count)
{
    QList<TestCell> cells;
    if (count.isValid())
        cells.append(count.typeId() == QMetaType::QString ? TestCell{"A2", count.toString(), {}}
                                                          : TestCell{"A2", {}, count.toDouble()});
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            const QString address = cellName(c + 1, r + 4);
            // String values become text cells, invalid values leave the cell blank, and everything
            // else becomes a number.
            if (v.typeId() == QMetaType::QString)
                cells.append({address, v.toString(), {}});
            else if (v.isValid())
                cells.append({address, {}, v.toDouble()});
        }
    return cells;
}

// Code 8 covers diameters 70 to 89, code 10 covers 90 to 109, and code 12 covers 110 to 129.
StockClassTable threeClassTable()
{
    return {{8, 70, 89}, {10, 90, 109}, {12, 110, 129}};
}

CalculationData loadStockFixture()
{
    CalculationData data;
    if (!LoadCalculationData(kAnyCalculation, QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw"),
                             CodePage::Windows1252, data))
        qFatal("fixture not read");
    return data;
}

// The lines are joined with CR LF without a final line end, unlike cubingRaw in the cubing test.
CalculationData readRaw(const QStringList &lines)
{
    CalculationData data;
    if (!readCalculationData(kAnyCalculation, lines.join(QStringLiteral("\r\n")).toLatin1(), CodePage::Windows1252,
                             data))
        qFatal("test transfer not read");
    return data;
}

// An empty state means the worksheet is visible; a hidden worksheet reads "hidden".
QString sheetState(const WorkbookReadBack &book, int worksheet)
{
    return book.package().worksheets()[worksheet].state;
}

} // namespace

class TestStock : public QObject
{
    Q_OBJECT

private slots:
    void messagePlaceholdersInPaths();
    void nestedCellInInlineText();
    void classTable_data();
    void classTable();
    void shippedClassTable();
    void countsAndVolumes();
    void singlePrecision();
    void computeFailures_data();
    void computeFailures();
    void placeholders_data();
    void placeholders();
    void shippedTemplateReport();
    void reportKeepsTemplate();
    void reportEdgeCells();
    void reportFailures_data();
    void reportFailures();
    void activeSheetMovesOffHiddenSheet();
    void headerTextsAsTyped_data();
    void headerTextsAsTyped();
};



void TestStock::nestedCellInInlineText()
{
    // A damaged sheet whose inline text holds another cell must not send
    // the text to a cell that has already ended (found by fuzzing).
    const QByteArray xml = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><c/>"
                           "<t>x</t></is></c></row></sheetData></worksheet>";
    QString error;
    const QList<WorksheetCell> cells = readWorksheetCells(xml, &error);
    QVERIFY(error.isEmpty());
    // The stray inner c element counts as a second cell, and the outer cell keeps no inline text.
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells[0].inlineText, QString());
}

void TestStock::messagePlaceholdersInPaths()
{
    // A file name holding "%2" must not swallow the next argument.
    const Failure m(Msg::ReportNotWritten, {QStringLiteral("/tmp/100%2.xlsx"), QStringLiteral("disk full")});
    QCOMPARE(m.text(kEnglish), QStringLiteral("The report /tmp/100%2.xlsx could not be written: disk full"));
}

// An errorId of 0 means the table is read. 416 is a bad count in A2, and 415 is a bad cell, whose
// address must appear in the message.
void TestStock::classTable_data()
{
    using Row = QList<QVariant>;
    QTest::addColumn<QList<QList<QVariant>>>("rows");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<int>("errorId");
    QTest::addColumn<QString>("errorCell");
    QTest::addColumn<QString>("entries"); // code:lower:upper ...

    QTest::newRow("three classes") << QList<Row>{{8, 70, 89}, {10, 90, 109}, {12, 110, 129}} << QVariant(3) << 0
                                   << QString() << "8:70:89 10:90:109 12:110:129";
    QTest::newRow("texts that are whole numbers, blank cells")
        << QList<Row>{{"5", " 1 ", QVariant()}, {QVariant(), "", 9}} << QVariant(2) << 0 << QString() << "5:1:0 0:0:9";
    // The count in A2 limits how many rows are read, so the text row after the table is never
    // checked.
    QTest::newRow("the row after the table is not read")
        << QList<Row>{{1, 2, 3}, {"x", "y", "z"}} << QVariant(1) << 0 << QString() << "1:2:3";
    QTest::newRow("count as text") << QList<Row>{{1, 2, 3}} << QVariant("1") << 0 << QString() << "1:2:3";
    QTest::newRow("no count") << QList<Row>{{1, 2, 3}} << QVariant() << 416 << QString() << QString();
    // The count must be a whole number above 0, given as a number or as text.
    QTest::newRow("count 0") << QList<Row>{{1, 2, 3}} << QVariant(0) << 416 << QString() << QString();
    QTest::newRow("count 1.5") << QList<Row>{{1, 2, 3}} << QVariant(1.5) << 416 << QString() << QString();
    QTest::newRow("count not a number") << QList<Row>{{1, 2, 3}} << QVariant("three") << 416 << QString() << QString();
    QTest::newRow("text in the table") << QList<Row>{{1, 2, 3}, {4, "five", 6}} << QVariant(2) << 415 << "B5"
                                       << QString();
    QTest::newRow("fraction in the table") << QList<Row>{{1, 2, 3.5}} << QVariant(1) << 415 << "C4" << QString();
    // 40000 is out of signed 16-bit range and is refused like a fraction.
    QTest::newRow("beyond 16 bits") << QList<Row>{{1, 2, 40000}} << QVariant(1) << 415 << "C4" << QString();
}

void TestStock::classTable()
{
    QFETCH(QList<QList<QVariant>>, rows);
    QFETCH(QVariant, count);
    QFETCH(int, errorId);
    QFETCH(QString, errorCell);
    QFETCH(QString, entries);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sovel1.dat"));
    writeWorkbook(path, {classSheet(rows, count)});
    const Result<StockClassTable> result = ReadStockClassTable(path);
    QCOMPARE(result.ok(), errorId == 0);
    // A successful result has a failure id that maps to number 0, so the same comparison covers
    // both cases.
    QCOMPARE(stringIdNumber(result.failure().id()), errorId);
    if (!errorCell.isEmpty())
        QVERIFY2(result.failure().text(kEnglish).contains(errorCell), qPrintable(result.failure().text(kEnglish)));
    if (result.ok()) {
        QStringList got;
        for (const StockClassEntry &e : result.value())
            got.append(QStringLiteral("%1:%2:%3").arg(e.code).arg(e.lower).arg(e.upper));
        QCOMPARE(got.join(u' '), entries);
    }
}

void TestStock::shippedClassTable()
{
    // The shipped table has 27 classes, and its second entry is code 8, 70 to 89.
    const Result<StockClassTable> shipped = ReadStockClassTable(kShippedTable);
    QVERIFY(shipped.ok());
    QCOMPARE(shipped.value().size(), 27);
    QCOMPARE(shipped.value()[1], (StockClassEntry{8, 70, 89}));

    QTemporaryDir dir;
    const Result<StockClassTable> missing = ReadStockClassTable(dir.filePath(QStringLiteral("sovel1.dat")));
    QVERIFY(!missing.ok());
    // A missing file and a file that is not a workbook both fail with 414.
    QCOMPARE(stringIdNumber(missing.failure().id()), 414);
    QFile notZip(dir.filePath(QStringLiteral("text.dat")));
    QVERIFY(notZip.open(QIODevice::WriteOnly) && notZip.write("12\r\n") == 4);
    notZip.close();
    QCOMPARE(stringIdNumber(ReadStockClassTable(notZip.fileName()).failure().id()), 414);
}

void TestStock::countsAndVolumes()
{
    const CalculationData data = loadStockFixture();
    const Result<StockTotals> stock = ComputeStock(data, threeClassTable());
    QVERIFY(stock.ok());
    const StockTotals &totals = stock.value();
    // Lot 1 of header 1: 75, 95, 100, 129 count; 0 does not; 200 is in no class.
    const StockLotTotals &lot = totals.lot(1, 1);
    // The four counted trees give 8 + 10 + 10 + 12 = 40. With A = 20 and B = 0.5 each unit adds
    // 0.5 x 20 / 1000 / 100, so the volume is 40 x 0.0001 = 0.004.
    QCOMPARE(lot.treeCount[8], qint16(1));
    QCOMPARE(lot.treeCount[10], qint16(2));
    QCOMPARE(lot.treeCount[12], qint16(1));
    QCOMPARE(std::accumulate(lot.treeCount.begin(), lot.treeCount.end(), 0), 4);
    QCOMPARE(totals.unclassifiedTrees, 1);
    QCOMPARE(lot.factorA, 20.0f);
    QCOMPARE(lot.factorB, 0.5f);
    QCOMPARE(QString::number(double(lot.volume), 'f', 3), QStringLiteral("0.004"));
    // lotText holds the lot fields after the lot number as typed, so "20" and "0.5" also appear as
    // text.
    QCOMPARE(lot.lotText[0], QStringLiteral("North"));
    QCOMPARE(lot.lotText[1], QStringLiteral("20"));
    QCOMPARE(lot.lotText[2], QStringLiteral("0.5"));
    QCOMPARE(lot.lotText[3], QString());
    // 12.5 is twelve and a half whatever the locale.
    QCOMPARE(totals.lot(1, 2).factorA, 12.5f);
    QCOMPARE(QString::number(double(totals.lot(1, 2).volume), 'f', 3), QStringLiteral("0.003"));
    // A lot without its factors counts its trees with no volume.
    QCOMPARE(totals.lot(2, 1).treeCount[10], qint16(1));
    QCOMPARE(totals.lot(2, 1).volume, 0.0f);
    QCOMPARE(totals.lot(2, 1).lotText[0], QStringLiteral("East"));
    // headerText takes the header number first and then the field number. Header 4 is not in the
    // fixture, so its text is empty.
    QCOMPARE(totals.headerText(1, 1), QStringLiteral("Smith"));
    QCOMPARE(totals.headerText(1, 2), QStringLiteral("Oakwood"));
    QCOMPARE(totals.headerText(3, 2), QStringLiteral("Elmwood"));
    QCOMPARE(totals.headerText(4, 1), QString());

    // A lot without a W record keeps its factors at 0 but counts its trees.
    const Result<StockTotals> noLot = ComputeStock(readRaw({"E,Lot,0,2", "E,Name,0,4", "H,0,1", "D,0,3,1,95", "D,0,3,2,-4"}),
                                           threeClassTable());
    QVERIFY(noLot.ok());
    QCOMPARE(noLot.value().lot(1, 4).treeCount[10], qint16(1));
    QCOMPARE(noLot.value().lot(1, 4).volume, 0.0f);
    QCOMPARE(noLot.value().unclassifiedTrees, 0);
}

void TestStock::singlePrecision()
{
    // 30000 trees of code 7 with factors 0.3 and 1.7: each adds
    // 1.7 x 0.3 / 1000 x 7 / 100 in single precision, which sums to
    // 1.0709705 (a double sum would give 1.0710000).
    CalculationData data = readRaw({"E,Lot,0,2", "E,Name,0,4", "E,A,0,4", "E,B,0,4", "W,0,,1,x,0.3,1.7"});
    for (int r = 1; r <= 30000; ++r)
        data.measureSlot(1, 1, r).values[1] = 5;
    const Result<StockTotals> stock = ComputeStock(data, {{7, 1, 9}});
    QVERIFY(stock.ok());
    QCOMPARE(stock.value().lot(1, 1).treeCount[7], qint16(30000));
    // The expected float is the exact single-precision sum. Comparing against 1.071 would fail.
    QCOMPARE(stock.value().lot(1, 1).volume, 1.0709705352783203f);
}

// 422 is a lot factor that is not a number. 423 is a tree falling in the class of code 100. 424 is
// too many lot or header fields, with 0 for success.
void TestStock::computeFailures_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("errorId");
    const QStringList lotFields = {"E,Lot,0,2", "E,Name,0,4", "E,A,0,4", "E,B,0,4"};
    QTest::newRow("factor A not a number") << lotFields + QStringList{"W,0,,1,x,twenty,1"} << 422;
    // Values after the two factors are ignored.
    QTest::newRow("values after the factors") << lotFields + QStringList{"W,0,,1,x,20,1,5"} << 0;
    QTest::newRow("factor B a text") << lotFields + QStringList{"W,0,,1,x,20,half"} << 422;
    QTest::newRow("class code 100") << QStringList{"H,0,1", "D,0,0,1,150"} << 423;
    QStringList sevenLotFields = lotFields + QStringList{"E,E5,0,1", "E,E6,0,1", "E,E7,0,1", "W,0,,1,x,1,1"};
    // Lot, Name, A, B and E5 to E7 make seven lot fields, which is one too many.
    QTest::newRow("seven lot fields") << sevenLotFields << 424;
    QStringList headerFields;
    for (int i = 1; i <= 22; ++i)
        headerFields.append(QStringLiteral("T,H%1,0,3").arg(i));
    QTest::newRow("22 header fields") << headerFields + QStringList{"H,0,1"} << 424;
    // Too many header fields are only refused when a header record exists.
    QTest::newRow("22 header fields, no header") << headerFields << 0;
}

void TestStock::computeFailures()
{
    QFETCH(QStringList, lines);
    QFETCH(int, errorId);
    const Result<StockTotals> stock = ComputeStock(readRaw(lines), {{8, 70, 89}, {100, 140, 160}});
    QCOMPARE(stock.ok(), errorId == 0);
    QCOMPARE(stringIdNumber(stock.failure().id()), errorId);
}

// #Bn is header field n (1 to 20). #Llot,field is lot text; field 6 is refused. #Dlot,code is a
// tree count, for lots 1 to 30 and codes below 100. #Clot is a lot volume. "invalid" means no
// value at all.
void TestStock::placeholders_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value"); // kind:text, or "invalid"
    QTest::newRow("#B1") << "#B1" << "text:Smith";
    QTest::newRow("#B3 of an empty text") << "#B3" << "empty:";
    QTest::newRow("#B20") << "#B20" << "empty:";
    QTest::newRow("#B21") << "#B21" << "invalid";
    QTest::newRow("#B0") << "#B0" << "invalid";
    QTest::newRow("#B") << "#B" << "invalid";
    QTest::newRow("#L2,1") << "#L2,1" << "text:South";
    QTest::newRow("#L1,2") << "#L1,2" << "text:20";
    QTest::newRow("#L2 without its field") << "#L2" << "invalid";
    QTest::newRow("#L2,6") << "#L2,6" << "invalid";
    QTest::newRow("#D1,10") << "#D1,10" << "number:2";
    QTest::newRow("#D2,14 of no trees") << "#D2,14" << "empty:";
    QTest::newRow("#D1,100") << "#D1,100" << "invalid";
    QTest::newRow("#D31,10") << "#D31,10" << "invalid";
    QTest::newRow("#D1,x") << "#D1,x" << "invalid";
    QTest::newRow("#C1") << "#C1" << "volume:0.004";
    QTest::newRow("#C2") << "#C2" << "volume:0.003";
    QTest::newRow("#C5 of a lot without volume") << "#C5" << "volume:0.000";
    QTest::newRow("#C31") << "#C31" << "invalid";
    // Codes that begin with anything other than an upper-case B, L, D or C give an empty value
    // rather than an error.
    QTest::newRow("#X") << "#X" << "empty:";
    QTest::newRow("# alone") << "#" << "empty:";
    QTest::newRow("lower case") << "#b1" << "empty:";
}

void TestStock::placeholders()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    const Result<StockTotals> stock = ComputeStock(loadStockFixture(), threeClassTable());
    // All placeholders are looked up for header 1.
    const auto got = placeholderValue(code, 1, stock.value());
    if (value == QLatin1String("invalid")) {
        QVERIFY(!got);
        return;
    }
    QVERIFY(got);
    // The names follow the order of the kind values, so the kind's integer value picks its name.
    static const QStringList kinds = {"empty", "number", "text", "volume"};
    QCOMPARE(kinds[int(got->kind)] + u':' + got->text, value);
}

// The report is filled from the shipped template and class table, then read back from the written
// file.
void TestStock::shippedTemplateReport()
{
    const CalculationData data = loadStockFixture();
    const Result<StockClassTable> classes = ReadStockClassTable(kShippedTable);
    const Result<StockTotals> stock = ComputeStock(data, classes.value());
    QVERIFY(stock.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    const Result<void> report = WriteStockReport(data, stock.value(), kShippedTemplate, path);
    QVERIFY2(report.ok(), qPrintable(report.failure().text(kEnglish)));

    const WorkbookReadBack book(path);
    QVERIFY(book.ok());
    // The template has 15 worksheets, one for each header. Worksheets of headers the transfer
    // lacks are hidden.
    QCOMPARE(book.package().worksheets().size(), 15);
    // The transfer has headers 1 to 3: the other worksheets are hidden.
    for (int g = 0; g < 15; ++g)
        QCOMPARE(sheetState(book, g), g < 3 ? QString() : QStringLiteral("hidden"));

    auto cells = book.cells(0);
    QCOMPARE(book.text(0, "C4"), QStringLiteral("Smith"));
    QCOMPARE(book.text(0, "C5"), QStringLiteral("Oakwood"));
    QVERIFY(cells["C6"].value.isEmpty() && cells["C6"].type.isEmpty()); // #B3: no such header field
    QCOMPARE(book.text(0, "B11"), QStringLiteral("North"));
    QCOMPARE(cells["C11"].type, QString()); // "20" becomes the number 20
    QCOMPARE(cells["C11"].value, QStringLiteral("20"));
    QCOMPARE(cells["D11"].value, QStringLiteral("0.5"));
    // Codes 0, 8, 10, 12 ... in columns G, H, I, J ...; 200 mm is code 20 (column N).
    QVERIFY(cells["G11"].value.isEmpty());
    QCOMPARE(cells["H11"].value, QStringLiteral("1"));
    QCOMPARE(cells["I11"].value, QStringLiteral("2"));
    QCOMPARE(cells["J11"].value, QStringLiteral("1"));
    QCOMPARE(cells["N11"].value, QStringLiteral("1"));
    // With the shipped classes the 200 mm tree counts too: (40 + 20) x 0.0001 = 0.006, against
    // 0.004 with threeClassTable.
    QCOMPARE(cells["AH11"].value, QStringLiteral("0.006"));
    QCOMPARE(book.style(cells["AH11"].style).numberFormat, QStringLiteral("#0.000"));
    QCOMPARE(cells["AH12"].value, QStringLiteral("0.003"));
    QCOMPARE(cells["AH13"].value, QStringLiteral("0.000"));
    QCOMPARE(cells["J12"].value, QStringLiteral("1"));
    // Template formulas stay, without their old results.
    QCOMPARE(cells["AI11"].formula, QStringLiteral("SUM(G11:AG11)"));
    QVERIFY(cells["AI11"].value.isEmpty());
    QCOMPARE(cells["AH41"].formula, QStringLiteral("SUM(AH11:AH40)"));

    cells = book.cells(1);
    QCOMPARE(book.text(1, "C4"), QStringLiteral("Jones"));
    QCOMPARE(cells["I11"].value, QStringLiteral("1"));
    QCOMPARE(cells["AH11"].value, QStringLiteral("0.000"));

    // No placeholder is left on the used worksheets.
    for (int g = 0; g < 3; ++g) {
        const QStringList strings = book.package().sharedStrings();
        for (const WorksheetCell &cell : book.cells(g)) {
            const QString text = cellText(cell, strings);
            // Text beginning with "#" is only allowed in formulas, which are never filled.
            QVERIFY2(!text.startsWith(u'#') || cell.hasFormula, qPrintable(cellName(cell.column, cell.row) + text));
        }
        QVERIFY(book.sheetXml(g).contains("showGridLines=\"0\""));
    }
    // A hidden worksheet is left as it was, placeholders and all.
    QCOMPARE(book.text(3, "C4"), QStringLiteral("#B1"));
}

void TestStock::reportKeepsTemplate()
{
    const CalculationData data = loadStockFixture();
    const Result<StockTotals> stock = ComputeStock(data, threeClassTable());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QVERIFY(WriteStockReport(data, stock.value(), kShippedTemplate, path).ok());
    const WorkbookReadBack filled(path);
    const WorkbookReadBack original(kShippedTemplate);
    const WorkbookPackage &out = filled.package();
    const WorkbookPackage &in = original.package();
    // The written package has exactly the template's entries. Only the worksheets, the workbook
    // part and the styles may differ in content.
    QCOMPARE(out.entryNames(), in.entryNames());
    // Pictures, drawings, relationships, themes and properties are byte for byte the template's.
    QStringList changed;
    for (const QString &name : in.entryNames())
        if (out.entry(name) != in.entry(name))
            changed.append(name);
    for (const QString &name : changed)
        QVERIFY2(name.startsWith(QLatin1String("xl/worksheets/sheet")) || name == QLatin1String("xl/workbook.xml")
                     || name == QLatin1String("xl/styles.xml"),
                 qPrintable(name));
    QVERIFY(out.contains(QStringLiteral("xl/media/image1.jpeg")));
    // Merged cells, column widths and page set-up of a filled worksheet stay.
    for (const char *part : {"<mergeCell ", "<col ", "<pageSetup "})
        QCOMPARE(filled.sheetXml(0).count(part), original.sheetXml(0).count(part));
    QCOMPARE(filled.sheetXml(0).count("<drawing "), 1);
    // Cell styles: the template's, plus a copy of the volume cells' style
    // with the number format "#0.000"; fills and borders unchanged.
    QCOMPARE(filled.cellStyleCount(), original.cellStyleCount() + 1);
    const int before = original.cells(0)["AH11"].style;
    const int after = filled.cells(0)["AH11"].style;
    QCOMPARE(after, original.cellStyleCount());
    QCOMPARE(filled.style(after).left, original.style(before).left);
    QCOMPARE(filled.style(after).top, original.style(before).top);
    QCOMPARE(filled.style(filled.cells(0)["B11"].style).left, original.style(original.cells(0)["B11"].style).left);
    QCOMPARE(filled.cells(0)["B11"].style, original.cells(0)["B11"].style);
    // Template formulas are stored without results, and the workbook asks for a full recalculation
    // when opened.
    QVERIFY(out.entry(out.workbookPath()).contains("fullCalcOnLoad=\"1\""));
}

void TestStock::reportEdgeCells()
{
    // A template of inline strings (as some programs write them).
    QList<QList<TestCell>> sheets(15);
    sheets[0] = {{"A1", "#B1", {}},      {"B1", "#X", {}},     {"C1", "#", {}},     {"D1", " #B1", {}},
                 {"A61", "#B1", {}},     {"AJ1", "#B1", {}},   {"AI60", "#B2", {}}, {"E1", "#L1,2", {}},
                 {"F1", "=\"#\"&B1", {}}, {"G1", {}, 5.0},     {"H1", "#D1,10", {}}};
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("inline.dev"));
    writeWorkbook(templatePath, sheets, true);
    const CalculationData data = loadStockFixture();
    const Result<StockTotals> stock = ComputeStock(data, threeClassTable());
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    const Result<void> report = WriteStockReport(data, stock.value(), templatePath, path);
    QVERIFY2(report.ok(), qPrintable(report.failure().text(kEnglish)));
    const WorkbookReadBack book(path);
    const auto cells = book.cells(0);
    // A filled text cell stays an inline string rather than moving to the shared strings.
    QCOMPARE(cells["A1"].type, QStringLiteral("inlineStr"));
    QCOMPARE(book.text(0, "A1"), QStringLiteral("Smith"));
    // "#X" and "#" alone empty their cells but leave the cells in place.
    QVERIFY(cells.contains("B1") && cells["B1"].value.isEmpty() && cells["B1"].inlineText.isEmpty());
    QVERIFY(cells["C1"].inlineText.isEmpty());
    QCOMPARE(book.text(0, "D1"), QStringLiteral(" #B1")); // does not begin with "#"
    QCOMPARE(book.text(0, "A61"), QStringLiteral("#B1")); // below row 60
    QCOMPARE(book.text(0, "AJ1"), QStringLiteral("#B1")); // right of column AI
    // Placeholders are filled only within A1 to AI60; AI60 is the last cell filled.
    QCOMPARE(book.text(0, "AI60"), QStringLiteral("Oakwood"));
    QCOMPARE(cells["E1"].value, QStringLiteral("20"));
    // The formula is kept even though its text contains "#".
    QCOMPARE(cells["F1"].formula, QStringLiteral("\"#\"&B1"));
    QCOMPARE(cells["G1"].value, QStringLiteral("5"));
    QCOMPARE(cells["H1"].value, QStringLiteral("2"));
}

void TestStock::reportFailures_data()
{
    // 418 is a template with fewer than 15 worksheets, 419 is a placeholder with bad numbers, 420
    // is a report with no visible worksheet, and 0 is success.
    QTest::addColumn<int>("sheetCount");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("anyHeader");
    QTest::addColumn<int>("errorId");
    QTest::newRow("fewer than 15 worksheets") << 14 << "#B1" << true << 418;
    QTest::newRow("placeholder out of range") << 15 << "#B21" << true << 419;
    QTest::newRow("placeholder without its second number") << 15 << "#D3" << true << 419;
    QTest::newRow("every worksheet would be hidden") << 15 << "#B1" << false << 420;
    QTest::newRow("a 16th worksheet stays visible") << 16 << "#B1" << false << 0;
}

void TestStock::reportFailures()
{
    QFETCH(int, sheetCount);
    QFETCH(QString, placeholder);
    QFETCH(bool, anyHeader);
    QFETCH(int, errorId);
    QList<QList<TestCell>> sheets(sheetCount);
    sheets[0] = {{"B7", placeholder, {}}};
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("test.dev"));
    writeWorkbook(templatePath, sheets);
    // A transfer with only a W record has no header, so all 15 header worksheets would be hidden.
    const CalculationData data = anyHeader ? loadStockFixture() : readRaw({"W,0,,1"});
    const Result<StockTotals> stock = ComputeStock(data, threeClassTable());
    // A failed report leaves an existing file as it was.
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    const Result<void> report = WriteStockReport(data, stock.value(), templatePath, path);
    QCOMPARE(stringIdNumber(report.failure().id()), errorId);
    QCOMPARE(report.ok(), errorId == 0);
    // The message for a bad placeholder names both the placeholder and its cell.
    if (errorId == 419)
        QVERIFY(report.failure().text(kEnglish).contains(placeholder) && report.failure().text(kEnglish).contains(QLatin1String("B7")));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // On success the old file is replaced; on failure it still reads "old".
    QCOMPARE(after.readAll() == "old", errorId != 0);

    QTemporaryDir other;
    // A missing template fails with 417.
    QCOMPARE(stringIdNumber(
                 WriteStockReport(data, stock.value(), other.filePath(QStringLiteral("missing.dev")), path)
                     .failure().id()),
             417);
}

void TestStock::activeSheetMovesOffHiddenSheet()
{
    // Header 1 is missing: its worksheet, the active one, is hidden and the
    // worksheet of header 2 becomes the active and selected one.
    QList<QList<TestCell>> sheets(15);
    sheets[1] = {{"A1", "#B1", {}}};
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("test.dev"));
    writeWorkbook(templatePath, sheets);
    // Header 1 is absent and header 2's first field after Plot is "Second". That text fills #B1 on
    // the second worksheet.
    const CalculationData data = readRaw({"T,Plot,0,3", "T,Name,0,5", "H,0,2,Second"});
    const Result<StockTotals> stock = ComputeStock(data, threeClassTable());
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QVERIFY(WriteStockReport(data, stock.value(), templatePath, path).ok());
    const WorkbookReadBack book(path);
    QCOMPARE(sheetState(book, 0), QStringLiteral("hidden"));
    QCOMPARE(sheetState(book, 1), QString());
    QCOMPARE(book.text(1, "A1"), QStringLiteral("Second"));
    // activeTab counts worksheets from 0, so 1 is header 2's worksheet.
    QVERIFY(book.package().entry(book.package().workbookPath()).contains("activeTab=\"1\""));
    QVERIFY(!book.sheetXml(0).contains("tabSelected"));
    QVERIFY(book.sheetXml(1).contains("tabSelected=\"1\""));
}

void TestStock::headerTextsAsTyped_data()
{
    test::addCellTextRows();
}

void TestStock::headerTextsAsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(QString, stored);
    QList<QList<TestCell>> sheets(15);
    sheets[0] = {{"A1", "#B1", {}}};
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("typed.dev"));
    writeWorkbook(templatePath, sheets);
    // Stand is the first header field and takes the header number, so #B1 shows Note, the typed
    // text.
    const CalculationData data = readRaw({"T,Stand,0", "T,Note,0", "H,0,1," + text});
    const Result<StockTotals> stock = ComputeStock(data, threeClassTable());
    QVERIFY(stock.ok());
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    const Result<void> report = WriteStockReport(data, stock.value(), templatePath, path);
    QVERIFY2(report.ok(), qPrintable(report.failure().text(kEnglish)));
    const WorkbookReadBack book(path);
    const auto cells = book.cells(0);
    // A numeric cell has no type or type "n". A text cell is compared through its string.
    QCOMPARE(cells["A1"].type.isEmpty() || cells["A1"].type == u"n", number);
    QCOMPARE(number ? cells["A1"].value : book.text(0, "A1"), stored);
}

QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
