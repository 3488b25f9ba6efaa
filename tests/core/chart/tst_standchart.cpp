// Trees per diameter class and group, counted from a small transfer and
// compared with counts written by hand.
#include "core/chart/standchart.h"

#include <QFile>
#include <QTest>

using namespace tablovane;

namespace {

// Reads the stand fixture as raw bytes. A fixture that cannot be opened stops the whole run with
// qFatal rather than letting every test parse an empty transfer. Returning bytes, not trees, lets
// the kept and streamed loaders be fed the same input.
QByteArray standBytes()
{
    QFile file(QStringLiteral(TABLOVANE_TEST_DATA "/chart/stand.dat"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// Each caller parses the fixture afresh with English texts, so no test sees options or trees
// changed by another.
ChartSource source()
{
    return loadChartSource(standBytes(), Language::English);
}

// A transfer of one batch and lot whose trees have these diameters (field
// 1, millimetres) and heights (field 2, metres).
QByteArray treesOf(const QList<QByteArray> &diameters)
{
    QByteArray out = "M,Dia,2,0,0,0,0,0,mm,0,0\r\nM,Height,0,1,0,0,0,0,m,0,0\r\n";
    for (const QByteArray &d : diameters)
        out += "D,1,1," + d + ",20.5\r\n";
    return out;
}

using Counts = QList<QList<int>>;

// Everything a chart shows of a table, as one text.
QString shown(const ChartTable &table)
{
    // Joins the table text, the notes, the three names, the count without diameter, every scatter
    // point and every left-out diameter with '|'. Two tables then compare equal only if all of
    // these match, in the same order.
    QStringList parts{chartTableText(table, Language::English), chartNotes(table, Language::English).join(u'\n'), table.diameterName,
                      table.groupName, table.yName, QString::number(table.withoutDiameter)};
    for (const ScatterPoint &p : table.scatter)
        parts << QStringLiteral("%1/%2/%3").arg(p.diameterMm).arg(p.y).arg(p.group);
    for (const LeftOutDiameter &d : table.leftOut)
        parts << QStringLiteral("%1:%2:%3").arg(d.line).arg(d.value).arg(d.diameterMm);
    return parts.join(u'|');
}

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
    void noDiameterField();
    void diametersAboveTheLimit_data();
    void diametersAboveTheLimit();
    void classCountIsBounded_data();
    void classCountIsBounded();
    void groupCountIsBounded();
    void readAgainFromTheBytes_data();
    void readAgainFromTheBytes();
};

void TestStandChart::defaults()
{
    const ChartSource s = source();
    QVERIFY(s.ok);
    const ChartOptions options = defaultChartOptions(s.trees);
    QCOMPARE(options.diameterField, 1); // Dbh, the first DIA field
    QCOMPARE(options.groupField, 0);    // Species, the first field with a value list
    // No y field by default, so a default chart has no scatter.
    QCOMPARE(options.yField, kNoField);
    QCOMPARE(options.classWidthMm, 20);
    QCOMPARE(numericMeasureFields(s.trees), (QList<int>{1, 2, 3}));
    QCOMPARE(chartBatches(s.trees), (QStringList{"0", "1"}));
    // Lots are listed per batch: batch 0 has two lots, batch 1 only lot 0.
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
    // Rows are the classes in twoCmClasses, and columns are the groups in `all`, with "" as the
    // no-value column. The empty 280 mm row shows that classes run unbroken from the lowest class
    // to the highest. A diameter falls in the class floor(d / width) * width: 219 mm with width 20
    // gives 200, and 181 gives 180. The rows sum to 8 trees, and one more tree without a diameter
    // is counted apart.
    const Counts twoCm{{1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                       {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    const QList<int> twoCmClasses{180, 200, 220, 240, 260, 280, 300};
    QTest::newRow("2 cm classes") << 1 << 20 << "" << "" << twoCmClasses << all << twoCm << 1;
    // The same trees measured in centimetres with a decimal: 19.9 cm is in
    // the 180 mm class, 22.0 cm in the 220 mm class.
    QTest::newRow("centimetres with decimals") << 3 << 20 << "" << "" << twoCmClasses << all << twoCm << 1;
    // The same trees at width 50: 181 and 199 fall in 150, while 200, 219, 220 and 240 fall in
    // 200, one per group.
    QTest::newRow("5 cm classes") << 1 << 50 << "" << "" << QList<int>{150, 200, 250, 300} << all
                                  << Counts{{1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}} << 1;
    // Only groups that occur among the kept trees are columns. No "" column appears here because
    // both trees of batch 1 have a species, and the tree without a diameter lies in batch 0.
    QTest::newRow("second batch") << 1 << 20 << "1" << "" << QList<int>{180, 200, 220, 240, 260}
                                  << QStringList{"Spruce", "Birch"}
                                  << Counts{{0, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 0}} << 0;
    // Batch 0, lot 1 holds the single 305 mm pine.
    QTest::newRow("one lot") << 1 << 20 << "0" << "1" << QList<int>{300} << QStringList{"Pine"} << Counts{{1}} << 0;
    // An unknown batch leaves no tree and no class, yet the group list still holds the no-value
    // column.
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
    // Row sums must equal classTotals, and each class must end at its start plus the width. Column
    // sums must equal groupTotals. With no classes, every expected group total is 0.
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
    // The y axis name is the field name followed by its unit in brackets.
    QCOMPARE(table.yName, QStringLiteral("Height (m)"));
    // Trees with a diameter and a height; the birch of 220 mm has no height.
    QList<std::tuple<double, double, int>> pairs;
    for (const ScatterPoint &p : table.scatter)
        pairs.append({p.diameterMm, p.y, p.group});
    // Group indexes refer to Pine, Spruce, Birch and no value. The list is not sorted by diameter
    // or group, so the comparison also fixes the order in which scatter points are produced.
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
    // The no-value group is labelled "No value". The total row leaves the class_to_mm cell empty
    // and ends with the 8 charted trees; the tree without a diameter is not in it.
    QCOMPARE(chartTableText(computeChart(s.trees, options), Language::English),
             QStringLiteral("class_from_mm\tclass_to_mm\tPine\tSpruce\tBirch\tNo value\ttotal\n"
                            "150\t200\t1\t0\t1\t0\t2\n"
                            "200\t250\t1\t1\t1\t1\t4\n"
                            "250\t300\t0\t1\t0\t0\t1\n"
                            "300\t350\t1\t0\t0\t0\t1\n"
                            "total\t\t3\t2\t2\t1\t8\n"));
    // Without a group field the table has one count column, named for trees in the chosen
    // language, while the class_from_mm, class_to_mm and total headers stay as they are. The empty
    // 200 mm class is still printed.
    options.groupField = kNoField;
    options.batch = QStringLiteral("1");
    QCOMPARE(chartTableText(computeChart(s.trees, options), Language::German),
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
    // The seven heights become groups in numeric order, and the birch without a height falls in
    // the trailing "" group. That gives eight groups of one tree each.
    QCOMPARE(table.groups,
             (QStringList{"14.0", "15.5", "16.0", "17.0", "18.0", "19.5", "21.5", ""}));
    QCOMPARE(table.groupTotals, (QList<int>{1, 1, 1, 1, 1, 1, 1, 1}));
}

void TestStandChart::findFields()
{
    const ChartSource s = source();
    // A name is matched regardless of case, and a number is taken as a 1-based field position: "4"
    // gives index 3.
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("dbh")), 1);
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("4")), 3);
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("5")), kNoField);
    QCOMPARE(findMeasureField(s.trees, QStringLiteral("Volume")), kNoField);
}

void TestStandChart::refusedTransfer()
{
    // A transfer is refused from its V line alone. The failure text names the version that is
    // needed.
    const ChartSource s = loadChartSource("V,CAL 2.4.0\r\n", Language::English);
    QVERIFY(!s.ok);
    QVERIFY(s.failure.text(Language::English).contains(QStringLiteral("Pc v.2.5")));
}

// A height or another number is no diameter by itself: without a DIA or
// MDIA field no field is chosen.
void TestStandChart::noDiameterField()
{
    const ChartSource s = loadChartSource("M,Height,0,1,0,0,0,0,m,0,0\r\nM,Length,0,0\r\nD,1,1,20.5,12\r\n", Language::English);
    QVERIFY(s.ok);
    // Both fields count as numeric, even the Length line with fewer columns, but neither is taken
    // as a diameter.
    QCOMPARE(numericMeasureFields(s.trees), (QList<int>{0, 1}));
    QCOMPARE(defaultDiameterField(s.trees), kNoField);
    QCOMPARE(defaultChartOptions(s.trees).diameterField, kNoField);
    // With no diameter field, each tree counts as without a diameter, and no class is made.
    const ChartTable table = computeChart(s.trees, defaultChartOptions(s.trees));
    QCOMPARE(table.total, 0);
    QCOMPARE(table.withoutDiameter, 1);
    QVERIFY(table.classFromMm.isEmpty());
    // A mean diameter is a diameter.
    const ChartSource mean = loadChartSource("M,Height,0,1\r\nM,Md,3,0\r\nD,1,1,20.5,250\r\n", Language::English);
    QCOMPARE(defaultDiameterField(mean.trees), 1);
}

// No tree is 3 m thick: a larger diameter is told with its line and left
// out, and cannot stretch the classes (99999999 mm made five million).
void TestStandChart::diametersAboveTheLimit_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<int>("total");
    QTest::addColumn<QStringList>("notes");
    const QString above = QStringLiteral("Line %1: the diameter %2 is above 3000 mm and is left out of the chart.");
    QTest::newRow("one absurd diameter among others")
        << treesOf({"200", "99999999", "250"}) << QList<int>{200, 220, 240} << 2
        << QStringList{above.arg(4).arg("99999999")};
    // 2990 goes to class 2980 and 3000 to class 3000. The limit is inclusive, so only 3000.5 is
    // left out.
    QTest::newRow("3000 mm is kept, 3000.5 is not")
        << treesOf({"2990", "3000", "3000.5"}) << QList<int>{2980, 3000} << 2
        << QStringList{above.arg(5).arg("3000.5")};
    // Centimetres are converted before the limit is checked: 30.5 cm is 305 mm, in class 300,
    // while 300.1 cm is 3001 mm and is left out.
    QTest::newRow("centimetres: 300.1 cm is above")
        << QByteArray("M,Dia,2,0,0,0,0,0,cm,0,0\r\nD,1,1,30.5\r\nD,1,1,300.1\r\n") << QList<int>{300} << 1
        << QStringList{above.arg(3).arg("300.1")};
    QList<QByteArray> many{"210"};
    for (int i = 0; i < 12; ++i)
        many.append("1e" + QByteArray::number(6 + i));
    QStringList manyNotes;
    for (int i = 0; i < 10; ++i)
        manyNotes.append(above.arg(i + 4).arg("1e" + QString::number(6 + i)));
    manyNotes.append(QStringLiteral("2 more diameters above 3000 mm are left out of the chart."));
    QTest::newRow("the first ten are listed") << treesOf(many) << QList<int>{200} << 1 << manyNotes;
    // With every diameter left out there are no classes and no total, but the note is still given.
    QTest::newRow("only absurd diameters") << treesOf({"1e300"}) << QList<int>{} << 0
                                           << QStringList{above.arg(3).arg("1e300")};
}

void TestStandChart::diametersAboveTheLimit()
{
    QFETCH(QByteArray, transfer);
    QFETCH(QList<int>, classes);
    QFETCH(int, total);
    QFETCH(QStringList, notes);
    const ChartSource s = loadChartSource(transfer, Language::English);
    QVERIFY(s.ok);
    ChartOptions options = defaultChartOptions(s.trees);
    // The centimetre transfer has no Height field, so yField stays kNoField there and the scatter
    // must be empty.
    options.yField = findMeasureField(s.trees, QStringLiteral("Height"));
    const ChartTable table = computeChart(s.trees, options);
    QCOMPARE(table.classFromMm, classes);
    QCOMPARE(table.total, total);
    // Every tree in these transfers has a diameter, so each one not counted is a left-out one, and
    // treeCount covers both.
    QCOMPARE(table.leftOut.size(), s.trees.trees.size() - total);
    QCOMPARE(table.treeCount(), int(s.trees.trees.size()));
    QCOMPARE(chartNotes(table, Language::English), notes);
    // Nor do they reach the scatter.
    for (const ScatterPoint &p : table.scatter)
        QVERIFY(p.diameterMm <= kLargestDiameterMm);
    QCOMPARE(table.scatter.size(), options.yField == kNoField ? 0 : total);
}

// Whatever width is asked for, a chart has at most kMostClasses classes: a
// width that would give more is raised to a round one, and the chart says so.
void TestStandChart::classCountIsBounded_data()
{
    QTest::addColumn<QList<QByteArray>>("diameters");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("classes");
    // At 1 mm, 10 to 2990 mm would need 2981 classes. At 20 mm the classes run from 0 to 2980,
    // which is 150 classes.
    QTest::newRow("1 mm over 10 to 2990 mm") << QList<QByteArray>{"10", "2990"} << 1 << 20 << 150;
    // Raised to 20 mm, the classes run from 0 to 3000, which is 151 classes.
    QTest::newRow("3 mm over 0.5 to 3000 mm") << QList<QByteArray>{"0.5", "3000"} << 3 << 20 << 151;
    // 100 to 299 mm at 1 mm is exactly 200 classes, the most allowed, so the width is kept.
    QTest::newRow("1 mm over 100 to 299 mm: kept") << QList<QByteArray>{"100", "299"} << 1 << 1 << 200;
    // 100 to 300 mm at 1 mm would be 201 classes. At 2 mm the classes run from 100 to 300, which
    // is 101 classes.
    QTest::newRow("1 mm over 100 to 300 mm: 2 mm") << QList<QByteArray>{"100", "300"} << 1 << 2 << 101;
}

void TestStandChart::classCountIsBounded()
{
    QFETCH(QList<QByteArray>, diameters);
    QFETCH(int, requested);
    QFETCH(int, width);
    QFETCH(int, classes);
    const ChartSource s = loadChartSource(treesOf(diameters), Language::English);
    ChartOptions options = defaultChartOptions(s.trees);
    options.classWidthMm = requested;
    const ChartTable table = computeChart(s.trees, options);
    QCOMPARE(table.classWidthMm, width);
    // The width asked for is kept beside the width used, and the note is built from their
    // difference.
    QCOMPARE(table.requestedWidthMm, requested);
    QCOMPARE(table.classFromMm.size(), classes);
    QVERIFY(table.classFromMm.size() <= kMostClasses);
    QCOMPARE(table.total, int(diameters.size()));
    const QStringList notes = chartNotes(table, Language::English);
    if (width == requested)
        QVERIFY(notes.isEmpty());
    else
        QCOMPARE(notes, QStringList{QStringLiteral("The class width was raised to %1 mm so that the chart has at "
                                                   "most 200 classes.").arg(width)});
}

// Grouping by a field of many values (a height, say) would give a bar set
// and a legend entry for each: beyond kMostGroups the trees are not grouped.
void TestStandChart::groupCountIsBounded()
{
    QByteArray transfer = "M,Dia,2,0\r\nM,Height,0,1\r\n";
    // Each of the 5000 trees is in its own batch, with a distinct height from 10.00 to 59.99 and
    // the same 200 mm diameter. The batch count below confirms that each line was read as one
    // tree.
    for (int i = 0; i < 5000; ++i)
        transfer += "D," + QByteArray::number(i) + ",1,200," + QByteArray::number(10 + i * 0.01) + "\r\n";
    const ChartSource s = loadChartSource(transfer, Language::English);
    QCOMPARE(chartBatches(s.trees).size(), 5000);
    ChartOptions options = defaultChartOptions(s.trees);
    options.groupField = 1;
    ChartTable table = computeChart(s.trees, options);
    QVERIFY(!table.grouped);
    // Ungrouped, the table has one unnamed group holding all 5000 trees in the single 200 mm
    // class. Its label becomes "Trees".
    QCOMPARE(table.groups, QStringList{QString()});
    QCOMPARE(table.counts, (QList<QList<int>>{{5000}}));
    QCOMPARE(chartNotes(table, Language::English),
             QStringList{"Height has 5000 different values, more than the 30 groups a chart can show; the trees are "
                         "not grouped."});
    QCOMPARE(chartGroupLabels(table, Language::English), QStringList{"Trees"});
    // Thirty values are still groups.
    QByteArray thirty = "M,Dia,2,0\r\nM,Height,0,1\r\n";
    for (int i = 0; i < 30; ++i)
        thirty += "D,1,1,200," + QByteArray::number(10 + i) + "\r\n";
    const ChartSource few = loadChartSource(thirty, Language::English);
    // The options from the first transfer are reused; field 1 is Height in both header layouts.
    // Exactly 30 distinct values are still grouped, so the limit is inclusive.
    table = computeChart(few.trees, options);
    QVERIFY(table.grouped);
    QCOMPARE(table.groups.size(), 30);
    QVERIFY(chartNotes(table, Language::English).isEmpty());
}

// A window charts a transfer read again from its bytes for every chart:
// the same tables, batches and lots as from the trees kept whole, and no
// tree kept.
void TestStandChart::readAgainFromTheBytes_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<int>("groupField");
    QTest::addColumn<int>("yField");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("lot");
    QTest::newRow("stand, species") << standBytes() << 0 << kNoField << "" << "";
    QTest::newRow("stand, heights as groups and scatter") << standBytes() << 2 << 2 << "" << "";
    QTest::newRow("stand, one batch") << standBytes() << 0 << 2 << "1" << "";
    QTest::newRow("stand, one lot") << standBytes() << kNoField << kNoField << "0" << "1";
    // For treesOf, field 1 is the height, so this row also checks that left-out diameters stay out
    // of the streamed scatter.
    QTest::newRow("diameters above the limit") << treesOf({"200", "99999999", "250", "3000.5"}) << kNoField << 1
                                              << "" << "";
}

void TestStandChart::readAgainFromTheBytes()
{
    QFETCH(QByteArray, transfer);
    QFETCH(int, groupField);
    QFETCH(int, yField);
    QFETCH(QString, batch);
    QFETCH(QString, lot);
    const ChartSource kept = loadChartSource(transfer, Language::English);
    const StreamedChartSource streamed = loadStreamedChartSource(transfer, Language::English);
    QVERIFY(kept.ok && streamed.ok);
    // The streamed source keeps the field definitions but no trees, and must still report the same
    // measure fields, batches and lots.
    QVERIFY(streamed.trees.definitions().trees.isEmpty());
    QCOMPARE(streamed.trees.definitions().measureFields.size(), kept.trees.measureFields.size());
    QCOMPARE(streamed.trees.batches(), chartBatches(kept.trees));
    // The empty batch string is added so that the lots listed for no chosen batch are compared
    // too.
    for (const QString &b : chartBatches(kept.trees) + QStringList{QString()})
        QCOMPARE(streamed.trees.lots(b), chartLots(kept.trees, b));
    ChartOptions options = defaultChartOptions(kept.trees);
    options.groupField = groupField;
    options.yField = yField;
    options.batch = batch;
    options.lot = lot;
    const ChartTable whole = computeChart(kept.trees, options);
    // A non-empty chart makes the comparison below meaningful; two empty tables would match
    // trivially.
    QVERIFY(whole.treeCount() > 0);
    QCOMPARE(shown(computeChart(streamed.trees, options)), shown(whole));

    // A refused transfer must fail the same way whether it is streamed or kept whole.
    const StreamedChartSource refused = loadStreamedChartSource("V,CAL 2.4.0\r\n", Language::English);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.failure, loadChartSource("V,CAL 2.4.0\r\n", Language::English).failure);
}

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStandChart)
#include "tst_standchart.moc"
