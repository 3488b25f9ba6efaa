// tablovane-cli gis: the positions of a transfer's trees as a GeoJSON, GPX
// or KML file.
#include "command.h"

#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "map/mapfiles.h"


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

    const StringTable &strings = StringTable::builtIn();
    const std::optional<QByteArray> transfer = transferArgument(call);
    if (!transfer)
        return kExitFailure;

    const MapPoints points = collectMapPoints(*transfer, language, hemisphere);
    if (!points.ok) {
        printErr(points.message);
        return kExitFailure;
    }
    for (const QString &line : describeMapPoints(points, language))
        printErr(line);
    if (points.points.isEmpty()) {
        printErr(strings.text(language, Msg::NoTreeWithPosition));
        return kExitFailure;
    }
    const MapFileResult written = writeMapFile(points, format, call.value("output"), language);
    if (!written.ok) {
        printErr(written.message);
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
