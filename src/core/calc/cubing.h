// The inventory cubing: per header and lot, the trees counted by species,
// form of cubing and diameter class, laid out as the results table that the
// cubing workbook is made from.
#pragma once

#include "core/common/failure.h"
#include "core/common/textgrid.h"
#include "core/i18n/language.h"
#include "core/i18n/stringids.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tablovane {

class CalculationData;
class CubingCoefficients;
struct FieldDef;

// Diameter class 1..61 of a diameter in millimetres: class 1 holds every
// tree up to 10 cm, class 61 every tree of 70 cm and more, class c is
// labelled c + 9. Empty when the diameter does not fit 16 bits.
std::optional<int> DiameterClass(qint32 diameterMm);

// A header or lot value as the results show it: a date field (type 3,
// YYYYMMDD) in `shortDateFormat`, a list field as its list entry, any other
// value as stored. Empty when the value cannot be shown (a date part or a
// list position that is not a number, a list position outside 1..20).
std::optional<QString> displayFieldValue(const FieldDef &def, const QString &value, const QString &shortDateFormat);

struct CubingResult
{
    bool ok = false;
    TextGrid table;       // 8 columns
    QList<int> hdrRows;   // the column-title row of each species table
    QList<int> totRows;   // the "Total" row of each species table
    // Why the data was refused (`ok` false): Msg::TransferFileError with
    // the reason below it.
    Failure failure;
};

// Builds the results table from the data of the calculation and the
// coefficient texts; `decimalSeparator` is the user's, turned into "." in the
// coefficients. On failure `ok` is false, the table is not to be used and
// the failure says why.
CubingResult RunCubing(const CalculationData &data, const CubingCoefficients &coefficients, QChar decimalSeparator,
                       const QString &shortDateFormat);

} // namespace tablovane
