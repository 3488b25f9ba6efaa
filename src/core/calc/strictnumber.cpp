// Strict number reading for the calculations.
#include "core/calc/strictnumber.h"

#include "core/common/fields.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tablovane {

namespace {

// Only the ASCII digits 0 to 9 count, so digits of other scripts make the text refused.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<qint64> wholeNumberOf(QStringView text)
{
    text = trimBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    // A lone sign such as "-" leaves nothing after it and is refused by the next check; "-12" sets
    // negative and value 12, and returns -12.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        value = value * 10 + quint64(text[i].unicode() - u'0');
        // Stops as soon as the magnitude passes 2^62, so a returned value stays within qint64
        // whichever sign it takes.
        if (value > quint64(1) << 62)
            return std::nullopt;
    }
    return negative ? -qint64(value) : qint64(value);
}

std::optional<double> decimalNumberOf(QStringView text)
{
    text = trimBlanks(text);
    std::string buf;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        buf += char(text[i++].unicode());
    bool digits = false;
    while (i < n && isAsciiDigit(text[i])) {
        buf += char(text[i++].unicode());
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        buf += '.';
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            buf += char(text[i++].unicode());
            digits = true;
        }
    }
    // A sign or a point alone, such as "+" or ".", has no digits and is refused before any
    // exponent is looked at.
    if (!digits)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        buf += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            buf += char(text[i++].unicode());
        bool exponentDigits = false;
        while (i < n && isAsciiDigit(text[i])) {
            buf += char(text[i++].unicode());
            exponentDigits = true;
        }
        // An exponent marker without digits, as in "1e" or "2E+", is refused.
        if (!exponentDigits)
            return std::nullopt;
    }
    // Anything left over, such as the " kg" of "1.5 kg" or the ",5" of "1,5", makes the whole text
    // refused.
    if (i != n)
        return std::nullopt;
    // from_chars, unlike strtod, does not follow the C locale, which the
    // application takes from the user's environment.
    double value = 0;
    const char *first = buf.data();
    // from_chars accepts a leading minus but not a plus, so "+2.5" is handed over as "2.5".
    if (*first == '+')
        ++first;
    if (std::from_chars(first, buf.data() + buf.size(), value).ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tablovane
