// Field splitting and lenient number reading.
#include "core/common/fields.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tablovane {

// Trims only U+0020, not tabs, and returns a copy.
QString trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin).toString();
}

// Trims spaces and tabs, and returns a view into the caller's text, so it is valid only as long as
// that text is.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// `position` is 1-based and points at the next field. Out of range gives " ", and length + 1 means
// the line is used up, giving an empty string. Example: "a;;b" with ';' gives "a", then " " for
// the empty middle field, then "b", then "". An empty last field, as in "a; ", comes back as ""
// rather than " ".
template <typename Pos>
static QString splitNext(const QString &text, Pos &position, QChar separator)
{
    const qsizetype length = text.size();
    if (position < 1 || position > length + 1)
        return QStringLiteral(" ");
    if (position == length + 1)
        return QString();
    const qsizetype start = position - 1;
    const qsizetype found = text.indexOf(separator, start);
    if (found >= 0) {
        QString field = trimSpaces(QStringView(text).mid(start, found - start));
        position = static_cast<Pos>(found + 2);
        if (field.isEmpty())
            return QStringLiteral(" ");
        return field;
    }
    position = static_cast<Pos>(length + 1);
    return trimSpaces(QStringView(text).mid(start));
}

QString SplitNextField(const QString &text, qint16 &position, QChar separator)
{
    // A 16-bit position cannot address past 32767; such a line cannot be
    // split further and behaves as an ended line.
    if (text.size() >= 32767) {
        // The position is worked in an int so that found + 2 cannot overflow qint16, then clamped
        // to 32767.
        int wide = position;
        QString field = splitNext(text, wide, separator);
        position = static_cast<qint16>(std::min(wide, 32767));
        return field;
    }
    return splitNext(text, position, separator);
}

QString SplitNextField(const QString &text, int &position, QChar separator)
{
    return splitNext(text, position, separator);
}

// Reads the longest number at the start of the text and ignores the rest. Example: "12abc" gives
// 12. Text with no digits gives 0, and so does out-of-range input such as "1e400", which
// from_chars rejects.
double readNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string buf;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        buf += char(text[i++].unicode());
    bool digits = false;
    // isDigit also accepts digits from other scripts, so a unit of 128 or above ends the number.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        buf += char(text[i++].unicode());
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        buf += '.';
        ++i;
        while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
            buf += char(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // The exponent is added only if it has digits, so "3e" and "3e+" read as 3.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exp += char(text[j++].unicode());
        bool expDigits = false;
        while (j < n && text[j].unicode() < 128 && text[j].isDigit()) {
            exp += char(text[j++].unicode());
            expDigits = true;
        }
        if (expDigits)
            buf += exp;
    }
    // from_chars ignores the C locale, which the application sets from the
    // user's environment (a decimal comma would stop strtod at the point).
    double value = 0.0;
    const char *first = buf.data();
    if (*first == '+')
        ++first;
    if (std::from_chars(first, buf.data() + buf.size(), value).ec != std::errc())
        return 0.0;
    if (!std::isfinite(value))
        return 0.0;
    return value;
}

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // Example: 2.5 gives 2, 3.5 gives 4 and -0.5 gives -0.0.
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

qint64 readWholeNumber(QStringView text)
{
    const double v = roundHalfEven(readNumber(text));
    // 9.2e18 is just below the qint64 limit of about 9.22e18, so the cast cannot overflow. Values
    // beyond it give 0.
    if (v >= 9.2e18 || v <= -9.2e18)
        return 0;
    return static_cast<qint64>(v);
}

// An empty text counts as blank, but a text holding a tab does not.
bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace tablovane
