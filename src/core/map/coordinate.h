// Positions as the caliper's GPS writes them (NMEA: latitude ddmm.mmmm,
// longitude dddmm.mmmm) turned into signed decimal degrees.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace tablovane {

// The hemisphere is not in the data; the user says where the stand lies.
struct Hemisphere
{
    bool south = false;
    bool west = false;
    bool operator==(const Hemisphere &) const = default;

    // "NE", "NW", "SE" or "SW" (either case); false for anything else.
    static bool parse(QStringView text, Hemisphere *out);
    QString code() const;
};

enum class CoordinateAxis { Latitude, Longitude };

struct CoordinateReading
{
    enum class Status {
        Empty,      // no value: the record has no position
        Valid,
        OutOfRange, // minutes of 60 or more, degrees beyond the axis, or no number at all
    };
    Status status = Status::Empty;
    double degrees = 0; // signed decimal degrees, rounded to 7 decimals
    qint64 degrees7 = 0; // the same in units of 1e-7 degree, exact
};

// Degrees = whole degrees + minutes / 60, rounded to 7 decimals (halves
// away from zero). A leading minus means south or west whatever the
// hemisphere; without one the hemisphere gives the sign.
CoordinateReading readNmeaCoordinate(QStringView text, CoordinateAxis axis, Hemisphere hemisphere);

// Decimal degrees as written into map files: 7 decimals, trailing zeros dropped.
QString formatDegrees(qint64 degrees7);

// The ISO texts Qt writes ("2024-06-12", "10:15:30", "2024-06-12T10:15:30Z"
// for a UTC time), made without Qt's general formatting, which costs more
// than the rest of a map point.
QString isoDateText(QDate date);
QString isoTimeText(QTime time);
QString isoDateTimeText(const QDateTime &time);

// A number as QString::number(value, 'g', QLocale::FloatingPointShortest)
// writes it, the whole numbers of a caliper's fields without its general
// conversion.
QString mapNumberText(double value);

} // namespace tablovane
