// The inventory cubing's results table.
#include "core/calc/cubing.h"

#include "core/calc/calcmessage.h"
#include "core/calc/calculationdata.h"
#include "core/calc/cubingcoefficients.h"
#include "core/calc/strictnumber.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"

#include <QDate>
#include <QLocale>
#include <array>
#include <limits>
#include <vector>

namespace tablovane {

// Millimetres become whole centimetres by round-half-even and are then clamped: 105 mm → 10.5 → 10
// → class 1, 115 mm → 11.5 → 12 → class 3, and 700 mm or more → class 61.
std::optional<int> DiameterClass(qint32 diameterMm)
{
    if (diameterMm > std::numeric_limits<qint16>::max() || diameterMm < std::numeric_limits<qint16>::min())
        return std::nullopt;
    const double r = roundHalfEven(diameterMm / 10.0);
    if (r <= 10)
        return 1;
    if (r >= 70)
        return 61;
    return int(r) - 9;
}

namespace {

// A date from year, month and day, where a month or day out of range rolls
// over into the following (or preceding) months and years; two-digit years
// are taken as 1930 to 2029.
std::optional<QDate> rolledDate(qint64 year, qint64 month, qint64 day)
{
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    if (year < 100 || year > 9999 || month < -120000 || month > 120000 || day < -3650000 || day > 3650000)
        return std::nullopt;
    // Building from January 1 and adding months and then days makes overflowing parts roll over:
    // 2024, month 13, day 1 gives 2025-01-01, and 2024, month 3, day 0 gives 2024-02-29. The range
    // checks above keep the int conversions within range.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QString> displayFieldValue(const FieldDef &def, const QString &value, const QString &shortDateFormat)
{
    // The value is split as characters 1–4 for the year, 5–6 for the month and the last two for
    // the day; "20240315" gives 2024, 03 and 15.
    if (def.typeCode == 3) {
        const auto year = wholeNumberOf(QStringView(value).left(4));
        const auto month = wholeNumberOf(QStringView(value).mid(4, 2));
        const auto day = wholeNumberOf(QStringView(value).right(2));
        if (!year || !month || !day)
            return std::nullopt;
        const auto date = rolledDate(*year, *month, *day);
        if (!date)
            return std::nullopt;
        return QLocale().toString(*date, shortDateFormat);
    }
    // A list field stores the 1-based position of its entry; the date test comes first, so a type
    // 3 field that also has a list is shown as a date.
    if (def.hasValueList()) {
        const auto position = wholeNumberOf(value);
        if (!position || *position < 1 || *position > 20)
            return std::nullopt;
        return def.valueEntry(int(*position));
    }
    return value;
}

namespace {

constexpr int kColumns = 8;
constexpr int kSpecies = 20;
constexpr int kForms = CubingCoefficients::kForms;
constexpr int kClasses = CubingCoefficients::kClasses;

// Kept per species, form and diameter class: the tree count, the height sum over all those trees,
// and how many of them had a positive height, which is the divisor of the average.
struct CubingAccumulator
{
    qint32 treeCount = 0;
    qint64 heightSum = 0;
    qint32 heightCount = 0;
};

// The order is species first, then form, then class: (1,1,1) is 0, (1,1,2) is 1, (1,2,1) is 61 and
// (2,1,1) is 366.
size_t accumulatorIndex(int species, int form, int diameterClass)
{
    return size_t(((species - 1) * kForms + (form - 1)) * kClasses + (diameterClass - 1));
}

// The results table while it grows by whole rows; the last row is row R.
// The table's storage grows in steps of many rows, since each resize of a
// TextGrid visits every row.
class ResultRows
{
public:
    // Rows are 1-based and only ever appended; when the grid is too small it grows by at least
    // 4096 rows, so most calls do not resize it.
    void add(int count)
    {
        m_last += count;
        if (m_last > m_grid.rowCount())
            m_grid.resize(std::max(m_last, m_grid.rowCount() + kGrowth), kColumns);
    }
    int last() const { return m_last; }
    // Columns after the eighth do not reach the results.
    void set(int column, int row, const QString &text)
    {
        if (column >= 1 && column <= kColumns)
            m_grid.setCell(column, row, text);
    }
    // Trims the grid to exactly the rows used before handing it over.
    TextGrid take()
    {
        m_grid.resize(m_last, kColumns);
        return std::move(m_grid);
    }

private:
    static constexpr int kGrowth = 4096;
    TextGrid m_grid{0, kColumns};
    int m_last = 0;
};

// Writes the names of `count` definitions into the row above the last and
// their values into the last row. Returns 0, or the field whose value
// cannot be shown, or -1 when there are more fields than values.
template <typename DefAt>
int writeFieldRows(ResultRows &rows, int count, DefAt defAt, const FieldValues &values, const QString &dateFormat)
{
    // Names go one row above their values; fields after the eighth are still checked for display
    // but not written, and position 31 returns -1.
    const int row = rows.last();
    for (int i = 1; i <= count; ++i) {
        if (i > FieldValues::kSlots)
            return -1;
        const FieldDef &def = defAt(i);
        rows.set(i, row - 1, def.name);
        const auto shown = displayFieldValue(def, values.value(i), dateFormat);
        if (!shown)
            return i;
        rows.set(i, row, *shown);
    }
    return 0;
}

} // namespace

// Walks headers 1..15 and their lots 1..30 in order; a lot takes part only when its tree with
// running number 1 has a form (value 2) of at least 1, and each such lot adds a separator line,
// the header names and values, optionally the lot's, and then one table per species that has
// counted trees.
CubingResult RunCubing(const CalculationData &data, const CubingCoefficients &coefficients, QChar decimalSeparator,
                       const QString &shortDateFormat)
{
    CubingResult result;
    ResultRows rows;
    std::vector<CubingAccumulator> accumulators(size_t(kSpecies * kForms * kClasses));
    const QString underscores(79, u'_');
    const QStringList titles = {QStringLiteral("Forma"),  QStringLiteral("Diametro"), QStringLiteral("Nº DE ARBOLES"),
                                QStringLiteral("ESPECIE"), QStringLiteral("COEF"),     QStringLiteral("Altura"),
                                QStringLiteral("VOLUMEN TOTAL")};
    bool firstLot = true;
    // Every refusal puts the reason below Msg::TransferFileError, with the numbers as its
    // arguments, and returns the result with `ok` still false.
    const auto refuse = [&result](StringId id, const QList<qint64> &numbers = {}) {
        QStringList args;
        for (qint64 n : numbers)
            args.append(QString::number(n));
        result.failure = Failure(Msg::TransferFileError).addDetail(Failure(id, args));
        return result;
    };
    // The field whose value cannot be shown, or too many fields.
    const auto refuseField = [&](int field, StringId id, QList<qint64> where) {
        if (field < 0)
            return refuse(Msg::TrozalTooManyFields);
        where.prepend(field);
        return refuse(id, where);
    };

    for (int h = 1; h <= CalculationData::kHeaders; ++h) {
        for (int a = 1; a <= CalculationData::kLots; ++a) {
            if (data.measure(h, a, 1).value(2) < 1)
                continue;
            std::fill(accumulators.begin(), accumulators.end(), CubingAccumulator());

            // The underscore line falls on row 4 for the first lot and two rows below the previous
            // lot's last row for later ones; the add(3) that follows leaves a blank row, then the
            // header names, then the header values.
            rows.add(firstLot ? 4 : 2);
            firstLot = false;
            rows.set(1, rows.last(), underscores);
            rows.add(3);
            if (const int field = writeFieldRows(
                    rows, data.headerDefCount(), [&](int i) -> const FieldDef & { return data.headerDef(i); },
                    data.header(h), shortDateFormat))
                return refuseField(field, Msg::TrozalHeaderFieldInvalid, {h});

            const auto lotNumber = decimalNumberOf(data.lot(h, a).value(1));
            if (!lotNumber) // trees in a lot that no W record gave a number
                return refuse(Msg::TrozalLotRecordMissing, {a, h});
            // The lot's own fields are shown only for a positive lot number and at least two lot
            // definitions.
            if (*lotNumber > 0 && data.lotDefCount() >= 2) {
                rows.add(2);
                if (const int field = writeFieldRows(
                        rows, data.lotDefCount(), [&](int i) -> const FieldDef & { return data.lotDef(i); },
                        data.lot(h, a), shortDateFormat))
                    return refuseField(field, Msg::TrozalLotFieldInvalid, {a, h});
            }
            rows.add(1);

            // Trees come in running-number order; a form below 1 skips the tree, but a form above
            // 6, a diameter outside 16 bits or a species outside 1..20 refuses the whole run,
            // reporting where the tree is and its values.
            for (const auto &[running, tree] : data.trees(h, a)) {
                const int form = tree.value(2);
                if (form < 1)
                    continue;
                const auto diameterClass = DiameterClass(tree.value(3));
                const int species = tree.value(4);
                if (form > kForms || !diameterClass || species < 1 || species > kSpecies)
                    return refuse(Msg::TrozalTreeNotInTable, {running, a, h, form, tree.value(3), species});
                CubingAccumulator &acc = accumulators[accumulatorIndex(species, form, *diameterClass)];
                // A cell may hold at most 32767 trees and its height sum must stay within qint32;
                // the sum is kept in 64 bits so that the check runs before any overflow.
                if (++acc.treeCount > std::numeric_limits<qint16>::max())
                    return refuse(Msg::TrozalTooManyTrees, {a, h});
                acc.heightSum += tree.value(5);
                if (acc.heightSum > std::numeric_limits<qint32>::max()
                    || acc.heightSum < std::numeric_limits<qint32>::min())
                    return refuse(Msg::TrozalTooManyTrees, {a, h});
                // Heights of 0 or less enter the sum but not the divisor.
                if (tree.value(5) > 0)
                    ++acc.heightCount;
            }

            // Rows come out by species, then diameter class, then form, and only cells with trees
            // get a row.
            for (int s = 1; s <= kSpecies; ++s) {
                bool speciesHasRows = false;
                for (int c = 1; c <= kClasses; ++c) {
                    for (int f = 1; f <= kForms; ++f) {
                        const CubingAccumulator &acc = accumulators[accumulatorIndex(s, f, c)];
                        if (acc.treeCount <= 0)
                            continue;
                        // The species names are the value list of measure field 4.
                        if (data.measureDefCount() < 4)
                            return refuse(Msg::TrozalTooFewMeasureFields);
                        // A species' first row is preceded by a blank row and the title row, whose
                        // number goes into hdrRows; the seven titles leave column 8 empty.
                        if (!speciesHasRows) {
                            rows.add(2);
                            for (int t = 0; t < titles.size(); ++t)
                                rows.set(t + 1, rows.last(), titles[t]);
                            result.hdrRows.append(rows.last());
                            rows.add(1);
                            speciesHasRows = true;
                        }
                        const int r = rows.last();
                        rows.set(1, r, QString::number(f));
                        // Class c is labelled c + 9, so class 1 shows as 10.
                        rows.set(2, r, QString::number(c + 9));
                        rows.set(3, r, QString::number(acc.treeCount));
                        rows.set(4, r, data.measureDef(4).valueEntry(s));
                        rows.set(5, r, NormalizeDecimal(coefficients.text(c, f), decimalSeparator));
                        // The average is rounded half-even; a sum of at least 1 needs a positive
                        // height, so heightCount is never zero when the division runs.
                        rows.set(6, r,
                                 acc.heightSum < 1
                                     ? QStringLiteral("0")
                                     : QString::number(qint64(roundHalfEven(double(acc.heightSum) / acc.heightCount))));
                        rows.add(1);
                    }
                }
                // After the species' last row, the next row is labelled "Total" in column 1 and
                // its number goes into totRows.
                if (speciesHasRows) {
                    rows.set(1, rows.last(), QStringLiteral("Total"));
                    result.totRows.append(rows.last());
                    rows.add(1);
                }
            }
        }
    }

    result.table = rows.take();
    result.ok = true;
    return result;
}

} // namespace tablovane
