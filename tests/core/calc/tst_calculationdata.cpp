// Reading stored raw transfers for the calculations.
#include "core/calc/calculationdata.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

namespace {

// Lines are joined with CR LF and the last line also gets one, so every line is ended as in a
// stored transfer.
QByteArray raw(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// Every test here decodes with the Windows-1252 code page.
CalculationLoadResult read(qint16 number, const QByteArray &bytes, CalculationData &data)
{
    return readCalculationData(number, bytes, CodePage::Windows1252, data);
}

using Status = CalculationLoadResult::Status;

} // namespace

class TestCalculationData : public QObject
{
    Q_OBJECT

private slots:
    void calculationTag_data();
    void calculationTag();
    void headerValues();
    void lotValues();
    void measureRecords();
    void rangeAndFormatFailures_data();
    void rangeAndFormatFailures();
    void slotLimits();
    void skippedLines();
    void definitions();
    void lineEnds();
    void fileErrors();
    void fixture();
};

// Expected statuses are stored as ints, one for the cubing calculation and one for the
// any-calculation load.
void TestCalculationData::calculationTag_data()
{
    QTest::addColumn<QString>("versionLine");
    QTest::addColumn<int>("cubing");
    QTest::addColumn<int>("stock");

    const int ok = int(Status::Ok), wrong = int(Status::WrongCalculation), error = int(Status::ReadError);
    // The any-calculation load never looks at the tag, so it is Ok in every row; cubing wants
    // field 6 to read as the number 1, so "01" passes, a missing or other tag is the wrong
    // calculation and a non-number is a read error.
    QTest::newRow("no V record") << QString() << wrong << ok;
    QTest::newRow("empty fifth field") << "V,CAL 2.5.1,P,D,0,,1" << wrong << ok;
    QTest::newRow("line ends before the tag") << "V,CAL 2.5.1,P" << wrong << ok;
    QTest::newRow("tag 1") << "V,CAL 2.5.1,P,D,0,1" << ok << ok;
    QTest::newRow("tag 01") << "V,CAL 2.5.1,P,D,0,01" << ok << ok;
    QTest::newRow("tag 2") << "V,CAL 2.5.1,P,D,0,2" << wrong << ok;
    QTest::newRow("tag not a number") << "V,CAL 2.5.1,P,D,0,one" << error << ok;
}

void TestCalculationData::calculationTag()
{
    QFETCH(QString, versionLine);
    QFETCH(int, cubing);
    QFETCH(int, stock);
    // A single header line gives the load some content; the version line goes first only when the
    // row has one.
    QStringList lines = {QStringLiteral("H,0,1,5")};
    if (!versionLine.isEmpty())
        lines.prepend(versionLine);
    CalculationData data;
    const CalculationLoadResult cubingResult = read(kCubingCalculation, raw(lines), data);
    QCOMPARE(int(cubingResult.status), cubing);
    // Message numbers: Ok gives 0, a read error 186 and the wrong calculation 191.
    QCOMPARE(stringIdNumber(cubingResult.messageId()), cubing == int(Status::Ok) ? 0 : cubing == int(Status::ReadError) ? 186 : 191);
    QCOMPARE(int(read(kAnyCalculation, raw(lines), data).status), stock);
}

void TestCalculationData::headerValues()
{
    const QByteArray bytes = raw({QStringLiteral("V,x,x,x,x,1"), QStringLiteral("H,0,3,North,,5")});
    CalculationData data;
    QVERIFY(read(kCubingCalculation, bytes, data));
    // Slot 1 holds the header number; for cubing a blank field is stored as "0", and the slot
    // right after the last value is written too, here also "0".
    const QStringList cubing = {"3", "North", "0", "5", "0", "", ""};
    for (int k = 1; k <= cubing.size(); ++k)
        QCOMPARE(data.header(3).value(k), cubing[k - 1]);

    QVERIFY(read(kAnyCalculation, bytes, data));
    // The any-calculation load keeps blanks empty, including the slot after the values; header 1
    // was never written and reads empty.
    const QStringList stock = {"3", "North", "", "5", "", "", ""};
    for (int k = 1; k <= stock.size(); ++k)
        QCOMPARE(data.header(3).value(k), stock[k - 1]);
    QVERIFY(data.header(1).value(1).isEmpty());

    // A later H line of the same header leaves the slots after its own values.
    QVERIFY(read(kAnyCalculation, raw({"H,0,3,a,b,c,d", "H,0,3,x"}), data));
    QCOMPARE(data.header(3).value(2), QStringLiteral("x"));
    QCOMPARE(data.header(3).value(3), QString());
    QCOMPARE(data.header(3).value(5), QStringLiteral("d"));
}

void TestCalculationData::lotValues()
{
    CalculationData data;
    // Lot records store a blank as "0" for every calculation; "Ò" is a W line.
    QByteArray bytes = raw({"W,2,,7,North,,12.5", "W,0,x,30,a"});
    bytes += QByteArray("\xD2,1,,4,South\r\n");
    QVERIFY(read(kAnyCalculation, bytes, data));
    // Slot 1 is the lot number; the blank and the slot after 12.5 both read "0", and the next slot
    // stays empty.
    const QStringList lot = {"7", "North", "0", "12.5", "0", ""};
    for (int k = 1; k <= lot.size(); ++k)
        QCOMPARE(data.lot(3, 7).value(k), lot[k - 1]);
    QCOMPARE(data.lot(1, 30).value(2), QStringLiteral("a"));
    QCOMPARE(data.lot(2, 4).value(1), QStringLiteral("4"));
    QCOMPARE(data.lot(2, 4).value(2), QStringLiteral("South"));
}

void TestCalculationData::measureRecords()
{
    CalculationData data;
    // Header index 0 and lot index 0 name lot (1, 1); the values land in positions 1 to 5 and this
    // is running number 1.
    QVERIFY(read(kAnyCalculation, raw({"W,0,,1,a", "D,0,0,1,3,250,2,180"}), data));
    MeasureRecord first;
    first.values[0] = 1;
    first.values[1] = 3;
    first.values[2] = 250;
    first.values[3] = 2;
    first.values[4] = 180;
    QCOMPARE(data.measure(1, 1, 1), first);

    QVERIFY(read(kAnyCalculation,
                 raw({"W,0,,1,a", "D,0,0,1,3,250,2,180", "D,0,0,2,1,300", "D,4,29,3,1,", "H,0,1", "D,0,0,9",
                      "W,0,,2", "D,0,1,7,7,7"}),
                 data));
    // The second D line is running number 2 with values 2, 1, 300, so position 2 is 1 and position
    // 3 is 300.
    QCOMPARE(data.measure(1, 1, 2).value(2), 1);
    QCOMPARE(data.measure(1, 1, 2).value(3), 300);
    // The running number counts D lines since the last H or W line,
    // whatever header and lot they name; a trailing comma ends the line.
    QCOMPARE(data.measure(5, 30, 3).value(1), 3);
    QCOMPARE(data.measure(5, 30, 3).value(2), 1);
    QCOMPARE(data.measure(5, 30, 3).value(3), 0);
    // H starts the numbering again: the next tree of lot (1, 1) is number 1 again.
    QCOMPARE(data.measure(1, 1, 1).value(1), 9);
    QCOMPARE(data.measure(1, 1, 1).value(2), 3); // later positions keep the older tree's values
    QCOMPARE(data.measure(1, 2, 1).value(3), 7);
    // Running numbers reached 1, 2, 3 after the first W, then 1 after H and 1 after the second W,
    // so the count is 3; four distinct slots were written: (1, 1, 1), (1, 1, 2), (5, 30, 3) and
    // (1, 2, 1).
    QCOMPARE(data.runningCount(), 3);
    // Slots never written read as all-zero records.
    QCOMPARE(data.measure(1, 1, 3), MeasureRecord());
    QCOMPARE(data.measure(15, 30, 1), MeasureRecord());
    QCOMPARE(data.storedTreeCount(), qsizetype(4));
}

// Header numbers run 1 to 15, lot header indexes 0 to 14, lot numbers 1 to 30 and tree lot indexes
// 0 to 29; tree values must be non-empty signed 32-bit integers, with surrounding blanks allowed;
// a type code must fit 16 signed bits, so 40000 fails.
void TestCalculationData::rangeAndFormatFailures_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("fails");

    QTest::newRow("header 15") << "H,0,15,a" << false;
    QTest::newRow("header 16") << "H,0,16,a" << true;
    QTest::newRow("header 0") << "H,0,0,a" << true;
    QTest::newRow("header not a number") << "H,0,one,a" << true;
    QTest::newRow("lot header index 14") << "W,14,,1" << false;
    QTest::newRow("lot header index 15") << "W,15,,1" << true;
    QTest::newRow("lot number 0") << "W,0,,0" << true;
    QTest::newRow("lot number 31") << "W,0,,31" << true;
    QTest::newRow("lot number missing") << "W,0," << true;
    QTest::newRow("tree header index 15") << "D,15,0,1" << true;
    QTest::newRow("tree lot index 30") << "D,0,30,1" << true;
    QTest::newRow("tree lot index -1") << "D,0,-1,1" << true;
    QTest::newRow("tree without values") << "D,0,0" << true;
    QTest::newRow("tree with an empty value") << "D,0,0,1,,3" << true;
    QTest::newRow("tree with a text value") << "D,0,0,1,x3" << true;
    QTest::newRow("tree value beyond 32 bits") << "D,0,0,1,2147483648" << true;
    QTest::newRow("tree value at the 32-bit limits") << "D,0,0,-2147483648,2147483647" << false;
    QTest::newRow("tree value with blanks") << "D,0,0, 12 , 3" << false;
    QTest::newRow("type code not a number") << "T,Plot,N,3" << true;
    QTest::newRow("type code beyond 16 bits") << "T,Plot,40000,3" << true;
    QTest::newRow("attribute not a number") << "M,Dbh,2,3,0,min" << true;
    // In an M line, blank attributes pass, but a filled attribute must be a number, except field 8
    // and field 11, which are taken as text.
    QTest::newRow("blank attributes") << "M,Dbh,2,3,,,,,,,," << false;
    QTest::newRow("text attributes") << "M,Dbh,2,3,0,50,999,0.5,mm,x,1,Dbh>0" << true;
    QTest::newRow("unit and ask-if are texts") << "M,Dbh,2,3,0,50,999,0.5,mm,0,1,Dbh>0" << false;
}

void TestCalculationData::rangeAndFormatFailures()
{
    QFETCH(QString, line);
    QFETCH(bool, fails);
    CalculationData data;
    const CalculationLoadResult result = read(kAnyCalculation, raw({"V,a,b,c,d,1", line}), data);
    QCOMPARE(result.status == Status::ReadError, fails);
    if (fails) {
        QCOMPARE(result.line, 2);
        QCOMPARE(stringIdNumber(result.messageId()), 186);
    }
}

void TestCalculationData::slotLimits()
{
    CalculationData data;
    QStringList values;
    for (int i = 0; i < 28; ++i)
        values.append(QString::number(i));
    // 28 values after the header or lot number fit (the slot after them is written too), 29 do not.
    QVERIFY(read(kAnyCalculation, raw({"H,0,1," + values.join(u',')}), data));
    QCOMPARE(data.header(1).value(29), QStringLiteral("27"));
    QVERIFY(read(kAnyCalculation, raw({"W,0,,1," + values.join(u',')}), data));
    QVERIFY(!read(kAnyCalculation, raw({"H,0,1," + values.join(u',') + ",x"}), data));
    QVERIFY(!read(kAnyCalculation, raw({"W,0,,1," + values.join(u',') + ",x"}), data));

    QStringList measures;
    for (int i = 1; i <= 31; ++i)
        measures.append(QString::number(i));
    // A tree takes up to 31 values, in positions 1 to 31; a 32nd fails the load.
    QVERIFY(read(kAnyCalculation, raw({"D,0,0," + measures.join(u',')}), data));
    QCOMPARE(data.measure(1, 1, 1).value(31), 31);
    QVERIFY(!read(kAnyCalculation, raw({"D,0,0," + measures.join(u',') + ",32"}), data));
}

void TestCalculationData::skippedLines()
{
    CalculationData data;
    // Empty lines, unknown letters and lower-case letters are skipped; "h,0,99" would be out of
    // range as an H line, so the load passing shows it is not read as one.
    QVERIFY(read(kCubingCalculation, raw({"", "X,1,2,3", "N,1", "v,lower case", "V,a,b,c,d,1", "h,0,99", "H,0,2,a"}),
                 data));
    QCOMPARE(data.header(2).value(2), QStringLiteral("a"));
}

void TestCalculationData::definitions()
{
    CalculationData data;
    QVERIFY(read(kAnyCalculation, raw({"H,0,1,a"}), data));
    // With no T, E or M lines there is still one unnamed header, lot and measure definition, each
    // without a value list.
    QCOMPARE(data.headerDefCount(), 1);
    QCOMPARE(data.lotDefCount(), 1);
    QCOMPARE(data.measureDefCount(), 1);
    QVERIFY(data.headerDef(1).name.isEmpty());
    QVERIFY(!data.headerDef(1).hasValueList());

    QVERIFY(read(kAnyCalculation,
                 raw({"T,Plot,0,3,0,,,,,,", "T,Owner,1,5,0,,,,,,,North,,South", "E,Lot,0,2",
                      "M,Species,1,2,0,,,,,,,,Pine,Oak", "M,Height,0,3,0,,,,dm,,,"}),
                 data));
    // Here the counts follow the two T lines, one E line and two M lines.
    QCOMPARE(data.headerDefCount(), 2);
    QCOMPARE(data.lotDefCount(), 1);
    QCOMPARE(data.measureDefCount(), 2);
    QCOMPARE(data.headerDef(2).name, QStringLiteral("Owner"));
    QCOMPARE(data.headerDef(2).typeCode, qint16(1));
    // A T value list starts at field 11; an M list starts at field 12, so in the Species line the
    // empty field 11 is an attribute and Pine is entry 1.
    QVERIFY(data.headerDef(2).hasValueList());
    QCOMPARE(data.headerDef(2).valueEntry(1), QStringLiteral("North"));
    // An empty entry, or one past the end of the list, reads as a single blank.
    QCOMPARE(data.headerDef(2).valueEntry(2), QStringLiteral(" "));
    QCOMPARE(data.headerDef(2).valueEntry(3), QStringLiteral("South"));
    QCOMPARE(data.headerDef(2).valueEntry(20), QStringLiteral(" "));
    QVERIFY(!data.headerDef(1).hasValueList());
    QCOMPARE(data.measureDef(1).valueEntry(2), QStringLiteral("Oak"));
    QCOMPARE(data.measureDef(2).attributes.value(5), QStringLiteral("dm")); // position 8: the unit
}

void TestCalculationData::lineEnds()
{
    CalculationData data;
    // A CR alone ends a line; a lone LF belongs to the line.
    QVERIFY(read(kAnyCalculation, "H,0,1,a\rH,0,2,b\r\nH,0,3,c\nH,0,4,d\r\n", data));
    QCOMPARE(data.header(1).value(2), QStringLiteral("a"));
    QCOMPARE(data.header(2).value(2), QStringLiteral("b"));
    QCOMPARE(data.header(3).value(2), QStringLiteral("c\nH"));
    QVERIFY(data.header(4).value(1).isEmpty());
    // No line end after the last line.
    QVERIFY(read(kAnyCalculation, "H,0,5,e", data));
    QCOMPARE(data.header(5).value(2), QStringLiteral("e"));
}

void TestCalculationData::fileErrors()
{
    CalculationData data;
    QTemporaryDir dir;
    // A missing file and a directory both give a read error; the missing file carries message 186.
    const CalculationLoadResult missing =
        LoadCalculationData(kAnyCalculation, dir.filePath("missing.raw"), CodePage::Windows1252, data);
    QCOMPARE(missing.status, Status::ReadError);
    QCOMPARE(stringIdNumber(missing.messageId()), 186);
    QCOMPARE(int(LoadCalculationData(kAnyCalculation, dir.path(), CodePage::Windows1252, data).status),
             int(Status::ReadError));
}

void TestCalculationData::fixture()
{
    CalculationData data;
    const QString path = QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw");
    // The fixture carries tag 1, three header, two lot and five measure definitions, and ten
    // stored trees.
    QVERIFY(LoadCalculationData(kCubingCalculation, path, CodePage::Windows1252, data));
    QCOMPARE(data.headerDefCount(), 3);
    QCOMPARE(data.lotDefCount(), 2);
    QCOMPARE(data.measureDefCount(), 5);
    QCOMPARE(data.calculationTag, QStringLiteral("1"));
    QCOMPARE(data.runningCount(), 5);
    QCOMPARE(data.storedTreeCount(), qsizetype(10));
    // The header value is kept as text as written, without being checked as a date.
    QCOMPARE(data.header(2).value(3), QStringLiteral("20141301"));
    QCOMPARE(data.measure(2, 2, 1).value(3), 700);
    // The stock transfer was collected for another calculation.
    QCOMPARE(LoadCalculationData(kCubingCalculation, QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw"),
                                 CodePage::Windows1252, data)
                 .status,
             Status::WrongCalculation);
}

QTEST_GUILESS_MAIN(TestCalculationData)
#include "tst_calculationdata.moc"
