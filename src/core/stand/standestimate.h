// How much wood stands on a stand, from the trees measured on sample plots:
// stems, basal area and volume per hectare per species, with their sampling
// errors. One or several transfers together make one stand; the window
// and the tool call estimateStand() and show its result.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/stand/samplingstatistics.h"
#include "core/transfer/transfertrees.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tablovane {

// How the plots were laid out.
enum class PlotDesign {
    FixedArea,   // plotAreaM2, the same for every plot
    FixedRadius, // plotRadiusM, area = pi r²
    RadiusField, // the lot field plotField holds each plot's radius (m)
    AreaField,   // the lot field plotField holds each plot's area (m²)
    AngleCount,  // relascope with basal area factor baf (m²/ha)
};

struct StandOptions
{
    PlotDesign design = PlotDesign::FixedArea;
    double plotAreaM2 = 0;
    double plotRadiusM = 0;
    QString plotField;
    double baf = 0;
    double standAreaHa = 0;          // 0: not given (no totals, no finite population correction)
    QString diameterField;           // empty: the first DIA or MDIA measure field
    QString speciesField;            // empty: the first measure field with a value list
    QString heightField;             // empty: no heights
    std::optional<double> formFactor;       // for every species
    QHash<QString, double> speciesFormFactors; // by species label; before formFactor
    double confidencePct = 95;
    double targetErrorPct = 10;
};

// The label of the trees without a species.
inline constexpr char16_t kNoSpecies[] = u"(none)";

// One transfer of the stand: a name to show (a file, an archive id) and its bytes.
struct StandTransfer
{
    QString name;
    QByteArray bytes;
};

// A transfer read for the estimate.
struct StandSource
{
    QString name;
    TransferTrees trees;
    QByteArray bytes; // the transfer as read, for the map of its trees
};

// Reads the transfers; a transfer the table conversion refuses is refused
// here with the same message (the transfer's name as a detail).
Result<QList<StandSource>> loadStandSources(const QList<StandTransfer> &transfers, Language language);

// Näslund's height curve h = 1.3 + d² / (a + b d)², d in cm, h in m.
struct HeightCurve
{
    QString species;       // empty for the fit over all species
    double a = 0, b = 0;
    int heights = 0;       // trees with a height above 1.3 m that it was fitted on
    bool ownFit = false;   // false: the species uses the fit over all species
    double heightAt(double diameterCm) const;
};

enum class LeftOutReason { NoDiameter, NoPlotSize };

struct StandTree
{
    int source = 0;        // index into the sources
    int plot = 0;          // index into StandEstimate::plots
    int number = 0;        // running number in its transfer
    int line = 0;          // line in its transfer
    QString species;
    double diameterMm = 0;
    std::optional<double> measuredHeightM;
    std::optional<double> heightM;   // measured, else the curve's; none without a curve
    double basalAreaM2 = 0;          // g = pi d² / 4
    double factorPerHa = 0;          // 10,000 / plot area, or BAF / g
    std::optional<double> formFactor;
    std::optional<double> volumeM3;  // g h f
};

struct LeftOutTree
{
    int source = 0;
    int number = 0;
    int line = 0;
    LeftOutReason reason = LeftOutReason::NoDiameter;
};

struct StandFigures
{
    double stemsHa = 0;
    double basalAreaHa = 0;
    double volumeHa = 0;
};

struct StandPlot
{
    int source = 0;
    QString batch, lot;
    int lotRecord = -1;              // its lot record in the transfer's lots; -1 when none
    double areaM2 = 0;               // 0 for angle-count plots
    int trees = 0;                   // trees of the estimate on it
    StandFigures total;
    QList<StandFigures> perSpecies;  // in the order of StandEstimate::species
};

// The stand figures of one species, or of all together.
struct StandSummaryRow
{
    QString species;                 // kNoSpecies for the trees without one; empty for the total
    int trees = 0;
    SamplingStatistics stems, basalArea, volume;
    bool hasVolume = false;
    std::optional<double> dgCm;      // quadratic mean diameter
    std::optional<double> loreyHeightM;
    // With a stand area: the totals (mean x area) and their intervals.
    double stemsTotal = 0, basalAreaTotal = 0, volumeTotal = 0;
    double volumeTotalLow = 0, volumeTotalHigh = 0;
    // The figure the relative error and the plots needed are of: the volume,
    // or the basal area when there is no volume.
    const SamplingStatistics &errorFigure() const { return hasVolume ? volume : basalArea; }
};

struct StandEstimate
{
    StandOptions options;
    QStringList sourceNames;
    QString diameterName, speciesName, heightName;
    QStringList species;              // the rows' order: value-list order, then kNoSpecies
    QList<StandSummaryRow> rows;      // one per species
    StandSummaryRow total;
    QList<StandPlot> plots;
    QList<StandTree> trees;
    QList<LeftOutTree> leftOut;
    QList<HeightCurve> curves;        // one per species with trees, in the rows' order
    std::optional<HeightCurve> overallCurve; // none with fewer than 3 heights in all
    int heights = 0;                  // trees with a measured height
    QList<int> speciesHeights;        // per species: heights above 1.3 m, the ones a curve is fitted on
    double populationPlots = 0;       // N, 0 when none
    QList<Message> notes;             // why figures are missing (no height curve, no form factor, one plot)
};

// The measure fields estimateStand() takes when none is named: the
// diameter and the species field of `trees` (empty when there is none).
struct StandDefaultFields
{
    QString diameter, species;
};
StandDefaultFields standDefaultFields(const TransferTrees &trees);

// The fields and the plot design are checked against the transfers: a
// field named that no transfer has, or a lot field the design needs, is a
// failure. A stand of no usable tree is not a failure (trees is empty).
Result<StandEstimate> estimateStand(const QList<StandSource> &sources, const StandOptions &options);

// Texts of the estimate: the summary table and the plot table as
// tab-separated text (a header line, one line per row, numbers with a dot
// and 4 decimals, an empty cell where a figure cannot be given), and a
// line for a tree left out.
QString standSummaryText(const StandEstimate &estimate);
QString standPlotsText(const StandEstimate &estimate);
Message leftOutMessage(const StandEstimate &estimate, const LeftOutTree &tree);

// The workbook: the summary, the plots, the trees and the height curves,
// one sheet each; written atomically.
Result<void> writeStandWorkbook(const StandEstimate &estimate, const QString &path, Language language);

} // namespace tablovane
