// Positions of the trees of a transfer, and the map files they are written
// to, read back by GDAL as a GIS reads them.
#include "map/coordinate.h"
#include "map/mapfiles.h"
#include "map/mappoints.h"
#include "map/mapsettings.h"
#include "settings/settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TABLOVANE_TEST_DATA "/map/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

struct GdalRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

GdalRun gdal(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    GdalRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every feature of every layer of a file as GDAL reads it, converted by
// GDAL's own GeoJSON writer.
QJsonArray gdalFeatures(const QString &path, const QStringList &config)
{
    const GdalRun layers = gdal(QStringLiteral("ogrinfo"), config + QStringList{QStringLiteral("-ro"),
                                                                                QStringLiteral("-q"), path});
    if (layers.exitCode != 0)
        qWarning("ogrinfo failed: %s", qPrintable(layers.err));
    QJsonArray features;
    static const QRegularExpression layerLine(QStringLiteral("^\\d+: (.+?)(?: \\([^)]*\\))?$"));
    for (const QString &line : QString::fromUtf8(layers.out).split(u'\n')) {
        const QRegularExpressionMatch m = layerLine.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const GdalRun converted = gdal(QStringLiteral("ogr2ogr"),
                                       config + QStringList{QStringLiteral("-f"), QStringLiteral("GeoJSON"),
                                                            QStringLiteral("/vsistdout/"), path, m.captured(1)});
        if (converted.exitCode != 0)
            qWarning("ogr2ogr failed: %s", qPrintable(converted.err));
        for (const QJsonValue &f : QJsonDocument::fromJson(converted.out).object().value(u"features").toArray())
            features.append(f);
    }
    return features;
}

// The value of a property whose name ends in `name` (GDAL prefixes GPX
// extension elements with their namespace prefix).
QJsonValue propertyOf(const QJsonObject &properties, const QString &name)
{
    if (properties.contains(name))
        return properties.value(name);
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (it.key().endsWith(u'_' + name))
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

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
};

void TestMap::coordinates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("hemisphere");
    QTest::addColumn<int>("status"); // 0 empty, 1 valid, 2 out of range
    QTest::addColumn<qint64>("degrees7");

    QTest::newRow("stand in Finland") << "6012.3456" << false << "NE" << 1 << qint64(602057600);
    QTest::newRow("longitude with leading zero") << "02456.7890" << true << "NE" << 1 << qint64(249464833);
    QTest::newRow("equator") << "0000.0000" << false << "NE" << 1 << qint64(0);
    QTest::newRow("equator south is no negative zero") << "0000.0000" << false << "SW" << 1 << qint64(0);
    QTest::newRow("prime meridian west") << "-00000.0000" << true << "NW" << 1 << qint64(0);
    QTest::newRow("north pole") << "9000.0000" << false << "NE" << 1 << qint64(900000000);
    QTest::newRow("beyond the pole") << "9000.0001" << false << "NE" << 2 << qint64(0);
    QTest::newRow("south pole by minus") << "-9000.0000" << false << "NE" << 1 << qint64(-900000000);
    QTest::newRow("91 degrees") << "9100.0000" << false << "NE" << 2 << qint64(0);
    QTest::newRow("180 east") << "18000.0000" << true << "NE" << 1 << qint64(1800000000);
    QTest::newRow("180 west by minus") << "-18000.0000" << true << "NE" << 1 << qint64(-1800000000);
    QTest::newRow("beyond 180") << "18000.0001" << true << "NE" << 2 << qint64(0);
    QTest::newRow("181 degrees") << "18100.0000" << true << "NE" << 2 << qint64(0);
    QTest::newRow("just below 180") << "17959.9999" << true << "NE" << 1 << qint64(1799999983);
    QTest::newRow("latitude 120 is no latitude") << "12000.0000" << false << "NE" << 2 << qint64(0);
    QTest::newRow("longitude 120") << "12000.0000" << true << "NE" << 1 << qint64(1200000000);
    QTest::newRow("minus means south") << "-6012.3456" << false << "NE" << 1 << qint64(-602057600);
    QTest::newRow("minus in the south stays south") << "-6012.3456" << false << "SE" << 1 << qint64(-602057600);
    QTest::newRow("southern hemisphere") << "3352.1234" << false << "SE" << 1 << qint64(-338687233);
    QTest::newRow("western hemisphere") << "02456.7890" << true << "NW" << 1 << qint64(-249464833);
    QTest::newRow("east in the south") << "02456.7890" << true << "SE" << 1 << qint64(249464833);
    QTest::newRow("plus sign") << "+6012.3456" << false << "SE" << 1 << qint64(-602057600);
    QTest::newRow("minutes of 60") << "6060.0000" << false << "NE" << 2 << qint64(0);
    QTest::newRow("minutes just under 60") << "6059.99999999" << false << "NE" << 1 << qint64(610000000);
    QTest::newRow("longitude minutes of 60") << "02460.0000" << true << "NE" << 2 << qint64(0);
    QTest::newRow("too many degree digits") << "123456.7890" << false << "NE" << 2 << qint64(0);
    QTest::newRow("too many longitude digits") << "1234567.8" << true << "NE" << 2 << qint64(0);
    QTest::newRow("many decimals are rounded") << "6012.345678912" << false << "NE" << 1 << qint64(602057613);
    QTest::newRow("half rounds away from zero") << "0000.000003" << false << "NE" << 1 << qint64(1);
    QTest::newRow("half rounds away from zero south") << "-0000.000003" << false << "NE" << 1 << qint64(-1);
    QTest::newRow("just under half") << "0000.0000029" << false << "NE" << 1 << qint64(0);
    QTest::newRow("minutes only") << "45.5" << false << "NE" << 1 << qint64(7583333);
    QTest::newRow("no decimals") << "6012" << false << "NE" << 1 << qint64(602000000);
    QTest::newRow("blanks around") << "  6012.3456 " << false << "NE" << 1 << qint64(602057600);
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
    Hemisphere h;
    QVERIFY(Hemisphere::parse(hemisphere, &h));
    const CoordinateReading reading =
        readNmeaCoordinate(text, longitude ? CoordinateAxis::Longitude : CoordinateAxis::Latitude, h);
    QCOMPARE(int(reading.status), status);
    if (status == 1) {
        QCOMPARE(reading.degrees7, degrees7);
        QCOMPARE(reading.degrees, double(degrees7) / 1e7);
        QVERIFY(!std::signbit(reading.degrees) || degrees7 < 0);
    }
}

void TestMap::hemisphereCodes()
{
    Hemisphere h;
    QVERIFY(Hemisphere::parse(u"sw", &h));
    QVERIFY(h.south && h.west);
    QCOMPARE(h.code(), QStringLiteral("SW"));
    QVERIFY(Hemisphere::parse(u"NE", &h));
    QCOMPARE(h, Hemisphere{});
    for (const char *bad : {"", "N", "EN", "NEE", "XE", "NS"})
        QVERIFY2(!Hemisphere::parse(QString::fromLatin1(bad), &h), bad);
}

void TestMap::hemisphereSetting()
{
    QTemporaryDir dir;
    const SettingsStore store(dir.filePath(QStringLiteral("Tablovane2.conf")));
    QCOMPARE(loadHemisphere(store), Hemisphere{}); // north and east unless chosen
    QVERIFY(saveHemisphere(store, Hemisphere{true, true}));
    QCOMPARE(loadHemisphere(store), (Hemisphere{true, true}));
    // The seven settings are left alone, also when the defaults are restored.
    const SettingsStore::LoadResult loaded = store.LoadSettings();
    QCOMPARE(loaded.settings, Settings{});
    QCOMPARE(loadHemisphere(store), (Hemisphere{true, true}));
    QVERIFY(store.setExtraValue(QLatin1String(kHemisphereSetting), QStringLiteral("nonsense")));
    QCOMPARE(loadHemisphere(store), Hemisphere{});
}

void TestMap::treesTakeTheNearestPosition()
{
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), 1000, Hemisphere{});
    QVERIFY(points.ok);
    QCOMPARE(points.points.size(), 4);
    QCOMPARE(points.withoutPosition, 2);
    // Own position, the lot's, the header's (lot 2 has none), and the
    // header's again for a tree whose own latitude has minutes of 60.
    const qint64 expected[4][2] = {{612418717, 254174267}, {612418333, 254170000},
                                   {612416667, 254166667}, {612416667, 254166667}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(points.points[i].treeNumber, i + 1);
        QCOMPARE(points.points[i].latitude7, expected[i][0]);
        QCOMPARE(points.points[i].longitude7, expected[i][1]);
    }
    QCOMPARE(points.problems.size(), 2);
    QCOMPARE(points.problems[0].line, 21);
    QCOMPARE(points.problems[0].axis, CoordinateAxis::Latitude);
    QCOMPARE(points.problems[0].value, QStringLiteral("6160.0000"));
    QCOMPARE(points.problems[1].line, 25);
    QCOMPARE(points.problems[1].axis, CoordinateAxis::Longitude);
    const QStringList lines = describeMapPoints(points, 1000);
    QCOMPARE(lines.last(), QStringLiteral("4 points, 2 records without a position"));
    QVERIFY(lines.first().contains(u"21") && lines.first().contains(u"6160.0000"));

    // In the south-west every position changes its sign.
    const MapPoints south = collectMapPoints(fixture(QStringLiteral("stand.dat")), 1000, Hemisphere{true, true});
    QCOMPARE(south.points.first().latitude7, -612418717);
    QCOMPARE(south.points.first().longitude7, -254174267);
}

void TestMap::attributesFollowTheFieldDefinitions()
{
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), 1000, Hemisphere{});
    QCOMPARE(points.attributeNames,
             (QStringList{"batch_key", "lot_key", "tree_no", "Stand", "Latitude", "Longitude", "Date", "Plot",
                          "Latitude_2", "Longitude_2", "Species", "Dbh", "Height", "Latitude_3", "Longitude_3",
                          "Time_2"})); // "time" is the point's time: GIS field names ignore case
    const MapPoint &first = points.points.first();
    auto value = [&](const char *name) { return first.attributes.value(points.attributeNames.indexOf(QLatin1String(name))); };
    QCOMPARE(value("batch_key"), QVariant(QStringLiteral("1")));
    QCOMPARE(value("lot_key"), QVariant(QStringLiteral("0")));
    QCOMPARE(value("tree_no"), QVariant(1.0));
    QCOMPARE(value("Stand"), QVariant(101.0));
    QCOMPARE(value("Date"), QVariant(QStringLiteral("2024-06-12")));
    QCOMPARE(value("Species"), QVariant(QStringLiteral("Pine")));
    QCOMPARE(value("Dbh"), QVariant(254.0));
    QCOMPARE(value("Height"), QVariant(18.5));
    QCOMPARE(value("Latitude_3"), QVariant(61.2418717));
    QCOMPARE(value("Time_2"), QVariant(QStringLiteral("10:15:30")));
    QCOMPARE(first.time, QDateTime(QDate(2024, 6, 12), QTime(10, 15, 30), Qt::UTC));
    // The second tree has no reading of its own: empty attributes, no time.
    const MapPoint &second = points.points[1];
    QVERIFY(second.attributes.value(points.attributeNames.indexOf(QStringLiteral("Latitude_3"))).isNull());
    QVERIFY(!second.time.isValid());
}

void TestMap::refusedTransfer()
{
    const MapPoints points = collectMapPoints("V,CAL 2.4.0\r\nD,1,1,1\r\n", 1000, Hemisphere{});
    QVERIFY(!points.ok);
    QVERIFY(points.message.contains(QStringLiteral("Cal v.2.4")));
}

void TestMap::gdalReadsTheFiles_data()
{
    QTest::addColumn<int>("format");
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
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty(),
             "GDAL's ogr2ogr is needed (Debian package gdal-bin)");
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), 1000, Hemisphere{false, true});
    QCOMPARE(points.points.size(), 4);
    QTemporaryDir dir;
    const MapFormat mapFormat = MapFormat(format);
    const QString path = dir.filePath(QStringLiteral("stand.") + mapFormatExtension(mapFormat));
    QVERIFY(writeMapFile(points, mapFormat, path, 1000).ok);

    const QStringList config = mapFormat == MapFormat::Gpx
                                   ? QStringList{QStringLiteral("--config"), QStringLiteral("GPX_USE_EXTENSIONS"),
                                                 QStringLiteral("YES")}
                                   : QStringList();
    const QJsonArray features = gdalFeatures(path, config);
    QCOMPARE(features.size(), points.points.size());
    for (const QJsonValue &value : features) {
        const QJsonObject feature = value.toObject();
        const QJsonObject properties = feature.value(u"properties").toObject();
        // GPX names the waypoint by the tree number; the others carry tree_no.
        const int tree = mapFormat == MapFormat::GeoJson ? propertyOf(properties, QStringLiteral("tree_no")).toInt()
                                                         : properties.value(properties.contains(u"name") ? u"name" : u"Name").toString().toInt();
        auto it = std::find_if(points.points.begin(), points.points.end(),
                               [tree](const MapPoint &p) { return p.treeNumber == tree; });
        QVERIFY2(it != points.points.end(), qPrintable(QString::number(tree)));
        const QJsonArray xy = feature.value(u"geometry").toObject().value(u"coordinates").toArray();
        QVERIFY(qAbs(xy.at(0).toDouble() - it->longitude()) < 1e-7);
        QVERIFY(qAbs(xy.at(1).toDouble() - it->latitude()) < 1e-7);
        QVERIFY(it->longitude() < 0); // the western hemisphere was chosen
        // Attributes: the fields of the header, lot and tree are all there.
        for (const char *name : {"batch_key", "Stand", "Date", "Plot", "Species", "Dbh", "Height"})
            QVERIFY2(!propertyOf(properties, QLatin1String(name)).isUndefined(), name);
        QCOMPARE(propertyOf(properties, QStringLiteral("Species")).toVariant().toString(),
                 it->attributes.value(points.attributeNames.indexOf(QStringLiteral("Species"))).toString());
        QCOMPARE(propertyOf(properties, QStringLiteral("Dbh")).toVariant().toDouble(),
                 it->attributes.value(points.attributeNames.indexOf(QStringLiteral("Dbh"))).toDouble());
        if (tree == 1) {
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
    const MapPoints points = collectMapPoints(fixture(QStringLiteral("stand.dat")), 1000, Hemisphere{});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stand.geojson"));
    QVERIFY(writeMapFile(points, MapFormat::GeoJson, path, 1000).ok);
    const GdalRun info = gdal(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"),
                                                          QStringLiteral("-al"), path});
    QCOMPARE(info.exitCode, 0);
    const QString text = QString::fromUtf8(info.out);
    QVERIFY2(text.contains(QStringLiteral("Geometry: Point")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Feature Count: 4")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("WGS 84")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Dbh: Integer")) || text.contains(QStringLiteral("Dbh: Real")),
             qPrintable(text));
}

QTEST_GUILESS_MAIN(TestMap)
#include "tst_map.moc"
