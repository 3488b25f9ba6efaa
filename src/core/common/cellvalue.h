// How a text of the program becomes a workbook cell: the one rule by which
// the transfer workbook, the stock report and the cubing workbook tell
// numbers from texts, and the escaping that keeps every character of a text.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tablovane {

// The number a text becomes when it is typed into a cell: surrounding
// blanks, an optional sign, digits with at most one "." ("12", "-3.5",
// ".5", "7."). Anything else stays text: exponents ("1E5", a plot code),
// group separators, and numbers of more than 15 significant digits, which a
// spreadsheet could not hold without losing their last digits.
std::optional<double> typedNumber(QStringView text);

// A cell text as the workbook's XML stores it. Characters XML cannot carry
// (the control characters, NUL included) are written as "_xHHHH_", the
// escape spreadsheet programs read back; a text that already holds such a
// sequence gets its underscore escaped, so it reads back as typed.
QString workbookCellText(QStringView text);

} // namespace tablovane
