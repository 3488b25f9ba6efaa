// TransferTable: the table of texts that the conversion of a transfer
// builds and the output writers store, with the field definitions the
// writers need.
#pragma once

#include "common/textgrid.h"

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

struct TransferTable
{
    // The cells that reach the outputs: rows 1..rowCount and columns
    // 1..columnCount, row 1 the title.
    TextGrid cells;
    // The column count at each moment a row of header (lot) field names
    // was written; the workbook finds its date columns with them.
    QList<int> headerColumnStarts;
    QList<int> lotColumnStarts;
    QList<TransferFieldDef> headerFields;
    QList<TransferFieldDef> lotFields;
    QList<TransferFieldDef> measureFields;
    // Every date text the conversion rendered, with its date, so that the
    // workbook stores real dates whatever the short date format.
    QHash<QString, QDate> dateTexts;

    int rowCount() const { return cells.rowCount(); }
    int columnCount() const { return cells.columnCount(); }
};

// The type code of a definition when its type text is a number (blanks
// around it allowed, halves rounded to the even neighbour).
bool transferTypeCode(const QString &typeText, int *code);

} // namespace tablovane
