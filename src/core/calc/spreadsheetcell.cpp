// A1 cell names.
#include "core/calc/spreadsheetcell.h"

#include "core/transfer/transferwriters.h"

namespace tablovane {

// The letters come from ColumnLetter, shared with the transfer writers.
QString columnName(int column)
{
    return ColumnLetter(column);
}

QString cellName(int column, int row)
{
    return columnName(column) + QString::number(row);
}

// Takes upper-case letters and digits, each optionally after "$", and nothing after them: "$C$12"
// gives 3 and 12, while "c12", "C0" and "C12x" give false. Column and row are capped at 16384 and
// 1048576 while they are read, so long texts cannot overflow; on false the outputs are left
// untouched.
bool parseCellName(QStringView name, int *column, int *row)
{
    qsizetype i = 0;
    if (i < name.size() && name[i] == u'$')
        ++i;
    qint64 col = 0;
    const qsizetype letters = i;
    while (i < name.size() && name[i] >= u'A' && name[i] <= u'Z') {
        col = col * 26 + (name[i].unicode() - u'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < name.size() && name[i] == u'$')
        ++i;
    const qsizetype digits = i;
    qint64 r = 0;
    while (i < name.size() && name[i] >= u'0' && name[i] <= u'9') {
        r = r * 10 + (name[i].unicode() - u'0');
        if (r > 1048576)
            return false;
        ++i;
    }
    if (i == digits || i != name.size() || r < 1)
        return false;
    *column = int(col);
    *row = int(r);
    return true;
}

} // namespace tablovane
