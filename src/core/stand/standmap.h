// The plots of a stand as a map layer: one point per plot where its lot
// or its trees were positioned, carrying the plot's per-hectare figures,
// written by the same map writers as the trees (GeoJSON, GPX, KML).
#pragma once

#include "core/i18n/language.h"
#include "core/map/mapfiles.h"
#include "core/map/mappoints.h"
#include "core/stand/standestimate.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tablovane {

// The attributes of a plot point, in this order; the volume only when the
// estimate gives one for every species.
inline constexpr char16_t kPlotNumberAttribute[] = u"plot";
inline constexpr char16_t kPlotTransferAttribute[] = u"transfer";
inline constexpr char16_t kPlotBatchAttribute[] = u"batch";
inline constexpr char16_t kPlotLotAttribute[] = u"lot";
inline constexpr char16_t kPlotTreesAttribute[] = u"trees";
inline constexpr char16_t kPlotStemsAttribute[] = u"stems_ha";
inline constexpr char16_t kPlotBasalAreaAttribute[] = u"basal_area_m2_ha";
inline constexpr char16_t kPlotVolumeAttribute[] = u"volume_m3_ha";
inline constexpr char16_t kPlotPositionAttribute[] = u"position_from";

struct StandPlotLayer
{
    // One point per plot with a position, named by the plot's number in
    // the estimate; withoutPosition counts the plots without one.
    MapPoints points;
    // The transfer of each of points.problems.
    QList<int> problemSources;
    QStringList sourceNames;
};

// Where each plot of `estimate` lies: its lot record's position, else the
// mean of the positions of the trees recorded on it (the trees' own
// latitude and longitude; a latitude and longitude both 0 are none, as in
// the tree layer). The figures are those of the plots table, rounded to 4
// decimals.
StandPlotLayer standPlotLayer(const QList<StandSource> &sources, const StandEstimate &estimate, Hemisphere hemisphere);

// The lines about a layer: one per latitude or longitude out of range
// (with its transfer's name when there are several) and the count line.
QStringList describeStandPlotLayer(const StandPlotLayer &layer, Language language);
// Why no file is written when no plot has a position.
QString noPlotPositionMessage(const StandPlotLayer &layer, Language language);

} // namespace tablovane
