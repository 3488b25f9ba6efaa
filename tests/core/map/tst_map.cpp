// Positions of the trees of a transfer, and the map files they are written
// to, read back by GDAL as a GIS reads them.
#include "core/map/coordinate.h"
#include "core/map/mapfiles.h"
#include "core/map/mappoints.h"
#include "core/map/mapsettings.h"
#include "core/settings/settings.h"
#include "gdalfeatures.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tablovane;
using namespace tablovane::test;

namespace {

QByteArray fixture(const QString &name)
{
    // TABLOVANE_TEST_DATA is a string literal set at build time, so the path is formed by literal
    // concatenation before the name is appended; the name must be relative to its map subfolder.
    QFile file(QStringLiteral(TABLOVANE_TEST_DATA "/map/") + name);
    // qFatal aborts the whole test binary, not just the current test, so a missing fixture stops
    // every later slot too.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Why an XML document is not well-formed, as Qt's XML parser finds it;
// empty when it is.
QString xmlError(const QByteArray &document)
{
    // The reader only reports an error once it reaches it, so the loop must read through the whole
    // document; it stops at the end or at the first error, whichever comes first.
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return {};
    // The line number lets a failing QVERIFY2 point at the offending spot in the written file.
    return QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
}

// libxml2's judgement of a file, empty when it accepts it.
QString xmllintError(const QString &path)
{
    // The run goes through the same process helper used for the GDAL tools; only the exit code
    // decides acceptance, and its error stream becomes the message.
    const GdalRun run = gdal(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    return run.exitCode == 0 ? QString() : QStringLiteral("xmllint: ") + run.err;
}

// Both parsers on a file the program wrote.
void checkXml(const QString &path)
{
    // Reads the file back from disk rather than taking the in-memory document, so what is checked
    // is exactly what a GIS would open.
    QFile file(path);
    // QVERIFY returns from this helper on failure; callers only learn of it through the test's
    // failure state, since the helper returns void.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString error = xmlError(file.readAll());
    QVERIFY2(error.isEmpty(), qPrintable(error));
#ifndef Q_OS_WIN
    // xmllint is only run outside Windows; there Qt's parser is the only judge.
    const QString lint = xmllintError(path);
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
#endif
}

// A transfer with header, lot and tree positions, the tree's fields
// numbered as the caliper sends them.
QByteArray positionTransfer(const QByteArray &header, const QByteArray &lot, const QByteArray &tree)
{
    // The T, E and M lines define header, lot and tree fields in that order, each with its own
    // Latitude and Longitude, so a tree can fall back from its own position to its lot's and then
    // to the header's. The header line carries Stand 101, the two position cells and the date; the
    // W line's key column is left empty; the D line is tree 1 of lot 1 with Dbh 254 before its two
    // cells. Each argument must therefore hold exactly two comma-separated cells, such as "," for
    // two empty ones.
    return "V,CAL 2.5.12,GPSTEST,Stand map,0,1\r\n"
           "T,Stand,0,3,0,,,,,,\r\n"
           "T,Latitude,5,9,4,,,,,,\r\n"
           "T,Longitude,6,10,4,,,,,,\r\n"
           "T,Date,3,8,0,,,,,,\r\n"
           "E,Plot,0,2,0,,,,,,\r\n"
           "E,Latitude,5,9,4,,,,,,\r\n"
           "E,Longitude,6,10,4,,,,,,\r\n"
           "M,Dbh,2,3,,50,999,,mm,,,\r\n"
           "M,Latitude,6,9,4,,,,,,,\r\n"
           "M,Longitude,7,10,4,,,,,,,\r\n"
           "H,1,101,"
        + header + ",20240612\r\nW,1,,1," + lot + "\r\nD,1,1,254," + tree + "\r\n";
}

// The property names of the first feature of a GeoJSON text in the order
// the file gives them (QJsonObject sorts them).
QStringList firstPropertyOrder(const QByteArray &geoJson)
{
    // QJsonObject would return the keys sorted, so the order is taken from the raw text instead;
    // this relies on the writer's indented layout of one property per line.
    QStringList names;
    const QString text = QString::fromUtf8(geoJson);
    const qsizetype start = text.indexOf(QStringLiteral("\"properties\": {"));
    // The first closing brace after the properties opener ends the block; no property value in the
    // fixtures used here holds a brace.
    const qsizetype end = text.indexOf(u'}', start);
    // Matches a line that starts with a quoted key followed by a colon and a space, capturing the
    // key without its quotes.
    static const QRegularExpression key(QStringLiteral("^\\s*\"([^\"]*)\": "));
    // The first line of the cut is the one holding "properties": { itself and is dropped.
    for (const QString &line : text.mid(start, end - start).split(u'\n').mid(1)) {
        const QRegularExpressionMatch m = key.match(line);
        if (m.hasMatch())
            names.append(m.captured(1));
    }
    return names;
}

} // namespace

// Each private slot is run by QTest as one test; a slot with a _data twin runs once per row that
// twin adds.
class TestMap : public QObject
{
    Q_OBJECT
private slots:
    void coordinates_data();
    void coordinates();
    void hemisphereCodes();
    void hemisphereSetting();
    void treesTakeTheNearestPosition();
    void attributesFollowTheFieldDefinitions();
    void refusedTransfer();
    void gdalReadsTheFiles_data();
    void gdalReadsTheFiles();
    void geoJsonIsWgs84ForGdal();
    void unmeasuredPositionIsNoPosition_data();
    void unmeasuredPositionIsNoPosition();
    void geoJsonPropertiesInFieldOrder();
    void geoJsonTextAsQtWritesIt();
    void gpxElementNamesAreXmlNames();
    void gpxLongitude180IsMinus180();
    void kmlSchemaKeepsFieldsApartAndTyped();
    void kmlFoldersNamedByBatchFields();
    void kmlScatteredBatchesStillOneFolderEach();
    void isoTextsAsQtWritesThem();
    void exportStreamsTheSameFile_data();
    void exportStreamsTheSameFile();
    void exportToAMissingFolderSaysWhy();
};

void TestMap::coordinates_data()
{
    // A row gives the raw cell text, whether it is read as a longitude, the hemisphere code, the
    // expected status and the expected value in units of 1e-7 degree.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("hemisphere");
    QTest::addColumn<int>("status"); // 0 empty, 1 valid, 2 out of range
    QTest::addColumn<qint64>("degrees7");

    // DDMM.mmmm: 60 degrees plus 12.3456 minutes / 60 = 60.20576 degrees, so degrees7 is
    // 602057600.
    QTest::newRow("stand in Finland") << "6012.3456" << false << "NE" << 1 << qint64(602057600);
    // A longitude has three degree digits: 24 degrees plus 56.789 / 60 = 24.94648333, rounded to
    // 249464833.
    QTest::newRow("longitude with leading zero") << "02456.7890" << true << "NE" << 1 << qint64(249464833);
    QTest::newRow("equator") << "0000.0000" << false << "NE" << 1 << qint64(0);
    // A south or west code negates the value, and the equator must stay plain 0 rather than -0;
    // coordinates() checks the sign bit.
    QTest::newRow("equator south is no negative zero") << "0000.0000" << false << "SW" << 1 << qint64(0);
    QTest::newRow("prime meridian west") << "-00000.0000" << true << "NW" << 1 << qint64(0);
    QTest::newRow("north pole") << "9000.0000" << false << "NE" << 1 << qint64(900000000);
    // 90 degrees is the latitude limit; a single ten-thousandth of a minute past it is already out
    // of range.
    QTest::newRow("beyond the pole") << "9000.0001" << false << "NE" << 2 << qint64(0);
    QTest::newRow("south pole by minus") << "-9000.0000" << false << "NE" << 1 << qint64(-900000000);
    QTest::newRow("91 degrees") << "9100.0000" << false << "NE" << 2 << qint64(0);
    QTest::newRow("180 east") << "18000.0000" << true << "NE" << 1 << qint64(1800000000);
    QTest::newRow("180 west by minus") << "-18000.0000" << true << "NE" << 1 << qint64(-1800000000);
    QTest::newRow("beyond 180") << "18000.0001" << true << "NE" << 2 << qint64(0);
    QTest::newRow("181 degrees") << "18100.0000" << true << "NE" << 2 << qint64(0);
    // 179 degrees plus 59.9999 / 60 = 179.99999833, which rounds to 1799999983 and is still within
    // range.
    QTest::newRow("just below 180") << "17959.9999" << true << "NE" << 1 << qint64(1799999983);
    // 120 is a valid longitude but not a valid latitude, so the axis decides the limit, not the
    // digit count alone.
    QTest::newRow("latitude 120 is no latitude") << "12000.0000" << false << "NE" << 2 << qint64(0);
    QTest::newRow("longitude 120") << "12000.0000" << true << "NE" << 1 << qint64(1200000000);
    QTest::newRow("minus means south") << "-6012.3456" << false << "NE" << 1 << qint64(-602057600);
    // A leading minus already means south or west, and the hemisphere does not flip it back to
    // positive.
    QTest::newRow("minus in the south stays south") << "-6012.3456" << false << "SE" << 1 << qint64(-602057600);
    QTest::newRow("southern hemisphere") << "3352.1234" << false << "SE" << 1 << qint64(-338687233);
    QTest::newRow("western hemisphere") << "02456.7890" << true << "NW" << 1 << qint64(-249464833);
    QTest::newRow("east in the south") << "02456.7890" << true << "SE" << 1 << qint64(249464833);
    // A plus sign does not protect the value from the hemisphere: in the south it still becomes
    // negative.
    QTest::newRow("plus sign") << "+6012.3456" << false << "SE" << 1 << qint64(-602057600);
    QTest::newRow("minutes of 60") << "6060.0000" << false << "NE" << 2 << qint64(0);
    // 60 + 59.99999999 / 60 = 60.9999999998, which rounds to exactly 61 degrees; only the minutes
    // field itself, not the rounded result, must stay below 60.
    QTest::newRow("minutes just under 60") << "6059.99999999" << false << "NE" << 1 << qint64(610000000);
    QTest::newRow("longitude minutes of 60") << "02460.0000" << true << "NE" << 2 << qint64(0);
    // Four degree digits for a latitude, or five for a longitude in the next row, are refused
    // rather than read as a large angle.
    QTest::newRow("too many degree digits") << "123456.7890" << false << "NE" << 2 << qint64(0);
    QTest::newRow("too many longitude digits") << "1234567.8" << true << "NE" << 2 << qint64(0);
    // 60 + 12.345678912 / 60 = 60.2057613152, rounded to seven decimals as 602057613.
    QTest::newRow("many decimals are rounded") << "6012.345678912" << false << "NE" << 1 << qint64(602057613);
    // 0.000003 minutes is 5e-8 degrees, exactly half a unit of 1e-7, and is rounded away from zero
    // to 1; the next row mirrors this with -1.
    QTest::newRow("half rounds away from zero") << "0000.000003" << false << "NE" << 1 << qint64(1);
    QTest::newRow("half rounds away from zero south") << "-0000.000003" << false << "NE" << 1 << qint64(-1);
    // 0.0000029 / 60 is about 4.8e-8 degrees, under half a unit, so it rounds to 0.
    QTest::newRow("just under half") << "0000.0000029" << false << "NE" << 1 << qint64(0);
    // With fewer than three digits before the point there are no degree digits: 45.5 minutes / 60
    // = 0.7583333 degrees.
    QTest::newRow("minutes only") << "45.5" << false << "NE" << 1 << qint64(7583333);
    QTest::newRow("no decimals") << "6012" << false << "NE" << 1 << qint64(602000000);
    QTest::newRow("blanks around") << "  6012.3456 " << false << "NE" << 1 << qint64(602057600);
    // Status 0 is an empty reading, distinct from the malformed ones below that get status 2.
    QTest::newRow("empty") << "" << false << "NE" << 0 << qint64(0);
    QTest::newRow("blank") << "   " << true << "NE" << 0 << qint64(0);
    QTest::newRow("letters") << "60a2.1" << false << "NE" << 2 << qint64(0);
    QTest::newRow("two points") << "6012.34.5" << false << "NE" << 2 << qint64(0);
    QTest::newRow("point only") << "." << false << "NE" << 2 << qint64(0);
    QTest::newRow("minus only") << "-" << true << "NE" << 2 << qint64(0);
    QTest::newRow("two minus signs") << "--6012.0" << false << "NE" << 2 << qint64(0);
}

void TestMap::coordinates()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(QString, hemisphere);
    QFETCH(int, status);
    QFETCH(qint64, degrees7);
    // parse must succeed for every row's code, so each row's hemisphere has to be a valid
    // two-letter code.
    Hemisphere h;
    QVERIFY(Hemisphere::parse(hemisphere, &h));
    const CoordinateReading reading =
        readNmeaCoordinate(text, longitude ? CoordinateAxis::Longitude : CoordinateAxis::Latitude, h);
    QCOMPARE(int(reading.status), status);
    if (status == 1) {
        QCOMPARE(reading.degrees7, degrees7);
        // The double form must equal degrees7 / 1e7 exactly, so it has to be derived from the
        // rounded integer, not parsed separately.
        QCOMPARE(reading.degrees, double(degrees7) / 1e7);
        // The sign bit may only be set for a negative value, which rules out -0.0 for the equator
        // and prime meridian rows.
        QVERIFY(!std::signbit(reading.degrees) || degrees7 < 0);
    }
}

void TestMap::hemisphereCodes()
{
    Hemisphere h;
    // Parsing ignores case: "sw" sets both south and west, and code() writes the code back in
    // capitals.
    QVERIFY(Hemisphere::parse(u"sw", &h));
    QVERIFY(h.south && h.west);
    QCOMPARE(h.code(), QStringLiteral("SW"));
    QVERIFY(Hemisphere::parse(u"NE", &h));
    // A default Hemisphere is north and east, so parsing "NE" must give exactly the default.
    QCOMPARE(h, Hemisphere{});
    // A code must be exactly two letters, N or S first and E or W second; a wrong length, wrong
    // order or letter, or two latitude letters is refused.
    for (const char *bad : {"", "N", "EN", "NEE", "XE", "NS"})
        QVERIFY2(!Hemisphere::parse(QString::fromLatin1(bad), &h), bad);
}

void TestMap::hemisphereSetting()
{
    QTemporaryDir dir;
    // The store lives in a fresh temporary folder, so nothing from an earlier run or the user's
    // own settings is read.
    const SettingsStore store(dir.filePath(QStringLiteral("Tablovane2.conf")));
    QCOMPARE(loadHemisphere(store), Hemisphere{}); // north and east unless chosen
    QVERIFY(saveHemisphere(store, Hemisphere{true, true}));
    QCOMPARE(loadHemisphere(store), (Hemisphere{true, true}));
    // The seven settings are left alone, also when the defaults are restored.
    const SettingsStore::LoadResult loaded = store.LoadSettings();
    // Loading the regular settings from a file that only holds the hemisphere yields the defaults,
    // and the hemisphere value survives that load.
    QCOMPARE(loaded.settings, Settings{});
    QCOMPARE(loadHemisphere(store), (Hemisphere{true, true}));
    // An unreadable stored value falls back to the north-east default instead of failing.
    QVERIFY(store.setExtraValue(QLatin1String(kHemisphereSetting), QStringLiteral("nonsense")));
    QCOMPARE(loadHemisphere(store), Hemisphere{});
}

void TestMap::treesTakeTheNearestPosition()
{
    // Hemisphere{} is north-east, so every position keeps the sign it has in the transfer.
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{});
    QVERIFY(points.ok);
    QCOMPARE(points.points.size(), 4);
    // Two records end up without a usable position; only the four trees with one become points.
    QCOMPARE(points.withoutPosition, 2);
    // Own position, the lot's, the header's (lot 2 has none), and the
    // header's again for a tree whose own latitude has minutes of 60.
    const qint64 expected[4][2] = {{612418717, 254174267}, {612418333, 254170000},
                                   {612416667, 254166667}, {612416667, 254166667}};
    // Each point carries its tree number 1 to 4 in transfer order. 612416667 is the header's
    // fallback: 61 + 14.5 / 60 = 61.2416667.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(points.points[i].treeNumber, i + 1);
        QCOMPARE(points.points[i].latitude7, expected[i][0]);
        QCOMPARE(points.points[i].longitude7, expected[i][1]);
    }
    // A problem records the transfer line, the axis and the raw cell text, so a user can find the
    // bad reading; a value out of range is reported and not used as a position.
    QCOMPARE(points.problems.size(), 2);
    QCOMPARE(points.problems[0].line, 21);
    QCOMPARE(points.problems[0].axis, CoordinateAxis::Latitude);
    QCOMPARE(points.problems[0].value, QStringLiteral("6160.0000"));
    QCOMPARE(points.problems[1].line, 25);
    QCOMPARE(points.problems[1].axis, CoordinateAxis::Longitude);
    // The description lists the problems first and the count summary last.
    const QStringList lines = describeMapPoints(points, Language::English);
    QCOMPARE(lines.last(), QStringLiteral("4 points, 2 records without a position"));
    QVERIFY(lines.first().contains(u"21") && lines.first().contains(u"6160.0000"));

    // In the south-west every position changes its sign.
    const MapPoints south = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{true, true});
    // Switching to Hemisphere{true, true} negates both axes of the same tree, the first point's
    // own position.
    QCOMPARE(south.points.first().latitude7, -612418717);
    QCOMPARE(south.points.first().longitude7, -254174267);
}

void TestMap::attributesFollowTheFieldDefinitions()
{
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{});
    // Four computed keys come first, then every field of header, lot and tree in definition order;
    // names repeated at a later level get _2, _3 suffixes.
    QCOMPARE(points.attributeNames,
             (QStringList{"batch_key", "lot_key", "tree_no", "position_from", "Stand", "Latitude", "Longitude", "Date", "Plot",
                          "Latitude_2", "Longitude_2", "Species", "Dbh", "Height", "Latitude_3", "Longitude_3",
                          "Time_2"})); // "time" is the point's time: GIS field names ignore case
    const MapPoint &first = points.points.first();
    // Attributes are stored by position, parallel to attributeNames, so a name is looked up
    // through its index; an absent name gives index -1 and an invalid QVariant.
    auto value = [&](const char *name) { return first.attributes.value(points.attributeNames.indexOf(QLatin1String(name))); };
    QCOMPARE(value("batch_key"), QVariant(QStringLiteral("1")));
    QCOMPARE(value("lot_key"), QVariant(QStringLiteral("0")));
    // Numeric fields are held as doubles, even whole numbers such as the tree number and Dbh.
    QCOMPARE(value("tree_no"), QVariant(1.0));
    QCOMPARE(value("Stand"), QVariant(101.0));
    // The date cell is held as ISO text, and the Time_2 field likewise as HH:mm:ss text.
    QCOMPARE(value("Date"), QVariant(QStringLiteral("2024-06-12")));
    QCOMPARE(value("Species"), QVariant(QStringLiteral("Pine")));
    QCOMPARE(value("Dbh"), QVariant(254.0));
    QCOMPARE(value("Height"), QVariant(18.5));
    QCOMPARE(value("Latitude_3"), QVariant(61.2418717));
    QCOMPARE(value("Time_2"), QVariant(QStringLiteral("10:15:30")));
    // The point's own time joins the header's date with the tree's time, taken as UTC.
    QCOMPARE(first.time, QDateTime(QDate(2024, 6, 12), QTime(10, 15, 30), Qt::UTC));
    // The second tree has no reading of its own: empty attributes, no time.
    const MapPoint &second = points.points[1];
    QVERIFY(second.attributes.value(points.attributeNames.indexOf(QStringLiteral("Latitude_3"))).isNull());
    QVERIFY(!second.time.isValid());
}

void TestMap::refusedTransfer()
{
    // A version line below the supported one refuses the whole transfer before any record is read.
    const MapPoints points = collectMapPoints("V,CAL 2.4.0\r\nD,1,1,1\r\n", Language::English, Hemisphere{});
    QVERIFY(!points.ok);
    QVERIFY(points.failure.text(Language::English).contains(QStringLiteral("Cal v.2.4")));
}

void TestMap::gdalReadsTheFiles_data()
{
    QTest::addColumn<int>("format");
    // The format travels as int because MapFormat is not registered as a column type for QTest
    // data.
    QTest::newRow("geojson") << int(MapFormat::GeoJson);
    QTest::newRow("gpx") << int(MapFormat::Gpx);
    QTest::newRow("kml") << int(MapFormat::Kml);
}

void TestMap::gdalReadsTheFiles()
{
#ifdef Q_OS_WIN
    QSKIP("GDAL (a Linux program) reads the files in the Linux run of this test; here the other map tests check their contents");
#endif
    QFETCH(int, format);
    // The test fails rather than skips when GDAL is absent outside Windows, so a missing tool
    // cannot hide a broken writer.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty(),
             "GDAL's ogr2ogr is needed (Debian package gdal-bin)");
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{false, true});
    QCOMPARE(points.points.size(), 4);
    QTemporaryDir dir;
    const MapFormat mapFormat = MapFormat(format);
    const QString path = dir.filePath(QStringLiteral("stand.") + mapFormatExtension(mapFormat));
    QVERIFY(writeMapFile(points, mapFormat, path).ok());
    // GeoJSON is not XML; the other two formats are checked by both parsers before GDAL reads
    // them.
    if (mapFormat != MapFormat::GeoJson)
        checkXml(path);

    // GDAL's GPX driver only turns extension elements into fields when GPX_USE_EXTENSIONS is set;
    // without it the attribute checks below would fail.
    const QStringList config = mapFormat == MapFormat::Gpx
                                   ? QStringList{QStringLiteral("--config"), QStringLiteral("GPX_USE_EXTENSIONS"),
                                                 QStringLiteral("YES")}
                                   : QStringList();
    const QJsonArray features = gdalFeatures(path, config);
    // Each point must come back as exactly one feature, none dropped or split.
    QCOMPARE(features.size(), points.points.size());
    for (const QJsonValue &value : features) {
        const QJsonObject feature = value.toObject();
        const QJsonObject properties = feature.value(u"properties").toObject();
        // GPX names the waypoint by the tree number; the others carry tree_no.
        const int tree = mapFormat == MapFormat::GeoJson ? propertyOf(properties, QStringLiteral("tree_no")).toInt()
                                                         : properties.value(properties.contains(u"name") ? u"name" : u"Name").toString().toInt();
        // Features are matched to points by tree number rather than by order, so the check does
        // not depend on the order a driver returns them.
        auto it = std::find_if(points.points.begin(), points.points.end(),
                               [tree](const MapPoint &p) { return p.treeNumber == tree; });
        QVERIFY2(it != points.points.end(), qPrintable(QString::number(tree)));
        const QJsonArray xy = feature.value(u"geometry").toObject().value(u"coordinates").toArray();
        // The tolerance of 1e-7 degree is one unit of the stored integer, so the written text must
        // keep all seven decimals.
        QVERIFY(qAbs(xy.at(0).toDouble() - it->longitude()) < 1e-7);
        QVERIFY(qAbs(xy.at(1).toDouble() - it->latitude()) < 1e-7);
        QVERIFY(it->longitude() < 0); // the western hemisphere was chosen
        // Attributes: the fields of the header, lot and tree are all there.
        for (const char *name : {"batch_key", "Stand", "Date", "Plot", "Species", "Dbh", "Height"})
            QVERIFY2(!propertyOf(properties, QLatin1String(name)).isUndefined(), name);
        QCOMPARE(propertyOf(properties, QStringLiteral("Species")).toVariant().toString(),
                 it->attributes.value(points.attributeNames.indexOf(QStringLiteral("Species"))).toString());
        // Dbh is compared as a number, so the driver may read it as integer or real.
        QCOMPARE(propertyOf(properties, QStringLiteral("Dbh")).toVariant().toDouble(),
                 it->attributes.value(points.attributeNames.indexOf(QStringLiteral("Dbh"))).toDouble());
        if (tree == 1) {
            // GDAL exposes the point time as timestamp for KML and as time for the other two
            // formats; only the first tree has a time of its own.
            const QString time = mapFormat == MapFormat::Kml ? properties.value(u"timestamp").toString()
                                                             : properties.value(u"time").toString();
            QVERIFY2(time.startsWith(QStringLiteral("2024-06-12")) && time.contains(QStringLiteral("10:15:30")),
                     qPrintable(time));
        }
    }
}

void TestMap::geoJsonIsWgs84ForGdal()
{
#ifdef Q_OS_WIN
    QSKIP("GDAL (a Linux program) reads the files in the Linux run of this test; here the other map tests check their contents");
#endif
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stand.geojson"));
    QVERIFY(writeMapFile(points, MapFormat::GeoJson, path).ok());
    // -ro opens read-only, -so prints only the layer summary and -al covers all layers, which is
    // where the geometry type, count, CRS and field types appear.
    const GdalRun info = gdal(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"),
                                                          QStringLiteral("-al"), path});
    QCOMPARE(info.exitCode, 0);
    const QString text = QString::fromUtf8(info.out);
    QVERIFY2(text.contains(QStringLiteral("Geometry: Point")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Feature Count: 4")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("WGS 84")), qPrintable(text));
    // Either numeric type is accepted for Dbh; a string type would fail.
    QVERIFY2(text.contains(QStringLiteral("Dbh: Integer")) || text.contains(QStringLiteral("Dbh: Real")),
             qPrintable(text));
}

void TestMap::unmeasuredPositionIsNoPosition_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("lot");
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QString>("source"); // empty: no position
    QTest::addColumn<qint64>("latitude7");
    QTest::addColumn<qint64>("longitude7");

    // The header reads as 61.2416667, 25.4166667 and the lot as 61.2418333, 25.4170000 (61 + 14.51
    // / 60 and 25 + 25.02 / 60).
    const QByteArray header = "6114.5000,02525.0000";
    const QByteArray lot = "6114.5100,02525.0200";
    // 61 + 14.5123 / 60 = 61.24187167 rounds to 612418717, and 25 + 25.0456 / 60 = 25.41742667 to
    // 254174267.
    QTest::newRow("own position") << header << lot << QByteArray("6114.5123,02525.0456") << "tree"
                                  << qint64(612418717) << qint64(254174267);
    // Only both axes at zero count as unmeasured; the tree then falls back to its lot's position.
    QTest::newRow("tree at 0,0 takes its lot's") << header << lot << QByteArray("0000.0000,00000.0000") << "lot"
                                                 << qint64(612418333) << qint64(254170000);
    // Zeros written without the DDMM form, and with minus signs in the next row, are still the 0,0
    // of an unmeasured reading.
    QTest::newRow("bare zeros are 0,0 too") << header << lot << QByteArray("0,0") << "lot" << qint64(612418333)
                                            << qint64(254170000);
    QTest::newRow("signed zeros") << header << lot << QByteArray("-0000.0000,-00000.0000") << "lot"
                                  << qint64(612418333) << qint64(254170000);
    QTest::newRow("lot at 0,0 too: the batch's") << header << QByteArray("0000.0000,00000.0000")
                                                 << QByteArray("0000.0000,00000.0000") << "batch"
                                                 << qint64(612416667) << qint64(254166667);
    QTest::newRow("empty cells as before") << header << QByteArray(",") << QByteArray(",") << "batch"
                                           << qint64(612416667) << qint64(254166667);
    // With every level at 0,0 there is no position at all; the record is counted and no point is
    // made.
    QTest::newRow("everything at 0,0: no position")
        << QByteArray("0000.0000,00000.0000") << QByteArray("0000.0000,00000.0000")
        << QByteArray("0000.0000,00000.0000") << "" << qint64(0) << qint64(0);
    // A single zero axis is a real position on the equator or the prime meridian and is kept as
    // the tree's own.
    QTest::newRow("equator is a position") << header << lot << QByteArray("0000.0000,02525.0456") << "tree"
                                           << qint64(0) << qint64(254174267);
    QTest::newRow("prime meridian is a position") << header << lot << QByteArray("6114.5123,00000.0000") << "tree"
                                                  << qint64(612418717) << qint64(0);
    // The lot's position on the equator is still used when the tree is unmeasured, with latitude
    // 0.
    QTest::newRow("lot on the equator") << header << QByteArray("0000.0000,02525.0200")
                                        << QByteArray("0000.0000,00000.0000") << "lot" << qint64(0)
                                        << qint64(254170000);
}

void TestMap::unmeasuredPositionIsNoPosition()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, lot);
    QFETCH(QByteArray, tree);
    QFETCH(QString, source);
    QFETCH(qint64, latitude7);
    QFETCH(qint64, longitude7);
    // The header and lot cells go into positionTransfer, whose fields match the attribute names
    // checked below.
    const MapPoints points = collectMapPoints(positionTransfer(header, lot, tree), Language::English, Hemisphere{});
    QVERIFY(points.ok);
    // An unmeasured 0,0 reading is not a problem to report, unlike an out-of-range one.
    QVERIFY(points.problems.isEmpty());
    if (source.isEmpty()) {
        QCOMPARE(points.points.size(), 0);
        QCOMPARE(points.withoutPosition, 1);
        QCOMPARE(describeMapPoints(points, Language::English).last(), QStringLiteral("0 points, 1 records without a position"));
        // With no point, the user gets a fixed message instead of an empty file.
        QCOMPARE(noPointMessage(points, Language::English), QStringLiteral("The transfer holds no tree with a position."));
        return;
    }
    QCOMPARE(points.points.size(), 1);
    const MapPoint &point = points.points.first();
    QCOMPARE(point.latitude7, latitude7);
    QCOMPARE(point.longitude7, longitude7);
    // The position source appears both as its text and as the position_from attribute, so a GIS
    // user can filter on it.
    QCOMPARE(positionSourceText(point.source), source);
    QCOMPARE(point.attributes.value(points.attributeNames.indexOf(QStringLiteral("position_from"))).toString(),
             source);
    // A reading at 0,0 is no value, as in the tab-separated table.
    const QVariant ownLatitude = point.attributes.value(points.attributeNames.indexOf(QStringLiteral("Latitude_3")));
    // Latitude_3 is the tree's own latitude field; it holds the reading only when the tree
    // supplied the position.
    if (source == QLatin1String("tree"))
        QCOMPARE(ownLatitude.toDouble(), double(latitude7) / 1e7);
    else if (tree.startsWith("0"))
        QVERIFY(ownLatitude.isNull());
}

void TestMap::geoJsonPropertiesInFieldOrder()
{
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{});
    const QByteArray text = geoJsonDocument(points);
    // The property order is the attribute order with the point time appended last.
    QCOMPARE(firstPropertyOrder(text), points.attributeNames + QStringList{QStringLiteral("time")});
    QStringList sources;
    // Parsed with Qt for the values, since the order no longer matters here.
    for (const QJsonValue &f : QJsonDocument::fromJson(text).object().value(u"features").toArray())
        sources.append(f.toObject().value(u"properties").toObject().value(u"position_from").toString());
    // Own position, the lot's, the batch's (lot 2 has none), the batch's
    // again for the tree whose latitude is out of range.
    QCOMPARE(sources, (QStringList{"tree", "lot", "batch", "batch"}));
}

// The GeoJSON writer writes what QJsonDocument writes for the same values
// (QJsonDocument sorts the properties; these names are sorted already).
void TestMap::geoJsonTextAsQtWritesIt()
{
    // The points are built by hand, so the writer is tested without any transfer parsing.
    MapPoints points;
    points.ok = true;
    points.attributeNames = QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    // One entry per attribute is needed; attributeGpsKinds is kept parallel to attributeNames.
    points.attributeGpsKinds = QList<int>(points.attributeNames.size(), -1);
    MapPoint point;
    point.latitude7 = -612418717;
    point.longitude7 = 1800000000;
    point.treeNumber = 7;
    point.time = QDateTime(QDate(2024, 6, 12), QTime(10, 15, 30), Qt::UTC);
    // The values cover JSON escapes, control characters, non-ASCII text, a null, and doubles whose
    // shortest text is easy to get wrong, down to -0.0.
    point.attributes = {QStringLiteral("quote \" backslash \\ slash /"),
                        QStringLiteral("tab\tline\ncr\rbell\x07 del\x7f"),
                        QStringLiteral("Läpimitta Nº Диаметр µm² €"),
                        QVariant(),
                        61.2418717,
                        1e15,
                        1e-7,
                        -0.5,
                        12345678901.25,
                        0.1 + 0.2,
                        -0.0};
    // The second copy loses its time, so its time property must be left out, and moves to
    // longitude 0.
    points.points = {point, point};
    points.points[1].time = QDateTime();
    points.points[1].longitude7 = 0;
    // The document built whole with Qt's JSON classes.
    QJsonArray features;
    // The expected document applies the same rules as the writer: null stays null, doubles stay
    // numbers, anything else becomes a string.
    for (const MapPoint &p : points.points) {
        QJsonObject properties;
        for (qsizetype i = 0; i < points.attributeNames.size(); ++i) {
            const QVariant &value = p.attributes[i];
            if (value.isNull())
                properties.insert(points.attributeNames[i], QJsonValue(QJsonValue::Null));
            else if (value.typeId() == QMetaType::Double)
                properties.insert(points.attributeNames[i], value.toDouble());
            else
                properties.insert(points.attributeNames[i], value.toString());
        }
        if (p.time.isValid())
            properties.insert(QStringLiteral("time"), p.time.toString(Qt::ISODate));
        const QJsonObject geometry{{QStringLiteral("type"), QStringLiteral("Point")},
                                   {QStringLiteral("coordinates"), QJsonArray{p.longitude(), p.latitude()}}};
        // QJsonObject sorts keys, so the expected text orders them geometry, properties, type; the
        // writer must emit that order byte for byte.
        features.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                    {QStringLiteral("geometry"), geometry},
                                    {QStringLiteral("properties"), properties}});
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};
    // Compared as strings so a failure shows readable text rather than bytes.
    QCOMPARE(QString::fromUtf8(geoJsonDocument(points)),
             QString::fromUtf8(QJsonDocument(collection).toJson(QJsonDocument::Indented)));
}

void TestMap::gpxElementNamesAreXmlNames()
{
    // Windows-1252: º ² µ are no letters XML allows in a name.
    const QByteArray transfer = "V,CAL 2.5.12,GPSTEST,Names,0,1\r\n"
                                "T,N\xba Parcela,0,3,0,,,,,,\r\n"
                                "T,Note,2,5,0,,,,,,\r\n"
                                "M,Pituus m\xb2,0,4,1,,,,m,,,\r\n"
                                "M,N\xb2 Parcela,0,3,0,,,,,,,\r\n"
                                "M,\xb5m,0,3,0,,,,,,,\r\n"
                                "M,L\xe4pimitta,2,3,,50,999,,mm,,,\r\n"
                                "M,2nd,0,3,0,,,,,,,\r\n"
                                "M,Latitude,6,9,4,,,,,,,\r\n"
                                "M,Longitude,7,10,4,,,,,,,\r\n"
                                "H,1,17,a\x01" "b\r\n"
                                "D,1,0,18.5,5,33,254,2,6114.5123,02525.0456\r\n";
    // Field names, their Windows-1252 codes left as the transfer spells them, come out as the
    // names the assertions below expect.
    const MapPoints points = collectMapPoints(transfer, Language::English, Hemisphere{});
    QCOMPARE(points.points.size(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.gpx"));
    QVERIFY(writeMapFile(points, MapFormat::Gpx, path).ok());
    checkXml(path);

    // Every attribute is an element, and the field's own name is there.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QHash<QString, QString> byField; // field name -> value
    QSet<QString> elements;
    while (!xml.atEnd()) {
        xml.readNext();
        // Only elements in the program's attribute namespace are attribute values; standard GPX
        // elements are skipped.
        if (!xml.isStartElement() || xml.namespaceUri() != QLatin1String("urn:kolvex:tablovane:attributes:1"))
            continue;
        const QString element = xml.name().toString();
        // Element names must be unique even ignoring case, since GIS field names ignore case; each
        // is stored lower-cased for the check.
        QVERIFY2(!elements.contains(element.toLower()), qPrintable(element));
        elements.insert(element.toLower());
        // When the element name had to differ from the field's name, the original is kept in a
        // name attribute; otherwise the element name is the field name.
        const QString field = xml.attributes().hasAttribute(QStringLiteral("name"))
                                  ? xml.attributes().value(QStringLiteral("name")).toString()
                                  : element;
        byField.insert(field, xml.readElementText());
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(byField.value(QStringLiteral("Nº Parcela")), QStringLiteral("17"));
    QCOMPARE(byField.value(QStringLiteral("Pituus m²")), QStringLiteral("18.5"));
    QCOMPARE(byField.value(QStringLiteral("N² Parcela")), QStringLiteral("5"));
    QCOMPARE(byField.value(QStringLiteral("µm")), QStringLiteral("33"));
    QCOMPARE(byField.value(QStringLiteral("Läpimitta")), QStringLiteral("254"));
    QCOMPARE(byField.value(QStringLiteral("2nd")), QStringLiteral("2"));
    // A control character, which XML cannot hold even as a reference.
    QCOMPARE(byField.value(QStringLiteral("Note")), QStringLiteral("a\uFFFDb"));
    // The same points written as KML must also be well-formed.
    QCOMPARE(xmlError(kmlDocument(points)), QString());
    QVERIFY(elements.contains(QStringLiteral("läpimitta"))); // a letter XML allows stays

#ifndef Q_OS_WIN
    // GDAL opens the file and finds each value under a column of its own.
    const QJsonArray features = gdalFeatures(
        path, {QStringLiteral("--config"), QStringLiteral("GPX_USE_EXTENSIONS"), QStringLiteral("YES")});
    // The GPX extensions are read as columns only with GPX_USE_EXTENSIONS, as in
    // gdalReadsTheFiles.
    QCOMPARE(features.size(), 1);
    QSet<QString> values;
    const QJsonObject properties = features.first().toObject().value(u"properties").toObject();
    // Only the columns whose names carry the tablovane_ prefix are attribute values; their names
    // depend on GDAL, so only the values are compared.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (it.key().startsWith(QStringLiteral("tablovane_")))
            values.insert(it.value().toVariant().toString());
    for (const char *value : {"17", "18.5", "5", "33", "254", "2"})
        QVERIFY2(values.contains(QLatin1String(value)), value);
#endif
}

void TestMap::gpxLongitude180IsMinus180()
{
    // The lot is two empty cells, so the tree's own position is used, with longitude exactly 180.
    const MapPoints points = collectMapPoints(
        positionTransfer("6114.5000,02525.0000", ",", "6114.5123,18000.0000"), Language::English, Hemisphere{});
    QCOMPARE(points.points.size(), 1);
    // The point keeps +180; only the GPX writer changes it.
    QCOMPARE(points.points.first().longitude7, qint64(1800000000));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dateline.gpx"));
    QVERIFY(writeMapFile(points, MapFormat::Gpx, path).ok());
    checkXml(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The first start element is the gpx root and the second must be the waypoint, so no metadata
    // may be written before the waypoints.
    QVERIFY(xml.readNextStartElement()); // gpx
    QVERIFY(xml.readNextStartElement()); // wpt
    QCOMPARE(xml.name().toString(), QStringLiteral("wpt"));
    // GPX limits longitude to at least -180 and below 180, so 180 is written as the same meridian,
    // -180.
    QCOMPARE(xml.attributes().value(QStringLiteral("lon")).toString(), QStringLiteral("-180"));
    // The attribute keeps the longitude as read; GeoJSON and KML allow 180.
    QVERIFY(geoJsonDocument(points).contains("180,\n"));
    QVERIFY(kmlDocument(points).contains("<coordinates>180,61.2418717</coordinates>"));
    // The minimum stays as it is.
    const MapPoints west = collectMapPoints(
        positionTransfer("6114.5000,02525.0000", ",", "6114.5123,-18000.0000"), Language::English, Hemisphere{});
    QVERIFY(gpxDocument(west).contains("lon=\"-180\""));
}

void TestMap::kmlSchemaKeepsFieldsApartAndTyped()
{
#ifdef Q_OS_WIN
    QSKIP("GDAL (a Linux program) reads the files in the Linux run of this test");
#endif
    // Seven Russian field names (Windows-1251), which differ only outside ASCII.
    const QStringList names{QStringLiteral("Порода"),  QStringLiteral("Диаметр"), QStringLiteral("Высота"),
                            QStringLiteral("Возраст"), QStringLiteral("Ярус"),    QStringLiteral("Состояние"),
                            QStringLiteral("Примечание")};
    QByteArray transfer = "V,CAL 2.5.12,GPSTEST,Names,0,1\r\n";
    // Maps the Cyrillic block U+0410 to U+044F onto 0xC0 to 0xFF and ASCII onto itself; it covers
    // only those letters, which are all the names above use.
    auto cp1251 = [](const QString &text) {
        QByteArray out;
        for (QChar ch : text)
            out += ch.unicode() < 0x80 ? char(ch.unicode()) : char(ch.unicode() - 0x410 + 0xC0);
        return out;
    };
    // The first field lists choices, which must make it a text column; the decimal fields must
    // become Real.
    transfer += "M," + cp1251(names[0]) + ",1,1,0,,,,,,,,Pine,Spruce\r\n";
    transfer += "M," + cp1251(names[1]) + ",2,3,,50,999,,mm,,,\r\n";
    transfer += "M," + cp1251(names[2]) + ",0,4,1,,,,m,,,\r\n";
    transfer += "M," + cp1251(names[3]) + ",0,3,0,,,,,,,\r\n";
    transfer += "M," + cp1251(names[4]) + ",0,1,0,,,,,,,\r\n";
    transfer += "M," + cp1251(names[5]) + ",0,1,0,,,,,,,\r\n";
    transfer += "M," + cp1251(names[6]) + ",0,2,0,,,,,,,\r\n";
    transfer += "M,Latitude,6,9,4,,,,,,,\r\nM,Longitude,7,10,4,,,,,,,\r\nH,1\r\n";
    // Each D record gives tree 1 or 2, then one value per field in definition order, then latitude
    // and longitude.
    transfer += "D,1,0,1,254,18.5,60,1,2,7,6114.5123,02525.0456\r\n";
    transfer += "D,1,0,2,310,22.5,75,2,1,8,6114.5200,02525.0500\r\n";
    // Language::Russian selects the decoding that turns the field names back into the Cyrillic
    // names compared below.
    const MapPoints points = collectMapPoints(transfer, Language::Russian, Hemisphere{});
    QCOMPARE(points.points.size(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.kml"));
    QVERIFY(writeMapFile(points, MapFormat::Kml, path).ok());
    checkXml(path);

    // GDAL's default KML reader (LIBKML; its plain KML driver reads no
    // attributes at all).
    const GdalRun info = gdal(QStringLiteral("ogrinfo"),
                              {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), path});
    QCOMPARE(info.exitCode, 0);
    const QString text = QString::fromUtf8(info.out);
    QHash<QString, QString> types;
    // ogrinfo lists each field as "name: Type (width.precision)"; the name and type are captured.
    static const QRegularExpression fieldLine(QStringLiteral("^(.+): (\\w+) \\("));
    for (const QString &line : text.split(u'\n')) {
        const QRegularExpressionMatch m = fieldLine.match(line);
        if (m.hasMatch())
            types.insert(m.captured(1), m.captured(2));
    }
    // Each name must appear as its own column, so names differing only outside ASCII are not
    // merged.
    for (const QString &name : names)
        QVERIFY2(types.contains(name), qPrintable(name + u'\n' + text));
    QCOMPARE(types.value(names[0]), QStringLiteral("String"));
    QCOMPARE(types.value(names[1]), QStringLiteral("Real"));
    QCOMPARE(types.value(names[2]), QStringLiteral("Real"));
    // The computed keys are typed too: tree_no as Integer, batch_key as String.
    QCOMPARE(types.value(QStringLiteral("tree_no")), QStringLiteral("Integer"));
    QCOMPARE(types.value(QStringLiteral("batch_key")), QStringLiteral("String"));
}

void TestMap::kmlFoldersNamedByBatchFields()
{
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{});
    const QByteArray kml = kmlDocument(points);
    QCOMPARE(xmlError(kml), QString());
    QXmlStreamReader xml(kml);
    QStringList folders;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Folder")) {
            // The folder's name must be its first child element; the text read is the folder
            // title.
            xml.readNextStartElement();
            QCOMPARE(xml.name().toString(), QStringLiteral("name"));
            folders.append(xml.readElementText());
        }
    }
    // The header's own fields, the positions left out (batch 2 has no
    // tree with a position).
    QCOMPARE(folders, QStringList{QStringLiteral("Stand: 101, Date: 2024-06-12")});
}

// Batches whose trees are interleaved in the transfer must still be gathered into one folder each.
void TestMap::kmlScatteredBatchesStillOneFolderEach()
{
    // Batch 1's trees before and after batch 2's.
    const QByteArray transfer = "V,CAL 2.5.12,GPSTEST,Stand map,0,1\r\n"
                                "T,Stand,0,3,0,,,,,,\r\n"
                                "M,Dbh,2,3,,50,999,,mm,,,\r\n"
                                "M,Latitude,6,9,4,,,,,,,\r\n"
                                "M,Longitude,7,10,4,,,,,,,\r\n"
                                "H,1,101\r\n"
                                "D,1,0,254,6114.5123,02525.0456\r\n"
                                "D,1,0,255,6114.5124,02525.0457\r\n"
                                "H,2,102\r\n"
                                "D,2,0,256,6114.5125,02525.0458\r\n"
                                "D,1,0,257,6114.5126,02525.0459\r\n"
                                "D,2,0,258,6114.5127,02525.0460\r\n"
                                "D,3,0,259,6114.5128,02525.0461\r\n";
    const MapPoints points = collectMapPoints(transfer, Language::English, Hemisphere{});
    QCOMPARE(points.points.size(), 6);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scattered.kml"));
    // exportMapFile writes from the raw transfer, while kmlDocument builds from collected points;
    // the bytes must match.
    const MapExport exported = exportMapFile(transfer, Hemisphere{}, MapFormat::Kml, path, Language::English);
    QVERIFY(exported.written);
    checkXml(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kml = file.readAll();
    QCOMPARE(kml, kmlDocument(points));
    QXmlStreamReader xml(kml);
    QStringList folders;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Each folder starts a line with its name and a colon; each placemark's first child is its
        // name, appended to the current folder.
        if (xml.name() == QLatin1String("Folder")) {
            xml.readNextStartElement();
            folders.append(xml.readElementText() + u':');
        } else if (xml.name() == QLatin1String("Placemark")) {
            xml.readNextStartElement();
            folders.last() += u' ' + xml.readElementText();
        }
    }
    // Batch 3 has no header record of its own: its trees follow header 2
    // (whose fields name it), and its key tells it apart.
    QCOMPARE(folders, (QStringList{"Stand: 101: 1 2 4", "Stand: 102: 3 5", "Stand: 102: 6"}));
    // The same placemarks, byte for byte, as when the batches come together.
    QVERIFY(kml.contains("            <Placemark>\n                <name>4</name>"));
}

void TestMap::isoTextsAsQtWritesThem()
{
    // Every whole number, half, tenth and odd multiple in this range must give Qt's shortest
    // round-trip text.
    for (int i = -10001; i <= 10001; ++i)
        for (const double value : {double(i), i + 0.5, i / 10.0, i * 1.7})
            QCOMPARE(mapNumberText(value), QString::number(value, 'g', QLocale::FloatingPointShortest));
    // These values sit where exponent notation or a sign could differ.
    for (const double value : {-0.0, 1e15, 1e-7, 123456.0, 99999.0, 100000.0})
        QCOMPARE(mapNumberText(value), QString::number(value, 'g', QLocale::FloatingPointShortest));
    // Values cover zero, single units, both 180 limits and one short of a whole degree.
    for (const qint64 degrees7 : {qint64(0), qint64(1), qint64(-1), qint64(612418717), qint64(-1800000000),
                                  qint64(1800000000), qint64(250000000), qint64(-10), qint64(9999999)}) {
        // The expected text is fixed seven decimals with trailing zeros trimmed: 250000000 gives
        // 25.0000000, then 25. and then 25.
        QString expected = QString::number(double(degrees7) / 1e7, 'f', 7);
        while (expected.endsWith(u'0'))
            expected.chop(1);
        if (expected.endsWith(u'.'))
            expected.chop(1);
        // A trimmed negative zero would read "-0"; the formatter must print "0".
        if (expected == QLatin1String("-0"))
            expected = QStringLiteral("0");
        QCOMPARE(formatDegrees(degrees7), expected);
    }
    // The invalid QDate makes Qt's ISO text empty, and the formatter must match that as well.
    for (const QDate date : {QDate(2024, 6, 12), QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(999, 3, 4),
                             QDate(9999, 12, 31), QDate()}) {
        QCOMPARE(isoDateText(date), date.toString(Qt::ISODate));
        for (const QTime time : {QTime(10, 15, 30), QTime(0, 0), QTime(23, 59, 59), QTime(8, 5, 9, 500)}) {
            // Times are written to the second: 08:05:09.500 gives 08:05:09.
            QCOMPARE(isoTimeText(time), time.toString(QStringLiteral("HH:mm:ss")));
            const QDateTime utc(date, time, Qt::UTC);
            // Each date is paired with each time to check the combined UTC text as well.
            QCOMPARE(isoDateTimeText(utc), utc.toUTC().toString(Qt::ISODate));
        }
    }
}

void TestMap::exportStreamsTheSameFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fixtureName");
    // Each format is run on the fixture and on the sample file, giving six rows.
    for (const char *name : {"stand.dat", "gps-sample"}) {
        QTest::addRow("geojson %s", name) << int(MapFormat::GeoJson) << QString::fromLatin1(name);
        QTest::addRow("gpx %s", name) << int(MapFormat::Gpx) << QString::fromLatin1(name);
        QTest::addRow("kml %s", name) << int(MapFormat::Kml) << QString::fromLatin1(name);
    }
}

// Written point by point from the transfer, the file is the document the
// whole collection gives.
void TestMap::exportStreamsTheSameFile()
{
    QFETCH(int, format);
    QFETCH(QString, fixtureName);
    QByteArray transfer;
    if (fixtureName == QLatin1String("gps-sample")) {
        // TABLOVANE_BIN_DIR is a build-time literal; the sample is read from that directory, and
        // the test fails if it is not there.
        QFile sample(QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-gps-sample.dat"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        transfer = sample.readAll();
    } else {
        transfer = fixture(fixtureName);
    }
    const MapPoints points = collectMapPoints(transfer, Language::English, Hemisphere{});
    // Without any point the comparison would prove nothing about placemarks or features.
    QVERIFY(!points.points.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.") + mapFormatExtension(MapFormat(format)));
    // The export works from the raw transfer, not from points, so it must reach the same counts
    // and bytes independently.
    const MapExport exported = exportMapFile(transfer, Hemisphere{}, MapFormat(format), path, Language::English);
    QVERIFY(exported.written);
    QCOMPARE(exported.points.pointCount, int(points.points.size()));
    QCOMPARE(exported.points.withoutPosition, points.withoutPosition);
    QCOMPARE(exported.points.problems.size(), points.problems.size());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The written bytes must equal the whole document built from the collected points.
    QCOMPARE(file.readAll(), mapDocument(points, MapFormat(format)));
}

// A file that cannot even be made (its folder is gone) is a failure that
// names the file, with the transfer's points counted as for a written one;
// a refused transfer stays refused.
void TestMap::exportToAMissingFolderSaysWhy()
{
    QTemporaryDir dir;
    // The gone subfolder never exists, so creating the file must fail.
    const QString path = dir.filePath(QStringLiteral("gone/stand.kml"));
    const MapExport exported =
        exportMapFile(fixture(QStringLiteral("stand.dat")), Hemisphere{}, MapFormat::Kml, path, Language::English);
    QVERIFY(!exported.written);
    // The transfer itself was read fine, so its points stay counted even though nothing was
    // written.
    QVERIFY(exported.points.ok);
    QCOMPARE(exported.points.pointCount,
             collectMapPoints(fixture(QStringLiteral("stand.dat")), Language::English, Hemisphere{}).pointCount);
    QCOMPARE(exported.failure.id(), Msg::MapFileNotWritten);
    // The message shows the path with the platform's own separators.
    QVERIFY2(exported.failure.text(Language::English).contains(QDir::toNativeSeparators(path)),
             qPrintable(exported.failure.text(Language::English)));
    // No partial file may be left behind after the failure.
    QVERIFY(!QFile::exists(path));

    // An old version line refuses the transfer, so no file is attempted.
    const MapExport refused = exportMapFile("V,CAL 2.4.0\r\nD,1,1,1\r\n", Hemisphere{}, MapFormat::Kml, path,
                                            Language::English);
    QVERIFY(!refused.written);
    QVERIFY(!refused.points.ok);
    QVERIFY(!refused.points.failure.isEmpty());
    // The refusal is reported only in points.failure; the export failure stays empty, as nothing
    // was tried.
    QVERIFY(refused.failure.isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no GUI platform is needed.
QTEST_GUILESS_MAIN(TestMap)
#include "tst_map.moc"
