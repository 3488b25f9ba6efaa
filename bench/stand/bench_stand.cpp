// Benchmark of the stand estimate: a transfer of 50,000 trees on 1,000
// plots (40 batches of 25 lots, 50 trees each, four species, every fifth
// tree with a height) read, checked and summarised as the tool does it.
// Prints the processor time of each stage and the peak memory.
//
//   build/bench/bench_stand [--trees N] [--plots N] [--save FILE]
#include "core/stand/standestimate.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <ctime>
#include <random>
#include <sys/resource.h>

using namespace tablovane;

namespace {

// Builds the transfer as text: the V line and the definition lines, then an H line at the start of
// each batch of 25 plots, a W line for each plot and a D line for each tree. Species values 1 to 4
// pick from the four names of the Species list, and Dia is filled for every tree.
QByteArray makeTransfer(int trees, int plots)
{
    // A fixed seed gives the same transfer on every run, so the timings of different runs compare.
    std::mt19937 random(20261217);
    QByteArray text = "V,CAL 2.5.12,STAND,Benchmark,0,1\r\n"
                      "T,Stand,0,3,0,,,,,,\r\n"
                      "E,Plot,0,3,0,,,,,,\r\n"
                      "M,Species,1,1,0,,,,,,,,Pine,Spruce,Birch,Aspen\r\n"
                      "M,Dia,2,3,0,50,999,,mm,,,\r\n"
                      "M,Height,0,4,1,,,,m,,,\r\n";
    const int lotsPerBatch = 25;
    int tree = 0;
    for (int p = 0; p < plots; ++p) {
        // For example, p = 57 gives batch 2 and lot 7, and the H line for batch 2 is written at p
        // = 50 as "H,0,3".
        const int batch = p / lotsPerBatch, lot = p % lotsPerBatch;
        if (lot == 0)
            text += "H,0," + QByteArray::number(batch + 1) + "\r\n";
        text += "W," + QByteArray::number(batch) + ",," + QByteArray::number(lot + 1) + "\r\n";
        // Spreads the trees as evenly as possible: 1,003 trees on 10 plots give 100 each, and the
        // first 3 plots get 101; the default 50,000 on 1,000 plots gives exactly 50 each.
        const int count = trees / plots + (p < trees % plots ? 1 : 0);
        for (int t = 0; t < count; ++t, ++tree) {
            // d runs from 70 to 569, inside the 50 to 999 range that the Dia definition declares.
            const int d = 70 + int(random() % 500);
            QByteArray height;
            // d / 10 turns millimetres into centimetres. For d = 300 this is 1.3 + 900 / 9.7² ≈
            // 10.87, and the noise of (0..20 − 10) / 10 moves it by up to one metre either way.
            // The other trees keep an empty height, so their D line ends in a comma.
            if (tree % 5 == 0) // h = 1.3 + d² / (1.6 + 0.27 d)², d in cm, give or take a metre
                height = QByteArray::number(1.3 + (d / 10.0) * (d / 10.0) / ((1.6 + 0.027 * d) * (1.6 + 0.027 * d))
                                                + (int(random() % 21) - 10) / 10.0,
                                            'f', 1);
            text += "D," + QByteArray::number(batch) + "," + QByteArray::number(lot) + ","
                    + QByteArray::number(1 + random() % 4) + "," + QByteArray::number(d) + "," + height + "\r\n";
        }
    }
    return text;
}

// Sums the user and system time of this process so far, in seconds. The microsecond parts are
// added before dividing, so a sum above one million only carries into whole seconds.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in kibibytes, so dividing by 1024 gives megabytes. The value is the peak
// over the whole process, never one stage's.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after the named flag, or the fallback when the flag is absent or last.
    // A value that is not a number becomes 0 through toInt.
    const auto option = [&](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int trees = option("--trees", 50000), plots = option("--plots", 1000);
    const QByteArray transfer = makeTransfer(trees, plots);
    // With --save, only the generated transfer is written, and the estimate is not run.
    const qsizetype saveAt = args.indexOf(QStringLiteral("--save"));
    if (saveAt >= 0 && saveAt + 1 < args.size()) {
        QFile file(args[saveAt + 1]);
        if (!file.open(QIODevice::WriteOnly) || file.write(transfer) != transfer.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[saveAt + 1]));
            return 1;
        }
        return 0;
    }
    // This peak already includes the generated transfer, which stays alive for the rest of main.
    std::printf("%d trees on %d plots, transfer %lld KiB, peak before %.1f MB\n", trees, plots,
                static_cast<long long>(transfer.size() / 1024), peakMegabytes());
    const double start = processorSeconds();
    // Reading and checking are timed together as one stage, over a single source named "bench".
    const Result<QList<StandSource>> sources = loadStandSources({{QStringLiteral("bench"), transfer}}, Language::English);
    const double loaded = processorSeconds();
    if (!sources) {
        std::fprintf(stderr, "%s\n", qPrintable(sources.failure().text(Language::English)));
        return 1;
    }
    StandOptions options;
    options.design = PlotDesign::FixedRadius;
    options.plotRadiusM = 9.77;
    options.standAreaHa = 250;
    // Names the Height measure of the transfer, the one that only every fifth tree fills.
    options.heightField = QStringLiteral("Height");
    options.formFactor = 0.45;
    const Result<StandEstimate> estimate = estimateStand(sources.value(), options);
    const double estimated = processorSeconds();
    if (!estimate) {
        std::fprintf(stderr, "%s\n", qPrintable(estimate.failure().text(Language::English)));
        return 1;
    }
    const QString summary = standSummaryText(estimate.value());
    const double done = processorSeconds();
    std::printf("read and check %.3f s, estimate %.3f s, summary text %.3f s, total %.3f s processor\n",
                loaded - start, estimated - loaded, done - estimated, done - start);
    // The plot and tree counts show how much of the transfer reached the estimate.
    std::printf("peak memory %.1f MB, %lld plots, %lld trees\n%s", peakMegabytes(),
                static_cast<long long>(estimate->plots.size()), static_cast<long long>(estimate->trees.size()),
                qPrintable(summary));
    return 0;
}
