// Texts a caliper may send in a header field, and what every workbook the
// program writes (the transfer workbook, the stock report, the cubing
// workbook) makes of them: one table, because all three follow one rule.
#pragma once

#include <QString>
#include <QTest>

namespace tablovane::test {

inline void addCellTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number"); // stored as a number cell
    QTest::addColumn<QString>("stored"); // the number as stored, or the text as the XML holds it
    QTest::newRow("whole number") << "254" << true << "254";
    QTest::newRow("decimal") << "12.5" << true << "12.5";
    QTest::newRow("negative fraction") << "-.5" << true << "-0.5";
    QTest::newRow("exponent is a code") << "1E5" << false << "1E5";
    QTest::newRow("17 digits") << "12345678901234567" << false << "12345678901234567";
    QTest::newRow("two points") << "1.2.3" << false << "1.2.3";
    QTest::newRow("NUL inside") << QString::fromLatin1("ab\0cd", 5) << false << "ab_x0000_cd";
    QTest::newRow("control character") << QString::fromLatin1("ab\x01" "cd") << false << "ab_x0001_cd";
    QTest::newRow("escape-like text") << "_x0041_" << false << "_x005F_x0041_";
}

} // namespace tablovane::test
