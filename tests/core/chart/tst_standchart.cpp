// Trees per diameter class and group, counted from a small transfer and
// compared with counts written by hand.
#include "chart/standchart.h"

#include <QFile>
#include <QTest>

using namespace tablovane;

namespace {

ChartSource source()
{
    QFile file(QStringLiteral(TABLOVANE_TEST_DATA "/chart/stand.dat"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return loadChartSource(file.readAll(), 1000);
}

using Counts = QList<QList<int>>;

} // namespace

class TestStandChart : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void counts_data();
    void counts();
    void scatterPairs();
    void tableText();
    void groupsWithoutValueList();
    void findFields();
    void refusedTransfer();
};

void TestStandChart::defaults()
{
    const ChartSource s = source();
    QVERIFY(s.ok);
    const ChartOptions options = defaultChartOptions(s.trees);
    QCOMPARE(options.diameterField, 1); // Dbh, the first DIA field
    QCOMPARE(options.groupField, 0);    // Species, the first field with a value list
    QCOMPARE(options.yField, kNoField);
    QCOMPARE(options.classWidthMm, 20);
    QCOMPARE(numericMeasureFields(s.trees), (QList<int>{1, 2, 3}));
    QCOMPARE(chartBatches(s.trees), (QStringList{"0", "1"}));
    QCOMPARE(chartLots(s.trees, QStringLiteral("0")), (QStringList{"0", "1"}));
    QCOMPARE(chartLots(s.trees, QStringLiteral("1")), (QStringList{"0"}));
}

void TestStandChart::counts_data()
{
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<int>("withoutDiameter");

    const QStringList all{"Pine", "Spruce", "Birch", ""};
    const Counts twoCm{{1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                       {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    const QList<int> twoCmClasses{180, 200, 220, 240, 260, 280, 300};
    QTest::newRow("2 cm classes") << 1 << 20 << "" << "" << twoCmClasses << all << twoCm << 1;
    // The same trees measured in centimetres with a decimal: 19.9 cm is in
    // the 180 mm class, 22.0 cm in the 220 mm class.
    QTest::newRow("centimetres with decimals") << 3 << 20 << "" << "" << twoCmClasses << all << twoCm << 1;
    QTest::newRow("5 cm classes") << 1 << 50 << "" << "" << QList<int>{150, 200, 250, 300} << all
                                  << Counts{{1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}} << 1;
    QTest::newRow("second batch") << 1 << 20 << "1" << "" << QList<int>{180, 200, 220, 240, 260}
                                  << QStringList{"Spruce", "Birch"}
                                  << Counts{{0, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 0}} << 0;
    QTest::newRow("one lot") << 1 << 20 << "0" << "1" << QList<int>{300} << QStringList{"Pine"} << Counts{{1}} << 0;
    QTest::newRow("nothing passes") << 1 << 20 << "7" << "" << QList<int>{} << QStringList{""} << Counts{} << 0;
}

void TestStandChart::counts()
{
    QFETCH(int, diameter);
    QFETCH(int, width);
    QFETCH(QString, batch);
    QFETCH(QString, lot);
    QFETCH(QList<int>, classes);
    QFETCH(QStringList, groups);
    QFETCH(Counts, counts);
    QFETCH(int, withoutDiameter);
    const ChartSource s = source();
    ChartOptions options = defaultChartOptions(s.trees);
    options.diameterField = diameter;
    options.classWidthMm = width;
    options.batch = batch;
    options.lot = lot;
    const ChartTable table = computeChart(s.trees, options);
    QCOMPARE(table.classFromMm, classes);
    QCOMPARE(table.groups, groups);
    QCOMPARE(table.counts, counts);
    QCOMPARE(table.withoutDiameter, withoutDiameter);
    int total = 0;
    for (int c = 0; c < counts.size(); ++c) {
        int row = 0;
        for (int n : counts[c])
            row += n;
        QCOMPARE(table.classTotals[c], row);
        QCOMPARE(table.classToMm(c), classes[c] + width);
        total += row;
    }
    QCOMPARE(table.total, total);
    for (int g = 0; g < groups.size(); ++g) {
        int column = 0;
        for (const QList<int> &row : counts)
            column += row[g];
        QCOMPARE(table.groupTotals[g], column);
    }
}

void TestStandChart::scatterPairs()
{
    const ChartSource s = source();
    ChartOptions options = defaultChartOptions(s.trees);
    options.yField = 2; // Height
    const ChartTable table = computeChart(s.trees, options);
    QCOMPARE(table.yName, QStringLiteral("Height (m)"));
    // Trees with a diameter and a height; the birch of 220 mm has no height.
    QList<std::tuple<double, double, int>> pairs;
    for (const ScatterPoint &p : table.scatter)
        pairs.append({p.diameterMm, p.y, p.group});
    const QList<std::tuple<double, double, int>> expected{{199, 15.5, 0}, {200, 16.0, 0}, {219, 17.0, 1},
                                                          {240, 18.0, 3}, {305, 21.5, 0}, {181, 14.0, 2},
                                                          {262, 19.5, 1}};
    QCOMPARE(pairs, expected);
}

void TestStandChart::tableText()
{
    const ChartSource s = source();
    ChartOptions options = defaultChartOptions(s.trees);
    options.classWidthMm = 50;
    QCOMPARE(chartTableText(computeChart(s.trees, options), 1000),
             QStringLiteral("class_from_mm\tclass_to_mm\tPine\tSpruce\tBirch\tNo value\ttotal\n"
                            "150\t200\t1\t0\t1\t0\t2\n"
                            "200\t250\t1\t1\t1\t1\t4\n"
                            "250\t300\t0\t1\t0\t0\t1\n"
                            "300\t350\t1\t0\t0\t0\t1\n"
                            "total\t\t3\t2\t2\t1\t8\n"));
    options.groupField = kNoField;
    options.batch = QStringLiteral("1");
    QCOMPARE(chartTableText(computeChart(s.trees, options), 3000),
             QStringLiteral("class_from_mm\tclass_to_mm\tBäume\ttotal\n"
                            "150\t200\t1\t1\n"
                            "200\t250\t0\t0\n"
                            "250\t300\t1\t1\n"
                            "total\t\t2\t2\n"));
}

void TestStandChart::groupsWithoutValueList()
{
    // Grouping by a number field: its values in numeric order, 0 as no value.
    const ChartSource s = source();
    ChartOptions options = defaultChartOptions(s.trees);
    options.groupField = 2; // Height
    const ChartTable table = computeChart(s.trees, options);
    QCOMPARE(table.groups,
             (QStringList{"14.0", "15.5", "16.0", "17.0", "18.0", "19.5", "21.5", ""}));
    QCOMPARE(table.groupTotals, (QList<int>{1, 1, 1, 1, 1, 1, 1, 1}));
}

void TestStandChart::findFields()
{
    const ChartSource s = source();
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("dbh")), 1);
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("4")), 3);
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("5")), kNoField);
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("Volume")), kNoField);
}

void TestStandChart::refusedTransfer()
{
    const ChartSource s = loadChartSource("V,CAL 2.4.0\r\n", 1000);
    QVERIFY(!s.ok);
    QVERIFY(s.message.contains(QStringLiteral("Pc v.2.5")));
}

QTEST_GUILESS_MAIN(TestStandChart)
#include "tst_standchart.moc"
