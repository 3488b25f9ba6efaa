// Storing a transfer in one of its four forms, without windows.
#include "transferoutput.h"

#include "i18n/stringtable.h"
#include "transfer/transferconversion.h"
#include "transfer/transferwriters.h"

namespace tablovane {

TransferOutputResult writeTransferOutput(const QByteArray &transfer, int storingType, const QString &path,
                                         int languageOffset, const QString &shortDateFormat)
{
    // The raw copy does not depend on the layout: a transfer that cannot
    // be laid out is still kept as it was received.
    if (storingType == storingtype::Raw)
        return writeRawTransfer(transfer, path, languageOffset);
    if (storingType != storingtype::Text && storingType != storingtype::Workbook
        && storingType != storingtype::TabSeparated)
        return {false, StringTable::builtIn().text(languageOffset, 342).arg(storingType)};

    const TransferConversion conversion =
        convertTransfer(transfer, layoutForStoringType(storingType), languageOffset, shortDateFormat);
    if (!conversion.ok())
        return {false, conversion.message};
    switch (storingType) {
    case storingtype::Text:
        return writeTextReport(conversion.table.cells, path, languageOffset);
    case storingtype::Workbook:
        return MakeExcelFile(conversion.table, path, languageOffset);
    default:
        return writeTabSeparated(conversion.table.cells, path, languageOffset);
    }
}

} // namespace tablovane
