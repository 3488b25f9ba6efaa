// Map files of the positioned trees: GeoJSON (RFC 7946), GPX 1.1 and
// KML 2.2, written in UTF-8 point by point as the transfer is read.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/map/mappoints.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace tablovane {

enum class MapFormat { GeoJson, Gpx, Kml };

// "geojson", "gpx" or "kml" (either case).
bool parseMapFormat(QStringView text, MapFormat *out);
// The format a file name's extension names (.geojson or .json, .gpx, .kml);
// false for any other.
bool mapFormatOfPath(const QString &path, MapFormat *out);
QString mapFormatExtension(MapFormat format);

// A FeatureCollection of Points in WGS 84, every attribute a property in
// the order of the fields and the time, where known, as the property "time".
QByteArray geoJsonDocument(const MapPoints &points);
// Waypoints named by the running tree number, with their time, altitude,
// satellite count and HDOP where the fields give them; every attribute in
// the waypoint's extensions, under an element name XML allows (an element
// whose name differs from its field's keeps the field's name in its
// attribute "name").
QByteArray gpxDocument(const MapPoints &points);
// Placemarks with typed SchemaData (a Schema declares every attribute),
// one Folder per batch named by the batch's fields.
QByteArray kmlDocument(const MapPoints &points);

QByteArray mapDocument(const MapPoints &points, MapFormat format);

// Writes a map file to a device point by point (KML, which declares the
// type of every attribute and groups the points by batch first, keeps its
// placemarks in a temporary file until the end).
class MapFileWriter : public MapPointSink
{
public:
    ~MapFileWriter() override = default;
    static std::unique_ptr<MapFileWriter> create(MapFormat format, QIODevice &device);
    // After the last point. False, with the reason, when writing failed.
    virtual bool finish(QString *error) = 0;
};

// Writes the file atomically (the old file stays when writing fails).
Result<void> writeMapFile(const MapPoints &points, MapFormat format, const QString &path);

struct MapExport
{
    // The collection, without its points: counts, problems, attributes.
    MapPoints points;
    bool written = false;
    Failure failure; // why the file could not be written, when it was to be
};
// Reads `transfer` and writes its points to `path` as they are placed,
// without the whole collection in memory. Nothing is written (the old file
// stays) when the transfer is refused or no tree has a position.
MapExport exportMapFile(QByteArrayView transfer, Hemisphere hemisphere, MapFormat format, const QString &path,
                        Language language);

} // namespace tablovane
