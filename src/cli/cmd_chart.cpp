// tablovane-cli chart: the diameter distribution of a transfer (or a
// scatter of a second field over the diameter) as PNG, SVG or PDF, and the
// counts as tab-separated text.
#include "cli/command.h"

#include "core/chart/standchart.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "render/chartrenderer.h"


namespace tablovane::cli {

namespace {

// This is the upper bound for --class-width in millimetres; the lower bound passed below is 1.
constexpr int kLargestClassWidth = 1000;

int runChart(Invocation &call)
{
    const Language language = call.language();
    const bool printTable = call.isSet("table");
    const QString output = call.value("output");
    ChartImageFormat format = ChartImageFormat::Png;
    // The format comes from the output file's extension, so an unknown ending is a usage error
    // before the transfer is read.
    if (!chartImageFormatOfPath(output, &format))
        return call.wrongValue("output", QStringLiteral("a file name ending in %1").arg(chartFileEndings()));
    double width = 20;
    // The value must lie between 1 and 1000, with 20 when it is not given. A false return sends
    // exit code 2.
    if (!call.number("class-width", 1, kLargestClassWidth, 20, &width))
        return kExitUsage;
    // Fractions are refused: 12.5 fails because int(12.5) is 12, while 25.0 passes as 25.
    if (width != double(int(width)))
        return call.wrongValue("class-width", QStringLiteral("a whole number from 1 to %1").arg(kLargestClassWidth));
    const int classWidth = int(width);

    const StringTable &strings = StringTable::builtIn();
    const std::optional<QByteArray> transfer = transferArgument(call);
    if (!transfer)
        return kExitFailure;
    const ChartSource source = loadChartSource(*transfer, language);
    if (!source.ok) {
        printErr(source.failure.text(language));
        return kExitFailure;
    }

    // The defaults are derived from the trees, and only the class width is then replaced by the
    // command-line value.
    ChartOptions options = defaultChartOptions(source.trees);
    options.classWidthMm = classWidth;
    // A field named on the command line must exist in the transfer.
    auto field = [&](const char *name, int *out) {
        const QString wanted = call.value(name);
        if (wanted.isEmpty())
            return true;
        *out = findMeasureField(source.trees, wanted);
        if (*out == kNoField) {
            printErr(strings.text(language, Msg::NoSuchField).arg(wanted));
            return false;
        }
        return true;
    };
    // The checks run in order, so the first unknown field stops the command without checking the
    // rest.
    if (!field("diameter", &options.diameterField) || !field("group", &options.groupField)
        || !field("y", &options.yField))
        return kExitFailure;
    // Without a DIA or MDIA field another number is no diameter by itself:
    // heights in metres would be drawn as millimetres.
    if (options.diameterField == kNoField) {
        printErr(strings.text(language, Msg::NoDiameterTypeField));
        return kExitFailure;
    }

    const ChartTable table = computeChart(source.trees, options);
    // Notes go to standard error, which leaves standard output holding only the tab-separated
    // table.
    for (const QString &note : chartNotes(table, language))
        printErr(note);
    const Result<void> written = writeChartFile(table, output, language);
    if (!written) {
        printErr(written.failure().text(language));
        return kExitFailure;
    }
    if (printTable) {
        QString text = chartTableText(table, language);
        text.chop(1); // printOut ends the line
        printOut(text);
    }
    // The tree count and the number of trees without a diameter go to standard error after the
    // file has been written.
    printErr(strings.text(language, Msg::ChartTreeCount)
                 .arg(table.treeCount())
                 .arg(table.withoutDiameter));
    return kExitOk;
}

const Registration registration(
    {"chart",
     "Draws the diameter distribution of a transfer (or a second field over the diameter) as PNG, SVG or PDF; "
     "--table also prints the counts as tab-separated text.",
     {{"TRANSFER", "the received transfer (cut at the caliper's end mark if it holds one)"}},
     {{"output", "FILE.png|svg|pdf", "the picture to write; its extension chooses the format", Required},
      {"diameter", "FIELD", "the measure field of the diameter (by name)"},
      {"group", "FIELD", "a measure field whose values split the bars (by name)"},
      {"y", "FIELD", "a second field, drawn over the diameter as a scatter (by name)"},
      {"class-width", "MM", "the width of a diameter class in millimetres (default 20)"},
      {"table", nullptr, "also print the counts as tab-separated text"},
      kLanguageOption},
     runChart,
     DrawsCharts});

} // namespace

} // namespace tablovane::cli
