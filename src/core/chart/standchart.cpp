// Counting trees per diameter class and group, and the scatter pairs.
#include "core/chart/standchart.h"

#include "core/common/failure.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/plainnumber.h"
#include "core/transfer/transferconversion.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tablovane {

namespace {

bool isNumericMeasure(const TreeFieldDef &def)
{
    // A field with a value list never counts as numeric, whatever its type code.
    if (def.hasValueList())
        return false;
    const int code = def.typeCode;
    // Every type code from FirstCalculated upward counts as numeric, as do the listed codes below
    // it.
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
    // An index outside the tree's values, kNoField included, gives 0, the same as an empty value.
    if (field < 0 || field >= tree.values.size())
        return 0;
    return readNumber(tree.values[field]);
}

double diameterMm(const TreeFieldDef &def, double value)
{
    // Only a unit of "cm", in any letter case, is scaled, so 24.5 cm gives 245 mm; any other or
    // empty unit is taken as millimetres.
    if (def.unit.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0)
        return value * 10;
    return value;
}

QString groupValue(const TransferTrees &trees, const TreeRecord &tree, int field)
{
    // An empty result is the "no value" group in computeChart.
    if (field < 0 || field >= trees.measureFields.size() || field >= tree.values.size())
        return {};
    const TreeFieldDef &def = trees.measureFields[field];
    const QString &raw = tree.values[field];
    // For a value list, only a raw value that reads above zero is looked up. For other fields, the
    // trimmed raw text is kept when readNumber gives anything but 0, so text that reads as 0 also
    // falls into "no value".
    if (def.hasValueList())
        return readNumber(raw) > 0 ? transferListEntry(def, raw).trimmed() : QString();
    return readNumber(raw) != 0 ? raw.trimmed() : QString();
}

bool passes(const TreeRecord &tree, const ChartOptions &options)
{
    // An empty filter lets every tree through. Otherwise the tree's key is trimmed before it is
    // compared.
    if (!options.batch.isEmpty() && tree.batchKey.trimmed() != options.batch)
        return false;
    if (!options.lot.isEmpty() && tree.lotKey.trimmed() != options.lot)
        return false;
    return true;
}

} // namespace

namespace {

// Whether the table conversion accepts the transfer; its message when not.
bool chartable(QByteArrayView transfer, Language language, Failure *failure)
{
    // Only the verdict is needed: the rows are not kept.
    const TransferConversion conversion =
        checkTransfer(transfer, TransferLayout::Flat, language, QStringLiteral("yyyy-MM-dd"));
    // The failure is written only when the transfer is refused; on success it is left untouched.
    if (!conversion.ok())
        *failure = conversion.failure;
    return conversion.ok();
}

} // namespace

// The transfer is read twice: once by checkTransfer for the verdict and once for the trees. On
// refusal `ok` stays false and the trees stay empty.
ChartSource loadChartSource(QByteArrayView transfer, Language language)
{
    ChartSource source;
    if (!chartable(transfer, language, &source.failure))
        return source;
    source.ok = true;
    source.trees = readTransferTrees(transfer, language);
    return source;
}

StreamedChartSource loadStreamedChartSource(const QByteArray &transfer, Language language)
{
    StreamedChartSource source;
    if (!chartable(transfer, language, &source.failure))
        return source;
    source.ok = true;
    // Streamed mode: the bytes are kept and read again for each chart.
    source.trees = ChartTrees(transfer, language);
    return source;
}

ChartTrees::ChartTrees(TransferTrees trees) : m_trees(std::move(trees)) {}

// The constructor reads the whole transfer once, only to copy the field definitions. The tree
// callback ignores every tree, so m_trees.trees stays empty in streamed mode.
ChartTrees::ChartTrees(QByteArray transfer, Language language)
    : m_transfer(std::move(transfer)), m_streamed(true), m_language(language)
{
    // The definitions once; the trees are read again for every chart.
    class Definitions : public TransferTreeVisitor
    {
    public:
        explicit Definitions(TransferTrees &out) : m_out(out) {}
        void definitions(const TransferTrees &context) override
        {
            m_out.headerFields = context.headerFields;
            m_out.lotFields = context.lotFields;
            m_out.measureFields = context.measureFields;
        }
        void tree(const TransferTrees &, const TreeRecord &) override {}

    private:
        TransferTrees &m_out;
    } definitions(m_trees);
    // `definitions` writes into m_trees, which is already constructed because members are
    // initialised before the constructor body runs.
    readTransferTrees(m_transfer, m_language, definitions);
}

void ChartTrees::forEachTree(const std::function<void(const TreeRecord &)> &visit) const
{
    // When kept whole, the stored list is walked. When streamed, every call parses the bytes
    // again, so each forEachTree costs a full read.
    if (!m_streamed) {
        for (const TreeRecord &tree : m_trees.trees)
            visit(tree);
        return;
    }
    class Visitor : public TransferTreeVisitor
    {
    public:
        explicit Visitor(const std::function<void(const TreeRecord &)> &visit) : m_visit(visit) {}
        void definitions(const TransferTrees &) override {}
        void tree(const TransferTrees &, const TreeRecord &tree) override { m_visit(tree); }

    private:
        // A reference to the caller's function is enough, because the visitor lives only for this
        // call.
        const std::function<void(const TreeRecord &)> &m_visit;
    } visitor(visit);
    readTransferTrees(m_transfer, m_language, visitor);
}

const QList<std::pair<QString, QString>> &ChartTrees::keyPairs() const
{
    // The pairs are cached in mutable members. The first call walks every tree, and later calls
    // return the same list.
    if (m_keysGathered)
        return m_keys;
    m_keysGathered = true;
    // Pairs are kept once each, in first-seen order. For example, trees (B1,L1), (B1,L2), (B1,L1)
    // and (B2,L1) give three pairs in that order.
    QSet<std::pair<QString, QString>> seen;
    forEachTree([&](const TreeRecord &tree) {
        std::pair<QString, QString> key{tree.batchKey.trimmed(), tree.lotKey.trimmed()};
        if (!seen.contains(key)) {
            seen.insert(key);
            m_keys.append(std::move(key));
        }
    });
    return m_keys;
}

QStringList ChartTrees::batches() const
{
    QStringList keys;
    QSet<QString> seen;
    // Each batch is taken from its first pair, so the order follows keyPairs.
    for (const auto &[batch, lot] : keyPairs()) {
        if (!seen.contains(batch)) {
            seen.insert(batch);
            keys.append(batch);
        }
    }
    return keys;
}

QStringList ChartTrees::lots(const QString &batch) const
{
    QStringList keys;
    QSet<QString> seen;
    for (const auto &[treeBatch, lot] : keyPairs()) {
        // An empty batch takes the lots of every batch. A lot key used in two batches is then
        // listed once.
        if (!batch.isEmpty() && treeBatch != batch)
            continue;
        if (!seen.contains(lot)) {
            seen.insert(lot);
            keys.append(lot);
        }
    }
    return keys;
}

int defaultDiameterField(const TransferTrees &trees)
{
    for (int i = 0; i < trees.measureFields.size(); ++i) {
        const int code = trees.measureFields[i].typeCode;
        // The first matching field wins, even when a later one is also a diameter.
        if (code == fieldcode::Diameter || code == fieldcode::MeanDiameter)
            return i;
    }
    return kNoField;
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
    // Each call builds a fresh ChartTrees from a copy of the trees, so nothing is cached between
    // calls.
    return ChartTrees(trees).batches();
}

QStringList chartLots(const TransferTrees &trees, const QString &batch)
{
    return ChartTrees(trees).lots(batch);
}

int findMeasureField(const TransferTrees &trees, const QString &nameOrNumber)
{
    const QString wanted = nameOrNumber.trimmed();
    // A name match is tried before a number. A field named "2" is therefore found by "2" even when
    // another field is second. With five fields, "3" gives index 2.
    for (int i = 0; i < trees.measureFields.size(); ++i)
        if (trees.measureFields[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= trees.measureFields.size())
        return number - 1;
    return kNoField;
}

int boundedClassWidth(int requestedMm, double lowestMm, double highestMm)
{
    const auto classCount = [lowestMm, highestMm](int width) {
        // This counts the classes from the class holding the lowest diameter to the one holding
        // the highest. With 50 and 2950 mm at width 10, that is 295 − 5 + 1 = 291 classes.
        return std::floor(highestMm / width + 1e-9) - std::floor(lowestMm / width + 1e-9) + 1;
    };
    // A width below 1 is taken as 1.
    int width = std::max(1, requestedMm);
    if (classCount(width) <= kMostClasses)
        return width;
    // The diameters are at most kLargestDiameterMm, so a few steps will do.
    for (int decade = 1; decade <= 100000000; decade *= 10) {
        // Candidates are 1, 2 and 5 times a power of ten, and only those wider than asked. In the
        // 50 to 2950 example, 20 gives 147 − 2 + 1 = 146 classes, so 20 is returned.
        for (int step : {1, 2, 5}) {
            const int round = step * decade;
            if (round > width && classCount(round) <= kMostClasses)
                return round;
        }
    }
    // This is reached only when no candidate up to 5×10⁸ fits.
    return 1000000000;
}

ChartTable computeChart(const TransferTrees &trees, const ChartOptions &options)
{
    return computeChart(ChartTrees(trees), options);
}

ChartTable computeChart(const ChartTrees &source, const ChartOptions &options)
{
    const TransferTrees &trees = source.definitions();
    ChartTable table;
    table.requestedWidthMm = std::max(1, options.classWidthMm);
    table.classWidthMm = table.requestedWidthMm;
    // An index outside the measure fields means the field is absent. Without a diameter every
    // passing tree is counted as withoutDiameter.
    const bool hasDiameter = options.diameterField >= 0 && options.diameterField < trees.measureFields.size();
    table.grouped = options.groupField >= 0 && options.groupField < trees.measureFields.size();
    const bool hasY = options.yField >= 0 && options.yField < trees.measureFields.size();
    if (hasDiameter)
        table.diameterName = trees.measureFields[options.diameterField].name;
    if (table.grouped)
        table.groupName = trees.measureFields[options.groupField].name;
    if (hasY) {
        const TreeFieldDef &y = trees.measureFields[options.yField];
        // A unit is shown in parentheses after the name, for example "Height (m)".
        table.yName = y.unit.isEmpty() ? y.name : QStringLiteral("%1 (%2)").arg(y.name, y.unit);
    }

    struct Counted
    {
        double diameter;
        QString group;
        double y;
    };
    QList<Counted> counted;
    source.forEachTree([&](const TreeRecord &tree) {
        if (!passes(tree, options))
            return;
        const double diameter =
            hasDiameter ? diameterMm(trees.measureFields[options.diameterField],
                                     measureValue(tree, options.diameterField))
                        : 0;
        // `!(diameter > 0)` also catches NaN, so zero, negative and NaN diameters are counted
        // here, along with infinite ones.
        if (!(diameter > 0) || !std::isfinite(diameter)) {
            ++table.withoutDiameter;
            return;
        }
        if (diameter > kLargestDiameterMm) {
            // The raw text and the converted millimetres are kept with the line for chartNotes.
            table.leftOut.append({tree.line, tree.values.value(options.diameterField).trimmed(), diameter});
            return;
        }
        // Trees are gathered first because the class width depends on the smallest and largest
        // diameters of all of them. Gathering also avoids a second read of a streamed transfer.
        counted.append({diameter, table.grouped ? groupValue(trees, tree, options.groupField) : QString(),
                        hasY ? measureValue(tree, options.yField) : 0});
    });

    // Groups: a value list in its own order, other values in numeric or
    // text order; trees without a value last.
    QStringList present;
    QSet<QString> seen;
    bool noValue = false;
    // `present` keeps group values in first-seen order. `seen` is also used below to pick the
    // value-list entries that occur.
    for (const Counted &c : counted) {
        if (c.group.isEmpty()) {
            noValue = true;
        } else if (!seen.contains(c.group)) {
            seen.insert(c.group);
            present.append(c.group);
        }
    }
    // Past kMostGroups, grouping is dropped: the count of values is recorded and every tree joins
    // one empty group.
    if (table.grouped && present.size() > kMostGroups) {
        // More bars in a stack and legend entries than anyone can tell apart.
        table.ungroupedValues = int(present.size());
        table.grouped = false;
        present.clear();
        noValue = false;
        for (Counted &c : counted)
            c.group.clear();
    }
    // Value-list order is used, trimmed, with only entries that occurred and each of them once.
    if (table.grouped && trees.measureFields[options.groupField].hasValueList()) {
        for (const QString &entry : trees.measureFields[options.groupField].valueList)
            if (seen.contains(entry.trimmed()) && !table.groups.contains(entry.trimmed()))
                table.groups.append(entry.trimmed());
    } else {
        table.groups = present;
        // Numeric order applies only if every value parses as a plain number. "9", "10" and "12"
        // sort as 9, 10, 12, but adding "9a" switches to text order: "10", "12", "9", "9a".
        const bool allNumbers = std::all_of(present.begin(), present.end(),
                                            [](const QString &g) { return parsePlainNumber(g).ok; });
        std::sort(table.groups.begin(), table.groups.end(), [allNumbers](const QString &a, const QString &b) {
            return allNumbers ? parsePlainNumber(a).value < parsePlainNumber(b).value : a < b;
        });
    }
    // The empty group goes last, so there is always at least one group. An ungrouped chart has
    // only this one.
    if (noValue || table.groups.isEmpty())
        table.groups.append(QString());
    QHash<QString, int> groupIndex;
    for (int g = 0; g < table.groups.size(); ++g)
        groupIndex.insert(table.groups[g], g);

    if (!counted.isEmpty()) {
        const auto [smallest, largest] = std::minmax_element(
            counted.begin(), counted.end(), [](const Counted &a, const Counted &b) { return a.diameter < b.diameter; });
        // The width is raised only when the requested width would give more than kMostClasses
        // classes.
        table.classWidthMm = boundedClassWidth(table.requestedWidthMm, smallest->diameter, largest->diameter);
    }
    const int width = table.classWidthMm;
    // The class is the lower limit: at width 20, 39.9 gives 20 and 40 gives 40.
    auto classOf = [width](double diameter) {
        // A tiny allowance keeps 40.0 from falling to 39.99999 by rounding.
        return static_cast<int>(std::floor(diameter / width + 1e-9)) * width;
    };
    if (!counted.isEmpty()) {
        // Classes run without gaps from the lowest to the highest occupied class. Diameters of 85
        // and 142 mm at width 20 give 80, 100, 120 and 140.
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
        // The index is exact because both class limits are multiples of the width.
        const int cls = (classOf(c.diameter) - table.classFromMm.first()) / width;
        const int group = groupIndex.value(c.group);
        ++table.counts[cls][group];
        ++table.classTotals[cls];
        ++table.groupTotals[group];
        ++table.total;
        // A y of 0 (also what an empty value reads as) or a non-finite y gives no scatter point.
        // The tree is still counted.
        if (hasY && c.y != 0 && std::isfinite(c.y))
            table.scatter.append({c.diameter, c.y, group});
    }
    return table;
}

QStringList chartNotes(const ChartTable &table, Language language)
{
    constexpr int kListed = 10;
    const QString limit = QString::number(kLargestDiameterMm, 'f', 0);
    QStringList notes;
    // Only the first kListed left-out diameters get a line each; the rest are summed in one note.
    for (int i = 0; i < table.leftOut.size() && i < kListed; ++i)
        notes.append(fillMessage(language, Msg::DiameterLeftOut,
                                 {QString::number(table.leftOut[i].line), table.leftOut[i].value, limit}));
    if (table.leftOut.size() > kListed)
        notes.append(fillMessage(language, Msg::MoreDiametersLeftOut,
                                 {QString::number(table.leftOut.size() - kListed), limit}));
    // A raised width differs from the requested one only when boundedClassWidth changed it.
    if (table.classWidthMm != table.requestedWidthMm)
        notes.append(fillMessage(language, Msg::ClassWidthRaised,
                                 {QString::number(table.classWidthMm), QString::number(kMostClasses)}));
    if (table.ungroupedValues > 0)
        notes.append(fillMessage(language, Msg::TooManyGroups,
                                 {table.groupName, QString::number(table.ungroupedValues),
                                  QString::number(kMostGroups)}));
    return notes;
}

QStringList chartGroupLabels(const ChartTable &table, Language language)
{
    const StringTable &strings = StringTable::builtIn();
    QStringList labels;
    for (const QString &group : table.groups)
        labels.append(!table.grouped ? strings.text(language, Msg::Trees)
                      : group.isEmpty() ? strings.text(language, Msg::NoValue)
                                        : group);
    return labels;
}

QString chartTableText(const ChartTable &table, Language language)
{
    const QStringList labels = chartGroupLabels(table, language);
    // The column names are fixed tokens, and only the group labels follow the language.
    QString text = QStringLiteral("class_from_mm\tclass_to_mm\t") + labels.join(u'\t') + QStringLiteral("\ttotal\n");
    for (int c = 0; c < table.classFromMm.size(); ++c) {
        // The upper limit is the next class's lower limit, exclusive.
        text += QString::number(table.classFromMm[c]) + u'\t' + QString::number(table.classToMm(c));
        for (int count : table.counts[c])
            text += u'\t' + QString::number(count);
        text += u'\t' + QString::number(table.classTotals[c]) + u'\n';
    }
    // The second tab leaves the class_to_mm column empty, so the group totals line up under the
    // group columns.
    text += QStringLiteral("total\t");
    for (int count : table.groupTotals)
        text += u'\t' + QString::number(count);
    text += u'\t' + QString::number(table.total) + u'\n';
    return text;
}

} // namespace tablovane
