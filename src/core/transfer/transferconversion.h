// The conversion of a received transfer into a TransferTable: record
// grammar, version check, value rendering and the two layouts.
#pragma once

#include "common/failure.h"
#include "transfer/transfertable.h"

#include <QByteArrayView>
#include <QString>

namespace tablovane {

// The text report uses the report layout (blocks of names and values); the
// workbook, the raw transfer and the tab-separated text the flat layout
// (one row per tree).
enum class TransferLayout { Report, Flat };
TransferLayout layoutForStoringType(int storingType);

struct TransferConversion
{
    enum class Outcome {
        Converted,
        VersionMismatch, // string 187 with both versions (error icon)
        Malformed,       // string 186 (information icon)
    };
    Outcome outcome = Outcome::Converted;
    QString message; // the user-visible text when the conversion failed
    Failure failure; // the same as a value
    TransferTable table;

    bool ok() const { return outcome == Outcome::Converted; }
};

// The title in column 1 of row 1 of every converted table.
inline constexpr char16_t kTransferTitle[] = u"KOLVEX TABLOVANE";

// Lays out `transfer` (the received bytes without the DC3). Dates are
// written with `shortDateFormat` (a QDate format such as "M/d/yyyy").
TransferConversion convertTransfer(QByteArrayView transfer, TransferLayout layout, int languageOffset,
                                   const QString &shortDateFormat);

// The version this program accepts from the caliper, "major.minor".
QString transferVersion();

} // namespace tablovane
