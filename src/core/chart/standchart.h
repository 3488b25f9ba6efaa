// What the charts of a stand show, without any drawing: trees counted per
// diameter class and group, with totals, and the pairs of a scatter of a
// second field over the diameter.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/transfer/transfertrees.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace tablovane {

// The measured trees of a transfer, ready for charting.
struct ChartSource
{
    bool ok = false;
    Failure failure; // why the transfer could not be read
    TransferTrees trees;
};
// A transfer the table conversion refuses is refused here with the same failure.
ChartSource loadChartSource(QByteArrayView transfer, Language language);

// The trees a chart counts: kept whole, or left in the transfer's bytes
// and read again each time a chart is made, so that a window can chart a
// season's transfer without holding every tree. Either way the batch and
// lot keys are gathered once, when first asked for.
class ChartTrees
{
public:
    explicit ChartTrees(TransferTrees trees);
    // `transfer` is the received bytes without the DC3; it is shared, not copied.
    ChartTrees(QByteArray transfer, Language language);

    // The definitions (and, when kept whole, the headers, lots and trees).
    const TransferTrees &definitions() const { return m_trees; }
    // Every tree in the order of the transfer.
    void forEachTree(const std::function<void(const TreeRecord &)> &visit) const;
    // See chartBatches and chartLots.
    QStringList batches() const;
    QStringList lots(const QString &batch) const;

private:
    // Each batch and lot key pair once, trimmed, in the order they first
    // appear; gathered at the first question.
    const QList<std::pair<QString, QString>> &keyPairs() const;

    TransferTrees m_trees;
    QByteArray m_transfer;
    bool m_streamed = false;
    Language m_language = Language::Finnish;
    mutable bool m_keysGathered = false;
    mutable QList<std::pair<QString, QString>> m_keys;
};

// loadChartSource for a window: the same verdict, the trees left in the bytes.
struct StreamedChartSource
{
    bool ok = false;
    Failure failure;
    ChartTrees trees{TransferTrees()};
};
StreamedChartSource loadStreamedChartSource(const QByteArray &transfer, Language language);

inline constexpr int kNoField = -1;

struct ChartOptions
{
    int diameterField = kNoField; // index into the measure fields
    int groupField = kNoField;    // kNoField: all trees in one group
    int yField = kNoField;        // kNoField: no scatter
    int classWidthMm = 20;
    QString batch;                // empty: every batch; else the batch key
    QString lot;                  // empty: every lot; else the lot key
};

// The first DIA or MDIA measure field; kNoField when there is none (then the
// user chooses the field: another number is no diameter by itself).
int defaultDiameterField(const TransferTrees &trees);
// The first measure field with a value list (the species, as a rule); kNoField when none.
int defaultGroupField(const TransferTrees &trees);
// The options a chart starts with: the default fields, 2 cm classes, no filter.
ChartOptions defaultChartOptions(const TransferTrees &trees);

// Measure fields that hold numbers (a diameter or the second field of a scatter).
QList<int> numericMeasureFields(const TransferTrees &trees);
// The batch keys, and the lot keys (of one batch, or of all when `batch` is
// empty), in the order they first appear.
QStringList chartBatches(const TransferTrees &trees);
QStringList chartLots(const TransferTrees &trees, const QString &batch);

// A measure field by its name (case-insensitive) or its number from 1; kNoField when none matches.
int findMeasureField(const TransferTrees &trees, const QString &nameOrNumber);

// Limits that keep a chart quick and readable whatever the transfer holds:
// no tree is 3 m thick, so a larger diameter is a typing or unit error and
// is left out; a class width that would give more classes is raised; a
// grouping field with more values than a legend can show is not used.
inline constexpr double kLargestDiameterMm = 3000;
inline constexpr int kMostClasses = 200;
inline constexpr int kMostGroups = 30;

// A diameter above kLargestDiameterMm, with the tree's line in the file.
struct LeftOutDiameter
{
    int line = 0;
    QString value; // as written in the transfer
    double diameterMm = 0;
};

struct ScatterPoint
{
    double diameterMm = 0;
    double y = 0;
    int group = 0; // index into ChartTable::groups
};

struct ChartTable
{
    int classWidthMm = 20;
    QList<int> classFromMm;     // lower limits, one per class, contiguous
    QStringList groups;         // group labels; an empty label for trees without a value
    bool grouped = false;       // false: one group holding every tree
    QList<QList<int>> counts;   // [class][group]
    QList<int> classTotals;
    QList<int> groupTotals;
    int total = 0;
    int withoutDiameter = 0;    // trees that passed the filters but have no diameter
    QList<LeftOutDiameter> leftOut; // diameters above kLargestDiameterMm, in file order
    int requestedWidthMm = 20;  // the width asked for; classWidthMm is larger when it was raised
    int ungroupedValues = 0;    // the grouping field's values when there were too many to group by
    QList<ScatterPoint> scatter;
    QString diameterName, groupName, yName;

    int classToMm(int classIndex) const { return classFromMm[classIndex] + classWidthMm; }
    // Every tree that passed the filters, counted or not.
    int treeCount() const { return total + withoutDiameter + int(leftOut.size()); }
};

// Diameters are read in millimetres, decimals as written; a field whose
// unit is "cm" is converted. A class runs from its lower limit (a multiple
// of the class width) up to, not including, the next one.
ChartTable computeChart(const TransferTrees &trees, const ChartOptions &options);
ChartTable computeChart(const ChartTrees &trees, const ChartOptions &options);

// A class width, from the one asked for, that gives at most kMostClasses
// classes from `lowestMm` to `highestMm`: the asked width itself, or the
// smallest round width (1, 2, 5, 10, 20, 25, 50, 100 ... mm) that does.
int boundedClassWidth(int requestedMm, double lowestMm, double highestMm);

// What the chart left out or changed, one line each, for the window and the
// tool alike: the diameters above the limit with their lines (the first ten,
// then how many more), a class width that was raised, a grouping field with
// too many values.
QStringList chartNotes(const ChartTable &table, Language language);

// The labels shown for the groups: the empty group is "No value", a chart
// without grouping has the one group "Trees".
QStringList chartGroupLabels(const ChartTable &table, Language language);

// The counts as tab-separated text: the header class_from_mm, class_to_mm,
// the group labels and total; one line per class; a last line "total" with
// the totals per group.
QString chartTableText(const ChartTable &table, Language language);

} // namespace tablovane
