// Display previews of header, lot and measure fields.
#include "core/editor/previews.h"

#include "core/codec/codepage.h"
#include "core/common/fields.h"

namespace tablovane {

namespace {

// Longest pattern built; a longer length cannot be a caliper field and is
// shown as an error rather than as a wall of nines.
constexpr qint64 kLongestPattern = 255;

QString listPreview(const ValueList &list)
{
    return QStringLiteral("< ") + trimSpaces(list[0]) + QStringLiteral(" >");
}

} // namespace

std::optional<QString> ninesPattern(const QString &length, const QString &decimals)
{
    const qint64 n = readWholeNumber(length);
    const qint64 d = readWholeNumber(decimals);
    if (n < 0 || n > kLongestPattern)
        return std::nullopt;
    const QString nines(n, u'9');
    if (d <= 0)
        return nines;
    if (n - d - 1 < 0)
        return std::nullopt;
    return nines.left(n - d - 1) + u'.' + nines.right(d);
}

QString FormatHeader(const CaliperProgram &program, int rivi)
{
    if (rivi < 0 || rivi >= kHeaderRowCount)
        return QString();
    const HeaderField &h = program.headers[rivi];
    switch (headerNumbering(rivi, h.type)) {
    case headertype::Num:
        return ninesPattern(h.length, h.decimals).value_or(QString::fromLatin1(kPreviewError));
    case headertype::Txt:
    case headertype::Gps:
        return listPreview(program.headerList(rivi));
    case headertype::Sms: {
        // The letters A, B, C ... (character codes 65 and up) of the length.
        const qint64 n = readWholeNumber(h.length);
        if (n > 255 - 64)
            return QString::fromLatin1(kPreviewError);
        QByteArray codes;
        for (qint64 i = 1; i <= n; ++i)
            codes.append(char(64 + i));
        return decodeText(codes, CodePage::Windows1252);
    }
    case headertype::Dat:
        return QStringLiteral("2006.04.10");
    default:
        return QString();
    }
}

std::optional<QString> measureValuePreview(const CaliperProgram &program, int field)
{
    const MeasureField &m = program.measure(field);
    switch (m.type) {
    case kNoType:
        return QString();
    case measuretype::Num:
    case measuretype::Dia:
    case measuretype::Input:
        return ninesPattern(m.length, m.decimals).value_or(QString::fromLatin1(kPreviewError));
    case measuretype::Txt:
        return listPreview(program.measureList(field));
    default:
        return std::nullopt;
    }
}

int nextMeasurePage(const CaliperProgram &program, int page)
{
    const int p = page + 1;
    if (p < 1 || p > kMeasureFieldCount || isBlank(program.measure(p).name))
        return 1;
    return p;
}

} // namespace tablovane
