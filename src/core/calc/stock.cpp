// Stock class table and stock counts.
#include "core/calc/stock.h"

#include "core/calc/calculationdata.h"
#include "core/calc/spreadsheetcell.h"
#include "core/calc/strictnumber.h"
#include "core/calc/workbookpackage.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <limits>

namespace tablovane {

namespace {

// A table cell as a 16-bit whole number; blank cells are 0.
std::optional<qint16> classTableNumber(const WorksheetCell *cell, const QStringList &sharedStrings)
{
    // A cell that is missing from the sheet counts as 0.
    if (!cell)
        return qint16(0);
    const QString text = cellText(*cell, sharedStrings);
    if (isBlank(text.trimmed()))
        return qint16(0);
    const auto value = decimalNumberOf(text);
    // Only whole numbers within the qint16 range are accepted: 2.5 and 40000 both give nothing.
    if (!value || *value != std::floor(*value) || *value < std::numeric_limits<qint16>::min()
        || *value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(*value);
}

// Row in the high 32 bits, column in the low: column 3, row 12 gives (12 << 32) | 3.
quint64 cellKey(int column, int row)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// A lot factor read as a single-precision number with "." as separator;
// an empty slot (a lot record too short to hold it) reads as 0.
std::optional<float> lotFactor(const QString &text)
{
    // Only the empty text reads as 0; blank text that is not empty goes on to decimalNumberOf.
    if (text.isEmpty())
        return 0.0f;
    // decimalNumberOf decides whether the text is a number at all; from_chars then does the actual
    // conversion.
    if (!decimalNumberOf(text))
        return std::nullopt;
    // Converted straight to single precision (not through a double), and
    // whatever the C locale's decimal separator.
    const QByteArray digits = text.trimmed().toLatin1();
    const char *first = digits.constData();
    // from_chars accepts no leading "+", so it is stepped over.
    if (*first == '+')
        ++first;
    float value = 0;
    if (std::from_chars(first, digits.constData() + digits.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

// Every cell of the first worksheet is indexed by position; a later cell at the same position
// replaces an earlier one. Example: 3 in A2 reads rows 4 to 6 into entries 0 to 2, and a cell such
// as "B5" that is not a whole number fails with its name. Missing cells read 0.
Result<StockClassTable> ReadStockClassTable(const QString &path)
{
    StockClassTable table;
    WorkbookPackage package;
    QString error;
    if (!package.load(path, &error))
        return Failure(Msg::ClassTableUnreadable, {path, error});
    const QList<WorkbookPackage::Sheet> sheets = package.worksheets();
    if (sheets.isEmpty())
        return Failure(Msg::ClassTableUnreadable, {path, QStringLiteral("no worksheet")});
    const QList<WorksheetCell> cells = readWorksheetCells(package.entry(sheets.first().path), &error);
    if (!error.isEmpty())
        return Failure(Msg::ClassTableUnreadable, {path, error});
    QHash<quint64, qsizetype> byPosition;
    for (qsizetype i = 0; i < cells.size(); ++i)
        byPosition.insert(cellKey(cells[i].column, cells[i].row), i);
    const QStringList sharedStrings = package.sharedStrings();
    const auto cellAt = [&](int column, int row) -> const WorksheetCell * {
        const auto it = byPosition.constFind(cellKey(column, row));
        return it == byPosition.constEnd() ? nullptr : &cells[*it];
    };

    // A2 holds the number of classes; less than 1, or not a number, stops the read.
    const auto count = classTableNumber(cellAt(1, 2), sharedStrings);
    if (!count || *count < 1)
        return Failure(Msg::ClassCountMissing);
    table.resize(*count);
    for (int row = 4; row <= *count + 3; ++row) {
        StockClassEntry &entry = table[row - 4];
        for (int column = 1; column <= 3; ++column) {
            const auto value = classTableNumber(cellAt(column, row), sharedStrings);
            if (!value)
                return Failure(Msg::ClassTableCellNotNumber, {cellName(column, row)});
            (column == 1 ? entry.code : column == 2 ? entry.lower : entry.upper) = *value;
        }
    }
    return table;
}

Message unclassifiedTreesNotice(const StockTotals &totals)
{
    // Zero or fewer unclassified trees give an empty message.
    if (totals.unclassifiedTrees <= 0)
        return Message();
    return Message(Msg::TreesOutsideClasses, {QString::number(totals.unclassifiedTrees)});
}

// Walks every header and lot in order, copying texts and factors, then counts each tree into the
// first class holding its value and adds its volume. Any field or class out of range stops the
// whole computation.
Result<StockTotals> ComputeStock(const CalculationData &data, const StockClassTable &table)
{
    StockTotals totals;
    const auto fail = [](StringId id, const QStringList &args = {}) { return Failure(id, args); };

    for (int h = 1; h <= CalculationData::kHeaders; ++h) {
        const HeaderValues &header = data.header(h);
        // Header texts are kept only when header field 1 is filled; definition i is stored as text
        // n = i - 1, so fields 2 to 21 fit and an extra named field fails.
        if (!header.value(1).isEmpty()) {
            for (int i = 2; i <= data.headerDefCount(); ++i) {
                if (data.headerDef(i).name.isEmpty())
                    continue;
                if (i - 1 > 20)
                    return fail(Msg::StockTooManyFields);
                totals.setHeaderText(h, i - 1, header.value(i));
            }
        }
        for (int l = 1; l <= CalculationData::kLots; ++l) {
            StockLotTotals &lot = totals.lot(h, l);
            const LotValues &values = data.lot(h, l);
            bool storedText = false;
            if (!values.value(1).isEmpty()) {
                // Lot field i goes to lotText[i - 2]; a named definition past field 6 fails.
                for (int i = 2; i <= data.lotDefCount(); ++i) {
                    if (data.lotDef(i).name.isEmpty())
                        continue;
                    if (i - 1 > 5)
                        return fail(Msg::StockTooManyFields);
                    lot.lotText[size_t(i - 2)] = values.value(i);
                    storedText = true;
                }
            }
            // Factors are read only when some lot text was kept; A comes from lot field 3 and B
            // from lot field 4, and a non-number names field, lot and header in the failure.
            if (storedText) {
                const auto a = lotFactor(values.value(3));
                if (!a)
                    return fail(Msg::StockLotFieldNotNumber,
                                {QStringLiteral("3"), QString::number(l), QString::number(h)});
                const auto b = lotFactor(values.value(4));
                if (!b)
                    return fail(Msg::StockLotFieldNotNumber,
                                {QStringLiteral("4"), QString::number(l), QString::number(h)});
                lot.factorA = *a;
                lot.factorB = *b;
            }

            // Trees are counted only when value 2 of the lot's first measure is positive.
            if (data.measure(h, l, 1).value(2) <= 0)
                continue;
            for (const auto &[running, tree] : data.trees(h, l)) {
                const qint32 v = tree.value(2);
                if (v <= 0)
                    continue;
                const StockClassEntry *entry = nullptr;
                // The first class whose range holds the value wins, so overlapping classes count
                // under the earlier one in the table.
                for (const StockClassEntry &candidate : table) {
                    if (candidate.lower <= v && v <= candidate.upper) {
                        entry = &candidate;
                        break;
                    }
                }
                if (!entry) {
                    ++totals.unclassifiedTrees;
                    continue;
                }
                const int k = entry->code;
                // The code indexes treeCount, so only 0 to 99 are allowed.
                if (k < 0 || k > 99)
                    return fail(Msg::StockClassOutOfRange, {QString::number(k)});
                // A count already at 32767 stops the computation instead of wrapping.
                if (lot.treeCount[size_t(k)] == std::numeric_limits<qint16>::max())
                    return fail(Msg::StockTooManyTrees);
                ++lot.treeCount[size_t(k)];
                // Single precision, in this order: B x A / 1000 x k / 100.
                float term = lot.factorB * lot.factorA;
                term = term / 1000.0f;
                term = term * float(k);
                term = term / 100.0f;
                lot.volume = lot.volume + term;
            }
        }
    }
    return totals;
}

} // namespace tablovane
