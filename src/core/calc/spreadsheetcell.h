// Cell addresses in A1 notation and the typing of cell texts, shared by the
// calculation workbooks.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tablovane {

// Column 1 is "A", 26 "Z", 27 "AA", 703 "AAA".
QString columnName(int column);
// "C12" for column 3, row 12.
QString cellName(int column, int row);
// Reads "C12" (also "$C$12"); false when the text is not a cell address.
bool parseCellName(QStringView name, int *column, int *row);

// The number a text becomes when it is typed into a cell: a plain decimal
// number with "." as separator (sign, fraction and exponent allowed,
// surrounding blanks ignored). Anything else stays text.
std::optional<double> typedNumber(QStringView text);

} // namespace tablovane
