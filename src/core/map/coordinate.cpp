// NMEA degrees-and-minutes to decimal degrees, in exact integer arithmetic
// so that the seventh decimal is rounded correctly.
#include "core/map/coordinate.h"

#include <QLocale>

#include <cmath>

namespace tablovane {

namespace {

// Values are held as whole units of 1e-7 degree, so 49.2741667 is 492741667.
constexpr qint64 kScale = 10'000'000; // 1e7: seven decimals
// Decimals of the minutes beyond these cannot change a value rounded to 1e-7.
constexpr int kMaxFractionDigits = 15;

} // namespace

bool Hemisphere::parse(QStringView text, Hemisphere *out)
{
    // Exactly two letters after trimming, in either case, such as "sw". On failure `out` is left
    // untouched.
    const QString code = text.trimmed().toString().toUpper();
    if (code.size() != 2 || (code[0] != u'N' && code[0] != u'S') || (code[1] != u'E' && code[1] != u'W'))
        return false;
    out->south = code[0] == u'S';
    out->west = code[1] == u'W';
    return true;
}

QString Hemisphere::code() const
{
    return QString(south ? u'S' : u'N') + QString(west ? u'W' : u'E');
}

CoordinateReading readNmeaCoordinate(QStringView text, CoordinateAxis axis, Hemisphere hemisphere)
{
    CoordinateReading reading;
    QStringView t = text.trimmed();
    // Blank input returns before the status is set below, so it keeps the reading's default
    // status.
    if (t.isEmpty())
        return reading;
    // From here every early return, including malformed characters, reports OutOfRange.
    reading.status = CoordinateReading::Status::OutOfRange;
    bool minus = false;
    // A leading '-' makes the value negative; together with S or W it does not negate twice (see
    // `negative`).
    if (t.front() == u'-' || t.front() == u'+') {
        minus = t.front() == u'-';
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(u'.');
    const QStringView whole = point < 0 ? t : t.left(point);
    QStringView fraction = point < 0 ? QStringView() : t.mid(point + 1);
    if (whole.isEmpty())
        return reading;
    for (QChar ch : whole)
        if (!ch.isDigit() || ch.unicode() > u'9')
            return reading;
    for (QChar ch : fraction)
        if (!ch.isDigit() || ch.unicode() > u'9')
            return reading;
    // Whole degrees and minutes: the last two digits before the point are
    // the minutes. Leading zeros are allowed; too many digits give degrees
    // out of range.
    const QStringView minutePart = whole.size() > 2 ? whole.right(2) : whole;
    const QStringView degreePart = whole.size() > 2 ? whole.left(whole.size() - 2) : QStringView();
    qint64 degrees = 0;
    for (QChar ch : degreePart) {
        degrees = degrees * 10 + (ch.unicode() - u'0');
        // Stopping past 1000 keeps `degrees` from overflowing on long digit runs; the range check
        // below then refuses it.
        if (degrees > 1000)
            return reading;
    }
    // When the whole part has at most two digits, everything before the point is minutes and the
    // degrees are 0, so "5" means 5 minutes.
    const qint64 wholeMinutes = minutePart.toInt();
    if (fraction.size() > kMaxFractionDigits)
        fraction = fraction.left(kMaxFractionDigits);
    // For "4916.45": degrees 49, minutesScaled 1645, fractionScale 100.
    __int128 fractionScale = 1;
    __int128 minutesScaled = wholeMinutes; // minutes times 10^fraction digits
    for (QChar ch : fraction) {
        minutesScaled = minutesScaled * 10 + (ch.unicode() - u'0');
        fractionScale *= 10;
    }
    const qint64 limit = axis == CoordinateAxis::Latitude ? 90 : 180;
    // The limit itself is allowed only with zero minutes, so "9000.0" passes as a latitude and
    // "9000.1" does not.
    if (wholeMinutes >= 60 || degrees > limit || (degrees == limit && minutesScaled != 0))
        return reading;
    // minutes / 60 in units of 1e-7 degree, rounded half up.
    const __int128 denominator = fractionScale * 60;
    const __int128 numerator = minutesScaled * kScale;
    // Adding half the denominator rounds half up. For "4916.45": 16450000000 / 6000 = 2741666.67,
    // which rounds to 2741667, so the value is 492741667.
    const qint64 minuteUnits = static_cast<qint64>((numerator * 2 + denominator) / (denominator * 2));
    qint64 value = degrees * kScale + minuteUnits;
    const bool negative = minus || (axis == CoordinateAxis::Latitude ? hemisphere.south : hemisphere.west);
    if (negative)
        value = -value;
    reading.status = CoordinateReading::Status::Valid;
    reading.degrees7 = value;
    reading.degrees = double(value) / double(kScale);
    // "-0000.0" yields -0.0 here.
    if (reading.degrees == 0)
        reading.degrees = 0; // no "-0" in the files
    return reading;
}

QString formatDegrees(qint64 degrees7)
{
    const bool negative = degrees7 < 0;
    const quint64 magnitude = negative ? quint64(-degrees7) : quint64(degrees7);
    char16_t buffer[32];
    int at = 32;
    quint64 fraction = magnitude % quint64(kScale);
    int fractionDigits = 7;
    // Trailing zeros of the fraction are dropped: 123456000 gives "12.3456", and 450000000 gives
    // "45" with no point.
    while (fractionDigits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --fractionDigits;
    }
    for (int i = 0; i < fractionDigits; ++i) {
        buffer[--at] = char16_t(u'0' + fraction % 10);
        fraction /= 10;
    }
    if (fractionDigits > 0)
        buffer[--at] = u'.';
    quint64 whole = magnitude / quint64(kScale);
    // The buffer is filled from its end backwards, and the loop always writes at least one whole
    // digit.
    do {
        buffer[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    // No sign is written for a magnitude of zero.
    if (negative && magnitude != 0)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(buffer + at), 32 - at);
}

namespace {

void appendDigits(QString &out, int value, int width)
{
    char16_t digits[8];
    // Writes exactly `width` digits with leading zeros, so month 3 becomes "03". Digits beyond
    // `width` are dropped, and width must not exceed 8.
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out.append(reinterpret_cast<const QChar *>(digits), width);
}

} // namespace

QString mapNumberText(double value)
{
    // Whole numbers below 10,000 have no exponent in Qt's shortest form.
    if (value == std::trunc(value) && std::fabs(value) < 10000 && !(value == 0 && std::signbit(value)))
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString isoDateText(QDate date)
{
    // Invalid dates and years outside 1000 to 9999 fall back to Qt's ISO form.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
        return date.toString(Qt::ISODate);
    QString out;
    out.reserve(10);
    appendDigits(out, date.year(), 4);
    out += u'-';
    appendDigits(out, date.month(), 2);
    out += u'-';
    appendDigits(out, date.day(), 2);
    return out;
}

QString isoTimeText(QTime time)
{
    // An invalid time falls back to QTime's own formatting.
    if (!time.isValid())
        return time.toString(QStringLiteral("HH:mm:ss"));
    QString out;
    out.reserve(8);
    appendDigits(out, time.hour(), 2);
    out += u':';
    appendDigits(out, time.minute(), 2);
    out += u':';
    appendDigits(out, time.second(), 2);
    return out;
}

QString isoDateTimeText(const QDateTime &time)
{
    // The time is converted to UTC first, so the result always ends in 'Z' on the own path.
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    // Whole seconds only: the GPS times are read to the second.
    if (!utc.isValid() || date.year() < 1000 || date.year() > 9999 || utc.time().msec() != 0)
        return utc.toString(Qt::ISODate);
    return isoDateText(date) + u'T' + isoTimeText(utc.time()) + u'Z';
}

} // namespace tablovane
