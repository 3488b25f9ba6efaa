// Field splitting and lenient number reading shared by every line-oriented
// reader of the program (program files, transfers, coefficient files).
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace tablovane {

// Returns the next field of `text` starting at the 1-based index `position`
// and ending before the next `separator`; advances `position` past it.
// An empty field between two separators comes back as a single blank; the
// last field of a line comes back as it is (possibly empty). Once the
// position lies past the end, every call returns an empty text.
QString SplitNextField(const QString &text, qint16 &position, QChar separator);

// Same splitter with an int position, for lines longer than 32767 characters
// (large transfers); the rules are identical.
QString SplitNextField(const QString &text, int &position, QChar separator);

// Reads a decimal number leniently: leading blanks are skipped, reading
// stops at the first character that cannot continue the number, and an
// empty or non-numeric text reads as 0. Accepts a sign, digits, one decimal
// point and an exponent ("1e3").
double readNumber(QStringView text);

// Rounds to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double value);

// Lenient number rounded half-to-even to a whole number.
qint64 readWholeNumber(QStringView text);

// True when nothing but blanks is left after trimming.
bool isBlank(QStringView text);

// Trims leading and trailing space characters only (tabs are kept).
QString trimSpaces(QStringView text);

// Trims leading and trailing spaces and tabs (typed and calculated numbers).
QStringView trimBlanks(QStringView text);

} // namespace tablovane
