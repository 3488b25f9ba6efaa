// Fuzzes the stock report's template reader and filler (reports\sovel1.dev,
// a workbook). An input that starts with "PK" is taken as the whole ZIP
// file; any other input holds the package's parts, separated by lines of
// "=====": the first worksheet, the shared strings, the styles, the
// workbook part, the workbook's relationships, the second worksheet (a part
// left out takes a small default; worksheets 3 to 15 are fixed) and the
// stored transfer whose stock figures and texts fill the report (by
// default the stock tests' transfer: headers 1 to 3, so that worksheets 4
// to 15 are hidden). A report that is written must be a package with the
// template's parts, in which every part that was well-formed XML in the
// template still is.
#include "core/calc/calculationdata.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"
#include "core/calc/workbookpackage.h"
#include "fuzzsupport.h"

#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace tablovane;

constexpr int kSheets = 15;

const QByteArray kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
const QByteArray kPackageRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const QByteArray kSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>#D1,8</t></is></c><c r=\"B2\" s=\"1\" t=\"str\"><v>#C1</v></c>"
    "<c r=\"C2\"><f>SUM(A2:B2)</f><v>3</v></c></row></sheetData></worksheet>";
const QByteArray kSharedStrings =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
    "<si><t>#B1</t></si><si><r><t>#L1,</t></r><r><t>1</t></r></si></sst>";
const QByteArray kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "</cellXfs></styleSheet>";
const QByteArray kOtherSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";

QByteArray workbookPart()
{
    QByteArray xml = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                     "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    for (int i = 1; i <= kSheets; ++i)
        xml += QStringLiteral("<sheet name=\"Batch %1\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(i).toUtf8();
    return xml + "</sheets></workbook>";
}

QByteArray workbookRelsPart()
{
    QByteArray xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 1; i <= kSheets; ++i)
        xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                   .arg(i)
                   .toUtf8();
    xml += "<Relationship Id=\"rId90\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "sharedStrings\" Target=\"sharedStrings.xml\"/>"
           "<Relationship Id=\"rId91\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "styles\" Target=\"styles.xml\"/>";
    return xml + "</Relationships>";
}

bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

struct Figures
{
    CalculationData data;
    StockTotals totals;
};

// The stock figures of a transfer; false when the transfer cannot be read
// or the stock not calculated (the report is then never asked for).
bool computeFigures(const QByteArray &raw, Figures &figures)
{
    if (!readCalculationData(kAnyCalculation, raw, CodePage::Windows1252, figures.data))
        return false;
    Result<StockTotals> stock = ComputeStock(figures.data, {{8, 70, 89}, {10, 90, 109}, {12, 110, 129}});
    if (!stock.ok())
        return false;
    figures.totals = std::move(stock.value());
    return true;
}

const Figures &defaultFigures()
{
    static const Figures figures = [] {
        Figures f;
        if (!computeFigures(fuzz::readFile(QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw")), f))
            std::abort();
        return f;
    }();
    return figures;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    defaultFigures();
    fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString templatePath = fuzz::scratchPath(QStringLiteral("sovel1.dev"));
    const QString reportPath = fuzz::scratchPath(QStringLiteral("report.xlsx"));
    QByteArray templateBytes;
    const Figures *figures = &defaultFigures();
    static Figures fromInput;
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        templateBytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        fuzz::writeFile(templatePath, templateBytes);
    } else {
        static const QByteArray workbook = workbookPart();
        static const QByteArray workbookRels = workbookRelsPart();
        const QList<QByteArray> parts = fuzz::splitParts(data, size);
        const auto part = [&](int i, const QByteArray &fallback) {
            return i < parts.size() && !parts[i].isEmpty() ? parts[i] : fallback;
        };
        QList<fuzz::ZipPart> zip = {{QStringLiteral("[Content_Types].xml"), kContentTypes},
                                    {QStringLiteral("_rels/.rels"), kPackageRels},
                                    {QStringLiteral("xl/workbook.xml"), part(3, workbook)},
                                    {QStringLiteral("xl/_rels/workbook.xml.rels"), part(4, workbookRels)},
                                    {QStringLiteral("xl/sharedStrings.xml"), part(1, kSharedStrings)},
                                    {QStringLiteral("xl/styles.xml"), part(2, kStyles)},
                                    {QStringLiteral("xl/worksheets/sheet1.xml"), part(0, kSheet)},
                                    {QStringLiteral("xl/worksheets/sheet2.xml"), part(5, kOtherSheet)}};
        if (parts.size() > 6) {
            if (!computeFigures(parts[6], fromInput))
                return 0;
            figures = &fromInput;
        }
        for (int i = 3; i <= kSheets; ++i)
            zip.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), kOtherSheet});
        fuzz::writeZip(templatePath, zip);
        templateBytes = fuzz::readFile(templatePath);
    }
    QFile::remove(reportPath);

    const Result<void> report =
        WriteStockReport(figures->data, figures->totals, templatePath, reportPath);
    if (!report.ok()) {
        if (!fuzz::isFailureBetween(report.failure(), 417, 421))
            std::abort();
        if (QFile::exists(reportPath))
            std::abort(); // a failed report leaves no file behind
        return 0;
    }

    WorkbookPackage before, after;
    QString error;
    if (!before.loadBytes(templateBytes, &error) || !after.load(reportPath, &error))
        std::abort(); // the report is a workbook package
    if (after.entryNames() != before.entryNames())
        std::abort(); // every part of the template is kept, in its order
    for (const QString &name : before.entryNames()) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        if (wellFormed(before.entry(name)) && !wellFormed(after.entry(name)))
            std::abort();
    }
    return 0;
}
