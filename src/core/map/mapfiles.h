// Map files of the positioned trees: GeoJSON (RFC 7946), GPX 1.1 and
// KML 2.2, written with Qt's JSON and XML stream classes in UTF-8.
#pragma once

#include "map/mappoints.h"

#include <QByteArray>
#include <QString>

namespace tablovane {

enum class MapFormat { GeoJson, Gpx, Kml };

// "geojson", "gpx" or "kml" (either case).
bool parseMapFormat(QStringView text, MapFormat *out);
// The format a file name's extension names (.geojson or .json, .gpx, .kml);
// false for any other.
bool mapFormatOfPath(const QString &path, MapFormat *out);
QString mapFormatExtension(MapFormat format);

// A FeatureCollection of Points in WGS 84, every attribute a property and
// the time, where known, as the property "time".
QByteArray geoJsonDocument(const MapPoints &points);
// Waypoints named by the running tree number, with their time, altitude,
// satellite count and HDOP where the fields give them; every attribute in
// the waypoint's extensions.
QByteArray gpxDocument(const MapPoints &points);
// Placemarks with ExtendedData, one Folder per batch.
QByteArray kmlDocument(const MapPoints &points);

QByteArray mapDocument(const MapPoints &points, MapFormat format);

struct MapFileResult
{
    bool ok = false;
    QString message; // the user-visible failure text
};
// Writes the file atomically (the old file stays when writing fails).
MapFileResult writeMapFile(const MapPoints &points, MapFormat format, const QString &path, int languageOffset);

} // namespace tablovane
