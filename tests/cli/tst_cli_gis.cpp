// tablovane-cli gis: map files from a transfer, exit codes and the count line.
#include "clirun.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tablovane;

namespace {
const QString kGpsSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-gps-sample.dat");
const QString kPlainSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-sample.dat");
const QString kStand = QStringLiteral(TABLOVANE_TEST_DATA "/map/stand.dat");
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
};

void TestCliGis::sampleGivesAMapFileGdalAccepts_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("geojson") << "geojson";
    QTest::newRow("gpx") << "gpx";
    QTest::newRow("kml") << "kml";
}

void TestCliGis::sampleGivesAMapFileGdalAccepts()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stand.") + format);
    const CliRun run = runCli({QStringLiteral("gis"), kGpsSample, QStringLiteral("--format"), format,
                               QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err.trimmed(), QStringLiteral("46 points, 0 records without a position"));
    if (format != QLatin1String("geojson")) {
        // Well-formed for Qt's XML parser and for libxml2.
        QXmlStreamReader xml(readFile(out));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
#ifndef Q_OS_WIN
        QProcess lint;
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
    info.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), out});
    QVERIFY(info.waitForFinished(60000));
    QCOMPARE(info.exitCode(), 0);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    int features = 0;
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
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.err.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("Line 21:")) && lines[0].contains(QStringLiteral("6160.0000")));
    QVERIFY(lines[1].startsWith(QStringLiteral("Line 25:")) && lines[1].contains(QStringLiteral("18100.0000")));
    QCOMPARE(lines[2], QStringLiteral("4 points, 2 records without a position"));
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
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliGis::hemisphereAndLanguage()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stand.geojson"));
    const CliRun run = runCli({QStringLiteral("gis"), kGpsSample, QStringLiteral("--format"), QStringLiteral("geojson"),
                               QStringLiteral("--output"), out, QStringLiteral("--hemisphere"), QStringLiteral("sw"),
                               QStringLiteral("--language"), QStringLiteral("3000")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err.trimmed(), QStringLiteral("46 Punkte, 0 Datensätze ohne Position"));
    const QJsonArray features = QJsonDocument::fromJson(readFile(out)).object().value(u"features").toArray();
    QCOMPARE(features.size(), 46);
    for (const QJsonValue &f : features) {
        const QJsonArray xy = f.toObject().value(u"geometry").toObject().value(u"coordinates").toArray();
        QVERIFY(xy.at(0).toDouble() < -24 && xy.at(0).toDouble() > -25);
        QVERIFY(xy.at(1).toDouble() < -61 && xy.at(1).toDouble() > -62);
    }
}

void TestCliGis::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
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
    QTest::newRow("no transfer") << QStringList{QStringLiteral("--format"), QStringLiteral("gpx"),
                                                QStringLiteral("--output"), out};
}

void TestCliGis::badArguments()
{
    QFETCH(QStringList, args);
    const CliRun run = runCli(QStringList{QStringLiteral("gis")} + args);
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
    QCOMPARE(run.err.trimmed().split(u'\n'),
             (QStringList{QStringLiteral("0 points, 15 records without a position"),
                          QStringLiteral("The transfer has no latitude and longitude fields.")}));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestCliGis)
#include "tst_cli_gis.moc"
