// tablovane-cli cubing and stock: the two calculations on a stored raw
// transfer, without windows.
#include "command.h"

#include "calc/cubingtexts.h"

#include "calc/calculationdata.h"
#include "calc/cubing.h"
#include "calc/cubingcoefficients.h"
#include "calc/cubingworkbook.h"
#include "calc/stock.h"
#include "calc/stockreport.h"
#include "common/atomicfile.h"
#include "common/readfile.h"
#include "common/textgrid.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QLocale>

namespace tablovane::cli {

namespace {

bool loadRaw(qint16 calculationNumber, const QString &path, int language, CalculationData &data)
{
    const CalculationLoadResult loaded = LoadCalculationData(calculationNumber, path, codePageForLanguage(language), data);
    if (loaded)
        return true;
    printErr(loaded.failure(path).text(language));
    return false;
}

int runCubing(const QStringList &argList)
{
    const QString usage =
        QStringLiteral("usage: tablovane-cli cubing RAW --coefficients FILE --output OUT.xlsx [--table OUT.txt] "
                       "[--language OFFSET]");
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    if (!parseArgs(argList,
                   {QStringLiteral("coefficients"), QStringLiteral("output"), QStringLiteral("table"),
                    QStringLiteral("language")},
                   &args, &error)
        || args.positional.size() != 1 || !args.options.contains(QStringLiteral("coefficients"))
        || !args.options.contains(QStringLiteral("output")) || !languageOption(args, &language)) {
        printErr(error.isEmpty() ? usage : error);
        return kExitUsage;
    }
    const StringTable &strings = StringTable::builtIn();
    const ReadOutcome coefficientFile = readWholeFile(args.options.value(QStringLiteral("coefficients")));
    if (!coefficientFile) {
        printErr(QString::fromUtf8(cubingtexts::kOpenError));
        return kExitFailure;
    }
    const CubingCoefficients coefficients = parseCubicFile(coefficientFile.bytes);

    CalculationData data;
    if (!loadRaw(kCubingCalculation, args.positional.first(), language, data))
        return kExitFailure;
    // The coefficient file holds "." decimals already.
    const CubingResult results =
        RunCubing(data, coefficients, u'.', QLocale::system().dateFormat(QLocale::ShortFormat));
    if (!results.ok) {
        printErr(strings.text(language, 186));
        return kExitFailure;
    }
    if (args.options.contains(QStringLiteral("table"))) {
        const QString tablePath = args.options.value(QStringLiteral("table"));
        const SaveOutcome saved =
            saveFileAtomically(tablePath, encodeText(fixedWidthText(results.table), codePageForLanguage(language)));
        if (!saved) {
            printErr(strings.text(language, 262).arg(tablePath, saved.error));
            return kExitFailure;
        }
    }
    const QString output = args.options.value(QStringLiteral("output"));
    const QString picture = QDir(programDirectory()).filePath(QStringLiteral("Pelmar.jpg"));
    const CubingWorkbookResult written = WriteCubingWorkbook(results, data.measureDefCount(), picture, output);
    if (!written) {
        printErr(strings.text(language, 410).arg(output, written.error));
        return kExitFailure;
    }
    if (written.pictureMissing)
        printErr(strings.text(language, 426).arg(picture));
    return kExitOk;
}

int runStock(const QStringList &argList)
{
    const QString usage =
        QStringLiteral("usage: tablovane-cli stock RAW --output OUT.xlsx [--reports DIR] [--language OFFSET]");
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    if (!parseArgs(argList, {QStringLiteral("output"), QStringLiteral("reports"), QStringLiteral("language")}, &args,
                   &error)
        || args.positional.size() != 1 || !args.options.contains(QStringLiteral("output"))
        || !languageOption(args, &language)) {
        printErr(error.isEmpty() ? usage : error);
        return kExitUsage;
    }
    const StringTable &strings = StringTable::builtIn();
    const QDir reports(args.options.value(QStringLiteral("reports"),
                                          QDir(programDirectory()).filePath(QStringLiteral("reports"))));
    CalculationData data;
    if (!loadRaw(kAnyCalculation, args.positional.first(), language, data))
        return kExitFailure;
    const StockClassTableResult classes =
        ReadStockClassTable(reports.filePath(QStringLiteral("sovel1.dat")), language);
    if (!classes.ok) {
        printErr(classTableFailure(classes.error).text(language));
        return kExitFailure;
    }
    const StockResult stock = ComputeStock(data, classes.table, language);
    if (!stock.ok) {
        printErr(stock.error.message.text(language));
        return kExitFailure;
    }
    const QString output = args.options.value(QStringLiteral("output"));
    const StockReportResult report =
        WriteStockReport(data, stock.totals, reports.filePath(QStringLiteral("sovel1.dev")), output, language);
    if (!report.ok) {
        printErr(QStringLiteral("%1\n%2").arg(report.error.text).arg(report.error.id));
        return kExitFailure;
    }
    if (stock.totals.unclassifiedTrees > 0)
        printErr(strings.text(language, 411).arg(stock.totals.unclassifiedTrees));
    return kExitOk;
}

const Registration cubingRegistration(
    {"cubing", "cubing RAW --coefficients FILE --output OUT.xlsx [--table OUT.txt] [--language OFFSET]", runCubing});
const Registration stockRegistration(
    {"stock", "stock RAW --output OUT.xlsx [--reports DIR] [--language OFFSET]", runStock});

} // namespace

} // namespace tablovane::cli
