// The inventory cubing: diameter classes, coefficients, the results table
// and its workbook.
#include "celltexts.h"
#include "core/calc/calculationdata.h"
#include "core/calc/cubing.h"
#include "core/calc/cubingcoefficients.h"
#include "core/calc/cubingworkbook.h"
#include "core/calc/spreadsheetcell.h"
#include "core/common/textgrid.h"
#include "testhelpers_xlsx.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;
using tablovane::test::WorkbookReadBack;

namespace {

// Every date field in these tests is shown in this day-month-year form without leading zeros, so
// the stored value 20140315 appears as "15.3.2014".
const QString kDateFormat = QStringLiteral("d.M.yyyy");

// A cubing transfer: one header, lot 1 with a slope, the five measure
// fields of a cubing program (species list S1 ... S20) and `trees` as
// "form,diameter,species,height".
QByteArray cubingRaw(const QStringList &trees, const QStringList &extraDefinitions = {}, bool withLot = true)
{
    // The species list names its twenty entries S1 to S20, so a tree of species n shows as "Sn" in
    // the results, as in "S2" and "S5" of countingRules.
    QStringList species;
    for (int s = 1; s <= 20; ++s)
        species.append(QStringLiteral("S%1").arg(s));
    // The header definition Plot is followed by the two lot fields Lot and Slope; with only one
    // lot field the lot rows of the table are dropped (see countingRules).
    QStringList lines = {"V,CAL 2.5.1,C,D,0,1", "T,Plot,0,3", "E,Lot,0,2", "E,Slope,0,2"};
    // Extra T or E records come after Slope and before the measure fields. A T record here becomes
    // a further header column, so its value is the next value of the H record.
    lines += extraDefinitions;
    // The measure fields keep this order because the species must be the fourth one; with fewer
    // than four the run fails (see failures_data). Species has type code 1, which makes it a list
    // field.
    lines += {"M,Tree,0,3", "M,Form,0,1", "M,Dbh,2,3", "M,Species,1,2,0,,,,,,,," + species.join(u','),
              "M,Height,0,3", "H,0,1"};
    // Leaving out the W record gives trees with no lot record, which RunCubing refuses.
    if (withLot)
        lines.append("W,0,,1,5");
    // Trees are numbered 1, 2, 3 ... in the given order. Each D record ends with the tree number
    // and then the caller's "form,diameter,species,height" text.
    int n = 0;
    for (const QString &tree : trees)
        lines.append(QStringLiteral("D,0,0,%1,%2").arg(++n).arg(tree));
    // Lines end in CR LF, including the last one, and the text is encoded as Latin-1 to match the
    // Windows-1252 read in cube.
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// Reads the transfer as a cubing calculation and runs it with a point as the decimal separator. A
// transfer that cannot be read stops the whole run through qFatal rather than failing one test.
CubingResult cube(const QByteArray &raw, const CubingCoefficients &coefficients = {})
{
    CalculationData data;
    // This read uses Windows-1252, so any text outside Latin-1 would already have been lost in
    // cubingRaw.
    if (!readCalculationData(kCubingCalculation, raw, CodePage::Windows1252, data))
        qFatal("test transfer not read");
    return RunCubing(data, coefficients, u'.', kDateFormat);
}

// Cells are addressed column first and counted from 1. Trailing empty cells are cut so that
// expectations can leave them out, and an all-empty row gives "".
QString rowText(const TextGrid &table, int row)
{
    QStringList cells;
    for (int c = 1; c <= table.columnCount(); ++c)
        cells.append(table.cell(c, row));
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

// The coefficients are keyed by diameter class, then form. They are written with commas, a point,
// and padding spaces, and the results table shows all of them as trimmed point decimals ("43.73",
// "56.43", "512.5", "4906.00").
CubingCoefficients fixtureCoefficients()
{
    CubingCoefficients coefficients;
    coefficients.setText(1, 1, QStringLiteral("43,73"));
    coefficients.setText(2, 1, QStringLiteral(" 56.43 "));
    coefficients.setText(16, 2, QStringLiteral("512,5"));
    coefficients.setText(61, 1, QStringLiteral("4906,00"));
    return coefficients;
}

// Loads the fixture into the caller's data, because the workbook tests need its measureDefCount.
// The run then uses a comma as the separator, unlike cube.
CubingResult fixtureResult(CalculationData &data)
{
    if (!LoadCalculationData(kCubingCalculation, QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw"),
                             CodePage::Windows1252, data))
        qFatal("fixture not read");
    return RunCubing(data, fixtureCoefficients(), u',', kDateFormat);
}

} // namespace

class TestCubing : public QObject
{
    Q_OBJECT

private slots:
    void diameterClass_data();
    void diameterClass();
    void normalizeDecimal_data();
    void normalizeDecimal();
    void coefficientFile();
    void fieldDisplay_data();
    void fieldDisplay();
    void resultsTableRowByRow();
    void meanHeight_data();
    void meanHeight();
    void countingRules();
    void onlyEightColumns();
    void failures_data();
    void failures();
    void countLimit();
    void workbookCellsAndFormulas();
    void workbookBordersAndLayout();
    void workbookPicture();
    void workbookWithoutPicture();
    void workbookCannotBeWritten();
    void workbookColumnsFollowMeasureFields();
    void headerTextsAsTyped_data();
    void headerTextsAsTyped();
};

// The class is the diameter in whole centimetres minus 9, clamped to 1..61. The rows show halves
// going to the even centimetre: 685 mm is 68.5 cm, which rounds to 68, giving class 59; 695 mm is
// 69.5 cm, which rounds to 70, giving class 61.
void TestCubing::diameterClass_data()
{
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("diameterClass");
    QTest::newRow("50") << 50 << 1;
    QTest::newRow("105 rounds to 10") << 105 << 1;
    QTest::newRow("106") << 106 << 2;
    QTest::newRow("115 rounds to 12") << 115 << 3;
    QTest::newRow("125 rounds to 12") << 125 << 3;
    QTest::newRow("685") << 685 << 59;
    QTest::newRow("694") << 694 << 60;
    QTest::newRow("695") << 695 << 61;
    // Negative diameters fall to the lowest class and are not refused. Only values above 32767
    // give no class.
    QTest::newRow("negative") << -40 << 1;
    QTest::newRow("32767") << 32767 << 61;
    QTest::newRow("32768 does not fit") << 32768 << 0;
}

void TestCubing::diameterClass()
{
    QFETCH(int, diameter);
    QFETCH(int, diameterClass);
    // value_or(0) turns "no class" into 0, which no valid diameter ever yields.
    QCOMPARE(DiameterClass(diameter).value_or(0), diameterClass);
}

// Only the first separator is turned into a point and the text is trimmed. A point already in the
// text stays as it is, whatever the separator.
void TestCubing::normalizeDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("comma locale") << "12,5" << "," << "12.5";
    QTest::newRow("trimmed") << "  7,25 " << "," << "7.25";
    QTest::newRow("first only") << "1,2,3" << "," << "1.2,3";
    QTest::newRow("point in comma locale") << "12.5" << "," << "12.5";
    QTest::newRow("point locale") << "12.5" << "." << "12.5";
    QTest::newRow("empty") << "" << "," << "";
}

void TestCubing::normalizeDecimal()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, normalized);
    // Only the first character of the separator column is passed on. Every row gives a
    // one-character, non-empty separator.
    QCOMPARE(NormalizeDecimal(text, separator.front()), normalized);
}

// In the coefficient file, line n holds class n, with up to six semicolon-separated values, one
// for each form 1 to 6. An empty value leaves that cell empty.
void TestCubing::coefficientFile()
{
    QByteArray file = "12.5;11;10.75;;9;8\r\n\r\n1;2;3;4;5;6;7\r\n";
    for (int row = 4; row <= 62; ++row)
        file += QByteArray::number(row) + "\r\n";
    const CubingCoefficients table = parseCubicFile(file);
    QCOMPARE(table.text(1, 1), QStringLiteral("12.5"));
    QCOMPARE(table.text(1, 3), QStringLiteral("10.75"));
    QCOMPARE(table.text(1, 4), QString());
    QCOMPARE(table.text(1, 6), QStringLiteral("8"));
    QCOMPARE(table.text(2, 1), QString()); // an empty line sets nothing
    QCOMPARE(table.text(3, 6), QStringLiteral("6")); // the seventh value is ignored
    QCOMPARE(table.text(61, 1), QStringLiteral("61")); // line 62 is ignored

    CubingCoefficients edited = table;
    edited.setText(2, 2, QStringLiteral("3,5"));
    // Even with a comma as the separator, the stored "3,5" comes out of formatCubicFile as "3.5",
    // and empty cells still get their five semicolons.
    const QByteArray written = formatCubicFile(edited, u',');
    const QList<QByteArray> lines = written.split('\n');
    // There are 61 lines, each ending in CR LF. Splitting on LF leaves each piece with its CR and
    // adds one empty piece after the last line.
    QCOMPARE(lines.size(), 62); // 61 lines and the end after the last CR LF
    QVERIFY(written.endsWith("\r\n"));
    QCOMPARE(lines[0], QByteArray("12.5;11;10.75;;9;8\r"));
    QCOMPARE(lines[1], QByteArray(";3.5;;;;\r"));
    // The round trip gives back the edited table, except that the comma in "3,5" is now a point.
    QCOMPARE(parseCubicFile(written), [&] {
        CubingCoefficients expected = edited;
        expected.setText(2, 2, QStringLiteral("3.5"));
        return expected;
    }());
}

// Type code 3 is a date written as yyyymmdd, type code 1 is a position in the value list, and type
// code 0 is shown as typed. Months and days that overflow roll forward: month 13 of 2014 becomes
// January 2015.
void TestCubing::fieldDisplay_data()
{
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<bool>("list");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown"); // "!" when it cannot be shown

    QTest::newRow("date") << 3 << false << "20140315" << "15.3.2014";
    QTest::newRow("month 13 rolls into the next year") << 3 << false << "20141301" << "1.1.2015";
    QTest::newRow("day 32 rolls into the next month") << 3 << false << "20140132" << "1.2.2014";
    QTest::newRow("date with a letter") << 3 << false << "2014O315" << "!";
    QTest::newRow("date stored as 0") << 3 << false << "0" << "!";
    QTest::newRow("list entry 2") << 1 << true << "2" << "Spruce";
    QTest::newRow("list position 0") << 1 << true << "0" << "!";
    QTest::newRow("list position 21") << 1 << true << "21" << "!";
    QTest::newRow("list position not a number") << 1 << true << "two" << "!";
    QTest::newRow("plain value") << 0 << false << "North 7" << "North 7";
}

void TestCubing::fieldDisplay()
{
    QFETCH(int, typeCode);
    QFETCH(bool, list);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    FieldDef def;
    def.typeCode = qint16(typeCode);
    // Every list entry is first a single space. Only positions 1 and 2 get names, and the value
    // "2" shows entry index 1, so positions count from 1.
    def.valueList.fill(QStringLiteral(" "));
    if (list) {
        def.valueList[0] = QStringLiteral("Pine");
        def.valueList[1] = QStringLiteral("Spruce");
    }
    // value_or maps "cannot be shown" to "!", which no valid entry in this table produces.
    QCOMPARE(displayFieldValue(def, value, kDateFormat).value_or(QStringLiteral("!")), shown);
}

// Each header/lot block is an underscore line, the header titles and values, the lot titles and
// values, and then one table per species. Each table has a title row, its data rows and a Total
// row, with two empty rows between tables.
void TestCubing::resultsTableRowByRow()
{
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QVERIFY(result.ok);
    // A line of 79 underscores, the same count as the columns A to CA that the workbook widens.
    const QString line(79, u'_');
    const QString titles = QStringLiteral("Forma|Diametro|Nº DE ARBOLES|ESPECIE|COEF|Altura|VOLUMEN TOTAL");
    const QMap<int, QString> expected = {
        {4, line},
        {6, "Plot|Owner|Date"},
        {7, "1|South|15.3.2014"},
        {8, "Lot|Slope"},
        {9, "1|12"},
        {12, titles},
        {13, "1|10|2|Pine|43.73|150"},
        {14, "1|11|1|Pine|56.43|160"},
        {15, "Total"},
        {18, titles},
        {19, "2|25|1|Beech|512.5|200"},
        {20, "Total"},
        {23, line},
        {25, "Plot|Owner|Date"},
        {26, "1|South|15.3.2014"},
        {27, "Lot|Slope"},
        {28, "2|8"},
        {31, titles},
        {32, "3|40|2|Oak||212"},
        {33, "Total"},
        {36, line},
        {38, "Plot|Owner|Date"},
        {39, "2|North|1.1.2015"},
        {40, "Lot|Slope"},
        {41, "2|7"},
        {44, titles},
        {45, "1|70|1|Pine|4906.00|0"},
        {46, "Total"},
    };
    // The table is eight columns wide while the species tables fill only seven. The eighth column
    // carries header values (see onlyEightColumns).
    QCOMPARE(result.table.columnCount(), 8);
    QCOMPARE(result.table.rowCount(), 47);
    for (int row = 1; row <= result.table.rowCount(); ++row)
        QCOMPARE(rowText(result.table, row), expected.value(row));
    // hdrRows and totRows pair up by index, as the title and total rows of each species table. The
    // workbook writer takes its borders and sum ranges from them.
    QCOMPARE(result.hdrRows, QList<int>({12, 18, 31, 44}));
    QCOMPARE(result.totRows, QList<int>({15, 20, 33, 46}));
}

void TestCubing::meanHeight_data()
{
    QTest::addColumn<QStringList>("trees");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("height");
    QTest::newRow("15 and 16 give 16") << QStringList{"1,200,1,15", "1,200,1,16"} << "2" << "16";
    QTest::newRow("14 and 15 give 14") << QStringList{"1,200,1,14", "1,200,1,15"} << "2" << "14";
    QTest::newRow("no heights") << QStringList{"1,200,1,0", "1,200,1,0"} << "2" << "0";
    QTest::newRow("unmeasured heights do not count") << QStringList{"1,200,1,0", "1,200,1,9", "1,200,1,0"} << "3"
                                                     << "9";
}

void TestCubing::meanHeight()
{
    QFETCH(QStringList, trees);
    QFETCH(QString, count);
    QFETCH(QString, height);
    const CubingResult result = cube(cubingRaw(trees));
    QVERIFY(result.ok);
    QCOMPARE(result.hdrRows.size(), 1);
    // With one species table, its only data row lies directly below the title row. Column 3 holds
    // the tree count and column 6 the mean height.
    const int row = result.hdrRows.first() + 1;
    QCOMPARE(result.table.cell(3, row), count);
    QCOMPARE(result.table.cell(6, row), height);
}

void TestCubing::countingRules()
{
    CubingCoefficients coefficients;
    // Class 11 (200 mm) with form 2 is the only coefficient. Species plays no part in the key, so
    // only the S5 row of form 2, 200 mm shows 7.5.
    coefficients.setText(11, 2, QStringLiteral("7.5"));
    // A tree of form 0 is not counted; species 5 comes after species 2;
    // within a species the rows go by class, then form.
    CubingResult result = cube(cubingRaw({"2,200,5,10", "0,200,2,10", "2,300,2,10", "1,300,2,10", "1,200,2,10"}),
                               coefficients);
    QVERIFY(result.ok);
    QCOMPARE(result.hdrRows.size(), 2);
    const int first = result.hdrRows[0];
    QCOMPARE(rowText(result.table, first + 1), QStringLiteral("1|20|1|S2||10"));
    QCOMPARE(rowText(result.table, first + 2), QStringLiteral("1|30|1|S2||10"));
    QCOMPARE(rowText(result.table, first + 3), QStringLiteral("2|30|1|S2||10"));
    // The total row follows the three S2 data rows directly.
    QCOMPARE(result.totRows[0], first + 4);
    QCOMPARE(rowText(result.table, result.hdrRows[1] + 1), QStringLiteral("2|20|1|S5|7.5|10"));

    // A lot whose first tree has form 0 gives no rows at all.
    result = cube(cubingRaw({"0,200,1,10", "1,200,1,10"}));
    QVERIFY(result.ok);
    QCOMPARE(result.table.rowCount(), 0);
    QVERIFY(result.hdrRows.isEmpty());

    // Lot rows need at least two lot fields.
    result = cube(cubingRaw({"1,200,1,10"}));
    QCOMPARE(rowText(result.table, 8), QStringLiteral("Lot|Slope"));
    QByteArray oneLotField = cubingRaw({"1,200,1,10"});
    // Without Slope only one lot field is left. The two lot rows disappear, and the first species
    // table moves up from row 12 to row 10.
    result = cube(oneLotField.replace("E,Slope,0,2\r\n", ""));
    QVERIFY(result.ok);
    QCOMPARE(rowText(result.table, 8), QString());
    QCOMPARE(result.hdrRows.first(), 10);
}

// Plot plus the nine fields H2 to H10 make ten header fields, but the table stays eight columns
// wide.
void TestCubing::onlyEightColumns()
{
    QStringList definitions;
    for (int i = 2; i <= 10; ++i)
        definitions.append(QStringLiteral("T,H%1,0,3").arg(i));
    // The header values of a ten-field program: only the first eight appear.
    QByteArray raw = cubingRaw({"1,200,1,10"}, definitions);
    // Plot takes the value 1, and "a" to "i" go to H2 to H10.
    raw.replace("H,0,1\r\n", "H,0,1,a,b,c,d,e,f,g,h,i\r\n");
    const CubingResult result = cube(raw);
    QVERIFY(result.ok);
    QCOMPARE(result.table.columnCount(), 8);
    QCOMPARE(rowText(result.table, 6), QStringLiteral("Plot|H2|H3|H4|H5|H6|H7|H8"));
    QCOMPARE(rowText(result.table, 7), QStringLiteral("1|a|b|c|d|e|f|g"));
}

// Each reason is the second line of the English failure text, after "Error on transferfile".
void TestCubing::failures_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("reason"); // the line below "Error on transferfile"
    const QString prefix = QStringLiteral("Trozal cannot be calculated: ");
    const QString tree = prefix + QStringLiteral("tree 1 of lot 1 of header 1 has form %1, diameter %2 mm and species "
                                                 "%3; Trozal takes forms 1 to 6, diameters up to 32767 mm and "
                                                 "species 1 to 20.");
    // The first tree is checked against form 1..6, species 1..20 and diameter up to 32767. The
    // same message reports whichever of the three is out of range.
    QTest::newRow("species 21") << cubingRaw({"1,200,21,10"}) << tree.arg(1).arg(200).arg(21);
    QTest::newRow("species 0") << cubingRaw({"1,200,0,10"}) << tree.arg(1).arg(200).arg(0);
    QTest::newRow("form 7") << cubingRaw({"7,200,1,10"}) << tree.arg(7).arg(200).arg(1);
    QTest::newRow("diameter beyond 16 bits") << cubingRaw({"1,32768,1,10"}) << tree.arg(1).arg(32768).arg(1);
    QTest::newRow("lot without a W record") << cubingRaw({"1,200,1,10"}, {}, false)
                                            << prefix + "lot 1 of header 1 has trees but no lot record.";
    const QString field = prefix + QStringLiteral("field 2 of header 1 is not a date or not an entry of its list.");
    // Owner is a list field (type code 1) after Plot, so the header value 21 is checked as a list
    // position and refused.
    QByteArray list = cubingRaw({"1,200,1,10"}, {"T,Owner,1,5,0,,,,,,,North,South"});
    QTest::newRow("list value 3 of a 20-entry list is fine, 21 is not")
        << list.replace("H,0,1\r\n", "H,0,1,21\r\n") << field;
    // Date is a type-3 header field whose value contains a letter, so it is not a date.
    QByteArray date = cubingRaw({"1,200,1,10"}, {"T,Date,3,8"});
    QTest::newRow("date not a number") << date.replace("H,0,1\r\n", "H,0,1,20X40301\r\n") << field;
    // Seen is a type-3 lot field, the third after Lot and Slope. The W record gives it "2014",
    // which the run refuses as a date.
    QByteArray lotDate = cubingRaw({"1,200,1,10"}, {"E,Seen,3,8"});
    QTest::newRow("lot date not a number")
        << lotDate.replace("W,0,,1,5\r\n", "W,0,,1,5,2014\r\n")
        << prefix + "lot field 3 of lot 1 of header 1 is not a date or not an entry of its list.";
    QByteArray fewFields = cubingRaw({"1,200,1,10"});
    // Turning two M records into X records leaves only Tree, Form and Dbh as measure fields.
    QTest::newRow("fewer than four measure fields")
        << fewFields.replace("M,Species", "X,Species").replace("M,Height", "X,Height")
        << prefix + "the transfer has fewer than 4 measure fields; the fourth names the species.";
}

void TestCubing::failures()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, reason);
    const CubingResult result = cube(raw);
    QVERIFY(!result.ok);
    QCOMPARE(result.failure.text(Language::English), QStringLiteral("Error on transferfile\n") + reason);
}

// The data is built directly, without a transfer. The lot gets a field value, and four empty
// measure definitions make values index 3 the species.
void TestCubing::countLimit()
{
    CalculationData data;
    data.lot(1, 1).setValue(1, QStringLiteral("1"));
    for (int s = 1; s <= 4; ++s)
        data.appendMeasureDef(FieldDef());
    // Values index 1 is the form, 2 the diameter and 3 the species. The height stays 0, so only
    // the count of trees in one species, form and class can overflow.
    for (int r = 1; r <= 32767; ++r) {
        MeasureRecord &tree = data.measureSlot(1, 1, r);
        tree.values[1] = 1;
        tree.values[2] = 200;
        tree.values[3] = 1;
    }
    CubingResult result = RunCubing(data, {}, u'.', kDateFormat);
    QVERIFY(result.ok);
    // 32767 identical trees, the largest value a signed 16-bit count holds, are still accepted and
    // counted.
    QCOMPARE(result.table.cell(3, result.hdrRows.first() + 1), QStringLiteral("32767"));
    // One more tree of the same kind pushes the count past 32767, and the run is refused.
    MeasureRecord &oneMore = data.measureSlot(1, 1, 32768);
    oneMore.values[1] = 1;
    oneMore.values[2] = 200;
    oneMore.values[3] = 1;
    const CubingResult refused = RunCubing(data, {}, u'.', kDateFormat);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.failure.text(Language::English),
             QStringLiteral("Error on transferfile\nTrozal cannot be calculated: lot 1 of header 1 has more than 32767 "
                            "trees of one species, form and class, or their heights add up to too much."));
}

// The sheet is written from the fixture results with the picture file from the build directory. It
// is then read back from the file to check the cell types, texts and formulas.
void TestCubing::workbookCellsAndFormulas()
{
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cubing.xlsx"));
    QVERIFY(WriteCubingWorkbook(result, data.measureDefCount(), QStringLiteral(TABLOVANE_BIN_DIR "/Pelmar.jpg"), path));
    const WorkbookReadBack book(path);
    QVERIFY(book.ok());
    QCOMPARE(book.package().worksheets().size(), 1);
    QCOMPARE(book.package().worksheets().first().name, QStringLiteral("Calliper"));
    const auto cells = book.cells(0);

    QCOMPARE(book.text(0, "A3"), QStringLiteral("Cubicación Forestal Selvarion"));
    QCOMPARE(book.text(0, "A4"), QString(79, u'_'));
    // Rows 1 and 2 hold no cells; the picture is placed over them (see workbookPicture).
    QVERIFY(!cells.contains("A1") && !cells.contains("A2"));
    // Numbers are numbers, texts are texts.
    QCOMPARE(cells["B13"].type, QString());
    QCOMPARE(cells["B13"].value, QStringLiteral("10"));
    QCOMPARE(cells["E13"].value, QStringLiteral("43.73"));
    QCOMPARE(cells["A7"].value, QStringLiteral("1"));
    QVERIFY(cells["D13"].type == QLatin1String("s") || cells["D13"].type == QLatin1String("inlineStr"));
    QCOMPARE(book.text(0, "D13"), QStringLiteral("Pine"));
    QCOMPARE(book.text(0, "C7"), QStringLiteral("15.3.2014"));
    QCOMPARE(book.text(0, "A15"), QStringLiteral("Total"));
    QVERIFY(cells["E32"].value.isEmpty()); // an empty coefficient leaves the cell empty
    // Volumes: trees x coefficient x height of the same row, with the result stored.
    QCOMPARE(cells["G13"].formula, QStringLiteral("$C13*$E13*$F13"));
    // The formula result is stored with the cell: 2 trees x 43.73 x 150 = 13119.
    QCOMPARE(cells["G13"].value.toDouble(), 2 * 43.73 * 150);
    QCOMPARE(cells["G14"].formula, QStringLiteral("$C14*$E14*$F14"));
    QCOMPARE(cells["G19"].formula, QStringLiteral("$C19*$E19*$F19"));
    // Totals: the data rows of the table above.
    QCOMPARE(cells["C15"].formula, QStringLiteral("SUM(C13:C14)"));
    QCOMPARE(cells["C15"].value, QStringLiteral("3"));
    QCOMPARE(cells["G15"].formula, QStringLiteral("SUM(G13:G14)"));
    // 13119 + 56.43 x 160 (9028.8) = 22147.8.
    QCOMPARE(cells["G15"].value.toDouble(), 2 * 43.73 * 150 + 56.43 * 160);
    QCOMPARE(cells["C20"].formula, QStringLiteral("SUM(C19:C19)"));
    QCOMPARE(cells["G46"].formula, QStringLiteral("SUM(G45:G45)"));
    // The height column is not summed. The title rows and column H get no formula when there are
    // five measure fields.
    QVERIFY(!cells["F15"].hasFormula && !cells["G12"].hasFormula && !cells["H13"].hasFormula);
    int formulas = 0;
    for (const WorksheetCell &cell : cells)
        formulas += cell.hasFormula ? 1 : 0;
    // There are five data rows (13, 14, 19, 32, 45) and four tables, each with a C and a G sum, so
    // 5 + 8 = 13 formulas.
    QCOMPARE(formulas, 5 + 4 * 2); // one volume per data row, two sums per table
}

void TestCubing::workbookBordersAndLayout()
{
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cubing.xlsx"));
    QVERIFY(WriteCubingWorkbook(result, data.measureDefCount(), QStringLiteral(TABLOVANE_BIN_DIR "/Pelmar.jpg"), path));
    const WorkbookReadBack book(path);
    const auto cells = book.cells(0);
    // Every cell of A(title row) to G(total row) has thin lines on all sides,
    // the empty ones too; nothing outside a table has.
    for (int i = 0; i < result.hdrRows.size(); ++i) {
        for (int row = result.hdrRows[i]; row <= result.totRows[i]; ++row) {
            for (int column = 1; column <= 7; ++column) {
                const QString address = cellName(column, row);
                QVERIFY2(cells.contains(address), qPrintable(address));
                QVERIFY2(book.style(cells[address].style).boxed(), qPrintable(address));
            }
            if (cells.contains(cellName(8, row)))
                QVERIFY(!book.style(cells[cellName(8, row)].style).boxed());
        }
    }
    // The lot value row and the empty rows between tables stay outside any box; row 16 is not
    // written at all.
    QVERIFY(!book.style(cells["A9"].style).boxed());
    QVERIFY(!cells.contains("A16"));
    // Left alignment everywhere, the title in italic 16 point.
    for (const WorksheetCell &cell : cells)
        QCOMPARE(book.style(cell.style).horizontal, QStringLiteral("left"));
    QVERIFY(book.style(cells["A3"].style).italic);
    QCOMPARE(book.style(cells["A3"].style).fontSize, 16.0);

    // The widths come from the sheet XML itself, since the read-back helper gives no widths. A col
    // element covering several columns fills each one.
    const QString sheet = QString::fromUtf8(book.sheetXml(0));
    QVERIFY(sheet.contains(QStringLiteral("showGridLines=\"0\"")));
    // Widths: A to CA 13 wide, C 15 and G 15.3 (stored with the cell padding).
    static const QRegularExpression colPattern(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    QMap<int, double> widths;
    for (auto match = colPattern.globalMatch(sheet); match.hasNext();) {
        const auto m = match.next();
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            widths.insert(c, m.captured(3).toDouble());
    }
    QCOMPARE(widths.size(), 79);
    // The stored width is the typed width plus about 0.7 of padding: 13 gives 13.7, 15 gives 15.7
    // and 15.3 gives 16.0.
    QCOMPARE(qRound(widths[1] * 10), 137);  // 13
    QCOMPARE(qRound(widths[3] * 10), 157);  // 15
    QCOMPARE(qRound(widths[7] * 10), 160);  // 15.3
    QCOMPARE(qRound(widths[79] * 10), 137); // CA
}

void TestCubing::workbookPicture()
{
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cubing.xlsx"));
    const CubingWorkbookResult written =
        WriteCubingWorkbook(result, data.measureDefCount(), QStringLiteral(TABLOVANE_BIN_DIR "/Pelmar.jpg"), path);
    QVERIFY(written);
    QVERIFY(!written.pictureMissing);
    const WorkbookReadBack book(path);
    QVERIFY(book.package().contains(QStringLiteral("xl/media/image1.jpeg")));
    const QString drawing = QString::fromUtf8(book.package().entry(QStringLiteral("xl/drawings/drawing1.xml")));
    // 280 pt (373 px) from the left edge: 71 px into column D after A, B
    // (96 px) and C (110 px); 9.75 pt plus 0.17 of the 36 pt height down
    // (21 px): 1 px into row 2. The picture is 0.83 of 200 x 48 px.
    auto number = [&](const QString &pattern) {
        const auto match = QRegularExpression(pattern).match(drawing);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    };
    // 9525 EMU make one pixel at 96 dpi, so the anchor offsets and sizes divide down to pixels.
    constexpr double emuPerPixel = 9525;
    // Anchor columns and rows count from 0, so column 3 is D and row 1 is row 2.
    QCOMPARE(number(QStringLiteral("<xdr:from><xdr:col>(\\d+)</xdr:col>")), 3);
    QVERIFY(qAbs(number(QStringLiteral("<xdr:from><xdr:col>\\d+</xdr:col><xdr:colOff>(\\d+)")) / emuPerPixel - 71) <= 1);
    QCOMPARE(number(QStringLiteral("<xdr:from>.*?<xdr:row>(\\d+)</xdr:row>")), 1);
    QVERIFY(qAbs(number(QStringLiteral("<xdr:from>.*?<xdr:rowOff>(\\d+)")) / emuPerPixel - 1) <= 1);
    // The picture size is 0.83 of 200 x 48 px, which is 166 x 39.84 px. One pixel of tolerance
    // allows for rounding to whole EMU.
    QVERIFY(qAbs(number(QStringLiteral("<a:ext cx=\"(\\d+)\"")) / emuPerPixel - 166) <= 1);
    QVERIFY(qAbs(number(QStringLiteral("<a:ext cx=\"\\d+\" cy=\"(\\d+)\"")) / emuPerPixel - 39.84) <= 1);
}

void TestCubing::workbookWithoutPicture()
{
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cubing.xlsx"));
    // A missing picture does not stop the workbook. The result reports pictureMissing, and the
    // sheet is still written without the image.
    const CubingWorkbookResult written =
        WriteCubingWorkbook(result, data.measureDefCount(), dir.filePath(QStringLiteral("missing.jpg")), path);
    QVERIFY(written);
    QVERIFY(written.pictureMissing);
    const WorkbookReadBack book(path);
    QVERIFY(book.ok());
    QVERIFY(!book.package().contains(QStringLiteral("xl/media/image1.jpeg")));
    QCOMPARE(book.text(0, "A3"), QStringLiteral("Cubicación Forestal Selvarion"));
}

void TestCubing::workbookCannotBeWritten()
{
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QTemporaryDir dir;
    // A folder path, which is not a writable file, fails with a non-empty error text.
    const CubingWorkbookResult intoFolder = WriteCubingWorkbook(result, 5, QString(), dir.path());
    QVERIFY(!intoFolder);
    QVERIFY(!intoFolder.error.isEmpty());
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/cubing.xlsx"));
    QVERIFY(!WriteCubingWorkbook(result, 5, QString(), nowhere));
    // A path in missing folders fails too, and no file is left behind.
    QVERIFY(!QFile::exists(nowhere));
}

void TestCubing::workbookColumnsFollowMeasureFields()
{
    // Up to five measure fields the tables end at G. From six on, the last column is the field
    // count plus 2, so 31 fields reach column 33.
    QCOMPARE(cubingLastColumn(4), 7);
    QCOMPARE(cubingLastColumn(5), 7);
    QCOMPARE(cubingLastColumn(6), 8);
    QCOMPARE(cubingLastColumn(31), 33);
    // With a sixth measure field the tables reach column H, which gets the
    // same volume formula.
    CalculationData data;
    const CubingResult result = fixtureResult(data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cubing.xlsx"));
    // The measure field count is passed in directly, so the fixture results are written as if they
    // had six fields.
    QVERIFY(WriteCubingWorkbook(result, 6, QString(), path));
    const auto cells = WorkbookReadBack(path).cells(0);
    QCOMPARE(cells["H13"].formula, QStringLiteral("$C13*$E13*$F13"));
    // The total row sums only C and G, so column H gets a box but no sum.
    QVERIFY(!cells["H15"].hasFormula);
    QVERIFY(cells.contains("H12"));
}

void TestCubing::headerTextsAsTyped_data()
{
    // The rows come from the shared celltexts helper: the typed text, whether it should be stored
    // as a number, and the stored form.
    test::addCellTextRows();
}

void TestCubing::headerTextsAsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(QString, stored);
    // Note is a type-0 header field after Plot, so the typed text becomes the value in column 2 of
    // the header value row (row 7).
    QByteArray raw = cubingRaw({"1,250,1,150"}, {"T,Note,0"});
    raw.replace("H,0,1\r\n", "H,0,1," + text.toLatin1() + "\r\n");
    const CubingResult result = cube(raw);
    QVERIFY(result.ok);
    QCOMPARE(result.table.cell(2, 7), text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.xlsx"));
    QVERIFY(WriteCubingWorkbook(result, 5, QStringLiteral(TABLOVANE_BIN_DIR "/Pelmar.jpg"), path));
    const WorkbookReadBack book(path);
    const auto cells = book.cells(0);
    // A numeric cell has no type or type "n". A text cell is compared through its shared or inline
    // string.
    QCOMPARE(cells["B7"].type.isEmpty() || cells["B7"].type == u"n", number);
    QCOMPARE(number ? cells["B7"].value : book.text(0, "B7"), stored);
}

QTEST_GUILESS_MAIN(TestCubing)
#include "tst_cubing.moc"
