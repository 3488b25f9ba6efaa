// Cell addresses in A1 notation, shared by the calculation workbooks.
#pragma once

#include <QString>
#include <QStringView>

namespace tablovane {

// Column 1 is "A", 26 "Z", 27 "AA", 703 "AAA".
QString columnName(int column);
// "C12" for column 3, row 12.
QString cellName(int column, int row);
// Reads "C12" (also "$C$12"); false when the text is not a cell address.
bool parseCellName(QStringView name, int *column, int *row);

} // namespace tablovane
