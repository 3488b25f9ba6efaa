// The conversion of a received transfer into a TransferTable: record
// grammar, version check, value rendering and the two layouts.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/transfer/transfertable.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

namespace tablovane {

// The text report uses the report layout (blocks of names and values); the
// workbook, the raw transfer and the tab-separated text the flat layout
// (one row per tree).
enum class TransferLayout { Report, Flat };
TransferLayout layoutForStoringType(int storingType);

struct TransferConversion
{
    enum class Outcome {
        Converted,
        VersionMismatch, // Msg::VersionsIncompatible with both versions (error icon)
        Malformed,       // Msg::TransferFileError (information icon)
        NoRecords,       // Msg::TransferLinesChanged: lines end with LF alone (information icon)
    };
    Outcome outcome = Outcome::Converted;
    Failure failure; // why the conversion failed
    TransferTable table;

    bool ok() const { return outcome == Outcome::Converted; }
};

// The title in column 1 of row 1 of every converted table.
inline constexpr char16_t kTransferTitle[] = u"KOLVEX TABLOVANE";

// One row of a table while it is laid out: the texts of columns 1 to
// size() side by side in one buffer, so that a row costs no allocation
// once the buffer has grown, and the date behind each cell rendered from
// a date field.
class TransferRow
{
public:
    int size() const { return int(m_cells.size()); }
    // Empty beyond size().
    QStringView cell(int column) const
    {
        if (column < 1 || column > size())
            return QStringView();
        const Span &span = m_cells[size_t(column - 1)];
        return QStringView(m_text.data() + span.at, qsizetype(span.length));
    }
    // Invalid for a cell that was not rendered from a date, and beyond size().
    QDate date(int column) const
    {
        return column < 1 || column > size() ? QDate() : m_cells[size_t(column - 1)].date;
    }
    // `text` must not point into this row.
    void set(int column, QStringView text, QDate date = QDate());
    // At least the characters of all cells together.
    qsizetype textSize() const { return qsizetype(m_text.size()); }
    void clear()
    {
        m_text.clear();
        m_cells.clear();
    }

private:
    struct Span
    {
        size_t at = 0;
        size_t length = 0;
        QDate date;
    };
    std::vector<char16_t> m_text;
    std::vector<Span> m_cells;
};

// Receives a table's rows as the layout finishes them, in order from row 1
// (the title) on, so that a writer can store a large transfer without the
// whole table in memory.
class TransferRowSink
{
public:
    virtual ~TransferRowSink() = default;
    // `columnCount` is the table's column count so far. The flat layout
    // writes every row of names before it finishes its first row, so there
    // it is final from the first row on; in the report layout it may still
    // grow. Cells beyond the final column count do not reach the outputs.
    virtual void addRow(const TransferRow &row, int columnCount) = 0;
    // After the last row, when the whole transfer was laid out.
    virtual void finish(int rowCount, int columnCount) = 0;
};

// Lays out `transfer` (the received bytes without the DC3). Dates are
// written with `shortDateFormat` (a QDate format such as "M/d/yyyy").
TransferConversion convertTransfer(QByteArrayView transfer, TransferLayout layout, Language language,
                                   const QString &shortDateFormat);

// The same with the rows handed to `sink` instead of kept: the result's
// table holds the definitions, the column starts and the date range but
// no cells. After a failure the sink has had some rows and no finish().
TransferConversion layOutTransfer(QByteArrayView transfer, TransferLayout layout, Language language,
                                  const QString &shortDateFormat, TransferRowSink &sink);

// The same run keeping no rows at all: whether the transfer can be laid
// out, and if not why, before anything is written.
TransferConversion checkTransfer(QByteArrayView transfer, TransferLayout layout, Language language,
                                 const QString &shortDateFormat);

// The version this program accepts from the caliper, "major.minor".
QString transferVersion();

} // namespace tablovane
