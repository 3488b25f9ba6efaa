// The positions of the measured trees of a transfer, with every field of
// the tree and of the header and lot above it as attributes: what the map
// files (GeoJSON, GPX, KML) are written from.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/map/coordinate.h"
#include "core/transfer/transfertrees.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tablovane {

// Whose position a point has: the tree's own, its lot's or its batch's.
enum class PositionSource { Tree, Lot, Batch };
// "tree", "lot" or "batch", as the files write it.
QString positionSourceText(PositionSource source);

struct MapPoint
{
    qint64 latitude7 = 0;  // decimal degrees in units of 1e-7
    qint64 longitude7 = 0;
    double latitude() const { return double(latitude7) / 1e7; }
    double longitude() const { return double(longitude7) / 1e7; }
    int treeNumber = 0;    // running number of the tree in the transfer
    QString batchKey;
    QString lotKey;
    // The values of the batch's own fields (its header record), GPS fields
    // left out, as "name: value" pairs: what a KML folder is called.
    QString batchTitle;
    PositionSource source = PositionSource::Tree;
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
    Failure failure;          // why the transfer could not be read
    QStringList attributeNames;
    // The GPS kind of each attribute's field (0 UTC time ... 6 date), -1 for
    // other fields and the keys.
    QList<int> attributeGpsKinds;
    QList<MapPoint> points;   // empty when the points went to a MapPointSink
    int pointCount = 0;
    int withoutPosition = 0;  // trees without a position of their own, their lot's or their header's
    QList<CoordinateProblem> problems;
    // Whether the fields include a latitude and a longitude at all.
    bool hasPositionFields = false;
    // Attributes a KML schema declares as whole numbers, besides the tree number.
    QStringList wholeNumberAttributes;
};

// Takes the points one by one as the transfer is read.
class MapPointSink
{
public:
    virtual ~MapPointSink() = default;
    // Once, before the first point: the attribute names and GPS kinds.
    virtual void begin(const MapPoints &layout) = 0;
    virtual void addPoint(const MapPoint &point) = 0;
};

// Names of the attributes every point has besides its fields.
inline constexpr char16_t kBatchKeyAttribute[] = u"batch_key";
inline constexpr char16_t kLotKeyAttribute[] = u"lot_key";
inline constexpr char16_t kTreeNumberAttribute[] = u"tree_no";
inline constexpr char16_t kPositionSourceAttribute[] = u"position_from";

// The trees of `transfer` (received bytes without the DC3) placed at their
// own position, else their lot's, else their header's. A latitude and a
// longitude both zero are no position: the caliper writes 0 for a value it
// has not measured. A transfer the table conversion refuses is refused here
// with the same failure.
MapPoints collectMapPoints(QByteArrayView transfer, Language language, Hemisphere hemisphere);
// The same with each point handed to `sink` as it is placed instead of
// kept; the result holds everything else. Nothing reaches the sink when the
// transfer is refused.
MapPoints collectMapPoints(QByteArrayView transfer, Language language, Hemisphere hemisphere, MapPointSink &sink);

// A position in units of 1e-7 degree.
struct MapPosition
{
    qint64 latitude7 = 0;
    qint64 longitude7 = 0;
};

// A record's own position, or why it has none.
struct RecordPosition
{
    std::optional<MapPosition> position;
    // Latitude and longitude both read as zero: the caliper's "not measured".
    bool unmeasured = false;
};

// The position the first latitude and longitude fields of a record give
// (header or lot fields, or a tree's measure fields); a value out of range
// is added to `problems` (when given) with the record's line.
RecordPosition readRecordPosition(const QList<TreeFieldDef> &defs, const QStringList &values, bool measureFields,
                                  Hemisphere hemisphere, int line, QList<CoordinateProblem> *problems);

// The values of a batch's own fields (its header record, GPS fields left
// out) as "name: value" pairs: what a KML folder of the batch is called.
QString mapBatchTitle(const TransferTrees &trees, int header);

// The user-visible lines about a collection: one per coordinate problem
// and the count line "N points, M records without a position".
QStringList describeMapPoints(const MapPoints &points, Language language);
// Why no map file is written when no tree was placed: the transfer has no
// latitude and longitude fields, or none of its trees has a position.
QString noPointMessage(const MapPoints &points, Language language);

} // namespace tablovane
