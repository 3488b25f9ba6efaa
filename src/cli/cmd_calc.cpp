// tablovane-cli cubing and stock: the two calculations on a stored raw
// transfer, without windows.
#include "cli/command.h"

#include "core/calc/cubingtexts.h"

#include "core/calc/calculationdata.h"
#include "core/calc/cubing.h"
#include "core/calc/cubingcoefficients.h"
#include "core/calc/cubingworkbook.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"
#include "core/common/atomicfile.h"
#include "core/common/readfile.h"
#include "core/common/textgrid.h"
#include "core/i18n/stringtable.h"

#include <QDir>
#include <QLocale>

namespace tablovane::cli {

namespace {

// Loads the raw transfer with the code page of the chosen language. On failure it prints a message
// naming the path and returns false, so the caller exits with 1.
bool loadRaw(qint16 calculationNumber, const QString &path, Language language, CalculationData &data)
{
    const CalculationLoadResult loaded = LoadCalculationData(calculationNumber, path, codePageForLanguage(language), data);
    if (loaded)
        return true;
    printErr(loaded.failure(path).text(language));
    return false;
}

// The coefficient file is read before the transfer, so a missing coefficient file fails before the
// raw file is opened.
int runCubing(Invocation &call)
{
    const Language language = call.language();
    const ReadOutcome coefficientFile = readWholeFile(call.value("coefficients"));
    if (!coefficientFile) {
        // The open error is one fixed text and does not name the file.
        printErr(QString::fromUtf8(cubingtexts::kOpenError));
        return kExitFailure;
    }
    const CubingCoefficients coefficients = parseCubicFile(coefficientFile.bytes);

    CalculationData data;
    // Cubing loads with kCubingCalculation, while stock uses kAnyCalculation.
    if (!loadRaw(kCubingCalculation, call.argument(0), language, data))
        return kExitFailure;
    // The coefficient file holds "." decimals already.
    const CubingResult results =
        RunCubing(data, coefficients, u'.', QLocale::system().dateFormat(QLocale::ShortFormat));
    if (!results.ok) {
        printErr(results.failure.text(language));
        return kExitFailure;
    }
    // The optional fixed-width table is written atomically before the workbook. If it fails, no
    // workbook is written.
    if (call.isSet("table")) {
        const QString tablePath = call.value("table");
        // The table text is encoded with the language's code page, the same one used to read the
        // transfer.
        const SaveOutcome saved =
            saveFileAtomically(tablePath, encodeText(fixedWidthText(results.table), codePageForLanguage(language)));
        if (!saved) {
            printErr(fileSaveFailure(tablePath, saved.error).text(language));
            return kExitFailure;
        }
    }
    const QString output = call.value("output");
    // The picture is looked up beside the program. If it is missing, the workbook is still
    // written, a notice goes to standard error and the exit code stays 0.
    const QString picture = QDir(programDirectory()).filePath(QStringLiteral("Pelmar.jpg"));
    const CubingWorkbookResult written = WriteCubingWorkbook(results, data.measureDefCount(), picture, output);
    if (!written) {
        printErr(written.failure.text(language));
        return kExitFailure;
    }
    if (written.pictureMissing)
        printErr(written.notice.text(language));
    return kExitOk;
}

int runStock(Invocation &call)
{
    const Language language = call.language();
    // Without --reports, the folder is "reports" inside the program directory, and both sovel1.dat
    // and sovel1.dev are taken from it.
    const QDir reports(call.value("reports", QDir(programDirectory()).filePath(QStringLiteral("reports"))));
    CalculationData data;
    if (!loadRaw(kAnyCalculation, call.argument(0), language, data))
        return kExitFailure;
    const Result<StockClassTable> classes =
        ReadStockClassTable(reports.filePath(QStringLiteral("sovel1.dat")));
    if (!classes.ok()) {
        printErr(classTableFailureText(classes.failure(), language));
        return kExitFailure;
    }
    // Totals are computed only after the class table has been read successfully.
    const Result<StockTotals> stock = ComputeStock(data, classes.value());
    if (!stock.ok()) {
        printErr(numberedText(stock.failure(), language));
        return kExitFailure;
    }
    const QString output = call.value("output");
    // The report fills the sovel1.dev template from the same folder as the class table.
    const Result<void> report =
        WriteStockReport(data, stock.value(), reports.filePath(QStringLiteral("sovel1.dev")), output);
    if (!report.ok()) {
        printErr(numberedText(report.failure(), language));
        return kExitFailure;
    }
    // Trees that fell in no class produce a notice on standard error, but the command still
    // succeeds.
    if (const Message notice = unclassifiedTreesNotice(stock.value()); !notice.isEmpty())
        printErr(notice.text(language));
    return kExitOk;
}

const Registration cubingRegistration(
    {"cubing",
     "Runs the inventory cubing (Trozal) on a stored raw transfer and saves its workbook.",
     {{"RAW", "the stored raw transfer (.RAW), collected with calculation 1"}},
     {{"coefficients", "FILE", "the cubing coefficient table (cubic.val)", Required},
      {"output", "OUT.xlsx", "the workbook to write", Required},
      {"table", "OUT.txt", "also write the results as fixed-width text"},
      kLanguageOption},
     runCubing});
const Registration stockRegistration(
    {"stock",
     "Runs the stock calculation on a stored raw transfer and fills the report template; the trees that fell in "
     "no class are reported on standard error.",
     {{"RAW", "the stored raw transfer (.RAW)"}},
     {{"output", "OUT.xlsx", "the report to write", Required},
      {"reports", "DIR", "the folder of sovel1.dat and sovel1.dev (default: reports beside the tool)"},
      kLanguageOption},
     runStock});

} // namespace

} // namespace tablovane::cli
