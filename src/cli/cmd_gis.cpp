// tablovane-cli gis: the positions of a transfer's trees as a GeoJSON, GPX
// or KML file.
#include "command.h"

#include "common/readfile.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "map/mapfiles.h"
#include "transfer/transferfile.h"

#include <QDir>

namespace tablovane::cli {

namespace {

int runGis(Invocation &call)
{
    const int language = call.language();
    MapFormat format = MapFormat::GeoJson;
    if (!parseMapFormat(call.value("format"), &format))
        return call.wrongValue("format", QStringLiteral("geojson, gpx or kml"));
    Hemisphere hemisphere;
    if (call.isSet("hemisphere") && !Hemisphere::parse(call.value("hemisphere"), &hemisphere))
        return call.wrongValue("hemisphere", QStringLiteral("NE, NW, SE or SW"));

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
    if (!points.ok) {
        printErr(points.message);
        return kExitFailure;
    }
    for (const QString &line : describeMapPoints(points, language))
        printErr(line);
    if (points.pointCount == 0) {
        printErr(noPointMessage(points, language));
        return kExitFailure;
    }
    if (!exported.written) {
        printErr(exported.message);
        return kExitFailure;
    }
    return points.problems.isEmpty() ? kExitOk : kExitFailure;
}

const Registration registration(
    {"gis",
     "Writes the positions of a transfer's trees as a GeoJSON, GPX or KML file; what could not be placed is told "
     "on standard error.",
     {{"TRANSFER", "the received transfer (cut at the caliper's end mark if it holds one)"}},
     {{"format", "geojson|gpx|kml", "the kind of map file", Required},
      {"output", "PATH", "the file to write", Required},
      {"hemisphere", "NE|NW|SE|SW", "the hemisphere of positions written without one"},
      kLanguageOption},
     runGis});

} // namespace

} // namespace tablovane::cli
