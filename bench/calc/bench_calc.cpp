// Benchmark of the calculations on the largest transfer a caliper holds:
// 8,500 trees over 15 headers of 30 lots, with the five measure fields of a
// cubing program. Prints the time of each stage and the peak memory.
//
//   build/bench/bench_calc [TREES]
#include "core/calc/calculationdata.h"
#include "core/calc/cubing.h"
#include "core/calc/cubingcoefficients.h"
#include "core/calc/cubingworkbook.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sys/resource.h>

using namespace tablovane;

namespace {

// The coefficient file, the logo image and the stock report files are all read from this build
// directory.
const QString kData = QStringLiteral(TABLOVANE_BIN_DIR);

// A raw transfer of `trees` trees spread evenly over every lot: forms 1 to
// 6, diameters 60 to 800 mm, species 1 to 20, heights 0 to 300 dm.
QByteArray makeTransfer(int trees)
{
    // The fixed seed gives the same transfer on every run, so timings stay comparable.
    std::mt19937 random(20240101);
    QByteArray raw = "V,CAL 2.5.12,CUBING,Benchmark,0,1,1,0000,\r\n"
                     "T,Plot,0,3,0,,,,,,\r\nT,Owner,1,6,0,,,,,,,North,South,East,West\r\nT,Date,3,8,0,,,,,,\r\n"
                     "T,Forester,0,10,0,,,,,,\r\n"
                     "E,Lot,0,2,0,,,,,,\r\nE,Slope,0,2,0,,,,,,\r\nE,FactorA,0,4,1,,,,,,\r\nE,FactorB,0,4,2,,,,,,\r\n"
                     "M,Tree,0,4,0,,,,,,,\r\nM,Form,0,1,0,1,6,,,,,\r\nM,Dbh,2,3,0,50,999,,mm,,,\r\nM,Species,1,2,0,,,,,,,,";
    // Appends the twenty list entries Species1 to Species20 to the Species measure line.
    for (int s = 1; s <= 20; ++s)
        raw += (s > 1 ? "," : "") + QByteArray("Species") + QByteArray::number(s);
    raw += "\r\nM,Height,0,3,0,,,,dm,,,\r\n";
    // The trees are spread over 450 lots: 15 headers of 30 lots each.
    const int lots = 15 * 30;
    int tree = 0;
    for (int h = 1; h <= 15; ++h) {
        // The date is 2024061 followed by the last digit of h. For example, h = 3 gives 20240613
        // and h = 10 gives 20240610.
        raw += "H,0," + QByteArray::number(h) + "," + QByteArray::number(1 + h % 4) + ",2024061"
               + QByteArray::number(h % 10) + ",Forester" + QByteArray::number(h) + "\r\n";
        for (int l = 1; l <= 30; ++l) {
            // With l = 3, the lot line carries slope 3 and factors 13.5 and 0.4.
            raw += "W," + QByteArray::number(h - 1) + ",," + QByteArray::number(l) + ","
                   + QByteArray::number(l % 40) + ",1" + QByteArray::number(l % 10) + ".5,0.4" + "\r\n";
            const int lotIndex = (h - 1) * 30 + (l - 1);
            // The first trees % 450 lots get one extra tree. For 8,500 trees that is 400 lots of
            // 19 and 50 lots of 18, which adds up to 8,500.
            const int count = trees / lots + (lotIndex < trees % lots ? 1 : 0);
            for (int t = 0; t < count; ++t) {
                // The tree number runs through the whole transfer. Form is 1–6, diameter 60–800
                // mm, species 1–20 and height 0–300 dm.
                raw += "D," + QByteArray::number(h - 1) + "," + QByteArray::number(l - 1) + ","
                       + QByteArray::number(++tree) + "," + QByteArray::number(1 + random() % 6) + ","
                       + QByteArray::number(60 + random() % 741) + "," + QByteArray::number(1 + random() % 20) + ","
                       + QByteArray::number(random() % 301) + "\r\n";
            }
        }
    }
    return raw;
}

// Adds user and system CPU time of the process, converted to milliseconds.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// ru_maxrss is the process's high-water resident size, in kilobytes on Linux. It never falls, so
// later readings only grow.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int trees = argc > 1 ? std::atoi(argv[1]) : 8500;
    QTemporaryDir dir;
    const QString rawPath = dir.filePath(QStringLiteral("bench.raw"));
    {
        QFile file(rawPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeTransfer(trees)) < 0)
            return 1;
    }
    QFile coefficientFile(kData + QStringLiteral("/cubic.val"));
    if (!coefficientFile.open(QIODevice::ReadOnly))
        return 1;
    const CubingCoefficients coefficients = parseCubicFile(coefficientFile.readAll());
    // This figure is taken after the transfer and coefficients are in memory, so it is the floor
    // the calculation peak is compared against.
    const long baseline = peakKilobytes();

    QElapsedTimer total;
    total.start();
    const double cpuStart = cpuMilliseconds();
    QElapsedTimer stage;
    double cpuStage = cpuStart;
    // Prints wall and CPU time since the last lap, then restarts both, so each line covers one
    // stage only.
    auto lap = [&](const char *name) {
        const double cpu = cpuMilliseconds();
        std::printf("  %-30s %7.1f ms  (cpu %6.1f ms)\n", name, stage.nsecsElapsed() / 1e6, cpu - cpuStage);
        cpuStage = cpu;
        stage.restart();
    };
    std::printf("%d trees, raw transfer of %lld bytes\n", trees, QFile(rawPath).size());

    stage.start();
    CalculationData data;
    if (!LoadCalculationData(kCubingCalculation, rawPath, CodePage::Windows1252, data))
        return 1;
    lap("read for the cubing");
    const CubingResult cubing = RunCubing(data, coefficients, u'.', QStringLiteral("d.M.yyyy"));
    if (!cubing.ok)
        return 1;
    lap("cubing results table");
    const CubingWorkbookResult cubingBook = WriteCubingWorkbook(
        cubing, data.measureDefCount(), kData + QStringLiteral("/Pelmar.jpg"), dir.filePath(QStringLiteral("c.xlsx")));
    if (!cubingBook)
        return 1;
    lap("cubing workbook");

    // The same data object is loaded again for the general calculation. The stock stages use this
    // second load, not the cubing one.
    if (!LoadCalculationData(kAnyCalculation, rawPath, CodePage::Windows1252, data))
        return 1;
    lap("read for the stock");
    const Result<StockClassTable> classes = ReadStockClassTable(kData + QStringLiteral("/reports/sovel1.dat"));
    if (!classes.ok())
        return 1;
    lap("stock class table");
    const Result<StockTotals> stock = ComputeStock(data, classes.value());
    if (!stock.ok())
        return 1;
    lap("stock counts and volumes");
    const Result<void> report = WriteStockReport(data, stock.value(), kData + QStringLiteral("/reports/sovel1.dev"),
                                                      dir.filePath(QStringLiteral("s.xlsx")));
    if (!report.ok())
        return 1;
    lap("stock report (15 worksheets)");

    // The total spans every stage, from the first load to the finished stock report.
    std::printf("  %-30s %7.1f ms  (cpu %6.1f ms)\n", "total", total.nsecsElapsed() / 1e6,
                cpuMilliseconds() - cpuStart);
    // The size is cast to long long to match %lld.
    std::printf("results table: %d rows, %lld species tables\n", cubing.table.rowCount(),
                static_cast<long long>(cubing.hdrRows.size()));
    std::printf("peak memory: %.1f MB (%.1f MB before the calculations)\n", peakKilobytes() / 1024.0,
                baseline / 1024.0);
    return 0;
}
