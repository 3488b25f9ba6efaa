// tablovane-cli stand and archive stand: the stand summary of the bundled
// sample, of a transfer received from the caliper simulator and of three
// archived transfers together, the plots, the workbook, and wrong arguments.
#include "clirun.h"

#include "calipersim.h"
#include "../core/calc/testhelpers_xlsx.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);
const QString kSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-sample.dat");
// 10 plots of 3,000 m² holding 41, 33, 24, 31, 10, 32, 62, 16, 66 and 25
// pines of 20 cm and 20 m: with the form factor 0.5 every tree has
// pi 0.2² / 4 * 20 * 0.5 = 0.314159 m³, so the volumes per plot are those
// of forestmangr's sampling example times that.
const QString kExample = kData + QStringLiteral("/stand/forestmangr.dat");
const QStringList kExampleOptions{"--plot-area", "3000", "--stand-area", "46.8", "--target-error", "20",
                                  "--height",    "Height", "--form-factor", "0.5"};

const QString kHeading = QStringLiteral("species\tplots\tstems_ha\tstems_ha_se\tbasal_area_m2_ha\tbasal_area_m2_ha_se\t"
                                        "dg_cm\tlorey_height_m\tvolume_m3_ha\tvolume_m3_ha_se\tvolume_ci_low\t"
                                        "volume_ci_high\trel_error_pct\tplots_needed");
// By hand: 113.3333 stems/ha (34 / 0.3 plots' worth), SE 5.5405 / 0.3 =
// 18.4684; basal area and volume are those times g = 0.0314159 m² and
// v = 0.314159 m³: interval 71.5549 and 155.1118 stems, 22.4796 and
// 48.7298 m³/ha; relative error 36.8634 %, 26 plots needed.
const QString kExampleFigures = QStringLiteral("\t10\t113.3333\t18.4684\t3.5605\t0.5802\t20.0000\t20.0000\t35.6047\t"
                                               "5.8020\t22.4796\t48.7298\t36.8634\t26");

} // namespace

class TestCliStand : public QObject
{
    Q_OBJECT
private slots:
    void bundledSampleByHand();
    void receivedFromTheSimulator();
    void archivedTransfersTogether();
    void plotsAndLeftOutTrees();
    void workbook();
    void failures_data();
    void failures();
};

// The sample on 500 m² plots: every tree stands for 20 stems/ha.
// Plot 0/0: 235, 310, 198, 402, 276, 152 mm (Pine, Pine, Oak, Oak, Beech,
// Pine); plot 0/1: 520, 488, 350, 119 (Beech, Beech, Birch, Birch); plot
// 1/0: 612, 585, 244, 101, 95 (Spruce x3, Pine x2). Stems 120, 80, 100:
// mean 100, SE 20 / sqrt(3) = 11.5470. Basal area 7.0908, 10.1349,
// 12.4962: mean 9.9073, SE 1.5645, Dg sqrt(4 * 9.9073 / (pi 100)) =
// 35.5167 cm. No volume: the relative error is the basal area's,
// t(2) 4.3027 * 1.5645 / 9.9073 = 67.9471 %, CV 27.3524 % needs 32 plots
// (t(2) 139, t(138) 30, t(29) 32, t(31) 32). Pine 60, 0, 40 stems and
// 2.7399, 0, 0.3020 m²: mean 33.3333 (SE 17.6383) and 1.0140 (SE 0.8674),
// Dg 19.6802 cm, 368.0543 %, CV 148.1618 % needs 846 plots.
void TestCliStand::bundledSampleByHand()
{
    const CliRun run = runCli({"stand", kSample, "--plot-area", "500"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], kHeading);
    QCOMPARE(lines[1], QStringLiteral("Pine\t3\t33.3333\t17.6383\t1.0140\t0.8674\t19.6802\t\t\t\t\t\t368.0543\t846"));
    QCOMPARE(lines.mid(2, 4).join(u'|').count(QStringLiteral("\t3\t")), 4);
    QCOMPARE(lines[2].section(u'\t', 0, 0), QStringLiteral("Oak"));
    QCOMPARE(lines[5].section(u'\t', 0, 0), QStringLiteral("Spruce"));
    QCOMPARE(lines[6], QStringLiteral("total\t3\t100.0000\t11.5470\t9.9073\t1.5645\t35.5167\t\t\t\t\t\t67.9471\t32"));
    QCOMPARE(lines[7], QString());
    QVERIFY2(run.err.contains(QStringLiteral("3 plots, 15 trees used, 0 left out")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("No form factor was given")), qPrintable(run.err));
}

// The example sent by the simulator, received by the tool and estimated:
// the same figures as the published example.
void TestCliStand::receivedFromTheSimulator()
{
    QTemporaryDir dir;
    {
        CaliperSim sim;
        QVERIFY(sim.start({"send", kExample, "--once", "--bitrate", "115200"}));
        const CliRun run = runCli({"receive", "--port", sim.device(), "--format", "raw", "--output",
                                   dir.filePath("got"), "--no-archive"},
                                  {}, 60000);
        QCOMPARE(run.exitCode, 0);
    }
    const CliRun run = runCli(QStringList{"stand", dir.filePath("got.raw")} + kExampleOptions);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, kHeading + u'\n' + QStringLiteral("Pine") + kExampleFigures + u'\n' + QStringLiteral("total")
                          + kExampleFigures + u'\n');
    QCOMPARE(run.err, QStringLiteral("10 plots, 340 trees used, 0 left out\n"));
}

// The example split into three transfers (plots 1-3, 4-6, 7-10), archived
// and estimated together: the same stand. "stand ID TEXT" still names a
// transfer's stand.
void TestCliStand::archivedTransfersTogether()
{
    QTemporaryDir dir;
    const QByteArray example = readFile(kExample);
    const qsizetype firstLot = example.indexOf("\r\nW,") + 2;
    const QByteArray head = example.left(firstLot);
    QList<QByteArray> lots = example.mid(firstLot).split('W');
    lots.removeFirst(); // before the first "W"
    QCOMPARE(lots.size(), 10);
    const QList<QPair<int, int>> parts{{0, 3}, {3, 3}, {6, 4}};
    const QString url = QStringLiteral("sqlite:") + dir.filePath("archive.sqlite");
    QHash<QString, QString> env{{"XDG_DATA_HOME", dir.filePath("data")}, {"XDG_CONFIG_HOME", dir.filePath("config")}};
    for (int p = 0; p < parts.size(); ++p) {
        QByteArray part = head;
        for (int i = parts[p].first; i < parts[p].first + parts[p].second; ++i)
            part += 'W' + lots[i];
        const QString path = dir.filePath(QStringLiteral("part%1.dat").arg(p + 1));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(part);
        file.close();
        const CliRun imported = runCli({"archive", "--database", url, "import", path}, env);
        QCOMPARE(imported.exitCode, 0);
        QVERIFY(imported.out.startsWith(QString::number(p + 1) + u'\t'));
    }
    CliRun run = runCli(QStringList{"archive", "--database", url, "stand", "1", "2", "3"} + kExampleOptions, env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.section(u'\n', 2, 2), QStringLiteral("total") + kExampleFigures);
    run = runCli(QStringList{"archive", "--database", url, "stand", "1", "3"} + kExampleOptions + QStringList{"--plots"},
                 env);
    QCOMPARE(run.exitCode, 0);
    const QStringList plots = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(plots.size(), 1 + 3 + 4);
    // Plot 1 holds 41 trees: 41 / 0.3 = 136.6667 stems/ha.
    QCOMPARE(plots[1], QStringLiteral("1\t0\t0\t41\t136.6667\t4.2935\t42.9351"));
    QCOMPARE(plots[4].section(u'\t', 0, 3), QStringLiteral("3\t0\t6\t62"));
    run = runCli({"archive", "--database", url, "stand", "4", "--plot-area", "100"}, env);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    run = runCli({"archive", "--database", url, "stand", "1", "x2", "--plot-area", "100"}, env);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("'x2' is not a transfer id")), qPrintable(run.err));
    run = runCli({"archive", "--database", url, "stand", "1", "--baf", "2", "--confidence", "98"}, env);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("tablovane-cli archive stand: --confidence: '98'")), qPrintable(run.err));
    QCOMPARE(runCli({"archive", "--database", url, "stand", "2", "North"}, env).exitCode, 0);
    run = runCli({"archive", "--database", url, "show", "2"}, env);
    QVERIFY2(run.out.contains(QStringLiteral("stand\tNorth\n")), qPrintable(run.out));
}

// The chart fixture holds a tree without a diameter: it is named on
// standard error and left out, its plot stays.
void TestCliStand::plotsAndLeftOutTrees()
{
    const QString stand = kData + QStringLiteral("/chart/stand.dat");
    const CliRun run = runCli({"stand", stand, "--plot-radius", "5.6418958", "--plots"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("transfer\tbatch\tlot\ttrees\tstems_ha\tbasal_area_m2_ha\tvolume_m3_ha\n")
                          + stand + QStringLiteral("\t0\t0\t5\t500.0000\t18.3439\t\n") + stand
                          + QStringLiteral("\t0\t1\t1\t100.0000\t7.3062\t\n") + stand
                          + QStringLiteral("\t1\t0\t2\t200.0000\t7.9643\t\n"));
    QVERIFY2(run.err.contains(stand + QStringLiteral(", line 15: tree 6 has no diameter and is left out.")),
             qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("3 plots, 8 trees used, 1 left out")));
}

void TestCliStand::workbook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stand.xlsx"));
    const CliRun run = runCli(QStringList{"stand", kExample, "--format", "xlsx", "--output", path} + kExampleOptions);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    test::WorkbookReadBack book(path);
    QVERIFY(book.ok());
    QStringList names;
    for (const WorkbookPackage::Sheet &sheet : book.package().worksheets())
        names.append(sheet.name);
    QCOMPARE(names, (QStringList{"Summary", "Plots", "Trees", "Height curves"}));
    QCOMPARE(book.text(0, "A1"), QStringLiteral("species"));
    QCOMPARE(book.text(0, "A3"), QStringLiteral("total"));
    QCOMPARE(book.text(0, "B3"), QStringLiteral("10"));
    QCOMPARE(book.text(0, "C3"), QStringLiteral("340"));
    QCOMPARE(book.text(0, "P3"), QStringLiteral("26"));
    QVERIFY(std::abs(book.text(0, "J3").toDouble() - 35.6047) < 1e-4);
    QVERIFY(std::abs(book.text(0, "S3").toDouble() - 35.6047 * 46.8) < 1e-2); // the stand's total volume
    QCOMPARE(book.text(1, "A11"), kExample);
    QCOMPARE(book.text(1, "E11"), QStringLiteral("25"));
    QCOMPARE(book.text(2, "F341"), QStringLiteral("Pine"));
    QVERIFY(std::abs(book.text(2, "J341").toDouble() - 0.0314159) < 1e-6);
    QVERIFY(std::abs(book.text(2, "K341").toDouble() - 3.3333333) < 1e-6);
    QVERIFY(std::abs(book.text(2, "M341").toDouble() - 0.3141593) < 1e-6);
    QCOMPARE(book.text(2, "A342"), QString());
    // A failed save keeps what was there.
    const CliRun failed = runCli(QStringList{"stand", kExample, "--format", "xlsx", "--output",
                                             dir.filePath("missing/stand.xlsx")} + kExampleOptions);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY(!QFile::exists(dir.filePath("missing/stand.xlsx")));
}

void TestCliStand::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no plot design") << QStringList{kSample} << 2 << "give exactly one of";
    QTest::newRow("two designs") << QStringList{kSample, "--plot-area", "100", "--baf", "2"} << 2
                                 << "give exactly one of";
    QTest::newRow("no transfer") << QStringList{"--plot-area", "100"} << 2 << "at least one transfer";
    QTest::newRow("area 0") << QStringList{kSample, "--plot-area", "0"} << 2 << "--plot-area: '0'";
    QTest::newRow("confidence 80") << QStringList{kSample, "--baf", "2", "--confidence", "80"} << 2
                                   << "90, 95 or 99";
    QTest::newRow("form factor pairs") << QStringList{kSample, "--baf", "2", "--form-factors", "Pine"} << 2
                                       << "SPECIES=F";
    QTest::newRow("xlsx to standard output") << QStringList{kSample, "--baf", "2", "--format", "xlsx"} << 2
                                             << "needs --output";
    QTest::newRow("unknown option") << QStringList{kSample, "--baf", "2", "--colour", "red"} << 2
                                    << "unknown option --colour";
    QTest::newRow("unknown field") << QStringList{kSample, "--baf", "2", "--height", "Hoehe"} << 1
                                   << "The transfer has no field Hoehe.";
    QTest::newRow("unknown lot field") << QStringList{kSample, "--plot-radius-field", "Radius"} << 1
                                       << "The transfer has no lot field Radius.";
    QTest::newRow("missing file") << QStringList{"/nonexistent/t.dat", "--baf", "2"} << 1 << "t.dat";
    QTest::newRow("no tree") << QStringList{kData + "/stand/no-diameters.dat", "--baf", "2"} << 1
                             << "No tree could be used";
}

void TestCliStand::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun run = runCli(QStringList{"stand"} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (exitCode != 0)
        QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(TestCliStand)
#include "tst_cli_stand.moc"
