// tablovane-cli chart: the diameter distribution of a transfer (or a
// scatter of a second field over the diameter) as PNG, SVG or PDF, and the
// counts as tab-separated text.
#include "command.h"

#include "chart/chartrenderer.h"
#include "chart/standchart.h"
#include "common/readfile.h"
#include "i18n/stringtable.h"

#include <QDir>

namespace tablovane::cli {

namespace {

constexpr char kChartUsage[] = "chart TRANSFER --output FILE.png|svg|pdf [--diameter FIELD] [--group FIELD] "
                               "[--y FIELD] [--class-width MM] [--table] [--language OFFSET]";
constexpr char kDC3 = 0x13; // the caliper's end-of-transfer mark
constexpr int kLargestClassWidth = 1000;

int runChart(const QStringList &argList)
{
    // --table is a switch; every other option takes a value.
    QStringList rest = argList;
    const bool printTable = rest.removeAll(QStringLiteral("--table")) > 0;
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    const bool parsed = parseArgs(rest,
                                  {QStringLiteral("output"), QStringLiteral("diameter"), QStringLiteral("group"),
                                   QStringLiteral("y"), QStringLiteral("class-width"), QStringLiteral("language")},
                                  &args, &error);
    const QString output = args.options.value(QStringLiteral("output"));
    ChartImageFormat format = ChartImageFormat::Png;
    bool widthOk = true;
    int classWidth = 20;
    if (args.options.contains(QStringLiteral("class-width"))) {
        classWidth = args.options.value(QStringLiteral("class-width")).toInt(&widthOk);
        widthOk = widthOk && classWidth >= 1 && classWidth <= kLargestClassWidth;
    }
    if (!parsed || args.positional.size() != 1 || !chartImageFormatOfPath(output, &format) || !widthOk
        || !languageOption(args, &language)) {
        printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli %1").arg(QLatin1String(kChartUsage)) : error);
        return kExitUsage;
    }

    const StringTable &strings = StringTable::builtIn();
    const QString input = args.positional.first();
    ReadOutcome read = readWholeFile(input);
    if (!read) {
        printErr(strings.text(language, 343).arg(QDir::toNativeSeparators(input)));
        return kExitFailure;
    }
    QByteArray transfer = std::move(read.bytes);
    const qsizetype end = transfer.indexOf(kDC3);
    if (end >= 0)
        transfer.truncate(end);
    const ChartSource source = loadChartSource(transfer, language);
    if (!source.ok) {
        printErr(source.message);
        return kExitFailure;
    }

    ChartOptions options = defaultChartOptions(source.trees);
    options.classWidthMm = classWidth;
    // A field named on the command line must exist in the transfer.
    auto field = [&](const char *name, int *out) {
        const QString wanted = args.options.value(QLatin1String(name));
        if (wanted.isEmpty())
            return true;
        *out = findMeasureField(source.trees, wanted);
        if (*out == kNoField) {
            printErr(strings.text(language, 742).arg(wanted));
            return false;
        }
        return true;
    };
    if (!field("diameter", &options.diameterField) || !field("group", &options.groupField)
        || !field("y", &options.yField))
        return kExitFailure;
    if (options.diameterField == kNoField) {
        printErr(strings.text(language, 741));
        return kExitFailure;
    }

    const ChartTable table = computeChart(source.trees, options);
    const ChartFileResult written = writeChartFile(table, output, language);
    if (!written.ok) {
        printErr(written.message);
        return kExitFailure;
    }
    if (printTable) {
        QString text = chartTableText(table, language);
        text.chop(1); // printOut ends the line
        printOut(text);
    }
    printErr(strings.text(language, 743).arg(table.total + table.withoutDiameter).arg(table.withoutDiameter));
    return kExitOk;
}

const Registration registration({"chart", kChartUsage, runChart, true});

} // namespace

} // namespace tablovane::cli
