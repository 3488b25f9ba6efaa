// The plots layer of a stand: where each plot is placed (its lot, else the
// mean of its trees), what it carries, and how the map writers take it.
#include "core/stand/standmap.h"

#include "core/map/mapfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>

using namespace tablovane;

namespace {

// Reads a file from the stand folder of the test data directory. qFatal stops the whole test run
// when the file is missing, so a lost fixture cannot pass as an empty transfer.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TABLOVANE_TEST_DATA "/stand/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A transfer of one batch whose lots and trees carry positions: lot
// records "W,0,,N,LAT,LON" and trees "D,0,N-1,SPECIES,DIA,LAT,LON".
QByteArray transfer(const QStringList &records)
{
    // The E lines give lots the Plot, Latitude and Longitude fields, in that order, and the M
    // lines give trees Species, Dia, Latitude and Longitude, matching the record layouts described
    // above. "H,0,7" opens the one batch, with 7 as the value of its Stand field.
    QByteArray text = "V,CAL 2.5.12,STANDMAP,Plots test,0,1\r\n"
                      "T,Stand,0,3,0,,,,,,\r\n"
                      "E,Plot,0,2,0,,,,,,\r\n"
                      "E,Latitude,5,9,4,,,,,,\r\n"
                      "E,Longitude,6,10,4,,,,,,\r\n"
                      "M,Species,1,1,0,,,,,,,,Pine,Spruce\r\n"
                      "M,Dia,2,3,0,,,,mm,,,\r\n"
                      "M,Latitude,6,9,4,,,,,,,\r\n"
                      "M,Longitude,7,10,4,,,,,,,\r\n"
                      "H,0,7\r\n";
    // Each appended record gets the same CR LF end that the fixed lines carry, and it is converted
    // to Latin-1 bytes.
    for (const QString &record : records)
        text += record.toLatin1() + "\r\n";
    return text;
}

// Keeps the sources, the estimate and the layer side by side, so a test can check the plots table
// and the map points that were built from it.
struct Layer
{
    QList<StandSource> sources;
    StandEstimate estimate;
    StandPlotLayer layer;
};

// Runs the three stages in the order they depend on one another: load the sources, estimate over
// those sources, then build the layer from both. Any refusal aborts the run with its English text.
Layer layerOf(const QList<StandTransfer> &transfers, const StandOptions &options, Hemisphere hemisphere = {})
{
    Layer out;
    const Result<QList<StandSource>> sources = loadStandSources(transfers, Language::English);
    if (!sources)
        qFatal("the test transfer was refused: %s", qPrintable(sources.failure().text(Language::English)));
    out.sources = sources.value();
    const Result<StandEstimate> estimate = estimateStand(out.sources, options);
    if (!estimate)
        qFatal("no estimate: %s", qPrintable(estimate.failure().text(Language::English)));
    out.estimate = estimate.value();
    // The layer is built from the same sources the estimate used, so each of its points can be
    // matched to a row of l.estimate.plots.
    out.layer = standPlotLayer(out.sources, out.estimate, hemisphere);
    return out;
}

// Only the plot area is set and every other option keeps its default. Without a form factor the
// volume attribute is left out.
StandOptions area(double m2)
{
    StandOptions options;
    options.plotAreaM2 = m2;
    return options;
}

// Finds the attribute's column by name. An absent name gives index -1, and QList::value(-1)
// returns an invalid QVariant, so a missing attribute reads as an empty string or as 0.
QVariant attribute(const MapPoints &points, const MapPoint &point, const char16_t *name)
{
    return point.attributes.value(points.attributeNames.indexOf(QString::fromUtf16(name)));
}

// A point's treeNumber holds its plot number. nullptr means the plot was not placed. The pointer
// stays valid only while the layer it came from is alive.
const MapPoint *plotPoint(const MapPoints &points, int plot)
{
    for (const MapPoint &point : points.points)
        if (point.treeNumber == plot)
            return &point;
    return nullptr;
}

} // namespace

class TestStandMap : public QObject
{
    Q_OBJECT
private slots:
    void placesEachPlot();
    void meanOfTrees_data();
    void meanOfTrees();
    void attributesFollowTheEstimate();
    void noPositionFields();
    void severalTransfersKeepTheirPlotsApart();
    void kmlDeclaresCountsAsWholeNumbers();
};

// The fixture: plot 1's lot has a position and its trees others (the lot's
// wins); plot 2's lot has none, two of its three trees have one (their
// mean); plot 3's lot and tree read 0/0 (no position); plot 4 is a lot
// without trees, placed at its lot.
void TestStandMap::placesEachPlot()
{
    // The height field and a form factor of 0.5 make the estimate give volumes, and with them the
    // volume attribute that the loop below checks.
    StandOptions options = area(100);
    options.heightField = QStringLiteral("Height");
    options.formFactor = 0.5;
    const Layer l = layerOf({{QStringLiteral("/data/plots-map.dat"), fixture(QStringLiteral("plots-map.dat"))}}, options);
    const MapPoints &points = l.layer.points;
    QVERIFY(points.ok);
    QVERIFY(points.hasPositionFields);
    // The estimate has four plots but only three points. Plot 3, read as 0/0, is counted in
    // withoutPosition and is not reported as a problem.
    QCOMPARE(l.estimate.plots.size(), 4);
    QCOMPARE(points.pointCount, 3);
    QCOMPARE(points.points.size(), 3);
    QCOMPARE(points.withoutPosition, 1);
    QVERIFY(points.problems.isEmpty());
    QVERIFY(!plotPoint(points, 3));

    // latitude7 and longitude7 are whole units of 1e-7 degree, so 612416667 is 61.2416667 degrees.
    // Stems per hectare is the tree count times 10000 / 100 m², e.g. 2 trees give 200.
    struct Expected
    {
        int plot;
        qint64 latitude7, longitude7;
        const char *from;
        int trees;
        double stems, basalArea, volume;
    };
    // 6114.5000 is 61 + 14.5/60 degrees; the mean of 6115.0000 and
    // 6115.1000 is (612500000 + 612516667) / 2, its half rounded up.
    const Expected expected[] = {
        {1, 612416667, 254166667, "lot", 2, 200, 10.2102, 119.7732},
        {2, 612508334, 254350000, "trees", 3, 300, 16.297, 192.3244},
        {4, 612666667, 254500000, "lot", 0, 0, 0, 0},
    };
    for (const Expected &e : expected) {
        const MapPoint *point = plotPoint(points, e.plot);
        QVERIFY2(point, qPrintable(QString::number(e.plot)));
        QCOMPARE(point->latitude7, e.latitude7);
        QCOMPARE(point->longitude7, e.longitude7);
        // position_from records which source placed the plot: "lot" when its lot had a position,
        // "trees" when the mean of its trees was used.
        QCOMPARE(attribute(points, *point, kPlotPositionAttribute).toString(), QLatin1String(e.from));
        QCOMPARE(attribute(points, *point, kPlotTreesAttribute).toDouble(), double(e.trees));
        QCOMPARE(attribute(points, *point, kPlotStemsAttribute).toDouble(), e.stems);
        QCOMPARE(attribute(points, *point, kPlotBasalAreaAttribute).toDouble(), e.basalArea);
        QCOMPARE(attribute(points, *point, kPlotVolumeAttribute).toDouble(), e.volume);
        QCOMPARE(attribute(points, *point, kPlotTransferAttribute).toString(), QStringLiteral("plots-map.dat"));
        QCOMPARE(attribute(points, *point, kPlotBatchAttribute).toString(), QStringLiteral("1"));
        // The fixture's lots for plots 1, 2 and 4 carry the lot attributes 0, 1 and 3, one less
        // than the plot number.
        QCOMPARE(attribute(points, *point, kPlotLotAttribute).toString(), QString::number(e.plot - 1));
        // With a single transfer the batch title holds no file name. The test with two transfers
        // shows the title prefixed with "a.dat: ".
        QCOMPARE(point->batchTitle, QStringLiteral("Stand: 101, Date: 2024-06-12"));
    }
    // The summary counts placed plots and plots without a position, in one line.
    QCOMPARE(describeStandPlotLayer(l.layer, Language::English),
             QStringList{QStringLiteral("3 plots placed, 1 plots without a position")});
}

void TestStandMap::meanOfTrees_data()
{
    QTest::addColumn<QStringList>("trees");
    QTest::addColumn<bool>("west");
    QTest::addColumn<qint64>("latitude7");
    QTest::addColumn<qint64>("longitude7");
    // problems is the number of entries expected in points.problems.
    QTest::addColumn<int>("problems");
    // Degrees 10 and 11 on the same side: their middle.
    QTest::newRow("plain") << QStringList{"D,0,0,1,200,1000.0000,02000.0000", "D,0,0,1,200,1100.0000,02100.0000"}
                           << false << qint64(105000000) << qint64(205000000) << 0;
    // 179.5 E and 179.5 W lie 1 degree apart across the 180th meridian:
    // their mean is on it, not at 0.
    QTest::newRow("across 180 from the east")
        << QStringList{"D,0,0,1,200,1000.0000,17930.0000", "D,0,0,1,200,1000.0000,-17930.0000"} << false
        << qint64(100000000) << qint64(1800000000) << 0;
    // The three longitudes are 179.5 W, 179.0 E and 179.0 W. Read across the meridian as 180.5,
    // 179 and 181, their mean is 180.1667, which wraps to -179.8333, or -1798333333.
    QTest::newRow("across 180 from the west")
        << QStringList{"D,0,0,1,200,1000.0000,-17930.0000", "D,0,0,1,200,1000.0000,17900.0000",
                       "D,0,0,1,200,1000.0000,-17900.0000"}
        << false << qint64(100000000) << qint64(-1798333333) << 0;
    // Without a sign the hemisphere gives it.
    QTest::newRow("western hemisphere") << QStringList{"D,0,0,1,200,1000.0000,02000.0000"} << true
                                        << qint64(100000000) << qint64(-200000000) << 0;
    // 0/0 is no reading; a value out of range is told and not used.
    QTest::newRow("unmeasured and out of range")
        << QStringList{"D,0,0,1,200,0000.0000,00000.0000", "D,0,0,1,200,9500.0000,02000.0000",
                       "D,0,0,1,200,1000.0000,02000.0000"}
        << false << qint64(100000000) << qint64(200000000) << 1;
}

// The lot "W,0,,1,," has an empty position, so the trees alone place the plot. The west column
// feeds the second member of Hemisphere, which decides unsigned longitudes.
void TestStandMap::meanOfTrees()
{
    QFETCH(QStringList, trees);
    QFETCH(bool, west);
    QFETCH(qint64, latitude7);
    QFETCH(qint64, longitude7);
    QFETCH(int, problems);
    const Layer l = layerOf({{QStringLiteral("t.dat"), transfer(QStringList{"W,0,,1,,"} + trees)}}, area(200),
                            Hemisphere{false, west});
    QCOMPARE(l.layer.points.points.size(), 1);
    const MapPoint &point = l.layer.points.points.first();
    QCOMPARE(point.latitude7, latitude7);
    QCOMPARE(point.longitude7, longitude7);
    QCOMPARE(attribute(l.layer.points, point, kPlotPositionAttribute).toString(), QStringLiteral("trees"));
    QCOMPARE(l.layer.points.problems.size(), problems);
    // The first problem line must quote the raw reading "9500.0000", which is a latitude of 95
    // degrees. That tree is dropped and the mean comes from the third tree alone.
    if (problems > 0)
        QVERIFY2(describeStandPlotLayer(l.layer, Language::English).first().contains(QStringLiteral("9500.0000")),
                 qPrintable(describeStandPlotLayer(l.layer, Language::English).join(u'\n')));
}

// Without a form factor there is no volume attribute; the figures are the
// plots table's.
void TestStandMap::attributesFollowTheEstimate()
{
    // Plot 1's lot has a position and its two trees have none. Plot 2 has no position at all, so
    // it is counted in withoutPosition and yields no point.
    const Layer l = layerOf({{QStringLiteral("t.dat"), transfer({"W,0,,1,1000.0000,02000.0000", "D,0,0,1,200,,",
                                                                  "D,0,0,2,400,,", "W,0,,2,,", "D,0,1,1,300,,"})}},
                            area(400));
    const MapPoints &points = l.layer.points;
    // The names are in the order of the attributes in each point, and volume is absent because no
    // form factor is set.
    QCOMPARE(points.attributeNames,
             (QStringList{"plot", "transfer", "batch", "lot", "trees", "stems_ha", "basal_area_m2_ha",
                          "position_from"}));
    QCOMPARE(points.pointCount, 1);
    QCOMPARE(points.withoutPosition, 1);
    // Two trees of 0.2 and 0.4 m on 400 m²: 50 stems/ha, 25 pi (0.04 + 0.16) / 4 m²/ha.
    const MapPoint &point = points.points.first();
    // Counts are doubles, while the transfer, batch and lot are strings. 3.927 is 25 × π × 0.2 /
    // 4, that is 3.92699, rounded to three decimals.
    QCOMPARE(point.attributes,
             (QVariantList{1.0, QStringLiteral("t.dat"), QStringLiteral("0"), QStringLiteral("0"), 2.0, 50.0, 3.927,
                           QStringLiteral("lot")}));
}

// This transfer defines no Latitude or Longitude fields, and its records carry only the plot and
// diameter values.
void TestStandMap::noPositionFields()
{
    const QByteArray bytes = "V,CAL 2.5.12,STAND,No GPS,0,1\r\n"
                             "T,Stand,0,2,0,,,,,,\r\n"
                             "E,Plot,0,2,0,,,,,,\r\n"
                             "M,Dia,2,3,0,,,,mm,,,\r\n"
                             "H,0,1\r\nW,0,,1\r\nD,0,0,250\r\nW,0,,2\r\nD,0,1,300\r\n";
    const Layer l = layerOf({{QStringLiteral("t.dat"), bytes}}, area(100));
    QVERIFY(!l.layer.points.hasPositionFields);
    QCOMPARE(l.layer.points.pointCount, 0);
    QCOMPARE(l.layer.points.withoutPosition, 2);
    // With no position fields the message names the missing fields. The second case below, with
    // the fields present but read as 0/0, gets a different text.
    QCOMPARE(noPlotPositionMessage(l.layer, Language::English), QStringLiteral("The transfer has no latitude and longitude fields."));
    const Layer zero = layerOf({{QStringLiteral("t.dat"), transfer({"W,0,,1,0000.0000,00000.0000", "D,0,0,1,200,,"})}},
                               area(100));
    QVERIFY(zero.layer.points.hasPositionFields);
    QCOMPARE(zero.layer.points.withoutPosition, 1);
    QCOMPARE(noPlotPositionMessage(zero.layer, Language::English),
             QStringLiteral("No plot has a position: neither its lot nor its trees have a latitude and longitude."));
}

// The same batch and lot keys in two transfers are two plots, each in the
// folder of its own transfer's batch.
void TestStandMap::severalTransfersKeepTheirPlotsApart()
{
    const QByteArray a = transfer({"W,0,,1,1000.0000,02000.0000", "D,0,0,1,200,,"});
    const QByteArray b = transfer({"W,0,,1,1100.0000,02100.0000", "D,0,0,1,300,,", "D,0,0,2,300,,"});
    // Both transfers use batch key 0 and lot 1. Only the file name, without its directory, becomes
    // the transfer attribute.
    const Layer l = layerOf({{QStringLiteral("/x/a.dat"), a}, {QStringLiteral("/y/b.dat"), b}}, area(100));
    const MapPoints &points = l.layer.points;
    QCOMPARE(points.pointCount, 2);
    // Points follow the order of the transfers: a.dat's plot at 10 degrees first, then b.dat's at
    // 11.
    QCOMPARE(points.points[0].latitude7, qint64(100000000));
    QCOMPARE(points.points[1].latitude7, qint64(110000000));
    QCOMPARE(attribute(points, points.points[0], kPlotTransferAttribute).toString(), QStringLiteral("a.dat"));
    QCOMPARE(attribute(points, points.points[1], kPlotTransferAttribute).toString(), QStringLiteral("b.dat"));
    QCOMPARE(attribute(points, points.points[1], kPlotTreesAttribute).toDouble(), 2.0);
    QVERIFY(points.points[0].batchKey != points.points[1].batchKey);
    // With several transfers each batch title is prefixed with its file name, so that the two
    // "Stand: 7" batches stay apart.
    QCOMPARE(points.points[0].batchTitle, QStringLiteral("a.dat: Stand: 7"));
    QCOMPARE(points.points[1].batchTitle, QStringLiteral("b.dat: Stand: 7"));
}

// Collects the name and type of each SimpleField in the KML schema.
void TestStandMap::kmlDeclaresCountsAsWholeNumbers()
{
    const Layer l = layerOf({{QStringLiteral("t.dat"), transfer({"W,0,,1,1000.0000,02000.0000", "D,0,0,1,200,,"})}},
                            area(100));
    QXmlStreamReader xml(mapDocument(l.layer.points, MapFormat::Kml));
    QHash<QString, QString> types;
    // The whole document is read before hasError is checked, so a malformed document fails the
    // test even when the fields were found.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("SimpleField"))
            types.insert(xml.attributes().value(QStringLiteral("name")).toString(), xml.attributes().value(QStringLiteral("type")).toString());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Plot and trees are declared int even though their attribute values are doubles, stems_ha is
    // declared double, and the text attributes are declared string.
    QCOMPARE(types.value(QStringLiteral("plot")), QStringLiteral("int"));
    QCOMPARE(types.value(QStringLiteral("trees")), QStringLiteral("int"));
    QCOMPARE(types.value(QStringLiteral("stems_ha")), QStringLiteral("double"));
    QCOMPARE(types.value(QStringLiteral("batch")), QStringLiteral("string"));
    QCOMPARE(types.value(QStringLiteral("position_from")), QStringLiteral("string"));
}

QTEST_GUILESS_MAIN(TestStandMap)
#include "tst_standmap.moc"
