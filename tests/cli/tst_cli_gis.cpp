// tablovane-cli gis: map files from a transfer, exit codes and the count line.
#include "clirun.h"
#include "gdalfeatures.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tablovane;
using namespace tablovane::test;

namespace {
// Runs the gis command of tablovane-cli through runCli and checks its exit code, the count lines
// on standard error and the map file it writes. A successful run exits 0. A run that reads its
// input but cannot place every record exits 1, and bad arguments exit 2 without writing anything.
// Written files are read back by Qt's JSON and XML readers, by xmllint and by GDAL, either through
// ogrinfo or through gdalFeatures with kGdalConfig. The plots layer (--plots with a plot design)
// writes one point per plot and is checked for positions, per-hectare figures and field types.
const QString kGpsSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-gps-sample.dat");
const QString kPlainSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-sample.dat");
const QString kStand = QStringLiteral(TABLOVANE_TEST_DATA "/map/stand.dat");
const QString kPlots = QStringLiteral(TABLOVANE_TEST_DATA "/stand/plots-map.dat");
// Plot design shared by the plots-layer tests: a plot area of 100, heights taken from the field
// Height, and form factor 0.5. plotsLayerArguments shows that exactly one design, area or --baf,
// must be given.
const QStringList kPlotDesign{QStringLiteral("--plots"), QStringLiteral("--plot-area"), QStringLiteral("100"),
                              QStringLiteral("--height"), QStringLiteral("Height"), QStringLiteral("--form-factor"),
                              QStringLiteral("0.5")};

// GPX extensions read as fields of their own.
const QStringList kGdalConfig{QStringLiteral("--config"), QStringLiteral("GPX_USE_EXTENSIONS"), QStringLiteral("YES")};
}

class TestCliGis : public QObject
{
    Q_OBJECT
private slots:
    void sampleGivesAMapFileGdalAccepts_data();
    void sampleGivesAMapFileGdalAccepts();
    void outOfRangeValuesStillWriteTheGoodPoints();
    void noPositionAtAllWritesNothing();
    void hemisphereAndLanguage();
    void badArguments_data();
    void badArguments();
    void unreadableTransferSaysWhy();
    void noPositionFieldsSaySo();
    void plotsLayerReadByGdal_data();
    void plotsLayerReadByGdal();
    void plotsLayerOfSeveralTransfers();
    void plotsLayerWithoutPositions();
    void plotsLayerArguments_data();
    void plotsLayerArguments();
};

void TestCliGis::sampleGivesAMapFileGdalAccepts_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("geojson") << "geojson";
    QTest::newRow("gpx") << "gpx";
    QTest::newRow("kml") << "kml";
}

// Writes the 46-point GPS sample in each format. The XML formats must also parse cleanly, and GDAL
// must count 46 features with a WGS 84 reference.
void TestCliGis::sampleGivesAMapFileGdalAccepts()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stand.") + format);
    const CliRun run = runCli({QStringLiteral("gis"), kGpsSample, QStringLiteral("--format"), format,
                               QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 0);
    // The count line is the only output on standard error, so after the final newline is trimmed
    // the comparison is exact.
    QCOMPARE(run.err.trimmed(), QStringLiteral("46 points, 0 records without a position"));
    if (format != QLatin1String("geojson")) {
        // Well-formed for Qt's XML parser and for libxml2.
        QXmlStreamReader xml(readFile(out));
        // The reader must run to the end of the document, because hasError only covers what has
        // been read so far.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
#ifndef Q_OS_WIN
        QProcess lint;
        // xmllint --noout prints nothing for a well-formed file and exits non-zero otherwise. Its
        // standard error becomes the failure message.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out});
        QVERIFY(lint.waitForFinished(60000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
#endif
    }
    // GDAL's judgement: it opens the file and finds the 46 points in it.
#ifdef Q_OS_WIN
    // Under Wine the GDAL of the build machine is a Linux program that a
    // Windows test cannot start; the Linux build of the tool makes the same
    // bytes and has them read by GDAL.
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("GDAL's ogrinfo is not installed on this Windows machine");
#endif
    QProcess info;
    // -ro opens the file read-only, -al lists all layers and -so limits each layer to a summary,
    // which holds one Feature Count line per layer.
    info.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), out});
    QVERIFY(info.waitForFinished(60000));
    QCOMPARE(info.exitCode(), 0);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    int features = 0;
    // Counts are summed over all layers, so the 46 may sit in whichever layer a format's driver
    // uses. mid(15) skips the 15 characters of "Feature Count: ".
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("Feature Count: ")))
            features += line.mid(15).toInt();
    QCOMPARE(features, 46);
    QVERIFY2(text.contains(QStringLiteral("WGS 84")), qPrintable(text));
}

void TestCliGis::outOfRangeValuesStillWriteTheGoodPoints()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stand.geojson"));
    const CliRun run = runCli({QStringLiteral("gis"), kStand, QStringLiteral("--format"), QStringLiteral("geojson"),
                               QStringLiteral("--output"), out});
    // The exit code is 1 even though a file is written. Two records have values out of range; each
    // is reported with its line and value and counted among the records without a position, while
    // the other 4 records are still written.
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.err.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("Line 21:")) && lines[0].contains(QStringLiteral("6160.0000")));
    QVERIFY(lines[1].startsWith(QStringLiteral("Line 25:")) && lines[1].contains(QStringLiteral("18100.0000")));
    QCOMPARE(lines[2], QStringLiteral("4 points, 2 records without a position"));
    // The GeoJSON file holds exactly the 4 good points, with the rejected records left out.
    const QJsonObject collection = QJsonDocument::fromJson(readFile(out)).object();
    QCOMPARE(collection.value(u"type").toString(), QStringLiteral("FeatureCollection"));
    QCOMPARE(collection.value(u"features").toArray().size(), 4);
}

void TestCliGis::noPositionAtAllWritesNothing()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("none.kml"));
    const CliRun run = runCli({QStringLiteral("gis"), kPlainSample, QStringLiteral("--format"), QStringLiteral("kml"),
                               QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("0 points, 15 records without a position")));
    // When no point can be placed, the output file is not created at all.
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliGis::hemisphereAndLanguage()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stand.geojson"));
    // --hemisphere sw and --language 3000 together: the count line comes out in German, and every
    // position is negative in both axes.
    const CliRun run = runCli({QStringLiteral("gis"), kGpsSample, QStringLiteral("--format"), QStringLiteral("geojson"),
                               QStringLiteral("--output"), out, QStringLiteral("--hemisphere"), QStringLiteral("sw"),
                               QStringLiteral("--language"), QStringLiteral("3000")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err.trimmed(), QStringLiteral("46 Punkte, 0 Datensätze ohne Position"));
    const QJsonArray features = QJsonDocument::fromJson(readFile(out)).object().value(u"features").toArray();
    QCOMPARE(features.size(), 46);
    for (const QJsonValue &f : features) {
        const QJsonArray xy = f.toObject().value(u"geometry").toObject().value(u"coordinates").toArray();
        // GeoJSON stores longitude first, so x between -25 and -24 and y between -62 and -61 show
        // both signs set for west and south.
        QVERIFY(xy.at(0).toDouble() < -24 && xy.at(0).toDouble() > -25);
        QVERIFY(xy.at(1).toDouble() < -61 && xy.at(1).toDouble() > -62);
    }
}

void TestCliGis::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // A fixed path outside any temporary directory. badArguments checks afterwards that no row
    // created it.
    const QString out = QStringLiteral("/tmp/never-written.geojson");
    QTest::newRow("no format") << QStringList{kGpsSample, QStringLiteral("--output"), out};
    QTest::newRow("unknown format") << QStringList{kGpsSample, QStringLiteral("--format"), QStringLiteral("shp"),
                                                   QStringLiteral("--output"), out};
    QTest::newRow("no output") << QStringList{kGpsSample, QStringLiteral("--format"), QStringLiteral("gpx")};
    QTest::newRow("bad hemisphere") << QStringList{kGpsSample, QStringLiteral("--format"), QStringLiteral("gpx"),
                                                   QStringLiteral("--output"), out, QStringLiteral("--hemisphere"),
                                                   QStringLiteral("EN")};
    QTest::newRow("bad language") << QStringList{kGpsSample, QStringLiteral("--format"), QStringLiteral("gpx"),
                                                 QStringLiteral("--output"), out, QStringLiteral("--language"),
                                                 QStringLiteral("1500")};
    // Each row lacks or gets wrong one required piece: the format, a known format, the output, the
    // hemisphere, the language, or the transfer itself.
    QTest::newRow("no transfer") << QStringList{QStringLiteral("--format"), QStringLiteral("gpx"),
                                                QStringLiteral("--output"), out};
}

void TestCliGis::badArguments()
{
    QFETCH(QStringList, args);
    const CliRun run = runCli(QStringList{QStringLiteral("gis")} + args);
    // Exit code 2 marks an argument error, kept apart from the 1 of a failed run, and it always
    // comes with a message.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/never-written.geojson")));
}

void TestCliGis::unreadableTransferSaysWhy()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-such-transfer.dat"));
    const QString out = dir.filePath(QStringLiteral("stand.geojson"));
    const CliRun run = runCli({QStringLiteral("gis"), missing, QStringLiteral("--format"), QStringLiteral("geojson"),
                               QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 1);
    const QString err = run.err.trimmed();
    // The file and the system's reason, not only a failure.
    QVERIFY2(err.startsWith(QStringLiteral("The transfer file ")) && err.contains(QStringLiteral("no-such-transfer.dat")),
             qPrintable(err));
    // The text after the last ": " is the system's reason. It must be non-empty and must not
    // contain the path, so the message cannot end with the file name alone.
    const QString reason = err.section(QStringLiteral(": "), -1);
    QVERIFY2(!reason.isEmpty() && !reason.contains(QStringLiteral("no-such-transfer.dat")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliGis::noPositionFieldsSaySo()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("none.gpx"));
    const CliRun run = runCli({QStringLiteral("gis"), kPlainSample, QStringLiteral("--format"), QStringLiteral("gpx"),
                               QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 1);
    // Both lines must appear in this order: the count line first, then why no position could be
    // found.
    QCOMPARE(run.err.trimmed().split(u'\n'),
             (QStringList{QStringLiteral("0 points, 15 records without a position"),
                          QStringLiteral("The transfer has no latitude and longitude fields.")}));
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliGis::plotsLayerReadByGdal_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("geojson") << "geojson";
    QTest::newRow("gpx") << "gpx";
    QTest::newRow("kml") << "kml";
}

// One point per plot with a position, read back by GDAL: plot 1 at its
// lot (its trees stand elsewhere), plot 2 at the mean of its two
// positioned trees, plot 3 (0/0 everywhere) left out and counted, the
// empty plot 4 at its lot with nothing on it.
void TestCliGis::plotsLayerReadByGdal()
{
    QFETCH(QString, format);
#ifdef Q_OS_WIN
    QSKIP("GDAL (a Linux program) reads the files in the Linux run of this test");
#endif
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("plots.") + format);
    const CliRun run = runCli(QStringList{QStringLiteral("gis"), kPlots, QStringLiteral("--format"), format,
                                          QStringLiteral("--output"), out} + kPlotDesign);
    QCOMPARE(run.exitCode, 0);
    // 4 plots and 6 trees are used. Plot 3 has no usable position, so 3 of the 4 plots are placed.
    QCOMPARE(run.err.trimmed().split(u'\n'), (QStringList{QStringLiteral("4 plots, 6 trees used, 0 left out"),
                                                           QStringLiteral("3 plots placed, 1 plots without a position")}));
    if (format != QLatin1String("geojson")) {
        // The XML formats must parse to the end without error, as in
        // sampleGivesAMapFileGdalAccepts.
        QXmlStreamReader xml(readFile(out));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }
    struct Expected
    {
        int plot;
        double latitude, longitude;
        const char *from;
        int trees;
        double stems, basalArea, volume;
    };
    // Expected points keyed by plot number. With the plot area of 100, stems per hectare are the
    // tree count times 100: 2 trees give 200, 3 give 300, and the empty plot gives 0. Plot 3 has
    // no entry because it is never written.
    const QHash<int, Expected> expected{
        {1, {1, 61.2416667, 25.4166667, "lot", 2, 200, 10.2102, 119.7732}},
        {2, {2, 61.2508334, 25.435, "trees", 3, 300, 16.297, 192.3244}},
        {4, {4, 61.2666667, 25.45, "lot", 0, 0, 0, 0}},
    };
    // GDAL reads GPX extensions as separate fields, so the same property checks below hold for all
    // three formats.
    const QJsonArray features = gdalFeatures(out, kGdalConfig);
    QCOMPARE(features.size(), 3);
    QSet<int> seen;
    for (const QJsonValue &value : features) {
        const QJsonObject feature = value.toObject();
        const QJsonObject properties = feature.value(u"properties").toObject();
        // The value goes through toVariant, so a number and a numeric string both yield the plot
        // number.
        const int plot = propertyOf(properties, QStringLiteral("plot")).toVariant().toInt();
        QVERIFY2(expected.contains(plot), qPrintable(QJsonDocument(properties).toJson()));
        seen.insert(plot);
        const Expected &e = expected[plot];
        const QJsonArray xy = feature.value(u"geometry").toObject().value(u"coordinates").toArray();
        // Coordinates are longitude then latitude. Both must match to 1e-7 degrees, and the
        // failure message prints the position actually found.
        QVERIFY2(qAbs(xy.at(0).toDouble() - e.longitude) < 1e-7 && qAbs(xy.at(1).toDouble() - e.latitude) < 1e-7,
                 qPrintable(QStringLiteral("plot %1 at %2, %3").arg(plot).arg(xy.at(1).toDouble(), 0, 'f', 7)
                                .arg(xy.at(0).toDouble(), 0, 'f', 7)));
        QCOMPARE(propertyOf(properties, QStringLiteral("position_from")).toString(), QLatin1String(e.from));
        QCOMPARE(propertyOf(properties, QStringLiteral("trees")).toVariant().toInt(), e.trees);
        QCOMPARE(propertyOf(properties, QStringLiteral("stems_ha")).toVariant().toDouble(), e.stems);
        QCOMPARE(propertyOf(properties, QStringLiteral("basal_area_m2_ha")).toVariant().toDouble(), e.basalArea);
        QCOMPARE(propertyOf(properties, QStringLiteral("volume_m3_ha")).toVariant().toDouble(), e.volume);
        QCOMPARE(propertyOf(properties, QStringLiteral("transfer")).toString(), QStringLiteral("plots-map.dat"));
        QCOMPARE(propertyOf(properties, QStringLiteral("batch")).toVariant().toString(), QStringLiteral("1"));
        // In this data each plot sits on the lot numbered one less: plots 1, 2 and 4 on lots 0, 1
        // and 3.
        QCOMPARE(propertyOf(properties, QStringLiteral("lot")).toVariant().toString(), QString::number(plot - 1));
    }
    // With 3 features and 3 distinct plots seen, no plot appears twice and plot 3 is absent.
    QCOMPARE(seen, (QSet<int>{1, 2, 4}));
    if (format == QLatin1String("kml")) {
        // The typed schema: GDAL makes the counts integers and the figures reals.
        const QString info = QString::fromUtf8(gdal(QStringLiteral("ogrinfo"), {"-ro", "-al", "-so", out}).out);
        for (const char *field : {"plot: Integer", "trees: Integer", "stems_ha: Real", "volume_m3_ha: Real",
                                  "batch: String"})
            QVERIFY2(info.contains(QLatin1String(field)), qPrintable(info));
    }
}

// Two transfers make one stand: their plots keep apart, each named by its transfer.
void TestCliGis::plotsLayerOfSeveralTransfers()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("north.dat"));
    const QString second = dir.filePath(QStringLiteral("south.dat"));
    // The same file is copied under two names, so only the transfer property tells their plots
    // apart.
    QVERIFY(QFile::copy(kPlots, first));
    QVERIFY(QFile::copy(kPlots, second));
    const QString out = dir.filePath(QStringLiteral("plots.geojson"));
    const CliRun run = runCli(QStringList{QStringLiteral("gis"), first, second, QStringLiteral("--format"),
                                          QStringLiteral("geojson"), QStringLiteral("--output"), out}
                              + kPlotDesign);
    QCOMPARE(run.exitCode, 0);
    // Each copy places 3 plots and leaves 1 without a position, which gives 6 and 2 for the two
    // copies together.
    QVERIFY2(run.err.contains(QStringLiteral("6 plots placed, 2 plots without a position")), qPrintable(run.err));
    const QJsonArray features = QJsonDocument::fromJson(readFile(out)).object().value(u"features").toArray();
    QCOMPARE(features.size(), 6);
    QStringList transfers;
    for (const QJsonValue &f : features)
        transfers.append(f.toObject().value(u"properties").toObject().value(u"transfer").toString());
    QCOMPARE(transfers.count(QStringLiteral("north.dat")), 3);
    QCOMPARE(transfers.count(QStringLiteral("south.dat")), 3);
}

void TestCliGis::plotsLayerWithoutPositions()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("plots.kml"));
    // Here --baf 2 gives the design instead of a plot area. The sample has no position fields at
    // all.
    const CliRun run = runCli({QStringLiteral("gis"), kPlainSample, QStringLiteral("--format"), QStringLiteral("kml"),
                               QStringLiteral("--output"), out, QStringLiteral("--plots"), QStringLiteral("--baf"),
                               QStringLiteral("2")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("0 plots placed, ")), qPrintable(run.err));
    QVERIFY2(run.err.trimmed().endsWith(QStringLiteral("The transfer has no latitude and longitude fields.")),
             qPrintable(run.err));
    // When no plot is placed, no output file is written.
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliGis::plotsLayerArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Output options shared by every row. The path is checked afterwards to make sure it was never
    // created.
    const QStringList format{QStringLiteral("--format"), QStringLiteral("geojson"), QStringLiteral("--output"),
                             QStringLiteral("/tmp/never-written-plots.geojson")};
    // Rows refused on their arguments alone exit 2. The unknown field and the missing file exit 1,
    // as failures of the run itself.
    QTest::newRow("plots without a design") << QStringList{kPlots, "--plots"} + format << 2
                                            << "--plots needs the plot design: give exactly one of";
    QTest::newRow("two designs") << QStringList{kPlots, "--plots", "--baf", "2", "--plot-area", "100"} + format << 2
                                 << "give exactly one of";
    QTest::newRow("a design without --plots") << QStringList{kPlots, "--plot-area", "100"} + format << 2
                                              << "--plot-area is an option of the plots layer";
    QTest::newRow("several transfers without --plots") << QStringList{kPlots, kPlots} + format << 2
                                                       << "several transfers only as the plots layer";
    // A plot area of 0 is refused, and the message quotes the rejected value.
    QTest::newRow("area 0") << QStringList{kPlots, "--plots", "--plot-area", "0"} + format << 2 << "--plot-area: '0'";
    QTest::newRow("unknown field") << QStringList{kPlots, "--plots", "--baf", "2", "--height", "Hoehe"} + format << 1
                                   << "The transfer has no field Hoehe.";
    // The message for a missing transfer must name the file.
    QTest::newRow("missing file") << QStringList{"/nonexistent/t.dat", "--plots", "--baf", "2"} + format << 1
                                  << "t.dat";
}

void TestCliGis::plotsLayerArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun run = runCli(QStringList{QStringLiteral("gis")} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/never-written-plots.geojson")));
}

QTEST_GUILESS_MAIN(TestCliGis)
#include "tst_cli_gis.moc"
