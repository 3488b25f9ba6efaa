// Cell numbers and cell texts of the written workbooks.
#include "core/common/cellvalue.h"

#include "core/common/fields.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tablovane {

namespace {

// Leading zeros do not count as significant, but zeros after the first significant digit do.
// Example: "0.05" has 1 significant digit and "1.500" has 4.
constexpr int kMaxSignificantDigits = 15;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_x" followed by four hexadecimal digits and "_", starting at `i`.
bool isEscapeAt(QStringView text, qsizetype i)
{
    // Needs seven characters starting at i: '_', a lowercase 'x', four hexadecimal digits and '_'.
    if (i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        if (!isHexDigit(text[k]))
            return false;
    }
    return true;
}

} // namespace

// Only a '-' is copied into the buffer, because from_chars does not accept a leading '+'. Example:
// "  -3.5 " becomes "-3.5" and reads as -3.5. A lone "." has no digits and gives nullopt, and so
// does a second point, as in "1.2.3".
std::optional<double> typedNumber(QStringView typed)
{
    const QStringView text = trimBlanks(typed);
    const qsizetype end = text.size();
    std::string buf;
    buf.reserve(size_t(end));
    qsizetype i = 0;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            buf += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    bool leading = true;
    int significant = 0;
    for (; i < end; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'0' && ch <= u'9') {
            digits = true;
            if (ch != u'0' || !leading) {
                leading = false;
                ++significant;
            }
        } else if (ch == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
        buf += char(ch);
    }
    if (!digits || significant > kMaxSignificantDigits)
        return std::nullopt;
    // from_chars reads "." whatever the C locale of the user says.
    double value = 0;
    if (std::from_chars(buf.data(), buf.data() + buf.size(), value).ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString workbookCellText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        // Tab, LF and CR are kept as they are. Example: U+001B becomes "_X001B_" after toUpper,
        // and the replace restores the lowercase x, giving "_x001B_" with uppercase hex digits.
        if ((ch < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r') || ch == 0xFFFE || ch == 0xFFFF)
            out += QStringLiteral("_x%1_").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper().replace(u'X', u'x');
        else if (isEscapeAt(text, i))
            out += QStringLiteral("_x005F_");
        else
            out += text[i];
    }
    return out;
}

} // namespace tablovane
