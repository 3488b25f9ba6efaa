// Numbers that must be numbers: the calculations refuse a text that is not
// one, where the rest of the program would read it leniently as 0.
#pragma once

#include <QStringView>
#include <optional>

namespace tablovane {

// A whole number: surrounding blanks, an optional sign and at least one
// digit, nothing else. Empty when the text is not one or does not fit 64 bits.
std::optional<qint64> wholeNumberOf(QStringView text);

// A decimal number with "." as separator: surrounding blanks, an optional
// sign, digits with an optional fraction (".5" and "5." too) and an optional
// exponent. Empty when the text is not one.
std::optional<double> decimalNumberOf(QStringView text);

} // namespace tablovane
