// The writers of a converted transfer: text report widths and code pages,
// tab-separated text, raw copy, the workbook read back from its .xlsx, and
// the storing of a transfer without windows.
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferoutput.h"
#include "core/transfer/transferwriters.h"
#include "testfiles.h"

#include "celltexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

using namespace tablovane;

namespace {

// Folder of the transfer fixtures, ending in a slash so a file name can be appended directly.
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA "/transfer/");
constexpr Language kEnglish = Language::English;

// A failed open is reported by QVERIFY, which returns from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Builds a grid of rows by columns; setCell takes the column first and both counts start at 1, so
// rows[r][c] lands at column c+1, row r+1. A row shorter than the column count, or empty as {},
// leaves its other cells as the grid made them.
TextGrid gridOf(const QList<QStringList> &rows, int columns)
{
    TextGrid grid(rows.size(), columns);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setCell(c + 1, r + 1, rows[r][c]);
    return grid;
}

// One file of the workbook's zip package; empty when it is missing.
QByteArray zipEntry(const QString &zipPath, const char *name)
{
    // Any failure to open the package gives an empty result, the same as a missing entry.
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QByteArray();
    QByteArray content;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            // The buffer is sized from zip_stat; a short read clears it, so a partial entry is
            // never returned as if it were whole.
            content.resize(static_cast<qsizetype>(stat.size));
            if (zip_fread(file, content.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
                content.clear();
            zip_fclose(file);
        }
    }
    // The archive was opened read-only, so closing it writes nothing back.
    zip_close(archive);
    return content;
}

// One cell as read back from the sheet XML; a c element with no t attribute counts as a number,
// the spreadsheet format's default.
struct SheetCell
{
    QString type;  // "s" text, "n" number
    QString value; // the text, or the number as written
    // Index of the cell's entry in the cellXfs of styles.xml; 0 when the s attribute is absent.
    int style = 0;
    // Set when the cell has an f element, so a text beginning with = can be told apart from a
    // formula.
    bool formula = false;
};

// The workbook's first sheet as the spreadsheet reads it: cells by
// reference, column widths and styles, the selection.
struct Sheet
{
    // Keyed by reference, such as B3; a later c element with the same reference replaces the
    // earlier one.
    QHash<QString, SheetCell> cells;
    // One col element: the columns min to max, both included, share the stored width and the style
    // index.
    struct Column { int min, max; double width; int style; };
    QList<Column> columns;
    // Taken from the selection element; empty when the sheet has none.
    QString activeCell;
    QHash<int, QString> styleFormats; // cell style index → number format code
    // False when the sheet part is missing or its XML fails to parse, so tests check it before
    // trusting empty lookups.
    bool parsed = false;

    // An unknown style index gives an empty format code, which never equals the date code.
    QString formatOf(int style) const { return styleFormats.value(style); }
    // Returns the first span holding column n, counted from 1, or null when no span does.
    const Column *column(int n) const
    {
        for (const Column &c : columns)
            if (n >= c.min && n <= c.max)
                return &c;
        return nullptr;
    }
};

// An si element may hold several t runs; their texts are joined and appended at the end of the si,
// so a cell's shared index is its position in the returned list.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            current.clear();
        else if (reader.isStartElement() && reader.name() == u"t")
            current += reader.readElementText();
        else if (reader.isEndElement() && reader.name() == u"si")
            strings.append(current);
    }
    return strings;
}

// Maps each cellXfs entry, by its position, to the code of its number format. Built-in ids 0 and
// 14 are known in advance; numFmt elements, which the schema places before cellXfs, add or
// override codes. An xf outside cellXfs, as in cellStyleXfs, is not counted, and an id with no
// code maps to an empty string.
QHash<int, QString> styleFormats(const QByteArray &xml)
{
    QHash<int, QString> codes{{0, "General"}, {14, "m/d/yyyy"}};
    QHash<int, QString> formats;
    QXmlStreamReader reader(xml);
    bool inCellXfs = false;
    int index = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"numFmt")
            codes.insert(reader.attributes().value("numFmtId").toInt(),
                         reader.attributes().value("formatCode").toString());
        else if (reader.isStartElement() && reader.name() == u"cellXfs")
            inCellXfs = true;
        else if (reader.isEndElement() && reader.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && reader.isStartElement() && reader.name() == u"xf")
            formats.insert(index++, codes.value(reader.attributes().value("numFmtId").toInt()));
    }
    return formats;
}

// Reads the sheet, the shared strings and the styles from the package, then walks the sheet XML: a
// c start element resets the current cell with its reference, type and style, a v or t child gives
// its text, and the c end element stores it. A shared index is replaced by its text there, and
// inline strings are given type s as well, so every text cell reads back as s.
Sheet readSheet(const QString &path)
{
    Sheet sheet;
    const QByteArray xml = zipEntry(path, "xl/worksheets/sheet1.xml");
    const QStringList shared = sharedStrings(zipEntry(path, "xl/sharedStrings.xml"));
    sheet.styleFormats = styleFormats(zipEntry(path, "xl/styles.xml"));
    QXmlStreamReader reader(xml);
    QString ref;
    SheetCell cell;
    while (!reader.atEnd()) {
        reader.readNext();
        // Among the other tokens only the end of a c element matters; the rest are skipped.
        if (!reader.isStartElement()) {
            if (reader.isEndElement() && reader.name() == u"c") {
                if (cell.type == u"s")
                    cell.value = shared.value(cell.value.toInt());
                if (cell.type == u"inlineStr")
                    cell.type = QStringLiteral("s");
                sheet.cells.insert(ref, cell);
            }
            continue;
        }
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == u"col") {
            sheet.columns.append({a.value("min").toInt(), a.value("max").toInt(), a.value("width").toDouble(),
                                  a.value("style").toInt()});
        } else if (reader.name() == u"selection") {
            sheet.activeCell = a.value("activeCell").toString();
        } else if (reader.name() == u"c") {
            ref = a.value("r").toString();
            cell = SheetCell{};
            cell.type = a.hasAttribute("t") ? a.value("t").toString() : QStringLiteral("n");
            cell.style = a.value("s").toInt();
        } else if (reader.name() == u"v" || reader.name() == u"t") {
            cell.value = reader.readElementText();
        } else if (reader.name() == u"f") {
            cell.formula = true;
        }
    }
    // Only the sheet part decides parsed; missing shared strings or styles just leave texts or
    // formats empty.
    sheet.parsed = !xml.isEmpty() && !reader.hasError();
    return sheet;
}

// A table with cells only: no header or lot fields and no column starts.
TransferTable tableOf(const TextGrid &grid)
{
    TransferTable table;
    table.cells = grid;
    return table;
}

// A season's transfer in small: headers, lots and groups of trees with
// list, date and plain fields, some values beyond the definitions.
QByteArray generatedTransfer()
{
    // Version 2.5.12, then the definitions: T lines for the header fields, E for the lot fields
    // and M for the tree fields; the number after a name is the field's type, 3 for the date
    // fields Day and Seen.
    QByteArray out = "V,CAL 2.5.12\r\nT,Area,1,8,0,0,0,0,0,0,0,North,South\r\nT,Day,3\r\nT,Crew,0\r\n"
                     "E,Plot,0\r\nE,Seen,3\r\nM,Kind,1,3,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\nM,Dia,0\r\nM,Hgt,0\r\n";
    // Three headers, each with four lots of 30 trees, 360 D records in all. Header h gets key h,
    // list value h%2+1 (2, 1, 2 in turn) and the date 201403 followed by 10+h, so 20140311 to
    // 20140313.
    for (int h = 1; h <= 3; ++h) {
        out += "H," + QByteArray::number(h) + ',' + QByteArray::number(h % 2 + 1) + ",201403"
               + QByteArray::number(10 + h) + ",crew " + QByteArray::number(h) + "\r\n";
        for (int w = 1; w <= 4; ++w) {
            out += "W,0,0,P" + QByteArray::number(w) + ",2014061" + QByteArray::number(w) + "\r\n";
            // Tree t holds the header and lot keys, kind t%4, diameter 100+7t with t%10 as its
            // decimal, and t%3. Each t divisible by 7 (0, 7, 14, 21, 28) gets two more values
            // beyond the fields, so t=7 under header 1, lot 1 gives D,1,1,3,149.7,1,9,x.
            for (int t = 0; t < 30; ++t)
                out += "D," + QByteArray::number(h) + ',' + QByteArray::number(w) + ','
                       + QByteArray::number(t % 4) + ',' + QByteArray::number(100 + t * 7) + '.'
                       + QByteArray::number(t % 10) + ',' + QByteArray::number(t % 3) + (t % 7 ? "" : ",9,x")
                       + "\r\n";
        }
    }
    return out;
}

} // namespace

// One temporary directory serves every test; each test names its own files and rewrites them on
// each row.
class TestTransferWriters : public QObject
{
    Q_OBJECT
private slots:
    // init runs before each test function and each of its rows, so a directory that could not be
    // made fails every test at once.
    void init() { QVERIFY(m_dir.isValid()); }

    void textReport_data();
    void textReport();
    void tabSeparated_data();
    void tabSeparated();
    void rawCopyKeepsCaliperBytes();

    void workbookFixture();
    void workbookCellTypes_data();
    void workbookCellTypes();
    void workbookFailures();
    void workbookDatesPerCell_data();
    void workbookDatesPerCell();
    void workbookTreeAfterTree_data();
    void workbookTreeAfterTree();
    void headerTextsAsTyped_data();
    void headerTextsAsTyped();
    void dateColumns_data();
    void dateColumns();
    void columnLetter_data();
    void columnLetter();

    void storingWithoutWindows_data();
    void storingWithoutWindows();
    void streamedAsTable_data();
    void streamedAsTable();
    void streamedFailureLeavesNoFile();

private:
    QTemporaryDir m_dir;
};

// Each cell takes exactly 12 characters: longer text is cut and shorter text padded with spaces,
// and each row ends in CR LF. An empty row still fills every column, 3×12 = 36 spaces, and a grid
// with no rows gives an empty file. Each letter is one byte in the language's code page, so Mänty
// is 5 bytes and 7 spaces.
void TestTransferWriters::textReport_data()
{
    QTest::addColumn<TextGrid>("grid");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("title only: one line of 12 characters")
        << gridOf({{"KOLVEX TABLOVANE"}}, 1) << kEnglish << QByteArray("KOLVEX TABLO\r\n");
    QTest::newRow("12 characters whole, 13 cut, empty row full width")
        << gridOf({{"ABCDEFGHIJKL", "ABCDEFGHIJKLM", "x"}, {}}, 3) << kEnglish
        << QByteArray("ABCDEFGHIJKLABCDEFGHIJKLx           \r\n" + QByteArray(36, ' ') + "\r\n");
    QTest::newRow("no rows: empty file") << TextGrid(0, 3) << kEnglish << QByteArray();
    QTest::newRow("Finnish letters in Windows-1252")
        << gridOf({{QString::fromUtf8("Mänty")}}, 1) << Language::Finnish << QByteArray("M\xE4nty       \r\n");
    QTest::newRow("Czech letters in Windows-1250")
        << gridOf({{QString::fromUtf8("Bříza")}}, 1) << Language::Czech << QByteArray("B\xF8\xED" "za       \r\n");
    QTest::newRow("Russian letters in Windows-1251")
        << gridOf({{QString::fromUtf8("Ель")}}, 1) << Language::Russian << QByteArray("\xC5\xEB\xFC         \r\n");
}

// The file is compared byte for byte, so padding, cuts and line ends all count.
void TestTransferWriters::textReport()
{
    QFETCH(TextGrid, grid);
    QFETCH(Language, language);
    QFETCH(QByteArray, expected);
    const QString path = m_dir.filePath("report.TXT");
    QVERIFY(writeTextReport(grid, path, language).ok());
    QCOMPARE(readFile(path), expected);
}

// Cells are joined by tabs and rows end in CR LF. Each row has as many cells as the grid has
// columns, so the title row of a 3-column grid ends in two tabs; texts are neither cut nor quoted.
void TestTransferWriters::tabSeparated_data()
{
    QTest::addColumn<TextGrid>("grid");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty cells keep their place")
        << gridOf({{"KOLVEX TABLOVANE"}, {"a", "", "c"}}, 3)
        << QByteArray("KOLVEX TABLOVANE\t\t\r\na\t\tc\r\n");
    QTest::newRow("no quoting") << gridOf({{"a \"b\"", "c,d"}}, 2) << QByteArray("a \"b\"\tc,d\r\n");
}

void TestTransferWriters::tabSeparated()
{
    QFETCH(TextGrid, grid);
    QFETCH(QByteArray, expected);
    const QString path = m_dir.filePath("flat.CSV");
    QVERIFY(writeTabSeparated(grid, path, kEnglish).ok());
    QCOMPARE(readFile(path), expected);
}

// The transfer holds bytes above 127, a lone LF inside a record and no line end at its close, and
// all must come through unchanged. The longer file written first shows the copy replaces the whole
// file rather than writing over its start.
void TestTransferWriters::rawCopyKeepsCaliperBytes()
{
    const QByteArray transfer = "V,CAL 2.5.1\r\nH,k,M\x84nty\nx\r\n\xD2,0,0,1";
    const QString path = m_dir.filePath("copy.RAW");
    writeFile(path, "an older, longer file that is replaced");
    QVERIFY(writeRawTransfer(transfer, path).ok());
    QCOMPARE(readFile(path), transfer);
}

// Converts forest.dat in the flat layout and reads the workbook back cell by cell: texts as
// strings, numbers and dates as numbers, dates with the m/d/yyyy format; D3 holds =A1 as text, not
// as a formula.
void TestTransferWriters::workbookFixture()
{
    const TransferConversion conversion =
        convertTransfer(readFile(kData + "forest.dat"), TransferLayout::Flat, kEnglish, "d.M.yyyy");
    QVERIFY(conversion.ok());
    const QString path = m_dir.filePath("forest.xlsx");
    const Result<void> written = MakeExcelFile(conversion.table, path, kEnglish);
    QVERIFY2(written.ok(), qPrintable(written.failure().text(kEnglish)));

    const Sheet sheet = readSheet(path);
    QVERIFY(sheet.parsed);
    const QString date = QStringLiteral("m/d/yyyy");
    const struct { const char *ref, *type, *value; bool isDate; } expected[] = {
        {"A1", "s", "KOLVEX TABLOVANE", false}, {"B2", "s", "Owner", false}, {"I2", "s", "Height", false},
        {"A3", "n", "12", false},  {"B3", "s", "Yhtiö", false}, {"C3", "n", "41713", true},
        {"D3", "s", "=A1", false}, {"E3", "n", "7", false},     {"F3", "n", "41714", true},
        {"G3", "s", "Mänty", false}, {"H3", "n", "254", false}, {"I3", "n", "187", false},
        {"F5", "n", "42005", true}, {"I5", "n", "15.5", false}, {"A6", "n", "13", false},
        {"C6", "n", "41730", true}, {"F6", "n", "41731", true}, {"D6", "s", "AB", false},
    };
    for (const auto &e : expected) {
        const QString ref = QString::fromLatin1(e.ref);
        QVERIFY2(sheet.cells.contains(ref), e.ref);
        const SheetCell &cell = sheet.cells[ref];
        QCOMPARE(cell.type, QString::fromLatin1(e.type));
        QCOMPARE(cell.value, QString::fromUtf8(e.value));
        QVERIFY2(!cell.formula, e.ref);
        // Only the date cells may carry the date format; the others must not.
        QCOMPARE(sheet.formatOf(cell.style) == date, e.isDate);
    }
    // Empty table cells are no sheet cells.
    QVERIFY(!sheet.cells.contains("I4"));
    QVERIFY(!sheet.cells.contains("G6"));
    QVERIFY(!sheet.cells.contains("J2"));

    // Columns A to CA are 15 characters wide (the file stores the width
    // with the spreadsheet's padding); the date columns C and F carry the
    // date format as a whole.
    for (int c = 1; c <= 79; ++c) {
        // Every column from 1 to 79, which is CA, must lie in some col span.
        const Sheet::Column *column = sheet.column(c);
        QVERIFY2(column, qPrintable(ColumnLetter(c)));
        // The stored width is a little over 15 and never reaches 16.
        QVERIFY2(column->width > 15 && column->width < 16, qPrintable(ColumnLetter(c)));
        QCOMPARE(sheet.formatOf(column->style) == date, c == 3 || c == 6);
    }
    // Column 80 lies in no span, so the spans end at CA.
    QVERIFY(!sheet.column(80));
    // Either no selection is written, or it sits on A1.
    QVERIFY(sheet.activeCell.isEmpty() || sheet.activeCell == u"A1");
}

// Text becomes a number only when it reads as a plain decimal: 007 is stored as 7 and 15 digits
// stay a number, while 17 digits, an exponent, a leading =, a blank and a date outside a date
// column stay text. Markup characters come back as typed, and a control character is written in
// the spreadsheet's _xHHHH_ escape, which readSheet leaves as it is.
void TestTransferWriters::workbookCellTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("whole number") << "254" << "n" << "254";
    QTest::newRow("negative decimal") << "-0.5" << "n" << "-0.5";
    QTest::newRow("leading zeros") << "007" << "n" << "7";
    QTest::newRow("15 digits") << "123456789012345" << "n" << "123456789012345";
    QTest::newRow("17 digits stay text") << "12345678901234567" << "s" << "12345678901234567";
    QTest::newRow("exponent stays text") << "1E5" << "s" << "1E5";
    QTest::newRow("formula text") << "=SUM(A1:A2)" << "s" << "=SUM(A1:A2)";
    QTest::newRow("single blank") << " " << "s" << " ";
    QTest::newRow("date text outside a date column") << "15.3.2014" << "s" << "15.3.2014";
    QTest::newRow("markup characters") << "<a&b>" << "s" << "<a&b>";
    QTest::newRow("control character") << QString("a\x01" "b") << "s" << "a_x0001_b";
}

// The cell under test is B2, below the title row; A2 stays empty.
void TestTransferWriters::workbookCellTypes()
{
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(QString, value);
    const QString path = m_dir.filePath("cells.xlsx");
    QVERIFY(MakeExcelFile(tableOf(gridOf({{"KOLVEX TABLOVANE"}, {"", text}}, 2)), path, kEnglish).ok());
    const Sheet sheet = readSheet(path);
    QVERIFY(sheet.parsed);
    QCOMPARE(sheet.cells.value("B2").type, type);
    QCOMPARE(sheet.cells.value("B2").value, value);
    QVERIFY(!sheet.cells.value("B2").formula);
}

// A missing folder fails with the workbook's path in native separators, followed by a reason after
// the colon that is not compared.
void TestTransferWriters::workbookFailures()
{
    const QString missingDir = m_dir.filePath("missing/book.xlsx");
    const Result<void> noFolder = MakeExcelFile(tableOf(gridOf({{"x"}}, 1)), missingDir, kEnglish);
    QVERIFY(!noFolder.ok());
    QVERIFY2(noFolder.failure().text(kEnglish).startsWith("The workbook " + QDir::toNativeSeparators(missingDir)
                                                          + " could not be written: "),
             qPrintable(noFolder.failure().text(kEnglish)));

    // A type that is not a number stops the workbook; the old file stays.
    TransferTable badType = tableOf(gridOf({{"x"}}, 1));
    // A header field whose type is x, starting at column 1; writing must fail on it, and the
    // existing file must keep its content.
    badType.headerFields.append({"F", "x", {}});
    badType.headerColumnStarts = {1};
    const QString existing = m_dir.filePath("old.xlsx");
    writeFile(existing, "old content");
    const Result<void> typeFailed = MakeExcelFile(badType, existing, kEnglish);
    QVERIFY(!typeFailed.ok());
    // Here the reason is compared in full, unlike in the folder case.
    QCOMPARE(typeFailed.failure().text(kEnglish), "The workbook " + QDir::toNativeSeparators(existing)
                                     + " could not be written: the type of a header or lot field is not a number");
    QCOMPARE(readFile(existing), QByteArray("old content"));
}

void TestTransferWriters::workbookDatesPerCell_data()
{
    // The window writes the workbook from the whole table; the tool
    // writes it row by row as the transfer is laid out.
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole table") << false;
    QTest::newRow("streamed") << true;
}

// Two dates a century apart print alike in a two-digit-year format; each
// cell keeps its own date, also where the flat layout repeats a header's
// and a lot's values in the rows below.
void TestTransferWriters::workbookDatesPerCell()
{
    QFETCH(bool, streamed);
    // Both rows write the same transfer: streamed through storeWorkbook, or converted whole in the
    // flat layout and written with MakeExcelFile.
    const auto write = [streamed](const QByteArray &transfer, const QString &path, const QString &dateFormat) {
        if (streamed)
            return storeWorkbook(transfer, path, kEnglish, dateFormat);
        const TransferConversion conversion = convertTransfer(transfer, TransferLayout::Flat, kEnglish, dateFormat);
        if (!conversion.ok())
            return Result<void>(conversion.failure);
        return MakeExcelFile(conversion.table, path, kEnglish);
    };
    // With a two-digit year, 15 March 1914 and 15 March 2014 both print as 15.3.14.
    const QString twoDigitYear = QStringLiteral("d.M.yy");
    const TransferConversion shown =
        convertTransfer(readFile(kData + "century.dat"), TransferLayout::Flat, kEnglish, twoDigitYear);
    QVERIFY2(shown.ok(), qPrintable(shown.failure.text(kEnglish)));
    // cell takes the column first: B3 and B5 show the same text, though the sheet below must keep
    // their dates a century apart.
    QCOMPARE(shown.table.cells.cell(2, 3), QStringLiteral("15.3.14"));
    QCOMPARE(shown.table.cells.cell(2, 5), QStringLiteral("15.3.14"));

    const QString path = m_dir.filePath("century.xlsx");
    const Result<void> written = write(readFile(kData + "century.dat"), path, twoDigitYear);
    QVERIFY2(written.ok(), qPrintable(written.failure().text(kEnglish)));
    const Sheet sheet = readSheet(path);
    QVERIFY(sheet.parsed);
    // The spreadsheet counts days from 30 December 1899.
    const auto serial = [](QDate date) { return QString::number(QDate(1899, 12, 30).daysTo(date)); };
    const QString y1914 = serial(QDate(1914, 3, 15));
    const QString y2014 = serial(QDate(2014, 3, 15));
    const struct { const char *ref; QString value; } expected[] = {
        {"B3", y1914}, {"D3", y2014}, // the first header and its lot
        {"B4", y1914}, {"D4", y2014}, // repeated for the second tree
        {"B5", y2014}, {"D5", y1914}, // the second header and its lot
        {"B6", y2014}, {"D6", y2014}, // a second lot of that header
    };
    // Each cell must be a number with its own serial and the date format; a cell rebuilt from its
    // shown text could not tell the two years apart.
    for (const auto &e : expected) {
        const SheetCell cell = sheet.cells.value(QString::fromLatin1(e.ref));
        QVERIFY2(cell.type == u"n", e.ref);
        QVERIFY2(cell.value == e.value,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(e.ref, cell.value, e.value)));
        QVERIFY2(sheet.formatOf(cell.style) == u"m/d/yyyy", e.ref);
    }
    // C6 is checked against the shown text, not against a serial.
    QCOMPARE(sheet.cells.value("C6").value, QStringLiteral("15.3.14"));

    // A header read before its date definition keeps its text, even in
    // the date column and though a later header's date prints the same.
    const QString early = m_dir.filePath("early.xlsx");
    // The first H record comes before T,Date,3 makes its field a date, so its 15.3.14 stays text;
    // the second header's 20140315 is stored as the serial 41713.
    QVERIFY(write("H,1,15.3.14\r\nT,Date,3\r\nH,2,20140315\r\n", early, twoDigitYear).ok());
    const Sheet earlySheet = readSheet(early);
    QVERIFY(earlySheet.parsed);
    QCOMPARE(earlySheet.cells.value("A3").type, QStringLiteral("s"));
    QCOMPARE(earlySheet.cells.value("A3").value, QStringLiteral("15.3.14"));
    QCOMPARE(earlySheet.cells.value("A4").type, QStringLiteral("n"));
    QCOMPARE(earlySheet.cells.value("A4").value, y2014);
}

void TestTransferWriters::workbookTreeAfterTree_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("whole table") << false;
    QTest::newRow("streamed") << true;
}

// A tree whose lot key goes back from 1 to 0 straight after another tree
// has a sheet row of its own with its header and lot values.
void TestTransferWriters::workbookTreeAfterTree()
{
    QFETCH(bool, streamed);
    const QByteArray transfer = readFile(kData + "lot-key-back.dat");
    const QString path = m_dir.filePath("trees.xlsx");
    if (streamed) {
        QVERIFY(storeWorkbook(transfer, path, kEnglish, "d.M.yyyy").ok());
    } else {
        const TransferConversion conversion = convertTransfer(transfer, TransferLayout::Flat, kEnglish, "d.M.yyyy");
        QVERIFY(conversion.ok());
        QVERIFY(MakeExcelFile(conversion.table, path, kEnglish).ok());
    }
    const Sheet sheet = readSheet(path);
    QVERIFY(sheet.parsed);
    // Rows 3 to 6 hold the four trees in order, each with the header value 12 in A, its own plot
    // in B and its diameter in C.
    const QStringList plots{"7", "7", "8", "8"};
    const QStringList diameters{"254", "310", "199", "205"};
    for (int i = 0; i < 4; ++i) {
        const QString row = QString::number(3 + i);
        QCOMPARE(sheet.cells.value("A" + row).value, QStringLiteral("12"));
        QCOMPARE(sheet.cells.value("B" + row).value, plots[i]);
        QCOMPARE(sheet.cells.value("C" + row).value, diameters[i]);
    }
    // Exactly four tree rows: nothing is written below row 6.
    QVERIFY(!sheet.cells.contains("A7"));
}

void TestTransferWriters::headerTextsAsTyped_data()
{
    // The rows come from celltexts.h: the text, whether it becomes a number, and the value stored.
    test::addCellTextRows();
}

void TestTransferWriters::headerTextsAsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(QString, stored);
    // Stand, of type 0, takes column A with 12, and Note, of type 2, takes column B with the text
    // under test, both in row 3, the first data row.
    const QByteArray transfer = "T,Stand,0\r\nT,Note,2\r\nH,1,12," + text.toLatin1() + "\r\n";
    const TransferConversion conversion = convertTransfer(transfer, TransferLayout::Flat, kEnglish, "d.M.yyyy");
    QVERIFY(conversion.ok());
    const QString path = m_dir.filePath("typed.xlsx");
    QVERIFY(MakeExcelFile(conversion.table, path, kEnglish).ok());
    const Sheet sheet = readSheet(path);
    QVERIFY(sheet.parsed);
    QCOMPARE(sheet.cells.value("B3").type, number ? QStringLiteral("n") : QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("B3").value, stored);
}

// workbookDateColumns lists the sheet columns whose field type is 3. A field's column is its start
// plus its place: header fields starting at 1 with the date third give C (3), and lot fields
// starting at 5 with the date second give F (6). Each start stands for one names row, so a date
// first in both header starts and in all three lot starts gives 1, 1, 2, 2, 2.
void TestTransferWriters::dateColumns_data()
{
    QTest::addColumn<QStringList>("headerTypes");
    QTest::addColumn<QStringList>("lotTypes");
    QTest::addColumn<QList<int>>("headerStarts");
    QTest::addColumn<QList<int>>("lotStarts");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("third header and second lot field: C and F")
        << QStringList{"0", "1", "3", "2"} << QStringList{"0", "3"} << QList<int>{1} << QList<int>{5} << true
        << QList<int>{3, 6};
    QTest::newRow("report starts: one column per names row")
        << QStringList{"3"} << QStringList{"3"} << QList<int>{1, 1} << QList<int>{2, 2, 2} << true
        << QList<int>{1, 1, 2, 2, 2};
    // The search ends at the empty type, so the date after it is not found.
    QTest::newRow("stops at an empty type") << QStringList{"0", "", "3"} << QStringList{} << QList<int>{1}
                                           << QList<int>{} << true << QList<int>{};
    // Only the first 20 header fields are looked at, so a date as the 21st gives no column.
    QTest::newRow("a 21st header field is no date column")
        << (QStringList(20, "0") << "3") << QStringList{} << QList<int>{1} << QList<int>{} << true << QList<int>{};
    // A type that is not a number makes the call return false, and found is not compared then.
    QTest::newRow("type not a number") << QStringList{"0", "x", "3"} << QStringList{} << QList<int>{1}
                                       << QList<int>{} << false << QList<int>{};
}

void TestTransferWriters::dateColumns()
{
    QFETCH(QStringList, headerTypes);
    QFETCH(QStringList, lotTypes);
    QFETCH(QList<int>, headerStarts);
    QFETCH(QList<int>, lotStarts);
    QFETCH(bool, ok);
    QFETCH(QList<int>, columns);
    // Only the fields and their starts are set; the table has no cells.
    TransferTable table;
    for (const QString &type : headerTypes)
        table.headerFields.append({"F", type, {}});
    for (const QString &type : lotTypes)
        table.lotFields.append({"L", type, {}});
    table.headerColumnStarts = headerStarts;
    table.lotColumnStarts = lotStarts;
    QList<int> found;
    QCOMPARE(workbookDateColumns(table, &found), ok);
    if (ok)
        QCOMPARE(found, columns);
}

// Columns are lettered in base 26 with no zero digit: 26 is Z and 27 AA, 52 is AZ, 702 is ZZ and
// 703 AAA; 0 gives an empty string.
void TestTransferWriters::columnLetter_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("letters");
    const struct { int n; const char *letters; } cases[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {79, "CA"}, {702, "ZZ"}, {703, "AAA"}, {0, ""},
    };
    // Each row is named by its column number.
    for (const auto &c : cases)
        QTest::addRow("%d", c.n) << c.n << c.letters;
}

void TestTransferWriters::columnLetter()
{
    QFETCH(int, n);
    QFETCH(QString, letters);
    QCOMPARE(ColumnLetter(n), letters);
}

// The raw type copies the transfer without converting it, so a version mismatch or a malformed
// record still stores; the converted types fail with the version or transfer message, and type 7
// is no storing type at all.
void TestTransferWriters::storingWithoutWindows_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<int>("storingType");
    QTest::addColumn<QString>("message"); // empty on success; "*" for any write failure
    const QByteArray mismatch = "V,CAL 2.4.0\r\nH,k,v\r\n";
    const QString versionText = "Caliper and Pc version not compatible!\nCal v.2.4\nPc v.2.5";
    QTest::newRow("raw despite a version mismatch") << mismatch << int(storingtype::Raw) << "";
    QTest::newRow("raw despite a malformed record") << QByteArray("V,CAL25\r\n") << int(storingtype::Raw) << "";
    QTest::newRow("text: version mismatch") << mismatch << int(storingtype::Text) << versionText;
    QTest::newRow("workbook: version mismatch") << mismatch << int(storingtype::Workbook) << versionText;
    QTest::newRow("tab-separated: malformed") << QByteArray("V,CAL25\r\n") << int(storingtype::TabSeparated)
                                              << "Error on transferfile";
    QTest::newRow("no such storing type") << QByteArray() << 7 << "There is no storing type 7.";
}

void TestTransferWriters::storingWithoutWindows()
{
    QFETCH(QByteArray, transfer);
    QFETCH(int, storingType);
    QFETCH(QString, message);
    // The file is removed first, so that its existence below reflects only this row's store.
    const QString path = m_dir.filePath("stored");
    QFile::remove(path);
    const Result<void> result = storeOutput(transfer, storingType, path, kEnglish, "d.M.yyyy");
    // On success failure() words to an empty text, so every row can be compared the same way.
    QCOMPARE(result.failure().text(kEnglish), message);
    QCOMPARE(result.ok(), message.isEmpty());
    // A failed conversion writes nothing at all.
    QCOMPARE(QFile::exists(path), message.isEmpty());
    // The raw file holds the transfer's bytes as they came, malformed records included.
    if (storingType == storingtype::Raw)
        QCOMPARE(readFile(path), transfer);
}

// Laid out row by row as they are written (the command-line tool's way),
// the outputs are those of the whole table laid out first (the window's).
void TestTransferWriters::streamedAsTable_data()
{
    // The rows reach the edges of the layout: no input at all, trees or lots with no header,
    // definitions after the data, more values than names, and only definitions with an unknown X
    // record and a blank line.
    QTest::addColumn<QByteArray>("transfer");
    QTest::newRow("empty transfer") << QByteArray();
    QTest::newRow("fixture") << readFile(kData + "forest.dat");
    QTest::newRow("generated headers, lots and groups") << generatedTransfer();
    QTest::newRow("trees before any header") << QByteArray("T,A,0\r\nM,m1,0\r\nD,1,1,5\r\nD,1,1,6\r\nD,2,1,7\r\n");
    QTest::newRow("lots without a header")
        << QByteArray("E,l1,0\r\nE,l2,3\r\nW,0,0,a,20140315\r\nW,0,0,b,20140316\r\nM,m,0\r\nD,1,1,4\r\n");
    // The first header's text is stored as the date a later header renders.
    QTest::newRow("definitions after the data")
        << QByteArray("H,1,1.1.2014,x\r\nD,1,1,4\r\nT,Date,3\r\nT,B,0\r\nH,2,20140101,y\r\nD,2,1,5\r\n");
    QTest::newRow("values beyond the names")
        << QByteArray("T,A,0\r\nH,1,a,b,c,d\r\nM,m,0\r\nD,1,1,1,2,3,4\r\nH,1,e\r\nD,1,1,5\r\n");
    QTest::newRow("only definitions and other records") << QByteArray("T,A,0\r\nX,1\r\n\r\nM,m,0\r\n");
}

// The streamed text report is compared with the whole table in the report layout, and
// tab-separated text and the workbook with the flat layout. Both conversions must succeed for
// every row, the empty transfer included.
void TestTransferWriters::streamedAsTable()
{
    QFETCH(QByteArray, transfer);
    const QString dateFormat = QStringLiteral("d.M.yyyy");
    const TransferConversion report = convertTransfer(transfer, TransferLayout::Report, kEnglish, dateFormat);
    const TransferConversion flat = convertTransfer(transfer, TransferLayout::Flat, kEnglish, dateFormat);
    QVERIFY(report.ok() && flat.ok());

    QVERIFY(writeTextReport(report.table.cells, m_dir.filePath("table.TXT"), kEnglish).ok());
    QVERIFY(storeTextReport(transfer, m_dir.filePath("streamed.TXT"), kEnglish, dateFormat).ok());
    QCOMPARE(readFile(m_dir.filePath("streamed.TXT")), readFile(m_dir.filePath("table.TXT")));

    QVERIFY(writeTabSeparated(flat.table.cells, m_dir.filePath("table.CSV"), kEnglish).ok());
    QVERIFY(storeTabSeparated(transfer, m_dir.filePath("streamed.CSV"), kEnglish, dateFormat).ok());
    QCOMPARE(readFile(m_dir.filePath("streamed.CSV")), readFile(m_dir.filePath("table.CSV")));

    // The package's times differ; the sheet does not.
    QVERIFY(MakeExcelFile(flat.table, m_dir.filePath("table.xlsx"), kEnglish).ok());
    QVERIFY(storeWorkbook(transfer, m_dir.filePath("streamed.xlsx"), kEnglish, dateFormat).ok());
    const QByteArray sheet = zipEntry(m_dir.filePath("table.xlsx"), "xl/worksheets/sheet1.xml");
    // A non-empty sheet keeps two missing parts from comparing equal.
    QVERIFY(!sheet.isEmpty());
    QCOMPARE(zipEntry(m_dir.filePath("streamed.xlsx"), "xl/worksheets/sheet1.xml"), sheet);
}

// A transfer that turns out malformed after more than a megabyte of
// finished rows leaves the old file as it was.
void TestTransferWriters::streamedFailureLeavesNoFile()
{
    // 50000 short D records of 13 bytes each add 650,000 bytes after the generated transfer,
    // before the last record.
    QByteArray transfer = generatedTransfer();
    for (int i = 0; i < 50000; ++i)
        transfer += "D,9,9,1,2,3\r\n";
    // The last record carries 32 values after its two keys; with it the whole store must fail with
    // the transfer message.
    transfer += "D,9,9,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32\r\n";
    // For each converted type the earlier file must keep its three bytes, however many rows were
    // laid out before the failure.
    for (int type : {storingtype::Text, storingtype::Workbook, storingtype::TabSeparated}) {
        const QString path = m_dir.filePath(QStringLiteral("kept.%1").arg(type));
        writeFile(path, "old");
        const Result<void> result = storeOutput(transfer, type, path, kEnglish, "d.M.yyyy");
        QVERIFY(!result.ok());
        QCOMPARE(result.failure().text(kEnglish), QStringLiteral("Error on transferfile"));
        QCOMPARE(readFile(path), QByteArray("old"));
    }
    // A folder that does not exist: the conversion's failure is told first.
    const Result<void> noFolder =
        storeOutput(transfer, storingtype::TabSeparated, m_dir.filePath("no/such.CSV"), kEnglish, "d.M.yyyy");
    QCOMPARE(noFolder.failure().text(kEnglish), QStringLiteral("Error on transferfile"));
}

// QTEST_GUILESS_MAIN needs only a QCoreApplication; the moc file is included for the Q_OBJECT
// class declared in this .cpp.
QTEST_GUILESS_MAIN(TestTransferWriters)
#include "tst_transferwriters.moc"
