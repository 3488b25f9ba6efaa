// Conversion of received transfers: record grammar, both layouts, value
// rendering, the version check and every failure of the transfer.
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferwriters.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

// Lets TransferLayout be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(tablovane::TransferLayout)

namespace {

// Fixtures and their reference outputs are read from here. kFinnishDates is the date format used
// when a test gives none.
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA "/transfer/");
const QString kFinnishDates = QStringLiteral("d.M.yyyy");
constexpr Language kEnglish = Language::English;

// Rows of a table as "cell|cell|..." with every column, for comparisons.
QStringList rowsOf(const TextGrid &grid)
{
    // Rows and columns count from 1. Every column is joined, so empty cells still show: "KOLVEX
    // TABLOVANE||" is a title row in a table of three columns.
    QStringList rows;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= grid.columnCount(); ++c)
            cells.append(grid.cell(c, r));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// A count of zero or less gives an empty array.
QByteArray repeated(const QByteArray &text, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Defaults to the flat layout, English and d.M.yyyy, so most cases pass only the transfer.
TransferConversion convert(const QByteArray &transfer, TransferLayout layout = TransferLayout::Flat,
                           Language language = kEnglish, const QString &dateFormat = kFinnishDates)
{
    return convertTransfer(transfer, layout, language, dateFormat);
}

} // namespace

class TestTransferConversion : public QObject
{
    Q_OBJECT
private slots:
    void fixtureLayouts_data();
    void fixtureLayouts();
    void fixtureDefinitions();
    void treeAfterTreeFixture();
    void shapes_data();
    void shapes();
    void rendering_data();
    void rendering();
    void versions_data();
    void versions();
    void failures_data();
    void failures();
    void linesEndingWithLfAlone_data();
    void linesEndingWithLfAlone();
};

// The forest transfer holds two headers (the second with the key of the
// trees before it), three lots (one in the "Ò" letter), three groups of
// trees, lists with a caliper letter and dates with a month carried over.
void TestTransferConversion::fixtureLayouts_data()
{
    QTest::addColumn<TransferLayout>("layout");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QList<int>>("headerStarts");
    QTest::addColumn<QList<int>>("lotStarts");
    // The report lists one lot start for each of the fixture's three lots, all at column 5. The
    // flat layout holds a single lot start.
    QTest::newRow("report") << TransferLayout::Report << "forest-report.txt" << QList<int>{1}
                            << QList<int>{5, 5, 5};
    QTest::newRow("flat") << TransferLayout::Flat << "forest-flat.csv" << QList<int>{1} << QList<int>{5};
}

void TestTransferConversion::fixtureLayouts()
{
    QFETCH(TransferLayout, layout);
    QFETCH(QString, reference);
    QFETCH(QList<int>, headerStarts);
    QFETCH(QList<int>, lotStarts);
    const TransferConversion result = convert(readFile(kData + "forest.dat"), layout);
    QVERIFY2(result.ok(), qPrintable(result.failure.text(kEnglish)));
    QCOMPARE(result.table.headerColumnStarts, headerStarts);
    QCOMPARE(result.table.lotColumnStarts, lotStarts);

    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    // The report is written as a text report and the flat table as tab-separated values. Each is
    // compared byte for byte with its reference file.
    const Result<void> written = layout == TransferLayout::Report
                                             ? writeTextReport(result.table.cells, out, kEnglish)
                                             : writeTabSeparated(result.table.cells, out, kEnglish);
    QVERIFY(written.ok());
    QCOMPARE(readFile(out), readFile(kData + reference));
}

void TestTransferConversion::fixtureDefinitions()
{
    const TransferTable table = convert(readFile(kData + "forest.dat")).table;
    QCOMPARE(table.headerFields.size(), 4);
    QCOMPARE(table.lotFields.size(), 2);
    QCOMPARE(table.measureFields.size(), 3);
    // A blank entry is packed out; the caliper's letter code is mapped back.
    QCOMPARE(table.headerFields[1].valueList, (QStringList{"Valtio", QString::fromUtf8("Yhtiö"), "Yksityinen"}));
    // The third header field has type 3, a date (the date cases below use type 3), and carries no
    // value list.
    QCOMPARE(table.headerFields[2].typeText, "3");
    QVERIFY(!table.headerFields[2].hasValueList());
    QCOMPARE(table.measureFields[0].valueList, (QStringList{QString::fromUtf8("Mänty"), "Kuusi", "Koivu"}));
    // The lot date of the third tree's row, month 13 carried into January.
    QCOMPARE(table.cells.cell(6, 5), "1.1.2015");
    // table.dates runs in parallel with the cells and holds an invalid QDate wherever the cell is
    // not a date. firstDate and lastDate bound every date in the table.
    QCOMPARE(table.dates.at(6, 5), QDate(2015, 1, 1));
    QVERIFY(!table.dates.at(5, 5).isValid());
    QCOMPARE(table.firstDate, QDate(2014, 3, 15));
    QCOMPARE(table.lastDate, QDate(2015, 1, 1));
}

// Trees whose lot key goes back from 1 to 0 without a lot record between
// them: every tree keeps a row of its own in the flat layout, as in the
// report, with the header and lot values of the row above.
void TestTransferConversion::treeAfterTreeFixture()
{
    const QByteArray transfer = readFile(kData + "lot-key-back.dat");
    const TransferConversion flat = convert(transfer, TransferLayout::Flat);
    QVERIFY2(flat.ok(), qPrintable(flat.failure.text(kEnglish)));
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(writeTabSeparated(flat.table.cells, out, kEnglish).ok());
    QCOMPARE(readFile(out), readFile(kData + "lot-key-back-flat.csv"));

    // The report holds the same four trees: the rows under each row of
    // measure names, up to the next empty row.
    const TransferConversion report = convert(transfer, TransferLayout::Report);
    QVERIFY(report.ok());
    QStringList trees;
    bool underNames = false;
    // In the report each group of trees sits under a row that starts with the measure name "Dia"
    // and ends at the next row whose first cell is empty. The first cell of each such row is
    // collected.
    for (const QString &row : rowsOf(report.table.cells)) {
        const QString first = row.section(u'|', 0, 0);
        if (first.isEmpty())
            underNames = false;
        else if (underNames)
            trees.append(first);
        else if (first == u"Dia")
            underNames = true;
    }
    QCOMPARE(trees, (QStringList{"254", "310", "199", "205"}));
}

void TestTransferConversion::shapes_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<TransferLayout>("layout");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("rows");

    // Two header fields, one lot field and two measure fields, followed by one header, one lot and
    // two trees.
    const QByteArray hwdd = "T,A,0\r\nT,B,0\r\nE,L,0\r\nM,X,0\r\nM,Y,0\r\n"
                            "H,k,a,b\r\nW,0,0,l\r\nD,1,1,5,6\r\nD,1,1,7,8\r\n";
    QTest::newRow("report: header, lot, two trees")
        << hwdd << TransferLayout::Report << kEnglish
        << QStringList{"KOLVEX TABLOVANE||", "||", "A|B|", "a|b|", "||", "L||", "l||", "||", "X|Y|", "5|6|", "7|8|"};
    QTest::newRow("flat: header, lot, two trees")
        << hwdd << TransferLayout::Flat << kEnglish
        << QStringList{"KOLVEX TABLOVANE|||||", "A|B|L|X|Y|", "a|b|l|5|6|", "a|b|l|7|8|"};
    QTest::newRow("empty transfer") << QByteArray() << TransferLayout::Report << kEnglish
                                    << QStringList{"KOLVEX TABLOVANE"};
    // Only the record letters in upper case are read. "h", "Z", the empty line and "x" all leave
    // the table with just its title.
    QTest::newRow("other letters are ignored, case counts")
        << QByteArray("h,k,v\r\nZ,1,2\r\n\r\nx\r\n") << TransferLayout::Flat << kEnglish
        << QStringList{"KOLVEX TABLOVANE"};
    // Without definitions no column is counted beyond the first.
    QTest::newRow("no definitions: plain values")
        << QByteArray("H,k,a,b\r\nW,0,0,l\r\nD,1,1,5,abc\r\n") << TransferLayout::Report << kEnglish
        << QStringList{"KOLVEX TABLOVANE", "", "", "a", "", "", "l", "", "", "5"};
    QTest::newRow("flat: trees without a header")
        << QByteArray("M,Dia,0\r\nD,1,1,5\r\nD,1,1,6\r\n") << TransferLayout::Flat << kEnglish
        << QStringList{"KOLVEX TABLOVANE|", "Dia|", "5|", "6|"};
    // A tree whose keys differ from the tree before it, with no header or
    // lot between them, gets the next row, not the last tree's.
    QTest::newRow("flat: new batch key after a tree")
        << QByteArray("T,A,0\r\nM,X,0\r\nH,k,a\r\nD,1,1,5\r\nD,2,1,6\r\nD,2,1,7\r\n") << TransferLayout::Flat
        << kEnglish << QStringList{"KOLVEX TABLOVANE||", "A|X|", "a|5|", "a|6|", "a|7|"};
    QTest::newRow("flat: new keys, trees without a header")
        << QByteArray("M,X,0\r\nD,1,1,5\r\nD,2,1,6\r\n") << TransferLayout::Flat << kEnglish
        << QStringList{"KOLVEX TABLOVANE|", "X|", "5|", "6|"};
    // The lot comes after the header's first tree yet still fills that tree's row, so both trees
    // show "l".
    QTest::newRow("flat: a lot after the header's first tree")
        << QByteArray("T,A,0\r\nE,L,0\r\nM,X,0\r\nH,k,a\r\nD,1,0,5\r\nW,0,0,l\r\nD,1,1,6\r\n")
        << TransferLayout::Flat << kEnglish << QStringList{"KOLVEX TABLOVANE||", "A|L|X", "a|l|5", "a|l|6"};
    // The CR after "T,A,0" ends that line. The LF inside "x\ny" stays part of the value.
    QTest::newRow("a lone CR ends a line, a lone LF does not")
        << QByteArray("T,A,0\rH,k,x\ny\r\n") << TransferLayout::Report << kEnglish
        << QStringList{"KOLVEX TABLOVANE|", "|", "A|", "x\ny|"};
    // The byte 0xD2 is taken as a lot record in each of the three languages, as the "v" in the lot
    // row shows.
    for (Language language : {Language::English, Language::Czech, Language::Russian}) {
        QTest::addRow("lot letter 0xD2, language %d", languageOffset(language))
            << QByteArray("E,L,0\r\n\xD2,0,0,v\r\n") << TransferLayout::Report << language
            << QStringList{"KOLVEX TABLOVANE|", "|", "L|", "v|"};
    }
    // In English the six bytes come out as the letters of the expected row. In Czech the same byte
    // is kept as read, giving "„".
    QTest::newRow("caliper letters mapped back in English")
        << QByteArray("H,k,\x84\x94\x86\x8E\x99\x8F\r\n") << TransferLayout::Report << kEnglish
        << QStringList{"KOLVEX TABLOVANE", "", "", QString::fromUtf8("äöåÄÖÅ")};
    QTest::newRow("caliper letters kept in Czech")
        << QByteArray("H,k,\x84\r\n") << TransferLayout::Report << Language::Czech
        << QStringList{"KOLVEX TABLOVANE", "", "", QString::fromUtf8("„")};
    // Values beyond the names reach the table only up to the counted column.
    QTest::newRow("flat: more values than names")
        << QByteArray("T,A,0\r\nH,k,1,2,3\r\n") << TransferLayout::Flat << kEnglish
        << QStringList{"KOLVEX TABLOVANE|", "A|", "1|2"};
}

void TestTransferConversion::shapes()
{
    QFETCH(QByteArray, transfer);
    QFETCH(TransferLayout, layout);
    QFETCH(Language, language);
    QFETCH(QStringList, rows);
    const TransferConversion result = convert(transfer, layout, language);
    QVERIFY2(result.ok(), qPrintable(result.failure.text(kEnglish)));
    QCOMPARE(rowsOf(result.table.cells), rows);
}

void TestTransferConversion::rendering_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("expected");

    // Flat layout: a header or a first tree lands in row 3, column 1.
    const QByteArray headerList = "T,F,1,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\nH,k,";
    const struct { const char *name, *value, *expected; } headerCases[] = {
        {"2", "2", "Spruce"},       {"0", "0", " "},          {"2.5 goes to even 2", "2.5", "Spruce"},
        {"3.5 goes to 4, no entry", "3.5", ""}, {"not a number", "abc", " "}, {"negative", "-1", " "},
        {"number at the start", "1x", "Pine"},
    };
    for (const auto &c : headerCases)
        QTest::addRow("header list: %s", c.name) << headerList + c.value << kFinnishDates << c.expected;
    // The blank entries are packed out, so the type has no list and the value stays a plain "2".
    QTest::newRow("header list type without entries")
        << QByteArray("T,F,1,0,0,0,0,0,0,0,0, , \r\nH,k,2") << kFinnishDates << "2";
    QTest::newRow("header plain text") << QByteArray("T,F,2\r\nH,k,AbC") << kFinnishDates << "AbC";
    QTest::newRow("header empty field is a blank") << QByteArray("T,F,0\r\nH,k,,x") << kFinnishDates << " ";

    // Dates are eight digits, year then month then day, and out-of-range parts carry over. Month
    // 13 goes into the next January, month 0 into the previous December, day 0 to the last day of
    // the month before, and 30 February to 2 March.
    const QByteArray headerDate = "T,F,3\r\nH,k,";
    const struct { const char *name, *value, *format, *expected; } dateCases[] = {
        {"15 March 2014", "20140315", "d.M.yyyy", "15.3.2014"},
        {"month 13 is January", "20141301", "d.M.yyyy", "1.1.2015"},
        {"30 February", "20140230", "d.M.yyyy", "2.3.2014"},
        {"month 0", "20140001", "d.M.yyyy", "1.12.2013"},
        {"day 0", "20140300", "d.M.yyyy", "28.2.2014"},
        {"US format", "20140315", "M/d/yy", "3/15/14"},
        {"ISO format", "20140315", "yyyy-MM-dd", "2014-03-15"},
    };
    for (const auto &c : dateCases)
        QTest::addRow("date: %s", c.name) << headerDate + c.value << QString(c.format) << c.expected;
    // A lot before any header: row 2 after the title, column 1.
    QTest::newRow("lot date") << QByteArray("E,V,3\r\nW,0,0,20140316\r\nH,x,y") << kFinnishDates << "16.3.2014";
    // A header field of plain type keeps the value "0" as written, while the measure cases below
    // show 0 as an empty cell.
    QTest::newRow("beyond the definitions: plain")
        << QByteArray("T,F,0\r\nT,G,0\r\nH,k,0,20140315\r\nT,H,3\r\n") << kFinnishDates << "0";

    // For a plain measure, 0, 0.0 and text without a leading number give an empty cell. "-3" and
    // "12abc" are kept as written.
    const QByteArray measure = "M,F,0,0,0,0,0,0,0,0,0\r\nD,1,1,";
    const struct { const char *value, *expected; } measureCases[] = {
        {"12", "12"}, {"0", ""}, {"0.0", ""}, {"abc", ""}, {"-3", "-3"}, {"12abc", "12abc"},
    };
    for (const auto &c : measureCases)
        QTest::addRow("measure: %s", c.value) << measure + c.value << kFinnishDates << c.expected;
    // Unlike the header list, a measure list value of 0, out of range (4 with three entries) or
    // not a number gives an empty cell rather than " ".
    const QByteArray measureList = "M,F,1,0,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\nD,1,1,";
    const struct { const char *value, *expected; } measureListCases[] = {
        {"1", "Pine"}, {"0", ""}, {"2.5", "Spruce"}, {"4", ""}, {"abc", ""},
    };
    for (const auto &c : measureListCases)
        QTest::addRow("measure list: %s", c.value) << measureList + c.value << kFinnishDates << c.expected;
}

void TestTransferConversion::rendering()
{
    QFETCH(QByteArray, transfer);
    QFETCH(QString, dateFormat);
    QFETCH(QString, expected);
    const TransferConversion result = convert(transfer, TransferLayout::Flat, kEnglish, dateFormat);
    QVERIFY2(result.ok(), qPrintable(result.failure.text(kEnglish)));
    // A transfer that starts with a lot record places its value in row 2. Every other case uses
    // row 3.
    const int row = transfer.startsWith("E,") ? 2 : 3;
    QCOMPARE(result.table.cells.cell(1, row), expected);
}

void TestTransferConversion::versions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("message");
    // The version record is checked on its major.minor part. The message states the caliper's
    // major.minor against Pc v.2.5, and the checked text may follow other words, as in "X CAL
    // 3.0.1".
    QTest::newRow("same minor version") << QByteArray("V,CAL 2.5.12,1,2,3,4") << "";
    QTest::newRow("2.1 counts as 2.5") << QByteArray("V,CAL 2.1.7") << "";
    QTest::newRow("no blank") << QByteArray("V,2.5.0") << "";
    QTest::newRow("2.4") << QByteArray("V,CAL 2.4.0")
                         << "Caliper and Pc version not compatible!\nCal v.2.4\nPc v.2.5";
    QTest::newRow("3.0 after data") << QByteArray("H,k,v\r\nV,X CAL 3.0.1")
                                    << "Caliper and Pc version not compatible!\nCal v.3.0\nPc v.2.5";
}

void TestTransferConversion::versions()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, message);
    // CR LF is appended so that the version line is a complete record. A non-empty message must
    // come with VersionMismatch and an empty one with Converted.
    const TransferConversion result = convert(version + "\r\n");
    QCOMPARE(result.failure.text(kEnglish), message);
    QCOMPARE(result.outcome, message.isEmpty() ? TransferConversion::Outcome::Converted
                                               : TransferConversion::Outcome::VersionMismatch);
}

void TestTransferConversion::failures_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<bool>("fails");

    // One list field with 20 entries, the most allowed. The cases below probe each limit on either
    // side: 21 header fields, 6 lot fields, 31 measure fields and 20 list entries, with matching
    // limits on the number of values in a record.
    const QByteArray list20 = "T,F,1,0,0,0,0,0,0,0,0" + repeated(",e", 20);
    const struct { const char *name; QByteArray transfer; bool fails; } cases[] = {
        {"version without a dot", "V,CAL25", true},
        {"version blank after the last dot", "V,CAL 2.5 X", true},
        {"21 header fields", repeated("T,F,0\r\n", 21), false},
        {"22 header fields", repeated("T,F,0\r\n", 22), true},
        {"6 lot fields", repeated("E,F,0\r\n", 6), false},
        {"7 lot fields", repeated("E,F,0\r\n", 7), true},
        {"31 measure fields", repeated("M,F,0\r\n", 31), false},
        {"32 measure fields", repeated("M,F,0\r\n", 32), true},
        {"20 list entries", list20, false},
        {"21 list entries", list20 + ",e", true},
        {"header with 21 values", "H,k" + repeated(",v", 21), false},
        {"header with 22 values", "H,k" + repeated(",v", 22), true},
        {"lot with 6 values", "W,0,0" + repeated(",v", 6), false},
        {"lot with 7 values", "W,0,0" + repeated(",v", 7), true},
        {"tree with 31 values", "D,1,1" + repeated(",1", 31), false},
        {"tree with 32 values", "D,1,1" + repeated(",1", 32), true},
        {"list value 20.5 is 20", list20 + "\r\nH,k,20.5", false},
        {"list value 20.6 is 21", list20 + "\r\nH,k,20.6", true},
        {"list value 0.4 is 0", list20 + "\r\nH,k,0.4", true},
        {"list value 21", list20 + "\r\nH,k,21", true},
        {"measure list value 21", "M,F,1,0,0,0,0,0,0,0,0,0,a\r\nD,1,1,21", true},
        {"date of 7 digits", "T,F,3\r\nH,k,2014031", true},
        {"date with letters", "T,F,3\r\nH,k,2014AB15", true},
        {"empty date", "T,F,3\r\nH,k,", true},
        {"year 0", "T,F,3\r\nH,k,00000101", true},
        {"lot date of 9 digits", "E,F,3\r\nW,0,0,201403150", true},
        {"type not a number, value rendered", "T,F,x\r\nH,k,v", true},
        {"empty type, value rendered", "T,F\r\nH,k,v", true},
        {"type not a number, nothing rendered there", "T,A,0\r\nT,B,x\r\nH,k,v", false},
        {"type with blanks is a number", "T,F, 3 \r\nH,k,20140101", false},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << c.transfer << c.fails;
}

void TestTransferConversion::failures()
{
    QFETCH(QByteArray, transfer);
    QFETCH(bool, fails);
    // Every case must behave the same in both layouts, and each failure gives the one text "Error
    // on transferfile" with the Malformed outcome.
    for (TransferLayout layout : {TransferLayout::Report, TransferLayout::Flat}) {
        const TransferConversion result = convert(transfer + "\r\n", layout);
        QCOMPARE(result.ok(), !fails);
        QCOMPARE(result.failure.text(kEnglish), fails ? QStringLiteral("Error on transferfile") : QString());
        QCOMPARE(result.outcome, fails ? TransferConversion::Outcome::Malformed : TransferConversion::Outcome::Converted);
    }
}

// A transfer whose CR LF line ends another program turned into LF reads as
// one line: it is refused as holding no record, in both layouts, rather
// than converted into an empty table. A lone LF inside the caliper's lines
// stays data.
void TestTransferConversion::linesEndingWithLfAlone_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<bool>("refused");
    QByteArray forest = readFile(kData + "forest.dat");
    QVERIFY(forest.contains("\r\n"));
    // Replacing every CR LF with LF turns the whole fixture into one line, which must be refused.
    // The QVERIFY above guards that the fixture has CR LF ends to replace.
    QTest::newRow("the forest transfer with LF line ends") << forest.replace("\r\n", "\n") << true;
    QTest::newRow("one header line ended by LF") << QByteArray("H,k,v\n") << true;
    // An LF counts as data whenever the transfer also has CR LF or CR line ends. A single line
    // without any end, and an empty transfer, still convert.
    QTest::newRow("a lone LF inside a CR LF line") << QByteArray("H,k,a\nb\r\nD,1,1,5\r\n") << false;
    QTest::newRow("CR line ends with a lone LF") << QByteArray("H,k,a\nb\rD,1,1,5") << false;
    QTest::newRow("one line without an end") << QByteArray("D,1,1,5") << false;
    QTest::newRow("empty transfer") << QByteArray() << false;
}

void TestTransferConversion::linesEndingWithLfAlone()
{
    QFETCH(QByteArray, transfer);
    QFETCH(bool, refused);
    for (TransferLayout layout : {TransferLayout::Report, TransferLayout::Flat}) {
        // No CR LF is appended here, since the line ends are what is being tested.
        const TransferConversion result = convert(transfer, layout);
        QCOMPARE(result.ok(), !refused);
        QCOMPARE(result.outcome, refused ? TransferConversion::Outcome::NoRecords
                                         : TransferConversion::Outcome::Converted);
        QCOMPARE(result.failure.text(kEnglish), refused ? QStringLiteral("No record was found in the transfer. Its lines end with "
                                                          "LF alone instead of CR LF: the file may have been changed "
                                                          "by another program.")
                                         : QString());
        // An empty failure must go with success, and a failure text with refusal.
        QCOMPARE(result.failure.isEmpty(), !refused);
    }
}

QTEST_GUILESS_MAIN(TestTransferConversion)
#include "tst_transferconversion.moc"
