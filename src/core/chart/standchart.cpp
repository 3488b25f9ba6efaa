// Counting trees per diameter class and group, and the scatter pairs.
#include "standchart.h"

#include "common/fields.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "transfer/plainnumber.h"
#include "transfer/transferconversion.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace tablovane {

namespace {

bool isNumericMeasure(const TreeFieldDef &def)
{
    if (def.hasValueList())
        return false;
    const int code = def.typeCode;
    if (code == fieldcode::Number || code == fieldcode::Diameter || code == fieldcode::MeanDiameter
        || code == fieldcode::Entry || code >= fieldcode::FirstCalculated)
        return true;
    const int kind = gpsKindOf(def, true);
    return kind == 3 || kind == 4 || kind == 5; // satellites, HDOP, altitude
}

// A measurement in the field's own unit; 0 for an empty or non-numeric value,
// which the tables also leave empty.
double measureValue(const TreeRecord &tree, int field)
{
    if (field < 0 || field >= tree.values.size())
        return 0;
    return readNumber(tree.values[field]);
}

double diameterMm(const TreeFieldDef &def, double value)
{
    if (def.unit.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0)
        return value * 10;
    return value;
}

QString groupValue(const TransferTrees &trees, const TreeRecord &tree, int field)
{
    if (field < 0 || field >= trees.measureFields.size() || field >= tree.values.size())
        return {};
    const TreeFieldDef &def = trees.measureFields[field];
    const QString &raw = tree.values[field];
    if (def.hasValueList())
        return readNumber(raw) > 0 ? transferListEntry(def, raw).trimmed() : QString();
    return readNumber(raw) != 0 ? raw.trimmed() : QString();
}

bool passes(const TreeRecord &tree, const ChartOptions &options)
{
    if (!options.batch.isEmpty() && tree.batchKey.trimmed() != options.batch)
        return false;
    if (!options.lot.isEmpty() && tree.lotKey.trimmed() != options.lot)
        return false;
    return true;
}

} // namespace

ChartSource loadChartSource(QByteArrayView transfer, int languageOffset)
{
    ChartSource source;
    const TransferConversion conversion =
        convertTransfer(transfer, TransferLayout::Flat, languageOffset, QStringLiteral("yyyy-MM-dd"));
    if (!conversion.ok()) {
        source.message = conversion.message;
        return source;
    }
    source.ok = true;
    source.trees = readTransferTrees(transfer, languageOffset);
    return source;
}

int defaultDiameterField(const TransferTrees &trees)
{
    for (int i = 0; i < trees.measureFields.size(); ++i) {
        const int code = trees.measureFields[i].typeCode;
        if (code == fieldcode::Diameter || code == fieldcode::MeanDiameter)
            return i;
    }
    const QList<int> numeric = numericMeasureFields(trees);
    return numeric.isEmpty() ? kNoField : numeric.first();
}

int defaultGroupField(const TransferTrees &trees)
{
    for (int i = 0; i < trees.measureFields.size(); ++i)
        if (trees.measureFields[i].hasValueList())
            return i;
    return kNoField;
}

ChartOptions defaultChartOptions(const TransferTrees &trees)
{
    ChartOptions options;
    options.diameterField = defaultDiameterField(trees);
    options.groupField = defaultGroupField(trees);
    return options;
}

QList<int> numericMeasureFields(const TransferTrees &trees)
{
    QList<int> fields;
    for (int i = 0; i < trees.measureFields.size(); ++i)
        if (isNumericMeasure(trees.measureFields[i]))
            fields.append(i);
    return fields;
}

QStringList chartBatches(const TransferTrees &trees)
{
    QStringList keys;
    for (const TreeRecord &tree : trees.trees)
        if (!keys.contains(tree.batchKey.trimmed()))
            keys.append(tree.batchKey.trimmed());
    return keys;
}

QStringList chartLots(const TransferTrees &trees, const QString &batch)
{
    QStringList keys;
    for (const TreeRecord &tree : trees.trees) {
        if (!batch.isEmpty() && tree.batchKey.trimmed() != batch)
            continue;
        if (!keys.contains(tree.lotKey.trimmed()))
            keys.append(tree.lotKey.trimmed());
    }
    return keys;
}

int findMeasureField(const TransferTrees &trees, const QString &nameOrNumber)
{
    const QString wanted = nameOrNumber.trimmed();
    for (int i = 0; i < trees.measureFields.size(); ++i)
        if (trees.measureFields[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= trees.measureFields.size())
        return number - 1;
    return kNoField;
}

ChartTable computeChart(const TransferTrees &trees, const ChartOptions &options)
{
    ChartTable table;
    table.classWidthMm = std::max(1, options.classWidthMm);
    const bool hasDiameter = options.diameterField >= 0 && options.diameterField < trees.measureFields.size();
    table.grouped = options.groupField >= 0 && options.groupField < trees.measureFields.size();
    const bool hasY = options.yField >= 0 && options.yField < trees.measureFields.size();
    if (hasDiameter)
        table.diameterName = trees.measureFields[options.diameterField].name;
    if (table.grouped)
        table.groupName = trees.measureFields[options.groupField].name;
    if (hasY) {
        const TreeFieldDef &y = trees.measureFields[options.yField];
        table.yName = y.unit.isEmpty() ? y.name : QStringLiteral("%1 (%2)").arg(y.name, y.unit);
    }

    struct Counted
    {
        double diameter;
        QString group;
        double y;
    };
    QList<Counted> counted;
    for (const TreeRecord &tree : trees.trees) {
        if (!passes(tree, options))
            continue;
        const double diameter =
            hasDiameter ? diameterMm(trees.measureFields[options.diameterField],
                                     measureValue(tree, options.diameterField))
                        : 0;
        if (!(diameter > 0) || !std::isfinite(diameter)) {
            ++table.withoutDiameter;
            continue;
        }
        counted.append({diameter, table.grouped ? groupValue(trees, tree, options.groupField) : QString(),
                        hasY ? measureValue(tree, options.yField) : 0});
    }

    // Groups: a value list in its own order, other values in numeric or
    // text order; trees without a value last.
    QStringList present;
    bool noValue = false;
    for (const Counted &c : counted) {
        if (c.group.isEmpty())
            noValue = true;
        else if (!present.contains(c.group))
            present.append(c.group);
    }
    if (table.grouped && trees.measureFields[options.groupField].hasValueList()) {
        for (const QString &entry : trees.measureFields[options.groupField].valueList)
            if (present.contains(entry.trimmed()) && !table.groups.contains(entry.trimmed()))
                table.groups.append(entry.trimmed());
    } else {
        table.groups = present;
        const bool allNumbers = std::all_of(present.begin(), present.end(),
                                            [](const QString &g) { return parsePlainNumber(g).ok; });
        std::sort(table.groups.begin(), table.groups.end(), [allNumbers](const QString &a, const QString &b) {
            return allNumbers ? parsePlainNumber(a).value < parsePlainNumber(b).value : a < b;
        });
    }
    if (noValue || table.groups.isEmpty())
        table.groups.append(QString());
    QHash<QString, int> groupIndex;
    for (int g = 0; g < table.groups.size(); ++g)
        groupIndex.insert(table.groups[g], g);

    const int width = table.classWidthMm;
    auto classOf = [width](double diameter) {
        // A tiny allowance keeps 40.0 from falling to 39.99999 by rounding.
        return static_cast<int>(std::floor(diameter / width + 1e-9)) * width;
    };
    if (!counted.isEmpty()) {
        int lowest = classOf(counted.first().diameter);
        int highest = lowest;
        for (const Counted &c : counted) {
            lowest = std::min(lowest, classOf(c.diameter));
            highest = std::max(highest, classOf(c.diameter));
        }
        for (int from = lowest; from <= highest; from += width)
            table.classFromMm.append(from);
    }
    table.counts = QList<QList<int>>(table.classFromMm.size(), QList<int>(table.groups.size(), 0));
    table.classTotals = QList<int>(table.classFromMm.size(), 0);
    table.groupTotals = QList<int>(table.groups.size(), 0);
    for (const Counted &c : counted) {
        const int cls = (classOf(c.diameter) - table.classFromMm.first()) / width;
        const int group = groupIndex.value(c.group);
        ++table.counts[cls][group];
        ++table.classTotals[cls];
        ++table.groupTotals[group];
        ++table.total;
        if (hasY && c.y != 0 && std::isfinite(c.y))
            table.scatter.append({c.diameter, c.y, group});
    }
    return table;
}

QStringList chartGroupLabels(const ChartTable &table, int languageOffset)
{
    const StringTable &strings = StringTable::builtIn();
    QStringList labels;
    for (const QString &group : table.groups)
        labels.append(!table.grouped ? strings.text(languageOffset, Msg::Trees)
                      : group.isEmpty() ? strings.text(languageOffset, Msg::NoValue)
                                        : group);
    return labels;
}

QString chartTableText(const ChartTable &table, int languageOffset)
{
    const QStringList labels = chartGroupLabels(table, languageOffset);
    QString text = QStringLiteral("class_from_mm\tclass_to_mm\t") + labels.join(u'\t') + QStringLiteral("\ttotal\n");
    for (int c = 0; c < table.classFromMm.size(); ++c) {
        text += QString::number(table.classFromMm[c]) + u'\t' + QString::number(table.classToMm(c));
        for (int count : table.counts[c])
            text += u'\t' + QString::number(count);
        text += u'\t' + QString::number(table.classTotals[c]) + u'\n';
    }
    text += QStringLiteral("total\t");
    for (int count : table.groupTotals)
        text += u'\t' + QString::number(count);
    text += u'\t' + QString::number(table.total) + u'\n';
    return text;
}

} // namespace tablovane
