// tablovane-cli gis: the positions of a transfer's trees as a GeoJSON, GPX
// or KML file; with --plots, the plots of a stand of one or several
// transfers with their per-hectare figures.
#include "cli/command.h"
#include "cli/standcommand.h"

#include "core/common/readfile.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/map/mapfiles.h"
#include "core/stand/standmap.h"
#include "core/transfer/transferfile.h"

#include <QDir>

namespace tablovane::cli {

namespace {

// The plots of the stand the transfers make, placed and written.
int runPlotsLayer(Invocation &call, MapFormat format, Hemisphere hemisphere)
{
    // Each failure below ends with exit 1 or a usage error, and no map file is written for it. The
    // stand options are read through the same isSet/value pair that the stand command uses. They
    // are checked before any transfer is opened, so a bad option never costs a file read.
    const Language language = call.language();
    StandOptionsProblem problem;
    const std::optional<StandOptions> options = readStandOptions(
        [&](const char *option) { return call.isSet(option); },
        [&](const char *option) { return call.value(option); }, &problem);
    // A missing plot design gets a prefix that ties it to --plots. A bad value names its option
    // and the accepted values. Any other refusal, such as two designs at once, is reported by its
    // reason alone.
    if (!options) {
        if (problem.noDesign)
            return call.usageError(QStringLiteral("--plots needs the plot design: ") + problem.reason);
        return problem.option ? call.wrongValue(problem.option, problem.accepted) : call.usageError(problem.reason);
    }
    // Every argument is one transfer file. readStandTransferFiles prints the first failure itself,
    // so only the exit code is left to give here.
    const std::optional<QList<StandTransfer>> transfers = readStandTransferFiles(call.arguments(), language);
    if (!transfers)
        return kExitFailure;
    // estimateTransfers prints the tree counts, the left-out trees and the notes on standard
    // error. It returns nothing when no tree is usable.
    const std::optional<EstimatedStand> stand = estimateTransfers(*transfers, *options, language);
    if (!stand)
        return kExitFailure;
    const StandPlotLayer layer = standPlotLayer(stand->sources, stand->estimate, hemisphere);
    // The description is printed before the count is checked. That way a layer with no placed plot
    // still tells why.
    for (const QString &line : describeStandPlotLayer(layer, language))
        printErr(line);
    if (layer.points.pointCount == 0) {
        printErr(noPlotPositionMessage(layer, language));
        return kExitFailure;
    }
    // The options declare --output as required, and its value is passed on as given.
    const Result<void> written = writeMapFile(layer.points, format, call.value("output"));
    if (!written) {
        printErr(written.failure().text(language));
        return kExitFailure;
    }
    // Exit 1 when any plot could not be placed, even though the file holding the others was
    // written.
    return layer.points.problems.isEmpty() ? kExitOk : kExitFailure;
}

int runGis(Invocation &call)
{
    const Language language = call.language();
    // The declared --format option is required. GeoJson is only the starting value that
    // parseMapFormat may overwrite.
    MapFormat format = MapFormat::GeoJson;
    if (!parseMapFormat(call.value("format"), &format))
        return call.wrongValue("format", QStringLiteral("geojson, gpx or kml"));
    // When --hemisphere is not given, the hemisphere keeps its default-constructed value.
    Hemisphere hemisphere;
    if (call.isSet("hemisphere") && !Hemisphere::parse(call.value("hemisphere"), &hemisphere))
        return call.wrongValue("hemisphere", QStringLiteral("NE, NW, SE or SW"));

    // --plots is tested before the stand options are refused, so those options are accepted only
    // together with it.
    if (call.isSet("plots"))
        return runPlotsLayer(call, format, hemisphere);
    const char *standOption = nullptr;
    // anyStandOptionSet names the first set option in the order of standEstimateOptions. For
    // example, --baf alone gives "--baf is an option of the plots layer; add --plots".
    if (anyStandOptionSet([&](const char *option) { return call.isSet(option); }, &standOption))
        return call.usageError(QStringLiteral("--%1 is an option of the plots layer; add --plots")
                                   .arg(QLatin1String(standOption)));
    // Without --plots only one transfer is allowed. Two paths give a usage error before either
    // file is read.
    if (call.arguments().size() > 1)
        return call.usageError(QStringLiteral("the trees of one transfer go into a map file; several transfers "
                                              "only as the plots layer (--plots)"));

    // The transfer is read here rather than through transferArgument so
    // that a file that cannot be read is reported with the system's reason.
    const QString path = call.argument(0);
    ReadOutcome read = readWholeFile(path);
    if (!read) {
        printErr(StringTable::builtIn()
                     .text(language, Msg::TransferFileUnreadableReason)
                     .arg(QDir::toNativeSeparators(path), read.error));
        return kExitFailure;
    }
    const QByteArray transfer = receivedPart(std::move(read.bytes));

    // The points go to the file as they are placed; the file is kept only
    // when it holds at least one.
    const MapExport exported = exportMapFile(transfer, hemisphere, format, call.value("output"), language);
    const MapPoints &points = exported.points;
    // The checks run in this order: export failure, description, no point, write failure. A
    // transfer with no placed tree therefore reports the no-point message, not a write failure.
    if (!points.ok) {
        printErr(points.failure.text(language));
        return kExitFailure;
    }
    for (const QString &line : describeMapPoints(points, language))
        printErr(line);
    if (points.pointCount == 0) {
        printErr(noPointMessage(points, language));
        return kExitFailure;
    }
    if (!exported.written) {
        printErr(exported.failure.text(language));
        return kExitFailure;
    }
    // As with the plots layer, trees that could not be placed make the exit code 1 after the file
    // is written.
    return points.problems.isEmpty() ? kExitOk : kExitFailure;
}

Command gisCommand()
{
    // Only --format and --output carry Required. --hemisphere and --plots are optional.
    QList<OptionDecl> options{{"format", "geojson|gpx|kml", "the kind of map file", Required},
                              {"output", "PATH", "the file to write", Required},
                              {"hemisphere", "NE|NW|SE|SW", "the hemisphere of positions written without one"},
                              {"plots", nullptr,
                               "one point per plot of the stand the transfers make (its lot's position, else the "
                               "mean of its trees'), with its per-hectare figures; needs the plot design"}};
    // The estimate's options are declared here so that the parser accepts them. runGis refuses
    // them unless --plots is set.
    options += standEstimateOptions();
    options.append(kLanguageOption);
    Command command{"gis",
                    "Writes the positions of a transfer's trees, or with --plots the plots of a stand and their "
                    "per-hectare figures, as a GeoJSON, GPX or KML file; what could not be placed is told on "
                    "standard error.",
                    {{"TRANSFER...",
                      "the received transfer (cut at the caliper's end mark if it holds one); several with --plots",
                      ArgumentKind::Text, true}},
                    options,
                    runGis};
    // The usage line is set by hand so that it shows the five plot designs as one choice, inside
    // the --plots group.
    command.usage = "gis TRANSFER... --format geojson|gpx|kml --output PATH [--hemisphere NE|NW|SE|SW] "
                    "[--plots (--plot-area M2 | --plot-radius M | --plot-radius-field NAME | --plot-area-field NAME | "
                    "--baf BAF) [--stand-area HA] [--diameter FIELD] [--species FIELD] [--height FIELD] "
                    "[--form-factor F | --form-factors SPECIES=F,...] [--confidence 90|95|99] [--target-error PCT]] "
                    "[--language OFFSET]";
    return command;
}

// The command is built and handed to Registration when this file's statics are initialised.
const Registration registration(gisCommand());

} // namespace

} // namespace tablovane::cli
