// Type codes, type rules and the maximum number of measurements.
#include "model/caliperprogram.h"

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
    void newProgramDefaults();
    void setupMeasureColumn_data();
    void setupMeasureColumn();
    void headerTypeRules();
    void gpsKinds();
    void cleanTexts();
};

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

void TestCaliperProgram::maxMeasurements()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, lengths);
    QFETCH(int, expected);
    CaliperProgram p = NewProgram();
    for (qsizetype i = 0; i < types.size(); ++i) {
        p.measures[i].name = QStringLiteral("F");
        p.measures[i].type = types[i];
        p.measures[i].length = lengths[i];
    }
    QCOMPARE(MaxMeasurements(p), expected);
}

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

void TestCaliperProgram::setupMeasureColumn()
{
    QFETCH(int, type);
    QFETCH(QStringList, expectedLines3to9);
    QFETCH(bool, listKept);
    QFETCH(QString, lockedLines);
    CaliperProgram p = NewProgram();
    MeasureField &f = p.measure(4);
    f = MeasureField{QStringLiteral("Gps"), type, "le", "de", "mn", "mx", "st", "un", "df", "sf", "1>2"};
    p.measureList(4)[0] = QStringLiteral("A");
    SetupMeasureColumn(p, 4, QStringLiteral("Gps"));
    QCOMPARE(f.name, QString()); // a field named exactly "Gps" loses its name
    QStringList got;
    for (int l = 3; l <= 9; ++l)
        got.append(f.text(MeasureLine(l)));
    QCOMPARE(got, expectedLines3to9);
    QCOMPARE(f.sampleFrequency, QStringLiteral("sf"));
    QCOMPARE(f.askIf, QStringLiteral("1>2"));
    QCOMPARE(p.measureList(4)[0], listKept ? QStringLiteral("A") : QString());
    QStringList locked;
    for (int l = 1; l <= 12; ++l)
        if (measureCellLocked(type, MeasureLine(l)))
            locked.append(QString::number(l));
    QCOMPARE(locked.join(u' '), lockedLines);
    QCOMPARE(measureLengthLimit(type), type == measuretype::Gps ? 2 : 1);
}

void TestCaliperProgram::headerTypeRules()
{
    CaliperProgram p = NewProgram();
    p.headerList(2)[0] = QStringLiteral("Pine");
    chooseHeaderType(p, 2, headertype::Txt);
    QCOMPARE(p.headerList(2)[0], QStringLiteral("Pine"));
    chooseHeaderType(p, 2, headertype::Num);
    QCOMPARE(p.headerList(2)[0], QString());
    chooseHeaderType(p, 21, lottype::Gps);
    QVERIFY(headerBoxesReadOnly(p, 21));
    chooseHeaderType(p, 2, headertype::Dat);
    QVERIFY(!headerBoxesReadOnly(p, 2));
    p.headers[5] = {QStringLiteral("X"), 0, QString(), QStringLiteral("3"), QStringLiteral("1")};
    clearHeaderRow(p, 5);
    QCOMPARE(p.headers[5], HeaderField{});
}

void TestCaliperProgram::gpsKinds()
{
    CaliperProgram p = NewProgram();
    applyHeaderGpsKind(p, 7, 2, QStringLiteral("Longitude"));
    QCOMPARE(p.headers[7].name, QStringLiteral("Longitude"));
    QCOMPARE(p.headers[7].length, QStringLiteral("10"));
    QCOMPARE(p.headers[7].decimals, QStringLiteral("4"));
    QCOMPARE(p.headers[7].gpsKind, QStringLiteral("2"));
    applyHeaderGpsKind(p, 8, 0, QStringLiteral("UTC time"));
    QCOMPARE(p.headers[8].decimals, QString());
    p.measureList(4)[0] = QStringLiteral("A");
    applyMeasureGpsKind(p, 4, 0, QStringLiteral("UTC time"));
    QCOMPARE(p.measure(4).decimals, QStringLiteral("0"));
    QCOMPARE(p.gpsKind(4), 0);
    QCOMPARE(p.measureList(4)[0], QString());
    clearMeasureField(p, 4);
    QCOMPARE(p.gpsKind(4), -1);
    QCOMPARE(p.measure(4), MeasureField{});
}

void TestCaliperProgram::cleanTexts()
{
    QCOMPARE(cleanProgramText(QStringLiteral("a,b\r\nc")), QStringLiteral("abc"));
    QVERIFY(!isCleanProgramText(QStringLiteral("a,b")));
    QVERIFY(isCleanProgramText(QStringLiteral("Pine tree")));
    QCOMPARE(slotText(QStringLiteral("123456789012")), QStringLiteral("1234567890"));
}

QTEST_APPLESS_MAIN(TestCaliperProgram)
#include "tst_caliperprogram.moc"
