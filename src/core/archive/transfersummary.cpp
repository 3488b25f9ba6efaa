// The archive's summary of a transfer.
#include "core/archive/transfersummary.h"

#include "core/transfer/transferconversion.h"
#include "core/transfer/transferfile.h"

namespace tablovane {

// Builds a transfer's archive summary in two passes over its bytes. The first reads records for
// the first version line, its program field, the field names and the counts of batches, lots and
// trees. The second lays the transfer out flat through the conversion check, only to learn whether
// it is accepted and to get its first and last dates. A refused conversion keeps the counts
// already read but marks the summary as not laid out.
TransferSummary summarizeTransfer(const QByteArray &bytes, Language language)
{
    TransferSummary summary;
    TransferFile file(bytes, language);
    TransferFile::Record record;
    QString line;
    bool versionSeen = false;
    while (file.readLine(record, line)) {
        switch (record) {
        case TransferFile::Record::Version:
            // Only the first V record sets the version line and program; later V records are read
            // and ignored.
            if (!versionSeen) {
                versionSeen = true;
                summary.versionLine = line;
                TransferFields fields(line);
                fields.next(); // the version itself
                summary.program = fields.next().trimmed();
            }
            break;
        case TransferFile::Record::HeaderField:
        case TransferFile::Record::LotField:
        case TransferFile::Record::MeasureField: {
            TransferFields fields(line);
            summary.fieldNames.append(fields.next().trimmed());
            break;
        }
        case TransferFile::Record::Header: ++summary.batches; break;
        case TransferFile::Record::Lot: ++summary.lots; break;
        case TransferFile::Record::Tree: ++summary.trees; break;
        case TransferFile::Record::Other: break;
        }
    }

    // Laid out as the workbook would be, row by row without keeping any:
    // only the verdict and the dates are needed.
    const TransferConversion conversion =
        checkTransfer(bytes, TransferLayout::Flat, language, QStringLiteral("yyyy-MM-dd"));
    // On a refusal the dates stay null, because the summary is returned before they are read.
    if (!conversion.ok()) {
        summary.laidOut = false;
        summary.failure = conversion.failure;
        return summary;
    }
    summary.firstDate = conversion.table.firstDate;
    summary.lastDate = conversion.table.lastDate;
    return summary;
}

} // namespace tablovane
