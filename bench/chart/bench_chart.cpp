// Chart benchmark: generates transfers and draws their charts as the tool
// does (offscreen), printing the time of each stage: reading the transfer,
// counting, and drawing PNG, SVG and PDF.
//
//   bench_chart                         every case, with the targets checked
//   bench_chart --save CASE PATH        only writes the generated transfer
//
// Cases: scatter (100,000 trees, heights over diameters, three species),
// classes40 (40 classes of 20 mm), absurd (one diameter of 99999999 mm
// among 1,000 trees), wide (one of 999999 mm).
#include "core/chart/standchart.h"
#include "render/chartrenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>
#include <string_view>

using namespace tablovane;

namespace {

constexpr Language kEnglish = Language::English;
constexpr double kScatterTargetMs = 3000;

// A transfer of `trees` trees in lots of 50: species (a list), the
// diameter in millimetres and the height in metres. `diameter` gives the
// diameter of tree t.
QByteArray makeTransfer(int trees, const std::function<QByteArray(int)> &diameter)
{
    QByteArray out = "V,CAL 2.5.12,0,0,0,1\r\nT,Stand,0,4,0,0,0,0,0,0,0\r\n"
                     "M,Species,1,1,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\n"
                     "M,Dia,2,3,0,50,999,0,mm,0,0\r\nM,Height,0,4,1,0,0,0,m,0,0\r\n";
    out.reserve(qsizetype(trees) * 24 + 256);
    out += "H,1,7\r\n";
    for (int t = 0; t < trees; ++t) {
        if (t % 50 == 0)
            out += "W,0,0," + QByteArray::number(t / 50) + "\r\n";
        out += "D,1," + QByteArray::number(t / 50) + ',' + QByteArray::number(t % 3 + 1) + ',' + diameter(t) + ','
               + QByteArray::number(8 + (t * 37 % 250) / 10.0, 'f', 1) + "\r\n";
    }
    return out;
}

QByteArray caseTransfer(const QString &name)
{
    if (name == u"scatter")
        return makeTransfer(100000, [](int t) { return QByteArray::number(80 + (t * 7919) % 520); });
    if (name == u"classes40")
        return makeTransfer(2000, [](int t) { return QByteArray::number(100 + (t * 131) % 800); });
    if (name == u"absurd")
        return makeTransfer(1000, [](int t) { return t == 500 ? QByteArray("99999999") : QByteArray::number(150 + t % 300); });
    if (name == u"wide")
        return makeTransfer(1000, [](int t) { return t == 500 ? QByteArray("999999") : QByteArray::number(150 + t % 300); });
    return {};
}

struct Stage
{
    const char *name;
    double ms;
};

// Every stage of the tool's chart for one case; the total in milliseconds.
double run(const char *title, const QByteArray &transfer, bool scatter)
{
    QList<Stage> stages;
    QElapsedTimer clock;
    clock.start();
    const ChartSource source = loadChartSource(transfer, kEnglish);
    stages.append({"read", double(clock.nsecsElapsed()) / 1e6});
    if (!source.ok) {
        std::printf("%s: refused: %s\n", title, qPrintable(source.failure.text(kEnglish)));
        return 0;
    }
    clock.restart();
    ChartOptions options = defaultChartOptions(source.trees);
    if (scatter)
        options.yField = findMeasureField(source.trees, QStringLiteral("Height"));
    const ChartTable table = computeChart(source.trees, options);
    stages.append({"count", double(clock.nsecsElapsed()) / 1e6});
    for (auto [format, name] : {std::pair{ChartImageFormat::Png, "png"}, std::pair{ChartImageFormat::Svg, "svg"},
                                std::pair{ChartImageFormat::Pdf, "pdf"}}) {
        clock.restart();
        const QByteArray bytes = chartFileContent(table, format, kEnglish);
        stages.append({name, double(clock.nsecsElapsed()) / 1e6});
        if (bytes.isEmpty())
            stages.last().ms = -1;
    }
    std::printf("%-34s %6d trees %4d classes", title, table.treeCount(), int(table.classFromMm.size()));
    double pngTotal = 0;
    for (const Stage &s : stages) {
        std::printf("  %s %7.0f ms", s.name, s.ms);
        if (s.name != std::string_view("svg") && s.name != std::string_view("pdf"))
            pngTotal += s.ms;
    }
    std::printf("  (read+count+png %.0f ms)\n", pngTotal);
    return pngTotal;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--save") {
        const QByteArray transfer = caseTransfer(args[2]);
        QFile file(args[3]);
        if (transfer.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(transfer) != transfer.size()) {
            std::fprintf(stderr, "cannot write case %s to %s\n", qPrintable(args[2]), qPrintable(args[3]));
            return 1;
        }
        return 0;
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_chart [--save scatter|classes40|absurd|wide PATH]\n");
        return 2;
    }
    const double scatterMs = run("scatter of 100,000 trees", caseTransfer(QStringLiteral("scatter")), true);
    run("bars of 100,000 trees", caseTransfer(QStringLiteral("scatter")), false);
    run("40 classes", caseTransfer(QStringLiteral("classes40")), false);
    run("one diameter of 99999999 mm", caseTransfer(QStringLiteral("absurd")), false);
    run("one diameter of 999999 mm", caseTransfer(QStringLiteral("wide")), false);
    const bool ok = scatterMs > 0 && scatterMs <= kScatterTargetMs;
    std::printf("scatter of 100,000 trees read, counted and drawn as PNG in %.0f ms (target %.0f ms): %s\n",
                scatterMs, kScatterTargetMs, ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
