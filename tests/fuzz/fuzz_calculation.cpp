// Fuzzes the calculation data reader with what a stored raw transfer might
// hold, then runs what the calculations do with the data read: the
// inventory cubing's results table and the stock counts with the report's
// placeholder values. Failures must come back as the calculations' own
// messages, and every table they build must hold together.
#include "core/calc/calculationdata.h"
#include "core/calc/cubing.h"
#include "core/calc/cubingcoefficients.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tablovane;

const CubingCoefficients &coefficients()
{
    static const CubingCoefficients table =
        parseCubicFile(fuzz::readFile(QStringLiteral(TABLOVANE_BIN_DIR "/cubic.val")));
    return table;
}

// The shipped classes, a class with a code outside 0..99 and one with a
// negative code, so that every outcome of the classification is reached.
const StockClassTable kClasses = {{0, 1, 69},     {8, 70, 89},   {10, 90, 109}, {12, 110, 129},
                                  {99, 130, 999}, {150, 1000, 1999}, {-1, 2000, 2999}};

const QStringList kPlaceholders = {
    QStringLiteral("#B1"),    QStringLiteral("#B20"),  QStringLiteral("#L1,1"), QStringLiteral("#L30,5"),
    QStringLiteral("#D1,0"),  QStringLiteral("#D1,8"), QStringLiteral("#D30,99"), QStringLiteral("#C1"),
    QStringLiteral("#C30"),   QStringLiteral("#"),     QStringLiteral("#X")};

void checkCubing(const CalculationData &data)
{
    {
        const CubingResult cubing = RunCubing(data, coefficients(), u',', QStringLiteral("d.M.yyyy"));
        if (!cubing.ok)
            return;
        const TextGrid &table = cubing.table;
        if (table.rowCount() > 0 && table.columnCount() != 8)
            std::abort();
        if (cubing.hdrRows.size() != cubing.totRows.size())
            std::abort(); // every species table has its title row and its total row
        for (qsizetype i = 0; i < cubing.hdrRows.size(); ++i) {
            if (cubing.hdrRows[i] < 1 || cubing.hdrRows[i] >= cubing.totRows[i]
                || cubing.totRows[i] > table.rowCount()
                || (i > 0 && cubing.hdrRows[i] <= cubing.totRows[i - 1]))
                std::abort();
        }
    }
}

void checkStock(const CalculationData &data)
{
    const Result<StockTotals> stock = ComputeStock(data, kClasses);
    if (!stock.ok()) {
        if (!fuzz::isFailureBetween(stock.failure(), 422, 425))
            std::abort();
        return;
    }
    for (int h = 1; h <= CalculationData::kHeaders; ++h)
        for (const QString &code : kPlaceholders)
            if (!placeholderValue(code, h, stock.value()))
                std::abort(); // every placeholder above is well formed
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (coefficients() == CubingCoefficients())
        std::abort(); // the shipped coefficient file is missing from the build tree
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lines = bytes.count('\r') + 1;
    // One set of tables for every read, as in the program: each read
    // replaces everything in it.
    static CalculationData read;

    // The stock's reading, which accepts any transfer.
    const CalculationLoadResult any = readCalculationData(kAnyCalculation, bytes, CodePage::Windows1252, read);
    if (any) {
        if (read.headerDefCount() < 1 || read.lotDefCount() < 1 || read.measureDefCount() < 1
            || read.runningCount() < 1)
            std::abort();
        checkStock(read);
        checkCubing(read);
    } else if (any.status != CalculationLoadResult::Status::ReadError || stringIdNumber(any.messageId()) != 186 || any.line < 1
               || any.line > lines) {
        std::abort(); // the line where reading stopped
    }

    // The cubing's reading stops at the same line, or refuses the transfer
    // for its calculation tag.
    const CalculationLoadResult cubing = readCalculationData(kCubingCalculation, bytes, CodePage::Windows1252, read);
    if (!any && (cubing.status != any.status || cubing.line != any.line))
        std::abort();
    if (any && cubing.status == CalculationLoadResult::Status::ReadError && cubing.line < 1)
        std::abort(); // a tag that is not a number, on its own line
    if (cubing)
        checkCubing(read);

    // Another code page changes the texts, never the reading.
    const CalculationLoadResult cyrillic = readCalculationData(kAnyCalculation, bytes, CodePage::Windows1251, read);
    if (cyrillic.status != any.status || cyrillic.line != any.line)
        std::abort();
    return 0;
}
