// Type codes, type rules and the maximum number of measurements.
#include "core/model/caliperprogram.h"

#include <QtTest>

using namespace tablovane;

class TestCaliperProgram : public QObject
{
    Q_OBJECT
private slots:
    void headerCodes_data();
    void headerCodes();
    void measureCodes_data();
    void measureCodes();
    void maxMeasurements_data();
    void maxMeasurements();
    void namelessContent_data();
    void namelessContent();
    void newProgramDefaults();
    void setupMeasureColumn_data();
    void setupMeasureColumn();
    void headerTypeRules();
    void gpsKinds();
    void cleanTexts();
};

// The rows cover both header rows (0 to 19) and lot rows (20 and up), which have separate type
// lists, so the same type, DAT, can have a different index and still map to the same code 3. For
// GPS the code depends on the kind: in a header row kind 2 gives 6 and kind 6 gives 10.
void TestCaliperProgram::headerCodes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("header DAT") << 3 << headertype::Dat << -1 << 3;
    QTest::newRow("lot DAT") << 20 << lottype::Dat << -1 << 3;
    QTest::newRow("header GPS kind 2") << 0 << headertype::Gps << 2 << 6;
    QTest::newRow("lot GPS kind 6") << 24 << lottype::Gps << 6 << 10;
    QTest::newRow("header SMS") << 19 << headertype::Sms << -1 << 2;
    QTest::newRow("lot TXT") << 22 << lottype::Txt << -1 << 1;
}

// Each row is checked in both directions. The code from headerFieldTypeCode must decode back to
// the same type index and GPS kind. Types other than GPS give kind -1.
void TestCaliperProgram::headerCodes()
{
    QFETCH(int, row);
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, code);
    QCOMPARE(headerFieldTypeCode(row, type, kind), code);
    const TypeFromCode back = headerTypeFromCode(row, code);
    QCOMPARE(back.typeIndex, type);
    QCOMPARE(back.gpsKind, kind);
}

// Measure codes are not laid out like header codes. GPS kind 2 is 7 here but 6 in a header, and
// CALC1 to CALC50 take the 50 codes from 12 to 61.
void TestCaliperProgram::measureCodes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("NUM") << measuretype::Num << -1 << 0;
    QTest::newRow("INPUT") << measuretype::Input << -1 << 4;
    QTest::newRow("GPS kind 2") << measuretype::Gps << 2 << 7;
    QTest::newRow("GPS kind 6") << measuretype::Gps << 6 << 11;
    QTest::newRow("CALC1") << measuretype::Calc1 << -1 << 12;
    QTest::newRow("CALC50") << measuretype::Calc50 << -1 << 61;
}

void TestCaliperProgram::measureCodes()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, code);
    QCOMPARE(measureFieldTypeCode(type, kind), code);
    const TypeFromCode back = measureTypeFromCode(code);
    QCOMPARE(back.typeIndex, type);
    QCOMPARE(back.gpsKind, kind);
}

// Types are given as raw indexes: -1 means untyped, and 55 is the type that measureTypeName
// reports as CALC50. The lengths are strings, so an empty length is a separate case from "0".
void TestCaliperProgram::maxMeasurements_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<int>{} << QStringList{} << 8500;
    QTest::newRow("three NUM of 3") << QList<int>{0, 0, 0} << QStringList{"3", "3", "3"} << 3400;
    QTest::newRow("TXT and DIA") << QList<int>{1, 2} << QStringList{"", "3"} << 4857;
    QTest::newRow("NUM empty length costs nothing") << QList<int>{0} << QStringList{""} << 8500;
    QTest::newRow("lengths 1 2 5 0") << QList<int>{0, 4, 55, 0} << QStringList{"1", "2", "5", "0"} << 34000 / 10;
    QTest::newRow("untyped field ignored") << QList<int>{-1} << QStringList{"8"} << 8500;
}

// Every field gets the name "F" because a field without a name is left out of the count. Only the
// type and length decide the capacity here.
void TestCaliperProgram::maxMeasurements()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, lengths);
    QFETCH(int, expected);
    // The loop fills the first types.size() measure slots in order. The two data lists must be the
    // same length, because lengths[i] is indexed with no check.
    CaliperProgram p = NewProgram();
    for (qsizetype i = 0; i < types.size(); ++i) {
        p.measures[i].name = QStringLiteral("F");
        p.measures[i].type = types[i];
        p.measures[i].length = lengths[i];
    }
    QCOMPARE(MaxMeasurements(p), expected);
}

// A row or field that holds something but has no name is left out of the
// file: it is reported before a save and takes no room in the caliper.
void TestCaliperProgram::namelessContent_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<int>("capacity");
    QTest::newRow("batch NUM with length") << "row 3 NUM 5" << "" << QList<int>{3} << QList<int>{} << 8500;
    QTest::newRow("batch name of blanks") << "row 3 NUM 5" << "   " << QList<int>{3} << QList<int>{} << 8500;
    QTest::newRow("batch named") << "row 3 NUM 5" << "Plot" << QList<int>{} << QList<int>{} << 8500;
    QTest::newRow("batch decimals only") << "row 7 decimals" << "" << QList<int>{7} << QList<int>{} << 8500;
    QTest::newRow("lot value list only") << "row 21 value" << "" << QList<int>{21} << QList<int>{} << 8500;
    QTest::newRow("blank name alone") << "nothing" << "   " << QList<int>{} << QList<int>{} << 8500;
    QTest::newRow("measure DIA") << "field 2 DIA" << "" << QList<int>{} << QList<int>{2} << 8500;
    QTest::newRow("measure DIA named") << "field 2 DIA" << "Dbh" << QList<int>{} << QList<int>{} << 34000 / 6;
    QTest::newRow("measure NUM name of blanks") << "field 30 NUM 5" << "  " << QList<int>{} << QList<int>{30}
                                                << 8500;
    QTest::newRow("measure Ask If only") << "field 5 ask" << "" << QList<int>{} << QList<int>{5} << 8500;
    QTest::newRow("measure value list only") << "field 9 value" << "" << QList<int>{} << QList<int>{9} << 8500;
}

// The change string is split into words. The first word picks a header row, a measure field or
// neither; the second word gives the index; the third picks what to set. A NUM change also has a
// fourth word, the length.
void TestCaliperProgram::namelessContent()
{
    QFETCH(QString, change);
    QFETCH(QString, name);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, fields);
    QFETCH(int, capacity);
    CaliperProgram p = NewProgram();
    const QStringList words = change.split(u' ');
    // For "nothing" there is a single word, so the index falls back to 0 and words[2] is never
    // read.
    const int at = words.size() > 1 ? words[1].toInt() : 0;
    if (words[0] == QLatin1String("row")) {
        HeaderField &h = p.headers[at];
        h.name = name;
        if (words[2] == QLatin1String("NUM")) {
            h.type = headertype::Num;
            h.length = words[3];
        } else if (words[2] == QLatin1String("decimals")) {
            h.decimals = QStringLiteral("2");
        } else {
            // Any other third word, such as "value", fills only the first list slot, so the row
            // has content only through its value list.
            p.headerList(at)[0] = QStringLiteral("Pine");
        }
    } else if (words[0] == QLatin1String("field")) {
        MeasureField &f = p.measure(at);
        f.name = name;
        if (words[2] == QLatin1String("DIA")) {
            f.type = measuretype::Dia;
            // SetupMeasureColumn fills in the fixed values for DIA. That gives the named DIA row a
            // length, which lowers capacity to 34000 / 6, while the nameless one stays at 8500.
            SetupMeasureColumn(p, at, QStringLiteral("Gps"));
        } else if (words[2] == QLatin1String("NUM")) {
            f.type = measuretype::Num;
            f.length = words[3];
        } else if (words[2] == QLatin1String("ask")) {
            f.askIf = QStringLiteral("1>2");
        } else {
            p.measureList(at)[0] = QStringLiteral("Pine");
        }
    } else {
        // With no content anywhere, blank names on header row 0 and measure 1 must not count as
        // unnamed content.
        p.headers[0].name = name;
        p.measure(1).name = name;
    }
    const UnnamedContent found = unnamedContent(p);
    QCOMPARE(found.headerRows, rows);
    QCOMPARE(found.measureFields, fields);
    // isEmpty is checked against both lists, so the result stays consistent with headerRows and
    // measureFields.
    QCOMPARE(found.isEmpty(), rows.isEmpty() && fields.isEmpty());
    QCOMPARE(MaxMeasurements(p), capacity);
}

// NewProgram starts every GPS kind at -1 and leaves lot row 20 untyped. Header rows allow five
// types and lot rows four.
void TestCaliperProgram::newProgramDefaults()
{
    CaliperProgram p = NewProgram();
    QCOMPARE(p.autonumberStart, QStringLiteral("1"));
    QCOMPARE(p.programTypeCode, QStringLiteral("1"));
    QCOMPARE(p.lockFlag, qint16(0));
    for (int k : p.gpsKinds)
        QCOMPARE(k, -1);
    QCOMPARE(p.headers[20].type, kNoType);
    QCOMPARE(headerTypeCount(19), 5);
    QCOMPARE(headerTypeCount(20), 4);
    QCOMPARE(headerTypeName(3, 3), QStringLiteral("DAT"));
    QCOMPARE(headerTypeName(20, 2), QStringLiteral("DAT"));
    QCOMPARE(measureTypeName(55), QStringLiteral("CALC50"));
}

void TestCaliperProgram::setupMeasureColumn_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("expectedLines3to9"); // Length .. Default after set-up
    QTest::addColumn<bool>("listKept");
    QTest::addColumn<QString>("lockedLines");
    QTest::newRow("NUM") << 0 << QStringList{"", "", "", "", "", "", ""} << false << "";
    QTest::newRow("TXT") << 1 << QStringList{"", "", "", "", "", "", ""} << true << "4 5 6 7 9";
    QTest::newRow("DIA") << 2 << QStringList{"3", "", "mn", "mx", "", "mm", ""} << false << "3 4 7 8 9 10";
    QTest::newRow("MDIA") << 3 << QStringList{"3", "", "mn", "mx", "", "mm", ""} << false << "3 4 7 8 9 10";
    QTest::newRow("INPUT") << 4 << QStringList{"8", "de", "", "", "", "", ""} << false << "3 5 6 7 8 9";
    QTest::newRow("GPS") << 5 << QStringList{"", "", "", "", "", "", ""} << true << "3 4 5 6 7 8 9";
    QTest::newRow("CALC7") << 12 << QStringList{"le", "de", "", "", "", "", ""} << true << "5 6 7 9";
}

// Field 4 is filled with a two-letter marker on each line. After set-up, a marker shows the line
// was kept, an empty string shows it was cleared, and any other value was written by the set-up.
void TestCaliperProgram::setupMeasureColumn()
{
    QFETCH(int, type);
    QFETCH(QStringList, expectedLines3to9);
    QFETCH(bool, listKept);
    QFETCH(QString, lockedLines);
    CaliperProgram p = NewProgram();
    MeasureField &f = p.measure(4);
    f = MeasureField{QStringLiteral("Gps"), type, "le", "de", "mn", "mx", "st", "un", "df", "sf", "1>2"};
    // A value in list slot 0 shows whether set-up clears the value list for this type.
    p.measureList(4)[0] = QStringLiteral("A");
    SetupMeasureColumn(p, 4, QStringLiteral("Gps"));
    // The name given here equals the one passed to SetupMeasureColumn, and that is what gets
    // cleared.
    QCOMPARE(f.name, QString()); // a field named exactly "Gps" loses its name
    QStringList got;
    for (int l = 3; l <= 9; ++l)
        got.append(f.text(MeasureLine(l)));
    QCOMPARE(got, expectedLines3to9);
    // Sample frequency and Ask If must come through set-up unchanged for every type in the table.
    QCOMPARE(f.sampleFrequency, QStringLiteral("sf"));
    QCOMPARE(f.askIf, QStringLiteral("1>2"));
    QCOMPARE(p.measureList(4)[0], listKept ? QStringLiteral("A") : QString());
    QStringList locked;
    for (int l = 1; l <= 12; ++l)
        if (measureCellLocked(type, MeasureLine(l)))
            locked.append(QString::number(l));
    QCOMPARE(locked.join(u' '), lockedLines);
    // Only GPS gets a length limit of 2. Every other type in the table gets 1.
    QCOMPARE(measureLengthLimit(type), type == measuretype::Gps ? 2 : 1);
}

void TestCaliperProgram::headerTypeRules()
{
    // Choosing TXT keeps the value list and choosing NUM clears it, so the order of the calls
    // matters: the NUM call must come after the TXT check.
    CaliperProgram p = NewProgram();
    p.headerList(2)[0] = QStringLiteral("Pine");
    chooseHeaderType(p, 2, headertype::Txt);
    QCOMPARE(p.headerList(2)[0], QStringLiteral("Pine"));
    chooseHeaderType(p, 2, headertype::Num);
    QCOMPARE(p.headerList(2)[0], QString());
    // Row 21 is a lot row, so lottype::Gps is used. Its boxes become read-only, while DAT on
    // header row 2 leaves them editable.
    chooseHeaderType(p, 21, lottype::Gps);
    QVERIFY(headerBoxesReadOnly(p, 21));
    chooseHeaderType(p, 2, headertype::Dat);
    QVERIFY(!headerBoxesReadOnly(p, 2));
    // The row is filled with non-default values first, so comparing to HeaderField{} shows
    // clearHeaderRow resets every member.
    p.headers[5] = {QStringLiteral("X"), 0, QString(), QStringLiteral("3"), QStringLiteral("1")};
    clearHeaderRow(p, 5);
    QCOMPARE(p.headers[5], HeaderField{});
}

void TestCaliperProgram::gpsKinds()
{
    CaliperProgram p = NewProgram();
    // Applying header GPS kind 2 sets the name, length "10", decimals "4" and the kind as the
    // string "2". Kind 0 on row 8 leaves the decimals empty.
    applyHeaderGpsKind(p, 7, 2, QStringLiteral("Longitude"));
    QCOMPARE(p.headers[7].name, QStringLiteral("Longitude"));
    QCOMPARE(p.headers[7].length, QStringLiteral("10"));
    QCOMPARE(p.headers[7].decimals, QStringLiteral("4"));
    QCOMPARE(p.headers[7].gpsKind, QStringLiteral("2"));
    applyHeaderGpsKind(p, 8, 0, QStringLiteral("UTC time"));
    QCOMPARE(p.headers[8].decimals, QString());
    // The list slot is filled first so the test can show that applying a measure GPS kind clears
    // the list. The kind is kept apart as an int, read through p.gpsKind.
    p.measureList(4)[0] = QStringLiteral("A");
    applyMeasureGpsKind(p, 4, 0, QStringLiteral("UTC time"));
    QCOMPARE(p.measure(4).decimals, QStringLiteral("0"));
    QCOMPARE(p.gpsKind(4), 0);
    QCOMPARE(p.measureList(4)[0], QString());
    // Clearing the field must also put its GPS kind back to -1, not just reset the MeasureField.
    clearMeasureField(p, 4);
    QCOMPARE(p.gpsKind(4), -1);
    QCOMPARE(p.measure(4), MeasureField{});
}

void TestCaliperProgram::cleanTexts()
{
    // Commas and the CR LF pair are removed, so text cannot break the comma-separated program
    // lines. Spaces are allowed.
    QCOMPARE(cleanProgramText(QStringLiteral("a,b\r\nc")), QStringLiteral("abc"));
    QVERIFY(!isCleanProgramText(QStringLiteral("a,b")));
    QVERIFY(isCleanProgramText(QStringLiteral("Pine tree")));
    // slotText keeps only the first 10 characters.
    QCOMPARE(slotText(QStringLiteral("123456789012")), QStringLiteral("1234567890"));
}

// APPLESS: these tests run without any application object.
QTEST_APPLESS_MAIN(TestCaliperProgram)
#include "tst_caliperprogram.moc"
