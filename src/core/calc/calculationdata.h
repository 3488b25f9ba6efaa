// The tables that the calculations (stock, inventory cubing) read from a
// stored raw transfer, and LoadCalculationData, which fills them.
#pragma once

#include "core/codec/codepage.h"
#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <map>
#include <vector>

namespace tablovane {

// One field definition of a T, E or M record.
struct FieldDef
{
    QString name;
    qint16 typeCode = 0; // 3: a date field, written as YYYYMMDD
    // Positions 3 to 10 (T, E) or 3 to 11 (M) as read; no calculation uses them.
    QStringList attributes;
    // Positions 11 to 30 (T, E) or 12 to 31 (M); an empty position is a single blank.
    std::array<QString, 20> valueList;

    bool hasValueList() const;
    // Entry 1..20 of the value list; empty outside that range.
    QString valueEntry(int position) const;
};

// The values of one header or lot record: value(k) is the value of field k,
// value(1) the header or lot number itself.
struct FieldValues
{
    static constexpr int kSlots = 30;
    std::array<QString, kSlots> values;

    const QString &value(int k) const { return values[size_t(k - 1)]; }
    void setValue(int k, const QString &text) { values[size_t(k - 1)] = text; }
};
using HeaderValues = FieldValues;
using LotValues = FieldValues;

// The values of one measured tree: value(k) is measure field k.
struct MeasureRecord
{
    static constexpr int kValues = 31;
    std::array<qint32, kValues> values{};

    qint32 value(int k) const { return values[size_t(k - 1)]; }
    bool operator==(const MeasureRecord &) const = default;
};

class CalculationData
{
public:
    static constexpr int kHeaders = 15;
    static constexpr int kLots = 30;

    CalculationData() { reset(); }

    // Every table empty, one empty definition in each list, N = 1.
    void reset();

    // Definitions in file order; index 1 is the first. Never fewer than one.
    int headerDefCount() const { return int(m_headerDefs.size()); }
    int lotDefCount() const { return int(m_lotDefs.size()); }
    int measureDefCount() const { return int(m_measureDefs.size()); }
    const FieldDef &headerDef(int i) const { return m_headerDefs[i - 1]; }
    const FieldDef &lotDef(int i) const { return m_lotDefs[i - 1]; }
    const FieldDef &measureDef(int i) const { return m_measureDefs[i - 1]; }

    // Header h = 1..15; lot (h, l) with l = 1..30.
    const HeaderValues &header(int h) const { return m_headers[size_t(h - 1)]; }
    const LotValues &lot(int h, int l) const { return m_lots[lotIndex(h, l)]; }

    // The tree (h, l, r): the stored record or an all-zero one.
    const MeasureRecord &measure(int h, int l, int r) const;
    // The stored trees of lot (h, l) by running number; every running
    // number not in the map holds an all-zero record.
    const std::map<int, MeasureRecord> &trees(int h, int l) const { return m_trees[lotIndex(h, l)]; }
    // N: the largest running number read (at least 1).
    int runningCount() const { return m_runningCount; }
    // How many tree records are stored, over all lots.
    qsizetype storedTreeCount() const;

    QString calculationTag;

    // Filling, for the reader and for tests.
    void appendHeaderDef(const FieldDef &def);
    void appendLotDef(const FieldDef &def);
    void appendMeasureDef(const FieldDef &def);
    HeaderValues &header(int h) { return m_headers[size_t(h - 1)]; }
    LotValues &lot(int h, int l) { return m_lots[lotIndex(h, l)]; }
    // The slot (h, l, r), created all-zero when absent; N grows to r.
    MeasureRecord &measureSlot(int h, int l, int r);

private:
    static size_t lotIndex(int h, int l) { return size_t((h - 1) * kLots + (l - 1)); }

    QList<FieldDef> m_headerDefs, m_lotDefs, m_measureDefs;
    bool m_headerDefsRead = false, m_lotDefsRead = false, m_measureDefsRead = false;
    std::array<HeaderValues, kHeaders> m_headers;
    std::vector<LotValues> m_lots;
    // Sparse: a full caliper would need 15 x 30 x N dense records.
    std::vector<std::map<int, MeasureRecord>> m_trees;
    int m_runningCount = 1;
};

// The calculation number of the inventory cubing, and the number that
// accepts any transfer (stock).
inline constexpr qint16 kCubingCalculation = 1;
inline constexpr qint16 kAnyCalculation = 9999;

struct CalculationLoadResult
{
    enum class Status { Ok, ReadError, WrongCalculation };
    Status status = Status::Ok;
    int line = 0; // the line where reading stopped (ReadError; 0 for the file itself)

    explicit operator bool() const { return status == Status::Ok; }
    // The string to show: Msg::TransferFileError or
    // Msg::CalculationNotForFile; None on success.
    StringId messageId() const;
    // That string, and for a line the reading stopped at, the file and the
    // line below it (Msg::AtFileLine), as the windows and the tool show it.
    Failure failure(const QString &path) const;
};

// Reads the raw transfer in `bytes` into `data` (replacing everything in
// it). `calculationNumber` is the asking calculation: 9999 accepts any
// transfer; any other number must equal the transfer's calculation tag.
// Texts are decoded with `codePage`. After a failure `data` is not to be used.
CalculationLoadResult readCalculationData(qint16 calculationNumber, const QByteArray &bytes, CodePage codePage,
                                          CalculationData &data);

// The same for the file at `path`; a file that cannot be read is a ReadError.
CalculationLoadResult LoadCalculationData(qint16 calculationNumber, const QString &path, CodePage codePage,
                                          CalculationData &data);

} // namespace tablovane
