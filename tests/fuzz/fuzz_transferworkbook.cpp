// Fuzzes the transfer conversion followed by the workbook writer: a
// transfer that can be laid out (and whose date fields have number types)
// is stored as a workbook package whose worksheet reads back as
// well-formed XML, whatever texts the caliper sent; any other leaves no
// file and says why. Kept apart from fuzz_transfer because each workbook
// costs milliseconds.
#include "core/calc/workbookpackage.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferoutput.h"
#include "core/transfer/transferwriters.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tablovane;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TransferConversion flat = convertTransfer(bytes, TransferLayout::Flat, Language::English, "d.M.yyyy");
    QList<int> dateColumns;
    const bool expected = flat.ok() && workbookDateColumns(flat.table, &dateColumns);

    const QString path = fuzz::scratchPath(QStringLiteral("out.xlsx"));
    QFile::remove(path);
    const Result<void> stored = storeOutput(bytes, storingtype::Workbook, path, Language::English, "d.M.yyyy");
    if (stored.ok() != expected || stored.failure().text(Language::English).isEmpty() != stored.ok()
        || QFile::exists(path) != stored.ok())
        std::abort();
    if (!stored.ok())
        return 0;

    WorkbookPackage package;
    QString error;
    if (!package.load(path, &error) || package.worksheets().size() != 1)
        std::abort();
    const QList<WorksheetCell> cells = readWorksheetCells(package.entry(package.worksheets().first().path), &error);
    if (!error.isEmpty())
        std::abort(); // the worksheet is well-formed XML whatever the transfer holds
    if (cells.isEmpty() || cellText(cells.first(), package.sharedStrings()) != QString::fromUtf16(kTransferTitle))
        std::abort(); // the title in A1
    return 0;
}
