// What the archive's table shows of a transfer, taken from its records:
// program name, counts, field names and the first and last dates.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace tablovane {

struct TransferSummary
{
    QString versionLine; // the first V record as received (letters mapped back)
    QString program;     // field 2 of the V record, when there is one
    int batches = 0;     // H records
    int lots = 0;        // W records
    int trees = 0;       // D records
    QStringList fieldNames; // header, lot and measure field names in file order
    QDate firstDate, lastDate; // of the header and lot date fields
    // False when the conversion refuses the transfer; `failure` then holds
    // the conversion's reason, or, for a transfer archived by an earlier
    // version whose text was not recognised, that text as it was kept (a
    // literal).
    bool laidOut = true;
    Failure failure;

    bool operator==(const TransferSummary &) const = default;
};

TransferSummary summarizeTransfer(const QByteArray &bytes, Language language);

} // namespace tablovane
