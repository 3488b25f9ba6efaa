// The positions of the measured trees of a transfer, with every field of
// the tree and of the header and lot above it as attributes: what the map
// files (GeoJSON, GPX, KML) are written from.
#pragma once

#include "map/coordinate.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tablovane {

struct MapPoint
{
    qint64 latitude7 = 0;  // decimal degrees in units of 1e-7
    qint64 longitude7 = 0;
    double latitude() const { return double(latitude7) / 1e7; }
    double longitude() const { return double(longitude7) / 1e7; }
    int treeNumber = 0;    // running number of the tree in the transfer
    QString batchKey;
    QString lotKey;
    QDateTime time;        // UTC; invalid when the records give no time and date
    // One value per MapPoints::attributeNames: a double, a QString (text,
    // ISO date) or a null QVariant for an empty value.
    QVariantList attributes;
};

// A latitude or longitude that could not be used, with its line in the transfer.
struct CoordinateProblem
{
    int line = 0;
    CoordinateAxis axis = CoordinateAxis::Latitude;
    QString value;
};

struct MapPoints
{
    bool ok = false;
    QString message;          // why the transfer could not be read (string table text)
    QStringList attributeNames;
    // The GPS kind of each attribute's field (0 UTC time ... 6 date), -1 for
    // other fields and the keys.
    QList<int> attributeGpsKinds;
    QList<MapPoint> points;
    int withoutPosition = 0;  // trees without a position of their own, their lot's or their header's
    QList<CoordinateProblem> problems;
};

// Names of the attributes every point has besides its fields.
inline constexpr char16_t kBatchKeyAttribute[] = u"batch_key";
inline constexpr char16_t kLotKeyAttribute[] = u"lot_key";
inline constexpr char16_t kTreeNumberAttribute[] = u"tree_no";

// The trees of `transfer` (received bytes without the DC3) placed at their
// own position, else their lot's, else their header's. A transfer the table
// conversion refuses is refused here with the same message.
MapPoints collectMapPoints(QByteArrayView transfer, int languageOffset, Hemisphere hemisphere);

// The user-visible lines about a collection: one per coordinate problem
// and the count line "N points, M records without a position".
QStringList describeMapPoints(const MapPoints &points, int languageOffset);

} // namespace tablovane
