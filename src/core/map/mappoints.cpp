// Placing the trees of a transfer: each tree's own position, else its
// lot's, else its header's, with the attributes the map files carry.
#include "mappoints.h"

#include "common/fields.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "transfer/plainnumber.h"
#include "transfer/transferconversion.h"
#include "transfer/transfertrees.h"

#include <QHash>
#include <QSet>
#include <QTime>
#include <optional>

namespace tablovane {

namespace {

enum GpsKind { UtcTime = 0, Latitude = 1, Longitude = 2, Satellites = 3, Hdop = 4, Altitude = 5, GpsDate = 6 };

struct Position
{
    qint64 latitude7 = 0;
    qint64 longitude7 = 0;
};

// hhmmss, hhmmss.ss or hh:mm:ss as the GPS gives its UTC time.
QTime gpsTime(const QString &value)
{
    QString t = value.trimmed();
    t.remove(u':');
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    if (whole.size() != 6)
        return {};
    for (QChar ch : whole)
        if (ch < u'0' || ch > u'9')
            return {};
    return QTime(whole.left(2).toInt(), whole.mid(2, 2).toInt(), whole.right(2).toInt());
}

// YYYYMMDD, or ddmmyy as NMEA writes the date.
QDate gpsDate(const QString &value)
{
    const QString t = value.trimmed();
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return {};
    if (t.size() == 8)
        return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.right(2).toInt());
    if (t.size() == 6)
        return QDate(2000 + t.right(2).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    return {};
}

QVariant numberOrText(const QString &value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return {};
    const PlainNumber number = parsePlainNumber(t);
    if (number.ok)
        return number.value;
    return t;
}

class Collector
{
public:
    Collector(const TransferTrees &trees, Hemisphere hemisphere) : m_trees(trees), m_hemisphere(hemisphere) {}

    MapPoints run();

private:
    std::optional<Position> position(const QList<TreeFieldDef> &defs, const QStringList &values, bool measure,
                                     int line);
    QVariant attribute(const TreeFieldDef &def, const QString &value, bool measure) const;
    QDateTime timeOf(const TreeRecord &tree) const;
    void nameAttributes();

    const TransferTrees &m_trees;
    const Hemisphere m_hemisphere;
    MapPoints m_result;
};

std::optional<Position> Collector::position(const QList<TreeFieldDef> &defs, const QStringList &values,
                                            bool measure, int line)
{
    std::optional<CoordinateReading> latitude;
    std::optional<CoordinateReading> longitude;
    for (qsizetype i = 0; i < defs.size() && i < values.size(); ++i) {
        const int kind = gpsKindOf(defs[i], measure);
        if (kind != Latitude && kind != Longitude)
            continue;
        const CoordinateAxis axis = kind == Latitude ? CoordinateAxis::Latitude : CoordinateAxis::Longitude;
        std::optional<CoordinateReading> &slot = kind == Latitude ? latitude : longitude;
        if (slot)
            continue; // the first value of each kind counts
        const CoordinateReading reading = readNmeaCoordinate(values[i], axis, m_hemisphere);
        if (reading.status == CoordinateReading::Status::Empty)
            continue;
        if (reading.status == CoordinateReading::Status::OutOfRange) {
            m_result.problems.append({line, axis, values[i].trimmed()});
            continue;
        }
        slot = reading;
    }
    if (!latitude || !longitude)
        return std::nullopt;
    return Position{latitude->degrees7, longitude->degrees7};
}

QVariant Collector::attribute(const TreeFieldDef &def, const QString &value, bool measure) const
{
    switch (gpsKindOf(def, measure)) {
    case Latitude:
    case Longitude: {
        const CoordinateReading reading = readNmeaCoordinate(
            value, gpsKindOf(def, measure) == Latitude ? CoordinateAxis::Latitude : CoordinateAxis::Longitude,
            m_hemisphere);
        if (reading.status != CoordinateReading::Status::Valid)
            return {};
        return reading.degrees;
    }
    case UtcTime: {
        const QTime time = gpsTime(value);
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
        return isBlank(value) ? QVariant() : QVariant(value.trimmed());
    }
    case GpsDate: {
        const QDate date = gpsDate(value);
        if (date.isValid())
            return date.toString(Qt::ISODate);
        return isBlank(value) ? QVariant() : QVariant(value.trimmed());
    }
    case Satellites:
    case Hdop:
    case Altitude:
        return numberOrText(value);
    default:
        break;
    }
    if (def.hasValueList()) {
        const QString entry = readNumber(value) > 0 ? transferListEntry(def, value) : QString();
        return entry.isEmpty() ? QVariant() : QVariant(entry.trimmed());
    }
    if (!measure) {
        if (def.typeCode == fieldcode::Date) {
            const QDate date = transferDate(value);
            return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
        }
        if (def.typeCode == fieldcode::Number)
            return numberOrText(value);
        return isBlank(value) ? QVariant() : QVariant(value.trimmed());
    }
    // Zero and non-numeric measurements are empty, as in the tables.
    if (readNumber(value) == 0)
        return {};
    return numberOrText(value);
}

QDateTime Collector::timeOf(const TreeRecord &tree) const
{
    struct Level
    {
        const QList<TreeFieldDef> *defs;
        const QStringList *values;
        bool measure;
    };
    QList<Level> levels{{&m_trees.measureFields, &tree.values, true}};
    if (tree.lot >= 0)
        levels.append({&m_trees.lotFields, &m_trees.lots[tree.lot].values, false});
    if (tree.header >= 0)
        levels.append({&m_trees.headerFields, &m_trees.headers[tree.header].values, false});
    QTime time;
    QDate date;
    // The nearest record first: the tree's own reading, then its lot's, its header's.
    for (const Level &level : levels) {
        for (qsizetype i = 0; i < level.defs->size() && i < level.values->size(); ++i) {
            const int kind = gpsKindOf((*level.defs)[i], level.measure);
            if (kind == UtcTime && !time.isValid())
                time = gpsTime((*level.values)[i]);
            else if (kind == GpsDate && !date.isValid())
                date = gpsDate((*level.values)[i]);
        }
    }
    // A date field of the lot or header when the GPS gave no date.
    for (const Level &level : levels) {
        if (date.isValid() || level.measure)
            continue;
        for (qsizetype i = 0; i < level.defs->size() && i < level.values->size() && !date.isValid(); ++i)
            if ((*level.defs)[i].typeCode == fieldcode::Date)
                date = transferDate((*level.values)[i]);
    }
    if (!time.isValid() || !date.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Names from the field definitions, made unique: a name met again gets
// "_2", "_3" ... so that no attribute hides another.
void Collector::nameAttributes()
{
    QSet<QString> used{QStringLiteral("time")};
    auto add = [&](const QString &wanted, int gpsKind) {
        m_result.attributeGpsKinds.append(gpsKind);
        QString base = wanted.trimmed();
        if (base.isEmpty())
            base = QStringLiteral("field");
        QString name = base;
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        used.insert(name.toLower());
        m_result.attributeNames.append(name);
    };
    add(QString::fromUtf16(kBatchKeyAttribute), -1);
    add(QString::fromUtf16(kLotKeyAttribute), -1);
    add(QString::fromUtf16(kTreeNumberAttribute), -1);
    for (const TreeFieldDef &def : m_trees.headerFields)
        add(def.name, gpsKindOf(def, false));
    for (const TreeFieldDef &def : m_trees.lotFields)
        add(def.name, gpsKindOf(def, false));
    for (const TreeFieldDef &def : m_trees.measureFields)
        add(def.name, gpsKindOf(def, true));
}

MapPoints Collector::run()
{
    m_result.ok = true;
    nameAttributes();
    QHash<int, std::optional<Position>> headerPositions;
    QHash<int, std::optional<Position>> lotPositions;
    for (int i = 0; i < m_trees.headers.size(); ++i)
        headerPositions.insert(i, position(m_trees.headerFields, m_trees.headers[i].values, false,
                                           m_trees.headers[i].line));
    for (int i = 0; i < m_trees.lots.size(); ++i)
        lotPositions.insert(i, position(m_trees.lotFields, m_trees.lots[i].values, false, m_trees.lots[i].line));

    for (const TreeRecord &tree : m_trees.trees) {
        std::optional<Position> where = position(m_trees.measureFields, tree.values, true, tree.line);
        if (!where && tree.lot >= 0)
            where = lotPositions.value(tree.lot);
        if (!where && tree.header >= 0)
            where = headerPositions.value(tree.header);
        if (!where) {
            ++m_result.withoutPosition;
            continue;
        }
        MapPoint point;
        point.latitude7 = where->latitude7;
        point.longitude7 = where->longitude7;
        point.treeNumber = tree.number;
        point.batchKey = tree.batchKey.trimmed();
        point.lotKey = tree.lotKey.trimmed();
        point.time = timeOf(tree);
        point.attributes = {point.batchKey, point.lotKey, double(point.treeNumber)};
        auto addValues = [&](const QList<TreeFieldDef> &defs, const QStringList *values, bool measure) {
            for (qsizetype i = 0; i < defs.size(); ++i)
                point.attributes.append(values && i < values->size() ? attribute(defs[i], (*values)[i], measure)
                                                                      : QVariant());
        };
        addValues(m_trees.headerFields, tree.header >= 0 ? &m_trees.headers[tree.header].values : nullptr, false);
        addValues(m_trees.lotFields, tree.lot >= 0 ? &m_trees.lots[tree.lot].values : nullptr, false);
        addValues(m_trees.measureFields, &tree.values, true);
        m_result.points.append(std::move(point));
    }
    return m_result;
}

} // namespace

MapPoints collectMapPoints(QByteArrayView transfer, int languageOffset, Hemisphere hemisphere)
{
    const TransferConversion conversion =
        convertTransfer(transfer, TransferLayout::Flat, languageOffset, QStringLiteral("yyyy-MM-dd"));
    if (!conversion.ok()) {
        MapPoints refused;
        refused.message = conversion.message;
        return refused;
    }
    const TransferTrees trees = readTransferTrees(transfer, languageOffset);
    return Collector(trees, hemisphere).run();
}

QStringList describeMapPoints(const MapPoints &points, int languageOffset)
{
    const StringTable &strings = StringTable::builtIn();
    QStringList lines;
    for (const CoordinateProblem &problem : points.problems) {
        const int id = problem.axis == CoordinateAxis::Latitude ? Msg::LatitudeOutOfRange : Msg::LongitudeOutOfRange;
        lines.append(strings.text(languageOffset, id).arg(problem.line).arg(problem.value));
    }
    lines.append(
        strings.text(languageOffset, Msg::MapPointCount).arg(points.points.size()).arg(points.withoutPosition));
    return lines;
}

} // namespace tablovane
