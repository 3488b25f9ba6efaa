// The stock calculation: trees counted by class code and a stock volume for
// every header and lot, with the header and lot texts for the report.
#pragma once

#include "core/calc/calcmessage.h"
#include "core/i18n/language.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace tablovane {

class CalculationData;

// One class: the classified values lower..upper (inclusive) count under `code`.
struct StockClassEntry
{
    qint16 code = 0;
    qint16 lower = 0;
    qint16 upper = 0;
    bool operator==(const StockClassEntry &) const = default;
};
using StockClassTable = QList<StockClassEntry>;

struct StockLotTotals
{
    std::array<qint16, 100> treeCount{}; // by class code 0..99
    float volume = 0;
    float factorA = 0;
    float factorB = 0;
    std::array<QString, 5> lotText;      // lotText[f - 1]: lot field f + 1
};

class StockTotals
{
public:
    StockTotals() : m_lots(size_t(15 * 30)) {}

    // headerText(h, n): header field n + 1 of header h (n = 1..20).
    QString headerText(int h, int n) const { return m_headerText[size_t(h - 1)][size_t(n - 1)]; }
    void setHeaderText(int h, int n, const QString &text) { m_headerText[size_t(h - 1)][size_t(n - 1)] = text; }
    const StockLotTotals &lot(int h, int l) const { return m_lots[size_t((h - 1) * 30 + (l - 1))]; }
    StockLotTotals &lot(int h, int l) { return m_lots[size_t((h - 1) * 30 + (l - 1))]; }

    // Trees whose value lies in no class of the table; they are not counted.
    int unclassifiedTrees = 0;

private:
    std::array<std::array<QString, 20>, 15> m_headerText;
    std::vector<StockLotTotals> m_lots;
};

// Reads the class table from the first worksheet of the workbook at
// `path`: the number of classes n in A2, then code, lower and upper limit
// in columns A to C of rows 4 to n + 3.
Result<StockClassTable> ReadStockClassTable(const QString &path);


// Counts the trees of every lot by class code and adds up the volumes
// (factor B x factor A / 1000 x code / 100 per tree, in single precision).
Result<StockTotals> ComputeStock(const CalculationData &data, const StockClassTable &table);

// What the user is told about the trees that fell in no class (empty when
// every tree was counted).
Message unclassifiedTreesNotice(const StockTotals &totals);

} // namespace tablovane
