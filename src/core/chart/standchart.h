// What the charts of a stand show, without any drawing: trees counted per
// diameter class and group, with totals, and the pairs of a scatter of a
// second field over the diameter.
#pragma once

#include "transfer/transfertrees.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace tablovane {

// The measured trees of a transfer, ready for charting.
struct ChartSource
{
    bool ok = false;
    QString message; // why the transfer could not be read (string table text)
    TransferTrees trees;
};
// A transfer the table conversion refuses is refused here with the same message.
ChartSource loadChartSource(QByteArrayView transfer, int languageOffset);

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

// The first DIA or MDIA measure field, else the first numeric one; kNoField when none.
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
    QList<ScatterPoint> scatter;
    QString diameterName, groupName, yName;

    int classToMm(int classIndex) const { return classFromMm[classIndex] + classWidthMm; }
};

// Diameters are read in millimetres, decimals as written; a field whose
// unit is "cm" is converted. A class runs from its lower limit (a multiple
// of the class width) up to, not including, the next one.
ChartTable computeChart(const TransferTrees &trees, const ChartOptions &options);

// The labels shown for the groups: the empty group is "No value", a chart
// without grouping has the one group "Trees".
QStringList chartGroupLabels(const ChartTable &table, int languageOffset);

// The counts as tab-separated text: the header class_from_mm, class_to_mm,
// the group labels and total; one line per class; a last line "total" with
// the totals per group.
QString chartTableText(const ChartTable &table, int languageOffset);

} // namespace tablovane
