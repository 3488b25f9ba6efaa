// The workbook of a converted transfer, written directly as Office Open
// XML with libxlsxwriter: no spreadsheet application is needed.
#include "core/transfer/transferwriters.h"

#include "core/common/atomicfile.h"
#include "core/common/cellvalue.h"
#include "core/common/workbookerror.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/transferconversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace tablovane {

namespace {

// The year range a workbook date can hold.
constexpr int kFirstWorkbookYear = 1900;
constexpr int kLastWorkbookYear = 9999;

struct ColumnRun
{
    int first = 0; // 0-based
    int last = 0;
    double width = 0;
    lxw_format *format = nullptr;
};

// Column widths and date formats as few runs of equal columns.
QList<ColumnRun> columnRuns(const QList<bool> &isDate, lxw_format *dateFormat)
{
    QList<ColumnRun> runs;
    for (int c = 1; c < isDate.size(); ++c) {
        const bool wide = c <= kWorkbookWideColumns;
        if (!wide && !isDate[c])
            continue;
        const double width = wide ? kWorkbookColumnWidth : LXW_DEF_COL_WIDTH;
        lxw_format *format = isDate[c] ? dateFormat : nullptr;
        if (!runs.isEmpty() && runs.last().last == c - 2 && runs.last().width == width
            && runs.last().format == format) {
            runs.last().last = c - 1;
        } else {
            runs.append({c - 1, c - 1, width, format});
        }
    }
    return runs;
}

// One cell as a row hands it to the sheet: its text and, when it was
// rendered from a date field, its date.
struct SheetCell
{
    QStringView text;
    QDate date;
};

// Writes the rows of a table into the worksheet, one row after another
// (the workbook keeps only the row being written in memory).
class SheetRows
{
public:
    SheetRows(lxw_worksheet *sheet, const QList<bool> &isDate, lxw_format *dateFormat)
        : m_sheet(sheet), m_isDate(isDate), m_dateFormat(dateFormat)
    {
    }

    // Row r (1-based) with its cells in columns 1 to columnCount (`cellAt`
    // gives the SheetCell of a column); empty cells are left out.
    template <typename CellAt>
    lxw_error write(int r, int columnCount, CellAt cellAt)
    {
        const auto row = static_cast<lxw_row_t>(r - 1);
        for (int c = 1; c <= columnCount; ++c) {
            const SheetCell cell = cellAt(c);
            const QStringView text = cell.text;
            if (text.isEmpty())
                continue;
            const auto col = static_cast<lxw_col_t>(c - 1);
            lxw_error error = LXW_NO_ERROR;
            // A date goes in as a date only in a date column, where the
            // column's format shows it as one.
            const QDate date = m_isDate[c] ? cell.date : QDate();
            if (date.isValid() && date.year() >= kFirstWorkbookYear && date.year() <= kLastWorkbookYear) {
                lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0};
                error = worksheet_write_datetime(m_sheet, row, col, &value, m_dateFormat);
            } else if (const auto number = typedNumber(text)) {
                error = worksheet_write_number(m_sheet, row, col, *number, nullptr);
            } else {
                // Always a string cell: a caliper text such as "=A1" is never a formula.
                m_utf8 = workbookCellText(text).toUtf8();
                error = worksheet_write_string(m_sheet, row, col, m_utf8.constData(), nullptr);
            }
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

private:
    lxw_worksheet *m_sheet;
    const QList<bool> &m_isDate;
    lxw_format *m_dateFormat;
    QByteArray m_utf8;
};

// The rows of the flat layout written into the worksheet as they are
// finished; the first failure stops the writing.
class SheetRowSink : public TransferRowSink
{
public:
    explicit SheetRowSink(SheetRows &rows) : m_rows(rows) {}
    void addRow(const TransferRow &row, int columnCount) override
    {
        ++m_row;
        if (m_error == LXW_NO_ERROR)
            m_error = m_rows.write(m_row, columnCount,
                                   [&](int c) { return SheetCell{row.cell(c), row.date(c)}; });
    }
    void finish(int, int) override {}
    lxw_error error() const { return m_error; }

private:
    SheetRows &m_rows;
    int m_row = 0;
    lxw_error m_error = LXW_NO_ERROR;
};

// Rows that are only counted, to learn the size of the table.
class RowCount : public TransferRowSink
{
public:
    void addRow(const TransferRow &, int) override {}
    void finish(int rowCount, int columnCount) override
    {
        rows = rowCount;
        columns = columnCount;
    }
    int rows = 0;
    int columns = 0;
};

// Copies the finished workbook over the chosen file in one step (or, for
// a device, into it).
SaveOutcome replaceWith(const QString &path, const QString &workbook)
{
    QFile source(workbook);
    if (!source.open(QIODevice::ReadOnly))
        return {false, source.errorString()};
    return saveFileAtomically(path, source);
}

} // namespace

QString ColumnLetter(int n)
{
    QString letters;
    while (n > 0) {
        const int digit = (n - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        n = (n - 1) / 26;
    }
    return letters;
}

bool workbookDateColumns(const TransferTable &table, QList<int> *columns)
{
    columns->clear();
    auto collect = [columns](const QList<TransferFieldDef> &defs, int maxPositions, const QList<int> &starts) {
        for (int i = 1; i <= maxPositions && i <= defs.size(); ++i) {
            const QString &typeText = defs[i - 1].typeText;
            if (typeText.isEmpty())
                break;
            int code = 0;
            if (!transferTypeCode(typeText, &code))
                return false;
            if (code == 3) {
                for (int start : starts)
                    columns->append(start + i - 1);
            }
        }
        return true;
    };
    return collect(table.headerFields, 20, table.headerColumnStarts)
           && collect(table.lotFields, 5, table.lotColumnStarts);
}

namespace {

// The workbook of a table of `rowCount` rows and `columnCount` columns
// whose definitions and column starts are in `table`;
// `writeRows` writes its rows with a SheetRows and returns the first
// failure.
template <typename WriteRows>
Result<void> writeWorkbook(const TransferTable &table, int rowCount, int columnCount, const QString &path,
                           Language language, WriteRows writeRows)
{
    const StringTable &strings = StringTable::builtIn();
    const QString shownPath = QDir::toNativeSeparators(path);
    auto failed = [&](const QString &detail) {
        return Failure(Msg::TransferWorkbookNotWritten, {shownPath, detail});
    };

    QList<int> dateColumns;
    if (!workbookDateColumns(table, &dateColumns))
        return failed(strings.text(language, Msg::FieldTypeNotNumber));
    if (rowCount > LXW_ROW_MAX || columnCount > LXW_COL_MAX)
        return failed(QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)));

    int lastColumn = std::max(columnCount, kWorkbookWideColumns);
    for (int c : dateColumns)
        lastColumn = std::max(lastColumn, c);
    QList<bool> isDate(lastColumn + 1, false);
    for (int c : dateColumns) {
        if (c >= 1 && c <= LXW_COL_MAX)
            isDate[c] = true;
    }

    // The workbook is assembled beside the system's temporary files and
    // then replaces the chosen file whole.
    QTemporaryFile scratch(QDir(QDir::tempPath()).filePath(QStringLiteral("tablovane-XXXXXX.xlsx")));
    if (!scratch.open())
        return failed(scratch.errorString());
    scratch.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(scratch.fileName()).constData(), &options);
    if (!workbook)
        return failed(QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *dateFormat = workbook_add_format(workbook);
    lxw_error error = (sheet && dateFormat) ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (error == LXW_NO_ERROR) {
        format_set_num_format(dateFormat, kWorkbookDateFormat);
        for (const ColumnRun &run : columnRuns(isDate, dateFormat)) {
            error = worksheet_set_column(sheet, static_cast<lxw_col_t>(run.first),
                                         static_cast<lxw_col_t>(run.last), run.width, run.format);
            if (error != LXW_NO_ERROR)
                break;
        }
    }
    if (error == LXW_NO_ERROR) {
        worksheet_set_selection(sheet, 0, 0, 0, 0);
        SheetRows rows(sheet, isDate, dateFormat);
        error = writeRows(rows);
    }
    // Closing also frees the workbook, so it runs after a failure too.
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int systemError = errno;
    if (error != LXW_NO_ERROR)
        return failed(QString::fromUtf8(lxw_strerror(error)));
    if (closed != LXW_NO_ERROR)
        return failed(workbookErrorText(closed, systemError));

    const SaveOutcome outcome = replaceWith(path, scratch.fileName());
    if (!outcome)
        return failed(outcome.error);
    return {};
}

} // namespace

Result<void> MakeExcelFile(const TransferTable &table, const QString &path, Language language)
{
    const TextGrid &grid = table.cells;
    return writeWorkbook(table, grid.rowCount(), grid.columnCount(), path, language, [&](SheetRows &rows) {
        for (int r = 1; r <= grid.rowCount(); ++r) {
            QString text;
            const lxw_error error = rows.write(r, grid.columnCount(), [&](int c) {
                text = grid.cell(c, r);
                return SheetCell{text, table.dates.at(c, r)};
            });
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    });
}

Result<void> storeWorkbook(QByteArrayView transfer, const QString &path, Language language,
                           const QString &shortDateFormat)
{
    // The table's size and its date columns decide whether and how a sheet
    // holds it, so the transfer is laid out twice: once to learn them, once
    // to write.
    RowCount size;
    const TransferConversion checked =
        layOutTransfer(transfer, TransferLayout::Flat, language, shortDateFormat, size);
    if (!checked.ok())
        return checked.failure;
    return writeWorkbook(checked.table, size.rows, size.columns, path, language, [&](SheetRows &rows) {
        SheetRowSink sink(rows);
        layOutTransfer(transfer, TransferLayout::Flat, language, shortDateFormat, sink);
        return sink.error();
    });
}

} // namespace tablovane
