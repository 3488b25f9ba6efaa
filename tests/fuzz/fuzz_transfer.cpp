// Fuzzes the transfer conversion with whatever a caliper (or a damaged
// line) might send: both layouts must agree on whether the transfer can be
// laid out, a laid-out table always starts with its title, and the text
// writers and the workbook's date columns handle every table.
#include "common/textgrid.h"
#include "transfer/transferconversion.h"
#include "transfer/transferwriters.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tablovane;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int language : {1000, 4000}) {
        const TransferConversion report = convertTransfer(bytes, TransferLayout::Report, language, "d.M.yyyy");
        const TransferConversion flat = convertTransfer(bytes, TransferLayout::Flat, language, "d.M.yyyy");
        if (report.ok() != flat.ok() || report.message != flat.message)
            std::abort(); // the layouts render the same values with the same definitions
        if (!report.ok()) {
            if (report.message.isEmpty())
                std::abort();
            continue;
        }
        for (const TransferConversion *c : {&report, &flat}) {
            const TextGrid &cells = c->table.cells;
            if (cells.rowCount() < 1 || cells.columnCount() < 1
                || cells.cell(1, 1) != QString::fromUtf16(kTransferTitle))
                std::abort();
            const QString text = fixedWidthText(cells);
            if (text.size() != qsizetype(cells.rowCount()) * (12 * cells.columnCount() + 2))
                std::abort(); // every line is 12 characters a column and CR LF
            QList<int> dateColumns;
            workbookDateColumns(c->table, &dateColumns);
        }
    }
    return 0;
}
