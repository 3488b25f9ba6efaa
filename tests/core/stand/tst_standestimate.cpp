// The stand estimate: every formula on small stands worked out by hand, and
// the sampling statistics on a published example.
#include "core/stand/standestimate.h"

#include "core/i18n/stringids.h"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace tablovane;

namespace {

const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);

// A transfer of one batch: lot records "W,0,,N,RADIUS" and trees
// "D,0,N-1,SPECIES,DIA,HEIGHT" (species 1 Pine, 2 Spruce, 0 none; diameter
// in mm, height in m).
QByteArray transfer(const QStringList &records)
{
    QByteArray text = "V,CAL 2.5.12,STAND,Stand test,0,1\r\n"
                      "T,Stand,0,2,0,,,,,,\r\n"
                      "E,Plot,0,2,0,,,,,,\r\n"
                      "E,Radius,0,4,1,,,,,,\r\n"
                      "M,Species,1,1,0,,,,,,,,Pine,Spruce\r\n"
                      "M,Dia,2,3,0,,,,mm,,,\r\n"
                      "M,Height,0,6,3,,,,m,,,\r\n"
                      "H,0,1\r\n";
    for (const QString &record : records)
        text += record.toLatin1() + "\r\n";
    return text;
}

StandEstimate estimate(const QByteArray &bytes, const StandOptions &options)
{
    const Result<QList<StandSource>> sources = loadStandSources({{QStringLiteral("t.dat"), bytes}}, Language::English);
    if (!sources)
        qFatal("the test transfer was refused: %s", qPrintable(sources.failure().text(Language::English)));
    const Result<StandEstimate> result = estimateStand(sources.value(), options);
    if (!result)
        qFatal("no estimate: %s", qPrintable(result.failure().text(Language::English)));
    return result.value();
}

const StandSummaryRow &row(const StandEstimate &e, const QString &species)
{
    for (const StandSummaryRow &r : e.rows)
        if (r.species == species)
            return r;
    return e.total;
}

bool hasNote(const StandEstimate &e, StringId id)
{
    return std::any_of(e.notes.begin(), e.notes.end(), [id](const Message &m) { return m.id() == id; });
}

#define QFUZZY(actual, expected)                                                                                     \
    QVERIFY2(std::abs(double(actual) - double(expected)) < 5e-5,                                                      \
             qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(actual, 0, 'f', 6).arg(expected)))

} // namespace

class TestStandEstimate : public QObject
{
    Q_OBJECT
private slots:
    void publishedExample();
    void publishedExampleThroughATransfer();
    void plotsNeededIteration_data();
    void plotsNeededIteration();
    void handWorked_data();
    void handWorked();
    void heightCurveOnKnownCurve();
    void tooFewHeights();
    void formFactorsPerSpecies();
    void onePlot();
    void severalTransfersKeepTheirPlots();
    void fieldFailures_data();
    void fieldFailures();
    void summaryText();
};

// forestmangr's simple random sampling example: 10 plots of 3,000 m² in a
// stand of 46.8 ha, 20 % target error.
void TestStandEstimate::publishedExample()
{
    const QList<double> volumes{41, 33, 24, 31, 10, 32, 62, 16, 66, 25};
    const double population = 46.8 * 10000 / 3000; // 156 plots
    const SamplingStatistics s = samplingStatistics(volumes, 95, 20, population);
    QCOMPARE(s.plots, 10);
    QFUZZY(s.mean, 34.0);
    QFUZZY(s.standardError, 5.5405);
    QFUZZY(s.absoluteError, 12.5335);
    QFUZZY(s.relErrorPct, 36.8634);
    QFUZZY(s.ciLow / 0.3, 71.5549);
    QFUZZY(s.ciHigh / 0.3, 155.1118);
    QCOMPARE(s.plotsNeeded, 26);
    QVERIFY(s.hasSpread && s.hasRelative);
    // Without the stand's area no correction: s / sqrt(n) = 18.1108 / sqrt(10).
    const SamplingStatistics infinite = samplingStatistics(volumes, 95, 20, 0);
    QFUZZY(infinite.standardError, 5.7271);
    QFUZZY(infinite.standardDeviation, 18.1108);
}

// The same through a transfer: on each plot as many trees of 20 cm and 20 m
// as the example has cubic metres, form factor 0.5, so every per-hectare
// figure is the example's times one tree's.
void TestStandEstimate::publishedExampleThroughATransfer()
{
    QFile file(kData + QStringLiteral("/stand/forestmangr.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    StandOptions options;
    options.design = PlotDesign::FixedArea;
    options.plotAreaM2 = 3000;
    options.standAreaHa = 46.8;
    options.targetErrorPct = 20;
    options.heightField = QStringLiteral("Height");
    options.formFactor = 0.5;
    const StandEstimate e = estimate(file.readAll(), options);
    QCOMPARE(e.plots.size(), 10);
    QCOMPARE(e.trees.size(), 340);
    QFUZZY(e.populationPlots, 156.0);
    const double tree = std::numbers::pi * 0.2 * 0.2 / 4 * 20 * 0.5; // 0.314159 m³
    const StandSummaryRow &total = e.total;
    QVERIFY(total.hasVolume);
    QFUZZY(total.stems.mean, 34.0 / 0.3);
    QFUZZY(total.stems.standardError, 18.4684);
    QFUZZY(total.volume.mean, 34.0 / 0.3 * tree);
    QFUZZY(total.volume.ciLow, 71.5549 * tree);
    QFUZZY(total.volume.ciHigh, 155.1118 * tree);
    QFUZZY(total.volume.relErrorPct, 36.8634);
    QCOMPARE(total.volume.plotsNeeded, 26);
    QFUZZY(total.volumeTotal, 34.0 / 0.3 * tree * 46.8);
    QFUZZY(*total.dgCm, 20.0);
    QFUZZY(*total.loreyHeightM, 20.0);
}

void TestStandEstimate::plotsNeededIteration_data()
{
    QTest::addColumn<double>("cv");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("measured");
    QTest::addColumn<double>("population");
    QTest::addColumn<int>("expected");
    // 53.2669 % from the example: t(9) gives 30, t(29) 25, t(24) 26, t(25) 26.
    QTest::newRow("finite, settles") << 53.266878 << 20.0 << 10 << 156.0 << 26;
    // Without a population: t(9) gives 37, t(36) 30, t(29) 30.
    QTest::newRow("infinite") << 53.266878 << 20.0 << 10 << 0.0 << 30;
    // A small spread needs the least sample that has a spread at all.
    QTest::newRow("at least two") << 1.0 << 20.0 << 5 << 0.0 << 2;
}

void TestStandEstimate::plotsNeededIteration()
{
    QFETCH(double, cv);
    QFETCH(double, target);
    QFETCH(int, measured);
    QFETCH(double, population);
    QFETCH(int, expected);
    QCOMPARE(plotsNeeded(cv, target, measured, 95, population), expected);
}

// Small stands worked out by hand. g(200 mm) = 0.0314159, g(300 mm) =
// 0.0706858, g(400 mm) = 0.1256637 m².
void TestStandEstimate::handWorked_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("design");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("standArea");
    QTest::addColumn<QString>("species");
    QTest::addColumn<int>("plots");
    QTest::addColumn<double>("stems");
    QTest::addColumn<double>("stemsSe");
    QTest::addColumn<double>("basal");
    QTest::addColumn<double>("basalSe");
    QTest::addColumn<double>("dg"); // sqrt(4 G / (pi N)) from the means

    // 100 m²: every tree stands for 100 stems/ha. Plot 1 a pine and a
    // spruce, plot 2 a pine, plot 3 nothing (a lot record only).
    const QStringList emptyPlot{"W,0,,1,0", "D,0,0,1,200,0", "D,0,0,2,400,0", "W,0,,2,0", "D,0,1,1,200,0",
                                "W,0,,3,0"};
    // Stems 200, 100, 0: mean 100, s 100, SE 100 / sqrt(3) = 57.7350;
    // basal area 15.7080, 3.1416, 0: mean 6.2832, SE 4.7989.
    QTest::newRow("empty plot counts") << emptyPlot << int(PlotDesign::FixedArea) << 100.0 << 0.0 << QString()
                                       << 3 << 100.0 << 57.7350 << 6.2832 << 4.7989 << 28.2843;
    // Pine 100, 100, 0: mean 66.6667, s 57.735, SE 33.3333.
    QTest::newRow("pine over all plots") << emptyPlot << int(PlotDesign::FixedArea) << 100.0 << 0.0 << "Pine" << 3
                                         << 66.6667 << 33.3333 << 2.0944 << 1.0472 << 20.0;
    // Spruce only on plot 1: 100, 0, 0 -> mean 33.3333, SE 33.3333;
    // basal area 12.5664, 0, 0 -> mean 4.1888, SE 4.1888.
    QTest::newRow("species absent from a plot") << emptyPlot << int(PlotDesign::FixedArea) << 100.0 << 0.0
                                                << "Spruce" << 3 << 33.3333 << 33.3333 << 4.1888 << 4.1888 << 40.0;
    // The radius 5.641896 m gives 100 m², the same stand.
    QTest::newRow("fixed radius") << emptyPlot << int(PlotDesign::FixedRadius) << 5.6418958 << 0.0 << QString() << 3
                                  << 100.0 << 57.7350 << 6.2832 << 4.7989 << 28.2843;
    // Angle count, BAF 2: a tree stands for 2 / g stems and 2 m² per
    // hectare. Plot 1 (200 and 400 mm): 63.6620 + 15.9155 = 79.5775 stems,
    // 4 m²; plot 2 (300 mm): 28.2942 stems, 2 m². Means 53.9358 and 3,
    // SE 25.6416 and 1; Dg 26.6120 cm; a stand area changes nothing.
    QTest::newRow("angle count") << QStringList{"W,0,,1,0", "D,0,0,1,200,0", "D,0,0,1,400,0", "W,0,,2,0",
                                                "D,0,1,2,300,0"}
                                 << int(PlotDesign::AngleCount) << 2.0 << 10.0 << QString() << 2 << 53.9358
                                 << 25.6416 << 3.0 << 1.0 << 26.6120;
    // The lot field Radius: 5 m (78.5398 m², 127.3240 stems/ha) and 10 m
    // (314.1593 m², 31.8310 stems/ha), one 200 mm tree each: means 79.5775
    // and 2.5000, SE 47.7465 and 1.5000.
    QTest::newRow("radius from the lot") << QStringList{"W,0,,1,5", "D,0,0,1,200,0", "W,0,,2,10", "D,0,1,1,200,0"}
                                         << int(PlotDesign::RadiusField) << 0.0 << 0.0 << QString() << 2 << 79.5775
                                         << 47.7465 << 2.5 << 1.5 << 20.0;
    // 100 m² plots in a stand of 0.05 ha: N = 5. Stems 100 and 300: mean
    // 200, s 141.4214, SE 100 * sqrt(1 - 2/5) = 77.4597; basal area 3.1416
    // and 9.4248: SE 3.1416 * 0.7746 = 2.4335.
    QTest::newRow("finite population") << QStringList{"W,0,,1,0", "D,0,0,1,200,0", "W,0,,2,0", "D,0,1,1,200,0",
                                                      "D,0,1,1,200,0", "D,0,1,1,200,0"}
                                       << int(PlotDesign::FixedArea) << 100.0 << 0.05 << QString() << 2 << 200.0
                                       << 77.4597 << 6.2832 << 2.4335 << 20.0;
    // A tree without a diameter is not a tree of the estimate; its plot
    // stays (stems 100 and 0).
    QTest::newRow("no diameter") << QStringList{"W,0,,1,0", "D,0,0,1,200,0", "W,0,,2,0", "D,0,1,1,0,0"}
                                 << int(PlotDesign::FixedArea) << 100.0 << 0.0 << QString() << 2 << 50.0 << 50.0
                                 << 1.5708 << 1.5708 << 20.0;
}

void TestStandEstimate::handWorked()
{
    QFETCH(QStringList, records);
    QFETCH(int, design);
    QFETCH(double, size);
    QFETCH(double, standArea);
    QFETCH(QString, species);
    QFETCH(int, plots);
    QFETCH(double, stems);
    QFETCH(double, stemsSe);
    QFETCH(double, basal);
    QFETCH(double, basalSe);
    QFETCH(double, dg);
    StandOptions options;
    options.design = PlotDesign(design);
    options.plotAreaM2 = size;
    options.plotRadiusM = size;
    options.baf = size;
    options.plotField = QStringLiteral("Radius");
    options.standAreaHa = standArea;
    const StandEstimate e = estimate(transfer(records), options);
    const StandSummaryRow &r = row(e, species);
    QCOMPARE(r.species, species);
    QCOMPARE(r.stems.plots, plots);
    QFUZZY(r.stems.mean, stems);
    QFUZZY(r.stems.standardError, stemsSe);
    QFUZZY(r.basalArea.mean, basal);
    QFUZZY(r.basalArea.standardError, basalSe);
    QFUZZY(*r.dgCm, dg);
    QVERIFY(!r.hasVolume);
}

// Heights on Näslund's curve with a = 1.5, b = 0.25: d 10, 20, 30 cm give
// 7.55, 10.767456 and 12.411111 m. The fit finds a and b again; the 40 cm
// pine without a height gets 1.3 + 1600 / 11.5² = 13.398299 m, the spruce
// (no height of its own) the same curve.
void TestStandEstimate::heightCurveOnKnownCurve()
{
    StandOptions options;
    options.plotAreaM2 = 100;
    options.heightField = QStringLiteral("Height");
    options.formFactor = 0.5;
    const StandEstimate e = estimate(transfer({"W,0,,1,0", "D,0,0,1,100,7.55", "D,0,0,1,200,10.767456",
                                               "D,0,0,1,300,12.411111", "D,0,0,1,400,0", "W,0,,2,0",
                                               "D,0,1,2,400,0", "D,0,1,0,300,1.2"}),
                                     options);
    QVERIFY(e.overallCurve);
    QVERIFY(std::abs(e.overallCurve->a - 1.5) < 1e-5);
    QVERIFY(std::abs(e.overallCurve->b - 0.25) < 1e-6);
    QCOMPARE(e.overallCurve->heights, 3);
    QCOMPARE(e.heights, 4); // the 1.2 m of the tree without species is a height, but not one to fit
    QCOMPARE(e.species, (QStringList{"Pine", "Spruce", "(none)"}));
    QCOMPARE(e.curves.size(), 3);
    QVERIFY(e.curves[0].ownFit);
    QCOMPARE(e.curves[0].heights, 3);
    QVERIFY(!e.curves[1].ownFit);
    QCOMPARE(e.curves[1].heights, 0);
    QFUZZY(*e.trees[3].heightM, 13.398299);
    QFUZZY(*e.trees[4].heightM, 13.398299);
    QFUZZY(*e.trees[5].heightM, 1.2); // measured heights are kept
    // Volume g h f: 0.1256637 * 13.398299 * 0.5 = 0.841840 m³, 84.1840 m³/ha.
    QFUZZY(*e.trees[4].volumeM3, 0.841840);
    QFUZZY(row(e, "Spruce").volume.mean, 84.1840 / 2);
    QVERIFY(e.total.hasVolume);
    // Lorey's height of the spruce is its one tree's height.
    QFUZZY(*row(e, "Spruce").loreyHeightM, 13.398299);
    QVERIFY(e.notes.isEmpty());
}

void TestStandEstimate::tooFewHeights()
{
    StandOptions options;
    options.plotAreaM2 = 100;
    options.heightField = QStringLiteral("Height");
    options.formFactor = 0.5;
    const StandEstimate e = estimate(
        transfer({"W,0,,1,0", "D,0,0,1,100,7.55", "D,0,0,1,200,10.8", "W,0,,2,0", "D,0,1,1,300,0"}), options);
    QVERIFY(!e.overallCurve);
    QVERIFY(e.curves.isEmpty());
    QCOMPARE(e.speciesHeights, (QList<int>{2}));
    QVERIFY(hasNote(e, Msg::StandNoHeightCurve));
    QVERIFY(!e.total.hasVolume);
    QVERIFY(!e.total.loreyHeightM);
    QVERIFY(e.trees[0].volumeM3); // a tree with its own height still has a volume
    QVERIFY(!e.trees[2].heightM);
    // Basal area carries the relative error instead.
    QVERIFY(&e.total.errorFigure() == &e.total.basalArea);
}

void TestStandEstimate::formFactorsPerSpecies()
{
    StandOptions options;
    options.plotAreaM2 = 100;
    options.heightField = QStringLiteral("Height");
    const QStringList records{"W,0,,1,0", "D,0,0,1,200,20", "D,0,0,2,200,20", "D,0,0,2,300,22", "W,0,,2,0",
                              "D,0,1,1,400,25"};
    StandEstimate e = estimate(transfer(records), options);
    QVERIFY(hasNote(e, Msg::StandNoFormFactor));
    QVERIFY(!e.total.hasVolume);
    options.speciesFormFactors = {{QStringLiteral("Pine"), 0.5}};
    e = estimate(transfer(records), options);
    QVERIFY(row(e, "Pine").hasVolume);
    QVERIFY(!row(e, "Spruce").hasVolume);
    QVERIFY(!e.total.hasVolume);
    QVERIFY(hasNote(e, Msg::StandNoSpeciesFormFactor));
    options.speciesFormFactors.insert(QStringLiteral("Spruce"), 0.4);
    e = estimate(transfer(records), options);
    // Pine: 0.0314159 * 20 * 0.5 * 100 = 31.4159 on plot 1, 0.1256637 * 25
    // * 0.5 * 100 = 157.0796 on plot 2.
    QFUZZY(row(e, "Pine").volume.mean, (31.4159 + 157.0796) / 2);
    // Spruce on plot 1: (0.0314159 * 20 + 0.0706858 * 22) * 0.4 * 100 = 87.3363.
    QFUZZY(row(e, "Spruce").volume.mean, 87.3363 / 2);
    QFUZZY(e.total.volume.mean, (31.4159 + 157.0796 + 87.3363) / 2);
    QVERIFY(e.notes.isEmpty());
}

void TestStandEstimate::onePlot()
{
    StandOptions options;
    options.plotAreaM2 = 100;
    const StandEstimate e = estimate(transfer({"W,0,,1,0", "D,0,0,1,200,0", "D,0,0,2,400,0"}), options);
    QCOMPARE(e.plots.size(), 1);
    QFUZZY(e.total.stems.mean, 200.0);
    QVERIFY(!e.total.stems.hasSpread);
    QVERIFY(e.total.stems.missing == SpreadMissing::OnePlot);
    QVERIFY(hasNote(e, Msg::StandOnePlot));
    const QString text = standSummaryText(e);
    QCOMPARE(text.section(u'\n', 3, 3), QStringLiteral("total\t1\t200.0000\t\t15.7080\t\t31.6228\t\t\t\t\t\t\t"));
}

// Two transfers with the same batch and lot keys are four plots, not two.
void TestStandEstimate::severalTransfersKeepTheirPlots()
{
    const QByteArray bytes = transfer({"W,0,,1,0", "D,0,0,1,200,0", "W,0,,2,0", "D,0,1,1,200,0", "D,0,1,1,200,0"});
    const Result<QList<StandSource>> sources = loadStandSources({{"a", bytes}, {"b", bytes}}, Language::English);
    QVERIFY(sources);
    StandOptions options;
    options.plotAreaM2 = 100;
    const Result<StandEstimate> e = estimateStand(sources.value(), options);
    QVERIFY(e);
    QCOMPARE(e->plots.size(), 4);
    QCOMPARE(e->plots[2].source, 1);
    QFUZZY(e->total.stems.mean, 150.0);
    QCOMPARE(standPlotsText(e.value()),
             QStringLiteral("transfer\tbatch\tlot\ttrees\tstems_ha\tbasal_area_m2_ha\tvolume_m3_ha\n"
                            "a\t0\t0\t1\t100.0000\t3.1416\t\n"
                            "a\t0\t1\t2\t200.0000\t6.2832\t\n"
                            "b\t0\t0\t1\t100.0000\t3.1416\t\n"
                            "b\t0\t1\t2\t200.0000\t6.2832\t\n"));
}

void TestStandEstimate::fieldFailures_data()
{
    QTest::addColumn<QString>("diameter");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("lotField");
    QTest::addColumn<int>("id");
    QTest::newRow("unknown diameter") << "Dbh" << QString() << QString() << int(Msg::NoSuchField);
    QTest::newRow("unknown height") << QString() << "Hgt" << QString() << int(Msg::NoSuchField);
    QTest::newRow("unknown lot field") << QString() << QString() << "Area" << int(Msg::StandNoSuchLotField);
}

void TestStandEstimate::fieldFailures()
{
    QFETCH(QString, diameter);
    QFETCH(QString, height);
    QFETCH(QString, lotField);
    QFETCH(int, id);
    const Result<QList<StandSource>> sources =
        loadStandSources({{"t.dat", transfer({"W,0,,1,0", "D,0,0,1,200,0"})}}, Language::English);
    QVERIFY(sources);
    StandOptions options;
    options.plotAreaM2 = 100;
    options.diameterField = diameter;
    options.heightField = height;
    if (!lotField.isEmpty()) {
        options.design = PlotDesign::AreaField;
        options.plotField = lotField;
    }
    const Result<StandEstimate> e = estimateStand(sources.value(), options);
    QVERIFY(!e);
    QCOMPARE(stringIdNumber(e.failure().id()), id);
    QVERIFY(e.failure().text(Language::English).contains(QStringLiteral("t.dat")));
}

void TestStandEstimate::summaryText()
{
    StandOptions options;
    options.plotAreaM2 = 100;
    const StandEstimate e =
        estimate(transfer({"W,0,,1,0", "D,0,0,1,200,0", "D,0,0,0,400,0", "W,0,,2,0", "D,0,1,1,200,0"}), options);
    const QStringList lines = standSummaryText(e).split(u'\n');
    QCOMPARE(lines[0], QStringLiteral("species\tplots\tstems_ha\tstems_ha_se\tbasal_area_m2_ha\tbasal_area_m2_ha_se\t"
                                      "dg_cm\tlorey_height_m\tvolume_m3_ha\tvolume_m3_ha_se\tvolume_ci_low\t"
                                      "volume_ci_high\trel_error_pct\tplots_needed"));
    // Pine 100 and 100: no spread, so no relative error; t(1) = 12.7062.
    QCOMPARE(lines[1], QStringLiteral("Pine\t2\t100.0000\t0.0000\t3.1416\t0.0000\t20.0000\t\t\t\t\t\t0.0000\t2"));
    // The tree without species: 100 and 0 stems, basal area 12.5664 and 0:
    // mean 6.2832, SE 6.2832, relative error 12.7062 * 100 % = 1270.6205 %;
    // CV 141.4214 %: t(1) gives 32290 plots, t(32289) 769, t(768) 771, t(770) 771.
    QCOMPARE(lines[2].section(u'\t', 0, 5), QStringLiteral("(none)\t2\t50.0000\t50.0000\t6.2832\t6.2832"));
    QCOMPARE(lines[2].section(u'\t', 12), QStringLiteral("1270.6205\t771"));
    QCOMPARE(lines[3].section(u'\t', 0, 0), QStringLiteral("total"));
    QCOMPARE(lines[4], QString());
}

QTEST_GUILESS_MAIN(TestStandEstimate)
#include "tst_standestimate.moc"
