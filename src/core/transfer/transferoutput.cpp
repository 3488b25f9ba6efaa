// Storing a transfer in one of its four forms, without windows.
#include "transferoutput.h"

#include "i18n/stringtable.h"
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

    // Laid out row by row as the file is written: a season's transfers put
    // together are stored without their whole table in memory.
    switch (storingType) {
    case storingtype::Text:
        return storeTextReport(transfer, path, languageOffset, shortDateFormat);
    case storingtype::Workbook:
        return storeWorkbook(transfer, path, languageOffset, shortDateFormat);
    default:
        return storeTabSeparated(transfer, path, languageOffset, shortDateFormat);
    }
}

} // namespace tablovane
