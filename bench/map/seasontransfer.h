// A season's transfer of the caliper's GPS program with positions at
// every level, made up for the benchmarks (and the tests that need a large
// transfer). Header-only, so that each user compiles it in.
#pragma once

#include <QByteArray>

namespace tablovane::bench {

// NMEA degrees and minutes with four decimals of a minute.
inline QByteArray nmea(int degrees, int tenThousandthsOfMinute, int degreeDigits)
{
    QByteArray text = QByteArray::number(degrees).rightJustified(degreeDigits, '0');
    text += QByteArray::number(tenThousandthsOfMinute / 10000).rightJustified(2, '0');
    text += '.' + QByteArray::number(tenThousandthsOfMinute % 10000).rightJustified(4, '0');
    return text;
}

// The layout of the caliper's GPS program (batch, stand, owner from a list,
// date and position in the header; plot and position in the lot; species
// from a list, diameter, height, position and UTC time for each tree).
// Headers every 500 trees, lots every 50; most trees have a reading of
// their own, every tenth the caliper's 0,0 of a reading not taken, so that
// it takes its lot's.
inline QByteArray makeSeasonTransfer(int trees)
{
    QByteArray out;
    out.reserve(qsizetype(trees) * 64 + 8192);
    out += "V,CAL 2.5.12,STANDGPS,Bench stand,0,1\r\n"
           "T,Batch,0,2,0,,,,,,\r\n"
           "T,Stand,0,3,0,,,,,,\r\n"
           "T,Owner,1,5,0,,,,,,,State,Company,Private\r\n"
           "T,Date,3,8,0,,,,,,\r\n"
           "T,Latitude,5,9,4,,,,,,\r\n"
           "T,Longitude,6,10,4,,,,,,\r\n"
           "E,Plot,0,2,0,,,,,,\r\n"
           "E,Latitude,5,9,4,,,,,,\r\n"
           "E,Longitude,6,10,4,,,,,,\r\n"
           "M,Species,1,1,0,,,,,,,,Pine,Spruce,Birch\r\n"
           "M,Dbh,2,3,,50,999,,mm,,,\r\n"
           "M,Height,0,4,1,,,,m,,,\r\n"
           "M,Latitude,6,9,4,,,,,,,\r\n"
           "M,Longitude,7,10,4,,,,,,,\r\n"
           "M,UTC time,5,8,0,,,,,,,\r\n";
    int header = 0;
    int lot = 0;
    for (int t = 0; t < trees; ++t) {
        if (t % 500 == 0) {
            ++header;
            out += "H," + QByteArray::number(header) + ',' + QByteArray::number(header % 100) + ','
                   + QByteArray::number(100 + header) + ',' + QByteArray::number(header % 3 + 1) + ",2024"
                   + QByteArray::number(100 + header % 12 + 1).right(2) + "15," + nmea(61, (header * 977) % 600000, 2)
                   + ',' + nmea(24, (header * 1531) % 600000, 3) + "\r\n";
        }
        if (t % 50 == 0) {
            ++lot;
            out += "W," + QByteArray::number(header) + ",," + QByteArray::number(lot % 100) + ','
                   + nmea(61, (lot * 97) % 600000, 2) + ',' + nmea(24, (lot * 151) % 600000, 3) + "\r\n";
        }
        out += "D," + QByteArray::number(header) + ',' + QByteArray::number(lot % 100) + ','
               + QByteArray::number(t % 3 + 1) + ',' + QByteArray::number(100 + (t * 13) % 400) + ','
               + QByteArray::number(10 + t % 20) + '.' + QByteArray::number(t % 10);
        if (t % 10 == 9)
            out += ",0000.0000,00000.0000,";
        else
            out += ',' + nmea(61, (t * 7) % 600000, 2) + ',' + nmea(24, (t * 11) % 600000, 3) + ','
                   + QByteArray::number(80000 + t % 4000).rightJustified(6, '0');
        out += "\r\n";
    }
    return out;
}

} // namespace tablovane::bench
