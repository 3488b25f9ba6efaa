// Plain decimal numbers.
#include "core/transfer/plainnumber.h"

#include <charconv>
#include <string>

namespace tablovane {

// Copies the accepted characters into an ASCII buffer and parses it with from_chars. Any other
// character, a second point, or no digit at all gives a default PlainNumber with ok false.
// Example: "-007.50" skips the leading zeros and counts 7, 5 and 0, so significantDigits is 3.
PlainNumber parsePlainNumber(QStringView text)
{
    PlainNumber result;
    std::string buf;
    buf.reserve(text.size());
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        buf += char(text[i++].unicode());
    bool digits = false;
    bool point = false;
    bool leading = true;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'0' && ch <= u'9') {
            digits = true;
            if (ch != u'0' || !leading) {
                leading = false;
                ++result.significantDigits;
            }
        } else if (ch == u'.' && !point) {
            point = true;
        } else {
            return PlainNumber{};
        }
        buf += char(ch);
    }
    if (!digits)
        return PlainNumber{};
    // from_chars reads the point whatever the C locale says.
    const char *first = buf.data();
    // from_chars does not accept a leading '+', so it is skipped; a '-' stays.
    if (*first == '+')
        ++first;
    if (std::from_chars(first, buf.data() + buf.size(), result.value).ec != std::errc())
        return PlainNumber{};
    result.ok = true;
    return result;
}

} // namespace tablovane
