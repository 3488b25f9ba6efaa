// Placing the trees of a transfer: each tree's own position, else its
// lot's, else its header's, with the attributes the map files carry.
#include "core/map/mappoints.h"

#include "core/common/fields.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/plainnumber.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transfertrees.h"

#include <QSet>
#include <QTime>
#include <optional>

namespace tablovane {

namespace {

// The kinds gpsKindOf gives a GPS field, in the numbering MapPoints::attributeGpsKinds stores; a
// field that is not GPS gets a kind below zero, which the check for 0 or more in mapBatchTitle
// relies on.
enum GpsKind { UtcTime = 0, Latitude = 1, Longitude = 2, Satellites = 3, Hdop = 4, Altitude = 5, GpsDate = 6 };

using Position = MapPosition;

// hhmmss, hhmmss.ss or hh:mm:ss as the GPS gives its UTC time.
QTime gpsTime(const QString &value)
{
    // The value is trimmed and its colons removed, so "12:34:56.78" becomes "123456.78"; only the
    // six digits before any point count, giving 12:34:56 with the fraction dropped.
    QString t = value.trimmed();
    t.remove(u':');
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    // Anything but exactly six digits, empty text included, gives an invalid QTime, as does an
    // hour, minute or second Qt rejects, such as hour 25.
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
    // Eight digits are read as year, month, day; six as day, month and a two-digit year placed in
    // 2000 to 2099. Empty text, other lengths or any non-digit give an invalid date.
    if (t.size() == 8)
        return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.right(2).toInt());
    if (t.size() == 6)
        return QDate(2000 + t.right(2).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    return {};
}

// Empty text gives a null QVariant and text parsePlainNumber accepts gives its number; anything
// else stays as the trimmed text, so "12a" is kept as a string rather than dropped.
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

// A field's value as a map attribute: degrees, ISO times and dates,
// numbers, list entries and texts; a null QVariant for an empty value.
QVariant attributeValue(const TreeFieldDef &def, const QString &value, bool measure, bool unmeasured,
                        Hemisphere hemisphere)
{
    // GPS fields are read by kind first; a field of no GPS kind falls through to the list, date,
    // number and measurement rules below.
    switch (gpsKindOf(def, measure)) {
    case Latitude:
    case Longitude: {
        const CoordinateReading reading = readNmeaCoordinate(
            value, gpsKindOf(def, measure) == Latitude ? CoordinateAxis::Latitude : CoordinateAxis::Longitude,
            hemisphere);
        // `unmeasured` means the record's latitude and longitude both read zero, so a zero
        // coordinate there is the caliper's unwritten value and becomes empty; in a measured
        // record a lone zero stays 0 degrees.
        if (reading.status != CoordinateReading::Status::Valid || (unmeasured && reading.degrees7 == 0))
            return {};
        return reading.degrees;
    }
    case UtcTime: {
        const QTime time = gpsTime(value);
        if (time.isValid())
            return isoTimeText(time);
        // A time gpsTime cannot read is kept as its trimmed text rather than lost; only a blank
        // value is empty.
        return isBlank(value) ? QVariant() : QVariant(value.trimmed());
    }
    case GpsDate: {
        const QDate date = gpsDate(value);
        if (date.isValid())
            return isoDateText(date);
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
        // A positive number selects an entry through transferListEntry; zero, a non-number or an
        // empty entry gives a null value.
        const QString entry = readNumber(value) > 0 ? transferListEntry(def, value) : QString();
        return entry.isEmpty() ? QVariant() : QVariant(entry.trimmed());
    }
    // Header and lot fields: an unreadable date is dropped, unlike a GPS date, and other texts are
    // kept trimmed.
    if (!measure) {
        if (def.typeCode == fieldcode::Date) {
            const QDate date = transferDate(value);
            return date.isValid() ? QVariant(isoDateText(date)) : QVariant();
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

// Builds the attribute layout in definitions, places each tree as tree() is called and hands it to
// the sink at once, and gathers the coordinate problems in finished; result() then moves the
// collection out, so it is called once, last.
class Collector : public TransferTreeVisitor
{
public:
    Collector(Hemisphere hemisphere, MapPointSink &sink) : m_hemisphere(hemisphere), m_sink(sink) {}

    void definitions(const TransferTrees &context) override;
    void tree(const TransferTrees &context, const TreeRecord &tree) override;
    void finished(const TransferTrees &context) override;

    MapPoints result() { return std::move(m_result); }

private:
    RecordPosition position(const QList<TreeFieldDef> &defs, const QStringList &values, bool measure, int line,
                            QList<CoordinateProblem> &problems)
    {
        return readRecordPosition(defs, values, measure, m_hemisphere, line, &problems);
    }
    QVariant attribute(const TreeFieldDef &def, const QString &value, bool measure, bool unmeasured) const
    {
        return attributeValue(def, value, measure, unmeasured, m_hemisphere);
    }
    QDateTime timeOf(const TransferTrees &context, const TreeRecord &tree) const;
    void placeRecordsUpTo(const TransferTrees &context);

    const Hemisphere m_hemisphere;
    MapPointSink &m_sink;
    MapPoints m_result;
    // Positions of the headers and lots read so far, by index.
    QList<RecordPosition> m_headerPositions;
    QList<RecordPosition> m_lotPositions;
    // One title per header, in step with m_headerPositions, made when the header is placed.
    QList<QString> m_batchTitles;
    // Kept per level so the final list reads header problems, then lot, then tree, whatever order
    // the records came in.
    QList<CoordinateProblem> m_headerProblems;
    QList<CoordinateProblem> m_lotProblems;
    QList<CoordinateProblem> m_treeProblems;
    // One point is reused for every tree: tree() overwrites each of its members before addPoint,
    // so a sink copies what it keeps, as PointKeeper does.
    MapPoint m_point;
};

// Time and date are sought separately, each from the nearest record that gives a valid one, so a
// tree's time may pair with its header's date.
QDateTime Collector::timeOf(const TransferTrees &context, const TreeRecord &tree) const
{
    struct Level
    {
        const QList<TreeFieldDef> *defs;
        const QStringList *values;
        bool measure;
    };
    // There are at most three levels: the tree always, its lot and header only when their index is
    // not negative.
    Level levels[3]{};
    int levelCount = 0;
    levels[levelCount++] = {&context.measureFields, &tree.values, true};
    if (tree.lot >= 0)
        levels[levelCount++] = {&context.lotFields, &context.lots[tree.lot].values, false};
    if (tree.header >= 0)
        levels[levelCount++] = {&context.headerFields, &context.headers[tree.header].values, false};
    QTime time;
    QDate date;
    // The nearest record first: the tree's own reading, then its lot's, its header's.
    for (int l = 0; l < levelCount; ++l) {
        const Level &level = levels[l];
        for (qsizetype i = 0; i < level.defs->size() && i < level.values->size(); ++i) {
            const int kind = gpsKindOf((*level.defs)[i], level.measure);
            if (kind == UtcTime && !time.isValid())
                time = gpsTime((*level.values)[i]);
            else if (kind == GpsDate && !date.isValid())
                date = gpsDate((*level.values)[i]);
        }
    }
    // A date field of the lot or header when the GPS gave no date.
    for (int l = 0; l < levelCount; ++l) {
        const Level &level = levels[l];
        // Only lot and header records are searched for a date-typed field, and only until a date
        // is found.
        if (date.isValid() || level.measure)
            continue;
        for (qsizetype i = 0; i < level.defs->size() && i < level.values->size() && !date.isValid(); ++i)
            if ((*level.defs)[i].typeCode == fieldcode::Date)
                date = transferDate((*level.values)[i]);
    }
    // Without both a time and a date the point gets an invalid QDateTime; the pair is taken as
    // UTC.
    if (!time.isValid() || !date.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Names from the field definitions, made unique: a name met again gets
// "_2", "_3" ... so that no attribute hides another.
void Collector::definitions(const TransferTrees &context)
{
    m_result.ok = true;
    // "time" is reserved from the start and names are compared in lower case, so a field "Time"
    // becomes "Time_2", and fields "Dia", "dia", "DIA" become "Dia", "dia_2", "DIA_3".
    QSet<QString> used{QStringLiteral("time")};
    // The kind and the name are appended together, so attributeGpsKinds and attributeNames stay
    // the same length; a blank name becomes "field".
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
    add(QString::fromUtf16(kPositionSourceAttribute), -1);
    bool latitude = false, longitude = false;
    auto addFields = [&](const QList<TreeFieldDef> &defs, bool measure) {
        for (const TreeFieldDef &def : defs) {
            const int kind = gpsKindOf(def, measure);
            latitude = latitude || kind == Latitude;
            longitude = longitude || kind == Longitude;
            add(def.name, kind);
        }
    };
    // Header, lot, then measure fields: the same order in which tree() appends their values, which
    // keeps each value under its name.
    addFields(context.headerFields, false);
    addFields(context.lotFields, false);
    addFields(context.measureFields, true);
    // True only when some level has a latitude field and some level a longitude field;
    // noPointMessage chooses its text by it.
    m_result.hasPositionFields = latitude && longitude;
    m_sink.begin(m_result);
}

// Headers and lots are placed once, as they are read.
void Collector::placeRecordsUpTo(const TransferTrees &context)
{
    // Each loop starts at the count already placed, so each header and lot is read, and its
    // problems recorded, once, however often this runs.
    for (qsizetype i = m_headerPositions.size(); i < context.headers.size(); ++i) {
        const TreeRecordValues &header = context.headers[i];
        m_headerPositions.append(position(context.headerFields, header.values, false, header.line, m_headerProblems));
        m_batchTitles.append(mapBatchTitle(context, int(i)));
    }
    for (qsizetype i = m_lotPositions.size(); i < context.lots.size(); ++i) {
        const TreeRecordValues &lot = context.lots[i];
        m_lotPositions.append(position(context.lotFields, lot.values, false, lot.line, m_lotProblems));
    }
}

void Collector::tree(const TransferTrees &context, const TreeRecord &tree)
{
    placeRecordsUpTo(context);
    // The tree's own position comes first; the lot's and then the header's fill in only where the
    // one before gave none, and source records which was used.
    const RecordPosition own = position(context.measureFields, tree.values, true, tree.line, m_treeProblems);
    std::optional<Position> where = own.position;
    PositionSource source = PositionSource::Tree;
    if (!where && tree.lot >= 0) {
        where = m_lotPositions[tree.lot].position;
        source = PositionSource::Lot;
    }
    if (!where && tree.header >= 0) {
        where = m_headerPositions[tree.header].position;
        source = PositionSource::Batch;
    }
    // The tree is counted but not passed on: no level gave a usable position.
    if (!where) {
        ++m_result.withoutPosition;
        return;
    }
    MapPoint &point = m_point;
    point.latitude7 = where->latitude7;
    point.longitude7 = where->longitude7;
    point.source = source;
    point.treeNumber = tree.number;
    point.batchKey = tree.batchKey.trimmed();
    point.lotKey = tree.lotKey.trimmed();
    point.batchTitle = tree.header >= 0 ? m_batchTitles[tree.header] : QString();
    point.time = timeOf(context, tree);
    point.attributes.clear();
    point.attributes.reserve(m_result.attributeNames.size());
    // The tree number goes in as a double like other numbers; these four values match the four
    // names added first in definitions.
    point.attributes << point.batchKey << point.lotKey << double(point.treeNumber) << positionSourceText(source);
    auto addValues = [&](const QList<TreeFieldDef> &defs, const QStringList *values, bool measure, bool unmeasured) {
        for (qsizetype i = 0; i < defs.size(); ++i)
            point.attributes.append(values && i < values->size()
                                        ? attribute(defs[i], (*values)[i], measure, unmeasured)
                                        : QVariant());
    };
    // A tree without a header or lot still gets one null value per field of that level, so the
    // attribute list keeps its length; each level's unmeasured flag comes from that record's own
    // position.
    addValues(context.headerFields, tree.header >= 0 ? &context.headers[tree.header].values : nullptr, false,
              tree.header >= 0 && m_headerPositions[tree.header].unmeasured);
    addValues(context.lotFields, tree.lot >= 0 ? &context.lots[tree.lot].values : nullptr, false,
              tree.lot >= 0 && m_lotPositions[tree.lot].unmeasured);
    addValues(context.measureFields, &tree.values, true, own.unmeasured);
    ++m_result.pointCount;
    m_sink.addPoint(point);
}

void Collector::finished(const TransferTrees &context)
{
    // Headers and lots after the last tree are checked all the same.
    placeRecordsUpTo(context);
    m_result.problems = m_headerProblems + m_lotProblems + m_treeProblems;
}

// Keeps every point.
class PointKeeper : public MapPointSink
{
public:
    // Holds a reference to the caller's list, which must outlive it; each point is copied in.
    explicit PointKeeper(QList<MapPoint> &points) : m_points(points) {}
    void begin(const MapPoints &) override {}
    void addPoint(const MapPoint &point) override { m_points.append(point); }

private:
    QList<MapPoint> &m_points;
};

} // namespace

// For each axis, the first field giving a valid reading wins; an empty value is skipped, and an
// out-of-range one is reported and skipped too, so a later field of the same kind can still give
// that axis.
RecordPosition readRecordPosition(const QList<TreeFieldDef> &defs, const QStringList &values, bool measure,
                                  Hemisphere hemisphere, int line, QList<CoordinateProblem> *problems)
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
        const CoordinateReading reading = readNmeaCoordinate(values[i], axis, hemisphere);
        if (reading.status == CoordinateReading::Status::Empty)
            continue;
        if (reading.status == CoordinateReading::Status::OutOfRange) {
            if (problems)
                problems->append({line, axis, values[i].trimmed()});
            continue;
        }
        slot = reading;
    }
    RecordPosition result;
    // A missing axis gives neither a position nor the unmeasured flag.
    if (!latitude || !longitude)
        return result;
    // One zero alone is the equator or the prime meridian; both at once is
    // a reading the caliper never took.
    if (latitude->degrees7 == 0 && longitude->degrees7 == 0) {
        result.unmeasured = true;
        return result;
    }
    result.position = Position{latitude->degrees7, longitude->degrees7};
    return result;
}

QString mapBatchTitle(const TransferTrees &context, int header)
{
    if (header < 0)
        return {};
    QStringList parts;
    const QStringList &values = context.headers[header].values;
    for (qsizetype i = 0; i < context.headerFields.size() && i < values.size(); ++i) {
        const TreeFieldDef &def = context.headerFields[i];
        // GPS fields are left out, so the default Hemisphere passed below never formats a
        // coordinate; a list field shows its entry and a date its ISO form.
        if (gpsKindOf(def, false) >= 0)
            continue;
        const QVariant value = attributeValue(def, values[i], false, false, Hemisphere{});
        if (value.isNull())
            continue;
        // Doubles take the shortest form, 12.5 as "12.5" and 3.0 as "3"; the parts join as "Name:
        // value, Name: value", with empty values left out.
        const QString text = value.typeId() == QMetaType::Double
                                 ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                                 : value.toString();
        parts.append(def.name.trimmed() + QStringLiteral(": ") + text);
    }
    return parts.join(QStringLiteral(", "));
}

MapPoints collectMapPoints(QByteArrayView transfer, Language language, Hemisphere hemisphere, MapPointSink &sink)
{
    // The table conversion's check decides refusal; a refused transfer returns ok false with its
    // failure, and the sink is never called.
    const TransferConversion check =
        checkTransfer(transfer, TransferLayout::Flat, language, QStringLiteral("yyyy-MM-dd"));
    if (!check.ok()) {
        MapPoints refused;
        refused.failure = check.failure;
        return refused;
    }
    Collector collector(hemisphere, sink);
    readTransferTrees(transfer, language, collector);
    return collector.result();
}

MapPoints collectMapPoints(QByteArrayView transfer, Language language, Hemisphere hemisphere)
{
    QList<MapPoint> points;
    PointKeeper keeper(points);
    MapPoints result = collectMapPoints(transfer, language, hemisphere, keeper);
    result.points = std::move(points);
    return result;
}

QString positionSourceText(PositionSource source)
{
    switch (source) {
    case PositionSource::Tree: return QStringLiteral("tree");
    case PositionSource::Lot: return QStringLiteral("lot");
    case PositionSource::Batch: return QStringLiteral("batch");
    }
    return {};
}

QStringList describeMapPoints(const MapPoints &points, Language language)
{
    const StringTable &strings = StringTable::builtIn();
    QStringList lines;
    for (const CoordinateProblem &problem : points.problems) {
        const StringId id = problem.axis == CoordinateAxis::Latitude ? Msg::LatitudeOutOfRange : Msg::LongitudeOutOfRange;
        // Each problem's line and value fill the message's first and second placeholders; the
        // count line comes last.
        lines.append(strings.text(language, id).arg(problem.line).arg(problem.value));
    }
    lines.append(strings.text(language, Msg::MapPointCount).arg(points.pointCount).arg(points.withoutPosition));
    return lines;
}

QString noPointMessage(const MapPoints &points, Language language)
{
    return StringTable::builtIn().text(language,
                                       points.hasPositionFields ? Msg::NoTreeWithPosition : Msg::NoPositionFields);
}

} // namespace tablovane
