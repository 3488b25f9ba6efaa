// The writers of a converted transfer: the fixed-width text report, the
// tab-separated text, the raw copy and the workbook (MakeExcelFile).
// Every file is replaced only once it is completely written.
#pragma once

#include "core/i18n/language.h"
#include "core/transfer/textrows.h"
#include "core/transfer/transferoutput.h"
#include "core/transfer/transfertable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace tablovane {

// Fixed-width text: every cell exactly 12 characters, one line per row
// ended by CR LF, in the language's code page.
Result<void> writeTextReport(const TextGrid &grid, const QString &path, Language language);
// The same from rows kept by the report layout (or any table of texts),
// written line by line as they are read.
Result<void> writeTextReport(const TextRows &rows, const QString &path, Language language);

// Tab-separated text: the cells of a row joined by tabs (all columns, the
// empty ones included), one line per row ended by CR LF.
Result<void> writeTabSeparated(const TextGrid &grid, const QString &path, Language language);

// The transfer exactly as received: the caliper letters keep their codes.
Result<void> writeRawTransfer(const QByteArray &transfer, const QString &path);

// The text report, the tab-separated text and the workbook made straight
// from the received transfer (the bytes without the DC3): the table is laid
// out row by row as the file is written, so that a large transfer is stored
// without its whole table in memory. The files and the failures are those
// of convertTransfer followed by the writer: a transfer that cannot be laid
// out leaves no file and gives the conversion's message.
Result<void> storeTextReport(QByteArrayView transfer, const QString &path, Language language,
                             const QString &shortDateFormat);
Result<void> storeTabSeparated(QByteArrayView transfer, const QString &path, Language language,
                               const QString &shortDateFormat);
Result<void> storeWorkbook(QByteArrayView transfer, const QString &path, Language language,
                           const QString &shortDateFormat);

// The workbook (.xlsx) of a flat table: numbers as numbers, the dates of
// the date columns as real dates with the format "m/d/yyyy", everything
// else as text (a text starting with "=" too); columns A to CA 15 wide.
Result<void> MakeExcelFile(const TransferTable &table, const QString &path, Language language);

// The columns (1-based) that hold a header or lot date field: for each
// date position i of the definitions and each start b of the column-start
// lists, column b + i - 1. False when a type examined is not a number.
bool workbookDateColumns(const TransferTable &table, QList<int> *columns);

// The spreadsheet name of column n: A to Z, then AA, AB ... ZZ (702), and
// three letters beyond. Empty for n < 1.
QString ColumnLetter(int n);

// The number format of the date columns.
inline constexpr char kWorkbookDateFormat[] = "m/d/yyyy";
// Columns A to CA are 15 characters wide.
inline constexpr int kWorkbookWideColumns = 79;
inline constexpr double kWorkbookColumnWidth = 15;

} // namespace tablovane
