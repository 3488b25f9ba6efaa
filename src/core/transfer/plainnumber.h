// Recognising a text that is exactly a decimal number, as type codes of
// received field definitions and numbers for the workbook are recognised.
#pragma once

#include <QStringView>

namespace tablovane {

struct PlainNumber
{
    bool ok = false;
    double value = 0;
    int significantDigits = 0; // digits from the first non-zero one on
};

// An optional sign, then digits with at most one decimal point (at least
// one digit), and nothing else: "12", "-3.5", ".5", "7.". Exponents,
// blanks and group separators are not numbers here.
PlainNumber parsePlainNumber(QStringView text);

} // namespace tablovane
