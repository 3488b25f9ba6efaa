// The workbook of a converted transfer, written directly as Office Open
// XML with libxlsxwriter: no spreadsheet application is needed.
#include "transferwriters.h"

#include "common/atomicfile.h"
#include "common/cellvalue.h"
#include "common/workbookerror.h"
#include "i18n/stringtable.h"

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

lxw_error writeCells(lxw_worksheet *sheet, const TransferTable &table, const QList<bool> &isDate,
                     lxw_format *dateFormat)
{
    const TextGrid &grid = table.cells;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        for (int c = 1; c <= grid.columnCount(); ++c) {
            const QString text = grid.cell(c, r);
            if (text.isEmpty())
                continue;
            const auto row = static_cast<lxw_row_t>(r - 1);
            const auto col = static_cast<lxw_col_t>(c - 1);
            lxw_error error = LXW_NO_ERROR;
            const QDate date = isDate[c] ? table.dateAt(c, r) : QDate();
            if (date.isValid() && date.year() >= kFirstWorkbookYear && date.year() <= kLastWorkbookYear) {
                lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0};
                error = worksheet_write_datetime(sheet, row, col, &value, dateFormat);
            } else if (const auto number = typedNumber(text)) {
                error = worksheet_write_number(sheet, row, col, *number, nullptr);
            } else {
                // Always a string cell: a caliper text such as "=A1" is never a formula.
                error = worksheet_write_string(sheet, row, col, workbookCellText(text).toUtf8().constData(),
                                               nullptr);
            }
            if (error != LXW_NO_ERROR)
                return error;
        }
    }
    return LXW_NO_ERROR;
}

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

TransferOutputResult MakeExcelFile(const TransferTable &table, const QString &path, int languageOffset)
{
    const StringTable &strings = StringTable::builtIn();
    const QString shownPath = QDir::toNativeSeparators(path);
    auto failed = [&](const QString &detail) {
        return TransferOutputResult{false, strings.text(languageOffset, 340).arg(shownPath, detail)};
    };

    QList<int> dateColumns;
    if (!workbookDateColumns(table, &dateColumns))
        return failed(strings.text(languageOffset, 341));
    if (table.rowCount() > LXW_ROW_MAX || table.columnCount() > LXW_COL_MAX)
        return failed(QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)));

    int lastColumn = std::max(table.columnCount(), kWorkbookWideColumns);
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
        error = writeCells(sheet, table, isDate, dateFormat);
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
    return {true, QString()};
}

} // namespace tablovane
