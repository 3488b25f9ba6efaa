// TransferTable: the table of texts that the conversion of a transfer
// builds and the output writers store, with the field definitions the
// writers need.
#pragma once

#include "core/common/textgrid.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tablovane {

// One T, E or M record of a transfer.
struct TransferFieldDef
{
    QString name;      // field 1, trimmed
    QString typeText;  // field 2 as read
    QStringList valueList; // type "1" only: the entries that are not blank, packed

    bool hasValueList() const;
    bool operator==(const TransferFieldDef &) const = default;
};

// The date behind each cell of a table that was rendered from a date
// field, so that the workbook stores the cell's own date whatever the
// short date format shows (two dates a century apart may print alike).
class CellDates
{
public:
    // Invalid for every other cell.
    QDate at(int column, int row) const { return m_dates.value(key(column, row)); }
    void set(int column, int row, QDate date);

private:
    static quint64 key(int column, int row) { return (quint64(quint32(row)) << 32) | quint32(column); }
    QHash<quint64, QDate> m_dates;
};

struct TransferTable
{
    // The cells that reach the outputs: rows 1..rowCount and columns
    // 1..columnCount, row 1 the title.
    TextGrid cells;
    CellDates dates;
    // The column count at each moment a row of header (lot) field names
    // was written; the workbook finds its date columns with them.
    QList<int> headerColumnStarts;
    QList<int> lotColumnStarts;
    QList<TransferFieldDef> headerFields;
    QList<TransferFieldDef> lotFields;
    QList<TransferFieldDef> measureFields;
    // The earliest and the latest date the conversion rendered; invalid
    // when it rendered none.
    QDate firstDate;
    QDate lastDate;

    int rowCount() const { return cells.rowCount(); }
    int columnCount() const { return cells.columnCount(); }
};

// The type code of a definition when its type text is a number (blanks
// around it allowed, halves rounded to the even neighbour).
bool transferTypeCode(const QString &typeText, int *code);

} // namespace tablovane
