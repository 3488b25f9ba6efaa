// Placing the plots of a stand estimate: the lot's position, else the
// mean of its trees' positions.
#include "core/stand/standmap.h"

#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace tablovane {

namespace {

// Positions are whole numbers of 1e-7 degrees, so a full turn of 360 degrees is 3,600,000,000,
// which is too large for 32 bits; hence qint64.
constexpr qint64 kHalfTurn7 = 1'800'000'000; // 180 degrees in units of 1e-7
constexpr qint64 kTurn7 = 2 * kHalfTurn7;
constexpr int kLatitudeKind = 1, kLongitudeKind = 2;

// The quotient rounded to the nearest whole number, halves away from zero.
qint64 roundedQuotient(qint64 sum, qint64 count)
{
    // count must be positive; the callers pass a list size that is at least 1. For example, 7 / 2
    // gives 4 and -7 / 2 gives -((7 + 1) / 2) = -4.
    return sum >= 0 ? (sum + count / 2) / count : -((-sum + count / 2) / count);
}

// The mean of positions. Longitudes are taken on the side of the first
// one, so that trees on both sides of the 180th meridian average to a
// point beside them rather than on the other side of the earth; the mean
// lies in (-180, 180].
MapPosition meanPosition(const QList<MapPosition> &positions)
{
    // The list must not be empty: the caller only calls this with at least one position.
    const qint64 reference = positions.first().longitude7;
    qint64 latitudes = 0, longitudes = 0;
    for (const MapPosition &p : positions) {
        qint64 longitude = p.longitude7;
        // Example: a reference of 179.9 degrees (1,799,000,000) and a tree at -179.9 degrees
        // differ by more than a half turn, so the tree's longitude becomes 1,801,000,000. The mean
        // is then 1,800,000,000 (180 degrees), which the wrap below keeps.
        if (longitude - reference > kHalfTurn7)
            longitude -= kTurn7;
        else if (reference - longitude > kHalfTurn7)
            longitude += kTurn7;
        latitudes += p.latitude7;
        longitudes += longitude;
    }
    const qint64 n = positions.size();
    MapPosition mean{roundedQuotient(latitudes, n), roundedQuotient(longitudes, n)};
    // After shifting, the mean can leave (-180, 180], and one turn brings it back.
    while (mean.longitude7 > kHalfTurn7)
        mean.longitude7 -= kTurn7;
    while (mean.longitude7 <= -kHalfTurn7)
        mean.longitude7 += kTurn7;
    return mean;
}

// The latitude and the longitude may come from different fields. Only fields of both kinds
// together count as a position.
bool hasLatitudeAndLongitude(const QList<TreeFieldDef> &defs, bool measureFields)
{
    bool latitude = false, longitude = false;
    for (const TreeFieldDef &def : defs) {
        const int kind = gpsKindOf(def, measureFields);
        latitude = latitude || kind == kLatitudeKind;
        longitude = longitude || kind == kLongitudeKind;
    }
    return latitude && longitude;
}

// The figures as the plots table gives them: 4 decimals.
double rounded4(double value)
{
    // Example: 12.34567 becomes 123456.7, is rounded to 123457, and gives 12.3457.
    return std::round(value * 1e4) / 1e4;
}

QString plotKey(int source, const QString &batch, const QString &lot)
{
    // The unit separator keeps batch "a" with lot "bc" apart from batch "ab" with lot "c".
    return QString::number(source) + u'\x1f' + batch + u'\x1f' + lot;
}

} // namespace

// Each attribute name appended here must line up with the values appended to each point below, in
// the same order. The volume column is dropped from both when the estimate has no volume.
StandPlotLayer standPlotLayer(const QList<StandSource> &sources, const StandEstimate &estimate, Hemisphere hemisphere)
{
    StandPlotLayer layer;
    MapPoints &points = layer.points;
    points.ok = true;
    for (const StandSource &source : sources)
        layer.sourceNames.append(QFileInfo(source.name).fileName());
    const bool volume = estimate.total.hasVolume;
    for (const char16_t *name : {kPlotNumberAttribute, kPlotTransferAttribute, kPlotBatchAttribute, kPlotLotAttribute,
                                 kPlotTreesAttribute, kPlotStemsAttribute, kPlotBasalAreaAttribute, kPlotVolumeAttribute,
                                 kPlotPositionAttribute}) {
        if (name == kPlotVolumeAttribute && !volume)
            continue;
        points.attributeNames.append(QString::fromUtf16(name));
        // These are plain attributes and are given GPS kind -1, neither the latitude kind nor the
        // longitude kind.
        points.attributeGpsKinds.append(-1);
    }
    points.wholeNumberAttributes = {QString::fromUtf16(kPlotNumberAttribute),
                                    QString::fromUtf16(kPlotTreesAttribute)};
    // This flag is set when any source has both a latitude and a longitude, in its lot fields or
    // its measure fields. noPlotPositionMessage uses it to choose its message.
    for (const StandSource &source : sources)
        points.hasPositionFields = points.hasPositionFields
                                   || hasLatitudeAndLongitude(source.trees.lotFields, false)
                                   || hasLatitudeAndLongitude(source.trees.measureFields, true);

    // The tree records of each plot, found by the keys the estimate groups them by.
    QHash<QString, int> plotIndex;
    for (int p = 0; p < estimate.plots.size(); ++p) {
        const StandPlot &plot = estimate.plots[p];
        plotIndex.insert(plotKey(plot.source, plot.batch, plot.lot), p);
    }
    QList<QList<const TreeRecord *>> plotTrees(estimate.plots.size());
    for (int s = 0; s < sources.size(); ++s)
        for (const TreeRecord &tree : sources[s].trees.trees) {
            // Tree keys are trimmed before the lookup. A tree whose key names no plot of the
            // estimate is not used for any point.
            const int p = plotIndex.value(plotKey(s, tree.batchKey.trimmed(), tree.lotKey.trimmed()), -1);
            if (p >= 0)
                plotTrees[p].append(&tree);
        }

    for (int p = 0; p < estimate.plots.size(); ++p) {
        const StandPlot &plot = estimate.plots[p];
        // A plot whose source index lies outside the sources gets no point and is not counted.
        if (plot.source < 0 || plot.source >= sources.size())
            continue;
        const TransferTrees &trees = sources[plot.source].trees;
        // A lotRecord of -1, or one past the transfer's lots, means there is no lot position to
        // read.
        const TreeRecordValues *lot =
            plot.lotRecord >= 0 && plot.lotRecord < trees.lots.size() ? &trees.lots[plot.lotRecord] : nullptr;
        QList<CoordinateProblem> problems;
        std::optional<MapPosition> where;
        bool fromLot = false;
        // A position on the lot record comes first. fromLot is set only when that record actually
        // gave a position.
        if (lot) {
            where = readRecordPosition(trees.lotFields, lot->values, false, hemisphere, lot->line, &problems)
                        .position;
            fromLot = where.has_value();
        }
        // Trees without a readable position are skipped, and the plot takes the mean of the rest.
        if (!where) {
            QList<MapPosition> treePositions;
            for (const TreeRecord *tree : plotTrees[p])
                if (const std::optional<MapPosition> own =
                        readRecordPosition(trees.measureFields, tree->values, true, hemisphere, tree->line, &problems)
                            .position)
                    treePositions.append(*own);
            if (!treePositions.isEmpty())
                where = meanPosition(treePositions);
        }
        // problemSources grows in step with points.problems, so describeStandPlotLayer can give
        // each problem the name of its transfer.
        for (const CoordinateProblem &problem : std::as_const(problems)) {
            points.problems.append(problem);
            layer.problemSources.append(plot.source);
        }
        if (!where) {
            // A plot with no position from its lot or from its trees is counted here but gets no
            // point.
            ++points.withoutPosition;
            continue;
        }
        // The batch's header: the one above the lot record, else the first tree's.
        int header = -1;
        if (lot) {
            // The loop stops at the first header at or after the lot's line, so headers are taken
            // in line order, and the last one before the lot wins.
            for (int h = 0; h < trees.headers.size() && trees.headers[h].line < lot->line; ++h)
                header = h;
        } else if (!plotTrees[p].isEmpty()) {
            header = plotTrees[p].first()->header;
        }
        QString title = header >= 0 ? mapBatchTitle(trees, header) : QString();
        if (title.isEmpty())
            title = plot.batch;
        // With several transfers, the transfer's file name tells apart batches that share a title.
        if (sources.size() > 1)
            title = layer.sourceNames[plot.source] + QStringLiteral(": ") + title;

        MapPoint point;
        point.latitude7 = where->latitude7;
        point.longitude7 = where->longitude7;
        // The point number is the plot's 1-based place in estimate.plots, the same as its first
        // attribute.
        point.treeNumber = p + 1;
        // The source index in the batch key keeps equal batch names from different transfers
        // apart.
        point.batchKey = QString::number(plot.source) + u'\x1f' + plot.batch;
        point.lotKey = plot.lot;
        point.batchTitle = title;
        point.source = fromLot ? PositionSource::Lot : PositionSource::Tree;
        point.attributes << double(p + 1) << layer.sourceNames[plot.source] << plot.batch << plot.lot
                         << double(plot.trees) << rounded4(plot.total.stemsHa) << rounded4(plot.total.basalAreaHa);
        if (volume)
            point.attributes << rounded4(plot.total.volumeHa);
        point.attributes << (fromLot ? QStringLiteral("lot") : QStringLiteral("trees"));
        points.points.append(point);
        ++points.pointCount;
    }
    return layer;
}

QStringList describeStandPlotLayer(const StandPlotLayer &layer, Language language)
{
    const StringTable &strings = StringTable::builtIn();
    QStringList lines;
    for (qsizetype i = 0; i < layer.points.problems.size(); ++i) {
        const CoordinateProblem &problem = layer.points.problems[i];
        const StringId id = problem.axis == CoordinateAxis::Latitude ? Msg::LatitudeOutOfRange : Msg::LongitudeOutOfRange;
        // problemSources.value(i) falls back to 0 when no source index was recorded for a problem.
        QString line = strings.text(language, id).arg(problem.line).arg(problem.value);
        if (layer.sourceNames.size() > 1)
            line = layer.sourceNames.value(layer.problemSources.value(i)) + QStringLiteral(": ") + line;
        lines.append(line);
    }
    lines.append(strings.text(language, Msg::StandPlotPointCount)
                     .arg(layer.points.pointCount)
                     .arg(layer.points.withoutPosition));
    return lines;
}

QString noPlotPositionMessage(const StandPlotLayer &layer, Language language)
{
    // With position fields present, the message says that no plot had a position; without them, it
    // says that the transfers have no position fields.
    return StringTable::builtIn().text(language, layer.points.hasPositionFields ? Msg::StandNoPlotWithPosition
                                                                                       : Msg::NoPositionFields);
}

} // namespace tablovane
