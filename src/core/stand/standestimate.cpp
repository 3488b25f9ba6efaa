// The stand estimate: plots, trees, height curves and the per-hectare
// figures with their sampling statistics.
#include "core/stand/standestimate.h"

#include "core/chart/standchart.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"
#include "core/transfer/plainnumber.h"
#include "core/transfer/transferconversion.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tablovane {

namespace {

// Heights at or below breast height cannot enter the curve, which takes the root of h - 1.3.
constexpr double kBreastHeightM = 1.3;
// The fewest (diameter, height) pairs a curve is fitted from; fewer gives no curve.
constexpr int kFewestHeights = 3;

// The fields of one transfer the estimate reads.
struct SourceFields
{
    int diameter = kNoField;
    int species = kNoField;
    int height = kNoField;
    int lotField = kNoField; // the plot's radius or area
};

// A name match, ignoring case, wins over a number. A number counts from 1, so "2" gives field
// index 1 unless some field is named "2". Anything else gives kNoField.
int findLotField(const TransferTrees &trees, const QString &nameOrNumber)
{
    const QString wanted = nameOrNumber.trimmed();
    for (int i = 0; i < trees.lotFields.size(); ++i)
        if (trees.lotFields[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= trees.lotFields.size())
        return number - 1;
    return kNoField;
}

// The first field typed as diameter or as mean diameter, in field order; kNoField when there is
// none.
int firstDiameterField(const TransferTrees &trees)
{
    for (int i = 0; i < trees.measureFields.size(); ++i) {
        const int code = trees.measureFields[i].typeCode;
        if (code == fieldcode::Diameter || code == fieldcode::MeanDiameter)
            return i;
    }
    return kNoField;
}

double fieldValue(const TreeRecord &tree, int field)
{
    // An index outside the tree's values reads as 0, which the caller then treats as no diameter
    // or no height.
    return field >= 0 && field < tree.values.size() ? readNumber(tree.values[field]) : 0.0;
}

// A diameter in millimetres; a field in centimetres is converted, as the
// charts do.
double diameterMm(const TreeFieldDef &def, double value)
{
    // Any unit other than "cm" is taken as millimetres, so 25 cm gives 250 while 250 mm stays 250.
    return def.unit.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0 ? value * 10 : value;
}

// A height in metres; a field in decimetres or centimetres is converted.
double heightM(const TreeFieldDef &def, double value)
{
    if (def.unit.compare(QLatin1String("dm"), Qt::CaseInsensitive) == 0)
        return value / 10;
    if (def.unit.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0)
        return value / 100;
    return value;
}

// A value-list field gives its entry only for a positive code. A plain field gives its text only
// when it does not read as 0. An empty label, an out-of-range field or tree, or a missing field
// gives the kNoSpecies label.
QString speciesOf(const TransferTrees &trees, const TreeRecord &tree, int field)
{
    if (field < 0 || field >= trees.measureFields.size() || field >= tree.values.size())
        return QString::fromUtf16(kNoSpecies);
    const TreeFieldDef &def = trees.measureFields[field];
    const QString &raw = tree.values[field];
    QString label;
    if (def.hasValueList())
        label = readNumber(raw) > 0 ? transferListEntry(def, raw).trimmed() : QString();
    else
        label = readNumber(raw) != 0 ? raw.trimmed() : QString();
    return label.isEmpty() ? QString::fromUtf16(kNoSpecies) : label;
}

// Least squares of d / sqrt(h - 1.3) = a + b d over (d cm, h m) pairs.
std::optional<HeightCurve> fitCurve(const QList<std::pair<double, double>> &pairs)
{
    // Fits y = a + b d by least squares, with y = d / sqrt(h - 1.3). Callers pass only heights
    // above 1.3 m, so the root stays real and nonzero.
    if (pairs.size() < kFewestHeights)
        return std::nullopt;
    double sx = 0, sy = 0;
    for (const auto &[d, h] : pairs) {
        sx += d;
        sy += d / std::sqrt(h - kBreastHeightM);
    }
    const double n = double(pairs.size());
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0;
    for (const auto &[d, h] : pairs) {
        const double y = d / std::sqrt(h - kBreastHeightM);
        sxx += (d - mx) * (d - mx);
        sxy += (d - mx) * (y - my);
    }
    // When every diameter is the same there is no slope to fit, so no curve is returned.
    if (!(sxx > 1e-12))
        return std::nullopt;
    HeightCurve curve;
    curve.b = sxy / sxx;
    curve.a = my - curve.b * mx;
    curve.heights = int(pairs.size());
    curve.ownFit = true;
    return curve;
}

// Four decimals, with negative zero written as plain zero so that rounded tiny negatives do not
// print a sign.
QString number4(double value)
{
    const QString text = QString::number(value, 'f', 4);
    return text == QLatin1String("-0.0000") ? QStringLiteral("0.0000") : text;
}

} // namespace

// Inverts the fit: h = 1.3 + d² / (a + b d)². With a = 1.5, b = 0.25 and d = 30 cm, the
// denominator is 9² = 81, 900/81 ≈ 11.1, and the height is about 12.4 m.
double HeightCurve::heightAt(double diameterCm) const
{
    const double denominator = a + b * diameterCm;
    return kBreastHeightM + diameterCm * diameterCm / (denominator * denominator);
}

// Each transfer is checked before it is read. The first failing transfer stops the load, and its
// name is added to the failure. On success the sources keep the input order.
Result<QList<StandSource>> loadStandSources(const QList<StandTransfer> &transfers, Language language)
{
    QList<StandSource> sources;
    for (const StandTransfer &transfer : transfers) {
        // The flat layout and the ISO date format are fixed here because only the check's failure
        // is used; its converted output is not kept.
        const TransferConversion conversion =
            checkTransfer(transfer.bytes, TransferLayout::Flat, language, QStringLiteral("yyyy-MM-dd"));
        if (!conversion.ok()) {
            Failure failure = conversion.failure;
            failure.addDetail(Message(Msg::StandInTransfer, {transfer.name}));
            return failure;
        }
        sources.append({transfer.name, readTransferTrees(transfer.bytes, language), transfer.bytes});
    }
    return sources;
}

// Field names rather than indexes are returned, because the options name fields and each transfer
// may order them differently. Either name stays empty when the transfer has no such field.
StandDefaultFields standDefaultFields(const TransferTrees &trees)
{
    StandDefaultFields fields;
    if (const int diameter = firstDiameterField(trees); diameter != kNoField)
        fields.diameter = trees.measureFields[diameter].name;
    if (const int species = defaultGroupField(trees); species != kNoField)
        fields.species = trees.measureFields[species].name;
    return fields;
}

Result<StandEstimate> estimateStand(const QList<StandSource> &sources, const StandOptions &options)
{
    StandEstimate estimate;
    estimate.options = options;
    // The design decides how each plot's area is found and whether trees are weighted by area or
    // by basal area factor.
    const bool angleCount = options.design == PlotDesign::AngleCount;
    const bool fieldDesign = options.design == PlotDesign::RadiusField || options.design == PlotDesign::AreaField;

    // The fields of every transfer.
    QList<SourceFields> fields;
    for (const StandSource &source : sources) {
        estimate.sourceNames.append(source.name);
        const TransferTrees &trees = source.trees;
        SourceFields f;
        // An empty option takes the fallback index. A named field missing from this transfer fails
        // the whole estimate, naming the field and the transfer.
        const auto measure = [&](const QString &name, int fallback, int *out) -> std::optional<Failure> {
            if (name.trimmed().isEmpty()) {
                *out = fallback;
                return std::nullopt;
            }
            *out = findMeasureField(trees, name);
            if (*out == kNoField)
                return Failure(Msg::NoSuchField, {name}).addDetail(Message(Msg::StandInTransfer, {source.name}));
            return std::nullopt;
        };
        if (auto failure = measure(options.diameterField, firstDiameterField(trees), &f.diameter))
            return *failure;
        // Without any diameter field, no tree of this transfer could be measured, so the estimate
        // stops.
        if (f.diameter == kNoField)
            return Failure(Msg::StandNoDiameterField).addDetail(Message(Msg::StandInTransfer, {source.name}));
        if (auto failure = measure(options.speciesField, defaultGroupField(trees), &f.species))
            return *failure;
        // Height has no fallback: unless a height field is named, the transfer has no measured
        // heights.
        if (auto failure = measure(options.heightField, kNoField, &f.height))
            return *failure;
        // Only the two field designs read a plot's radius or area from a lot field, which every
        // transfer must then have.
        if (fieldDesign) {
            f.lotField = findLotField(trees, options.plotField);
            if (f.lotField == kNoField)
                return Failure(Msg::StandNoSuchLotField, {options.plotField})
                    .addDetail(Message(Msg::StandInTransfer, {source.name}));
        }
        // The field names reported are those of the first transfer that has each field.
        if (estimate.diameterName.isEmpty())
            estimate.diameterName = trees.measureFields[f.diameter].name;
        if (estimate.speciesName.isEmpty() && f.species != kNoField)
            estimate.speciesName = trees.measureFields[f.species].name;
        if (estimate.heightName.isEmpty() && f.height != kNoField)
            estimate.heightName = trees.measureFields[f.height].name;
        fields.append(f);
    }

    // The plots in the order they first appear; a lot record without trees
    // is a plot of its own.
    struct PlotKey
    {
        int source;
        QString batch, lot;
        bool operator==(const PlotKey &) const = default;
    };
    QHash<QString, int> plotIndex;
    // Plots are keyed by transfer, batch and lot, joined with the unit separator. Equal lot keys
    // in different transfers or batches therefore stay separate plots.
    const auto keyText = [](const PlotKey &k) {
        return QString::number(k.source) + u'\x1f' + k.batch + u'\x1f' + k.lot;
    };
    // The lot record that gives a plot's radius or area.
    QList<int> plotLot;
    QList<QList<int>> treePlots(sources.size());
    for (int s = 0; s < sources.size(); ++s) {
        const TransferTrees &trees = sources[s].trees;
        // Marks each lot that some tree points at; those lots get their plot from their trees
        // instead of from the lot record.
        QList<bool> lotHasTrees(trees.lots.size(), false);
        for (const TreeRecord &tree : trees.trees)
            if (tree.lot >= 0 && tree.lot < lotHasTrees.size())
                lotHasTrees[tree.lot] = true;
        treePlots[s] = QList<int>(trees.trees.size(), -1);
        // Returns the plot for a key, creating it on first sight. The first record seen fixes the
        // plot's lot record and its place in the list, and plotLot grows in step with
        // estimate.plots.
        const auto plotFor = [&](const PlotKey &key, int lot) {
            const QString text = keyText(key);
            auto it = plotIndex.find(text);
            if (it != plotIndex.end())
                return it.value();
            StandPlot plot;
            plot.source = key.source;
            plot.batch = key.batch;
            plot.lot = key.lot;
            plot.lotRecord = lot;
            estimate.plots.append(plot);
            plotLot.append(lot);
            plotIndex.insert(text, int(estimate.plots.size()) - 1);
            return int(estimate.plots.size()) - 1;
        };
        qsizetype t = 0, l = 0;
        // Lot and tree records are merged by file line, so plots are numbered in the order they
        // first appear in the transfer.
        while (t < trees.trees.size() || l < trees.lots.size()) {
            const bool lotFirst =
                l < trees.lots.size() && (t >= trees.trees.size() || trees.lots[l].line < trees.trees[t].line);
            if (lotFirst) {
                // A lot without trees still forms a plot. Its lot key is its first value minus
                // one, so a first value of 4 gives lot "3".
                if (!lotHasTrees[l]) {
                    const TreeRecordValues &lot = trees.lots[l];
                    const qint64 number = readWholeNumber(lot.values.value(0));
                    plotFor({s, lot.key.trimmed(), QString::number(number - 1)}, int(l));
                }
                ++l;
            } else {
                const TreeRecord &tree = trees.trees[t];
                treePlots[s][t] = plotFor({s, tree.batchKey.trimmed(), tree.lotKey.trimmed()}, tree.lot);
                ++t;
            }
        }
    }

    // Each plot's area.
    QList<bool> plotUsable(estimate.plots.size(), true);
    double areaSum = 0;
    int areaCount = 0;
    for (int p = 0; p < estimate.plots.size(); ++p) {
        StandPlot &plot = estimate.plots[p];
        double area = 0;
        // Each design gives an area in m². Angle count leaves it 0, since its trees are weighted
        // by basal area factor instead.
        switch (options.design) {
        case PlotDesign::FixedArea:
            area = options.plotAreaM2;
            break;
        case PlotDesign::FixedRadius:
            // A radius of 12.62 m gives about 500 m².
            area = std::numbers::pi * options.plotRadiusM * options.plotRadiusM;
            break;
        case PlotDesign::RadiusField:
        case PlotDesign::AreaField: {
            const TransferTrees &trees = sources[plot.source].trees;
            const int lot = plotLot[p];
            const int field = fields[plot.source].lotField;
            // A missing lot record, or a value that does not read, gives 0, which makes the plot
            // unusable below.
            const double value = lot >= 0 && lot < trees.lots.size() ? readNumber(trees.lots[lot].values.value(field))
                                                                      : 0.0;
            area = options.design == PlotDesign::RadiusField ? std::numbers::pi * value * value : value;
            break;
        }
        case PlotDesign::AngleCount:
            break;
        }
        if (!angleCount) {
            // Only usable plots enter areaSum and areaCount, which later give the mean plot area
            // for the population size.
            if (area > 0 && std::isfinite(area)) {
                plot.areaM2 = area;
                areaSum += area;
                ++areaCount;
            } else {
                plotUsable[p] = false;
            }
        }
    }

    // The trees of the estimate, and those left out.
    QStringList present;
    for (int s = 0; s < sources.size(); ++s) {
        const TransferTrees &trees = sources[s].trees;
        const SourceFields &f = fields[s];
        for (int t = 0; t < trees.trees.size(); ++t) {
            const TreeRecord &record = trees.trees[t];
            const int p = treePlots[s][t];
            const double d = diameterMm(trees.measureFields[f.diameter], fieldValue(record, f.diameter));
            // The diameter is checked before the plot, so a tree lacking both is reported as
            // NoDiameter.
            if (!(d > 0) || !std::isfinite(d)) {
                estimate.leftOut.append({s, record.number, record.line, LeftOutReason::NoDiameter});
                continue;
            }
            if (!plotUsable[p]) {
                estimate.leftOut.append({s, record.number, record.line, LeftOutReason::NoPlotSize});
                continue;
            }
            StandTree tree;
            tree.source = s;
            tree.plot = p;
            tree.number = record.number;
            tree.line = record.line;
            tree.species = speciesOf(trees, record, f.species);
            tree.diameterMm = d;
            if (f.height != kNoField) {
                const double h = heightM(trees.measureFields[f.height], fieldValue(record, f.height));
                // A zero, negative or non-finite height counts as unmeasured, so a curve may
                // supply one later.
                if (h > 0 && std::isfinite(h))
                    tree.measuredHeightM = h;
            }
            const double dm = d / 1000.0;
            tree.basalAreaM2 = std::numbers::pi * dm * dm / 4.0;
            // The stems per hectare each tree stands for. For angle count this is BAF / g;
            // otherwise it is 10000 / plot area, so a 500 m² plot gives 20.
            tree.factorPerHa = angleCount ? options.baf / tree.basalAreaM2 : 10000.0 / estimate.plots[p].areaM2;
            // present keeps labels in order of first appearance, for sorting below.
            if (!present.contains(tree.species))
                present.append(tree.species);
            estimate.trees.append(tree);
        }
    }
    // A plot without an area whose trees were all left out is no plot; one
    // that never had trees stays, with nothing on it.
    {
        // Plots are compacted and trees re-pointed to the new indexes. Each kept tree lies on a
        // usable plot, and every usable plot is kept, so no kept tree gets -1.
        QList<int> newIndex(estimate.plots.size(), -1);
        QList<StandPlot> kept;
        QList<bool> hadTrees(estimate.plots.size(), false);
        for (int s = 0; s < sources.size(); ++s)
            for (int p : treePlots[s])
                if (p >= 0)
                    hadTrees[p] = true;
        for (int p = 0; p < estimate.plots.size(); ++p) {
            if (!plotUsable[p] && hadTrees[p])
                continue;
            newIndex[p] = int(kept.size());
            kept.append(estimate.plots[p]);
        }
        estimate.plots = kept;
        for (StandTree &tree : estimate.trees)
            tree.plot = newIndex[tree.plot];
    }

    // The species: the value lists' order, then labels no list holds, then
    // the trees without a species.
    QStringList listOrder;
    for (int s = 0; s < sources.size(); ++s) {
        const int field = fields[s].species;
        if (field == kNoField || !sources[s].trees.measureFields[field].hasValueList())
            continue;
        // Value-list entries are taken transfer by transfer, so the first transfer's list order
        // leads and later lists add only entries not yet seen.
        for (const QString &entry : sources[s].trees.measureFields[field].valueList)
            if (!listOrder.contains(entry.trimmed()))
                listOrder.append(entry.trimmed());
    }
    const QString none = QString::fromUtf16(kNoSpecies);
    // Only list entries that some kept tree carries become species.
    for (const QString &entry : listOrder)
        if (present.contains(entry))
            estimate.species.append(entry);
    QStringList others;
    for (const QString &label : present)
        if (!listOrder.contains(label) && label != none)
            others.append(label);
    // Labels outside every list sort numerically when every one reads as a plain number, putting
    // "10" after "9". Otherwise they sort by text, where "10" comes before "9".
    const bool allNumbers =
        std::all_of(others.begin(), others.end(), [](const QString &g) { return parsePlainNumber(g).ok; });
    std::sort(others.begin(), others.end(), [allNumbers](const QString &a, const QString &b) {
        return allNumbers ? parsePlainNumber(a).value < parsePlainNumber(b).value : a < b;
    });
    estimate.species += others;
    // The kNoSpecies label always comes last, after listed and unlisted species.
    if (present.contains(none))
        estimate.species.append(none);
    QHash<QString, int> speciesIndex;
    for (int i = 0; i < estimate.species.size(); ++i)
        speciesIndex.insert(estimate.species[i], i);

    // Height curves: per species, else the fit over all species.
    const bool haveHeightField = std::any_of(fields.begin(), fields.end(),
                                             [](const SourceFields &f) { return f.height != kNoField; });
    QList<QList<std::pair<double, double>>> speciesPairs(estimate.species.size());
    QList<std::pair<double, double>> allPairs;
    for (const StandTree &tree : estimate.trees) {
        // Every measured height is counted, but only those above breast height feed the curves.
        // Diameters enter in cm and heights in m.
        if (tree.measuredHeightM)
            ++estimate.heights;
        if (tree.measuredHeightM && *tree.measuredHeightM > kBreastHeightM) {
            const std::pair<double, double> pair{tree.diameterMm / 10.0, *tree.measuredHeightM};
            speciesPairs[speciesIndex.value(tree.species)].append(pair);
            allPairs.append(pair);
        }
    }
    for (const auto &pairs : speciesPairs)
        estimate.speciesHeights.append(int(pairs.size()));
    estimate.overallCurve = fitCurve(allPairs);
    QList<std::optional<HeightCurve>> speciesCurve(estimate.species.size());
    // Species curves exist only when the overall fit does. A species with too few pairs, or with
    // all diameters equal, takes the overall coefficients, keeping its own name and pair count
    // with ownFit false.
    if (estimate.overallCurve) {
        for (int i = 0; i < estimate.species.size(); ++i) {
            std::optional<HeightCurve> own = fitCurve(speciesPairs[i]);
            HeightCurve curve = own ? *own : *estimate.overallCurve;
            curve.ownFit = own.has_value();
            curve.heights = int(speciesPairs[i].size());
            curve.species = estimate.species[i];
            speciesCurve[i] = curve;
            estimate.curves.append(curve);
        }
    }

    // Heights, form factors and volumes of the trees.
    const bool anyFormFactor = options.formFactor.has_value() || !options.speciesFormFactors.isEmpty();
    QList<bool> speciesHasVolume(estimate.species.size(), true);
    for (StandTree &tree : estimate.trees) {
        const int species = speciesIndex.value(tree.species);
        // A measured height wins; otherwise the species curve gives one, if there is a curve. A
        // non-finite curve result counts as no height.
        if (tree.measuredHeightM)
            tree.heightM = tree.measuredHeightM;
        else if (speciesCurve[species])
            tree.heightM = speciesCurve[species]->heightAt(tree.diameterMm / 10.0);
        if (tree.heightM && !std::isfinite(*tree.heightM))
            tree.heightM.reset();
        // A species' own form factor overrides the general one, which may itself be absent.
        if (options.speciesFormFactors.contains(tree.species))
            tree.formFactor = options.speciesFormFactors.value(tree.species);
        else
            tree.formFactor = options.formFactor;
        // Volume = g × h × f. A 300 mm tree (g ≈ 0.0707 m²) with h = 20 m and f = 0.45 gives about
        // 0.636 m³. One tree without height or factor leaves its whole species without volume.
        if (tree.heightM && tree.formFactor)
            tree.volumeM3 = tree.basalAreaM2 * *tree.heightM * *tree.formFactor;
        else
            speciesHasVolume[species] = false;
    }
    if (!anyFormFactor)
        estimate.notes.append(Message(Msg::StandNoFormFactor));
    // The curve note is added only when a height field exists yet no overall curve could be fitted
    // and some tree lacks a measured height; it reports how many usable pairs there were.
    if (!haveHeightField)
        estimate.notes.append(Message(Msg::StandNoHeightField));
    else if (!estimate.overallCurve
             && std::any_of(estimate.trees.begin(), estimate.trees.end(),
                            [](const StandTree &tree) { return !tree.measuredHeightM; }))
        estimate.notes.append(Message(Msg::StandNoHeightCurve, {QString::number(allPairs.size())}));
    // With only per-species factors and no general one, each species lacking a factor of its own
    // gets a note.
    if (anyFormFactor)
        for (const QString &label : estimate.species)
            if (!options.speciesFormFactors.contains(label) && !options.formFactor)
                estimate.notes.append(Message(Msg::StandNoSpeciesFormFactor, {label}));
    if (estimate.plots.size() == 1)
        estimate.notes.append(Message(Msg::StandOnePlot));

    // The per-hectare figures of each plot.
    const int speciesCount = int(estimate.species.size());
    for (StandPlot &plot : estimate.plots)
        plot.perSpecies = QList<StandFigures>(speciesCount);
    struct Weighted
    {
        double basal = 0, basalHeight = 0;
        bool allHeights = true;
    };
    // One accumulator per species, plus a last one at index speciesCount for all trees together.
    QList<Weighted> lorey(speciesCount + 1);
    QList<int> speciesTrees(speciesCount, 0);
    for (const StandTree &tree : estimate.trees) {
        StandPlot &plot = estimate.plots[tree.plot];
        const int species = speciesIndex.value(tree.species);
        ++plot.trees;
        ++speciesTrees[species];
        // Each tree adds to its species' figures and to the plot total. Plots without trees keep
        // all figures at 0.
        for (StandFigures *figures : {&plot.perSpecies[species], &plot.total}) {
            figures->stemsHa += tree.factorPerHa;
            figures->basalAreaHa += tree.factorPerHa * tree.basalAreaM2;
            // A tree without volume adds 0 here; its species is already marked as having no
            // volume.
            figures->volumeHa += tree.volumeM3 ? tree.factorPerHa * *tree.volumeM3 : 0.0;
        }
        for (Weighted *w : {&lorey[species], &lorey[speciesCount]}) {
            w->basal += tree.factorPerHa * tree.basalAreaM2;
            // Lorey height is Σ(F g h) / Σ(F g). One tree without height marks the group, and then
            // no Lorey height is given for it.
            if (tree.heightM)
                w->basalHeight += tree.factorPerHa * tree.basalAreaM2 * *tree.heightM;
            else
                w->allHeights = false;
        }
    }

    // The stand: the statistics over all plots.
    if (!angleCount && options.standAreaHa > 0 && areaCount > 0)
        estimate.populationPlots = options.standAreaHa * 10000.0 / (areaSum / areaCount);
    // The total has volume only when there is at least one tree and every species has volume.
    const bool totalHasVolume =
        !estimate.trees.isEmpty() && std::all_of(speciesHasVolume.begin(), speciesHasVolume.end(), [](bool v) { return v; });
    // An index equal to speciesCount summarises all species together as the total row.
    const auto summarise = [&](int species) {
        StandSummaryRow row;
        row.species = species < speciesCount ? estimate.species[species] : QString();
        row.trees = species < speciesCount ? speciesTrees[species] : int(estimate.trees.size());
        row.hasVolume = species < speciesCount ? speciesHasVolume[species] : totalHasVolume;
        QList<double> stems, basal, volume;
        // Every plot contributes one value per figure, an empty plot contributing 0, so the
        // statistics run over all plots and a species absent from a plot lowers its mean.
        for (const StandPlot &plot : estimate.plots) {
            const StandFigures &f = species < speciesCount ? plot.perSpecies[species] : plot.total;
            stems.append(f.stemsHa);
            basal.append(f.basalAreaHa);
            volume.append(f.volumeHa);
        }
        // n is the population size, stand area over mean plot area: 5 ha with 500 m² plots gives
        // 100 plots.
        const double conf = options.confidencePct, target = options.targetErrorPct, n = estimate.populationPlots;
        row.stems = samplingStatistics(stems, conf, target, n);
        row.basalArea = samplingStatistics(basal, conf, target, n);
        if (row.hasVolume)
            row.volume = samplingStatistics(volume, conf, target, n);
        // Quadratic mean diameter from mean basal area G and stems N: dg = 100 √(4G / (πN)). G =
        // 30 m²/ha with N = 600 gives about 25.2 cm.
        if (row.stems.mean > 0)
            row.dgCm = 100.0 * std::sqrt(4.0 * row.basalArea.mean / (std::numbers::pi * row.stems.mean));
        const Weighted &w = lorey[species];
        if (w.allHeights && w.basal > 0)
            row.loreyHeightM = w.basalHeight / w.basal;
        // Stand totals scale the per-hectare means and the volume interval by the stand area.
        if (options.standAreaHa > 0) {
            row.stemsTotal = row.stems.mean * options.standAreaHa;
            row.basalAreaTotal = row.basalArea.mean * options.standAreaHa;
            row.volumeTotal = row.volume.mean * options.standAreaHa;
            row.volumeTotalLow = row.volume.ciLow * options.standAreaHa;
            row.volumeTotalHigh = row.volume.ciHigh * options.standAreaHa;
        }
        return row;
    };
    for (int i = 0; i < speciesCount; ++i)
        estimate.rows.append(summarise(i));
    estimate.total = summarise(speciesCount);
    return estimate;
}

QString standSummaryText(const StandEstimate &estimate)
{
    // One tab-separated header row, then one row per species and a closing "total" row, in the
    // species order of the estimate.
    QString text = QStringLiteral("species\tplots\tstems_ha\tstems_ha_se\tbasal_area_m2_ha\tbasal_area_m2_ha_se\tdg_cm\t"
                                  "lorey_height_m\tvolume_m3_ha\tvolume_m3_ha_se\tvolume_ci_low\tvolume_ci_high\t"
                                  "rel_error_pct\tplots_needed\n");
    const auto line = [&](const StandSummaryRow &row, const QString &label) {
        // An absent optional value, or a spread figure without hasSpread, prints as an empty cell,
        // so every row keeps its fourteen columns.
        const auto optional = [](const std::optional<double> &v) { return v ? number4(*v) : QString(); };
        const auto spread = [](const SamplingStatistics &s, double value) {
            return s.hasSpread ? number4(value) : QString();
        };
        const SamplingStatistics &error = row.errorFigure();
        QStringList cells{label,
                          QString::number(row.stems.plots),
                          number4(row.stems.mean),
                          spread(row.stems, row.stems.standardError),
                          number4(row.basalArea.mean),
                          spread(row.basalArea, row.basalArea.standardError),
                          optional(row.dgCm),
                          optional(row.loreyHeightM),
                          row.hasVolume ? number4(row.volume.mean) : QString(),
                          row.hasVolume ? spread(row.volume, row.volume.standardError) : QString(),
                          row.hasVolume ? spread(row.volume, row.volume.ciLow) : QString(),
                          row.hasVolume ? spread(row.volume, row.volume.ciHigh) : QString(),
                          error.hasRelative ? number4(error.relErrorPct) : QString(),
                          error.hasRelative ? QString::number(error.plotsNeeded) : QString()};
        // Tabs inside labels become spaces so that each row keeps its columns.
        for (QString &cell : cells)
            cell.replace(u'\t', u' ');
        text += cells.join(u'\t') + u'\n';
    };
    for (const StandSummaryRow &row : estimate.rows)
        line(row, row.species);
    line(estimate.total, QStringLiteral("total"));
    return text;
}

QString standPlotsText(const StandEstimate &estimate)
{
    // One row per kept plot, in plot order, with the plot's total figures.
    QString text = QStringLiteral("transfer\tbatch\tlot\ttrees\tstems_ha\tbasal_area_m2_ha\tvolume_m3_ha\n");
    for (const StandPlot &plot : estimate.plots) {
        QStringList cells{estimate.sourceNames.value(plot.source), plot.batch, plot.lot, QString::number(plot.trees),
                          number4(plot.total.stemsHa), number4(plot.total.basalAreaHa),
                          estimate.total.hasVolume ? number4(plot.total.volumeHa) : QString()};
        for (QString &cell : cells)
            cell.replace(u'\t', u' ');
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

Message leftOutMessage(const StandEstimate &estimate, const LeftOutTree &tree)
{
    // The message is chosen by the reason the tree was left out. It names the transfer, the tree's
    // line and the tree's number, in that order.
    const StringId id = tree.reason == LeftOutReason::NoDiameter ? Msg::StandTreeNoDiameter : Msg::StandTreeNoPlotSize;
    return Message(id, {estimate.sourceNames.value(tree.source), QString::number(tree.line), QString::number(tree.number)});
}

} // namespace tablovane
