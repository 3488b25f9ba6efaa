// tablovane-cli gis: the positions of a transfer's trees as a GeoJSON, GPX
// or KML file.
#include "command.h"

#include "common/readfile.h"
#include "i18n/stringtable.h"
#include "map/mapfiles.h"

#include <QDir>

namespace tablovane::cli {

namespace {

constexpr char kGisUsage[] =
    "gis TRANSFER --format geojson|gpx|kml --output PATH [--hemisphere NE|NW|SE|SW] [--language OFFSET]";
constexpr char kDC3 = 0x13; // the caliper's end-of-transfer mark

int runGis(const QStringList &argList)
{
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    const bool parsed = parseArgs(argList,
                                  {QStringLiteral("format"), QStringLiteral("output"), QStringLiteral("hemisphere"),
                                   QStringLiteral("language")},
                                  &args, &error);
    MapFormat format = MapFormat::GeoJson;
    Hemisphere hemisphere;
    const bool formatOk = parseMapFormat(args.options.value(QStringLiteral("format")), &format);
    const bool hemisphereOk = !args.options.contains(QStringLiteral("hemisphere"))
                              || Hemisphere::parse(args.options.value(QStringLiteral("hemisphere")), &hemisphere);
    if (!parsed || args.positional.size() != 1 || !formatOk || !hemisphereOk
        || args.options.value(QStringLiteral("output")).isEmpty() || !languageOption(args, &language)) {
        printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli %1").arg(QLatin1String(kGisUsage)) : error);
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

    const MapPoints points = collectMapPoints(transfer, language, hemisphere);
    if (!points.ok) {
        printErr(points.message);
        return kExitFailure;
    }
    for (const QString &line : describeMapPoints(points, language))
        printErr(line);
    if (points.points.isEmpty()) {
        printErr(strings.text(language, 703));
        return kExitFailure;
    }
    const MapFileResult written = writeMapFile(points, format, args.options.value(QStringLiteral("output")), language);
    if (!written.ok) {
        printErr(written.message);
        return kExitFailure;
    }
    return points.problems.isEmpty() ? kExitOk : kExitFailure;
}

const Registration registration({"gis", kGisUsage, runGis});

} // namespace

} // namespace tablovane::cli
