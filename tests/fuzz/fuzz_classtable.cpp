// Fuzzes the stock class table reader (reports\sovel1.dat, a workbook).
// An input that starts with "PK" is taken as the whole ZIP file; any other
// input holds the package's parts, separated by lines of "=====": the
// worksheet, the shared strings, the workbook part and the workbook's
// relationships (a part left out or empty takes a small default). The
// package is written to a file in memory, since the reader takes a path.
#include "core/calc/stock.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tablovane;

const QByteArray kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
const QByteArray kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const QByteArray kSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
    "<row r=\"4\"><c r=\"A4\"><v>8</v></c><c r=\"B4\"><v>70</v></c><c r=\"C4\"><v>89</v></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>0</v></c><c r=\"B5\"><v>90</v></c><c r=\"C5\"><v>109</v></c></row>"
    "</sheetData></worksheet>";
const QByteArray kSharedStrings =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" uniqueCount=\"1\">"
    "<si><t>10</t></si></sst>";
const QByteArray kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Classes\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchPath(QStringLiteral("sovel1.dat"));
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        fuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } else {
        const QList<QByteArray> parts = fuzz::splitParts(data, size);
        const auto part = [&](int i, const QByteArray &fallback) {
            return i < parts.size() && !parts[i].isEmpty() ? parts[i] : fallback;
        };
        fuzz::writeZip(path, {{QStringLiteral("[Content_Types].xml"), kContentTypes},
                              {QStringLiteral("_rels/.rels"), kPackageRels},
                              {QStringLiteral("xl/worksheets/sheet1.xml"), part(0, kSheet)},
                              {QStringLiteral("xl/sharedStrings.xml"), part(1, kSharedStrings)},
                              {QStringLiteral("xl/workbook.xml"), part(2, kWorkbook)},
                              {QStringLiteral("xl/_rels/workbook.xml.rels"), part(3, kWorkbookRels)}});
    }

    const Result<StockClassTable> read = ReadStockClassTable(path);
    if (read.ok()) {
        if (read.value().isEmpty() || !read.failure().isEmpty())
            std::abort();
    } else if (!fuzz::isFailureBetween(read.failure(), 414, 416)) {
        std::abort(); // a table that cannot be used is said so
    }
    return 0;
}
