// The stock report: the template workbook with every placeholder of its
// first 15 worksheets replaced by the stock figures of the matching header.
#pragma once

#include "core/calc/calcmessage.h"
#include "core/i18n/language.h"

#include <QString>
#include <optional>

namespace tablovane {

class CalculationData;
class StockTotals;

// What a placeholder cell becomes.
struct PlaceholderValue
{
    enum class Kind { Empty, Number, Text, Volume };
    Kind kind = Kind::Empty;
    QString text; // the number ("12", "0.375") or the text
    bool operator==(const PlaceholderValue &) const = default;
};

// The value of the placeholder `code` (a cell text beginning with "#") on
// the worksheet of header `header`: #Bn header text n, #Ll,f text f of lot
// l, #Dl,c the count of code c in lot l (empty when 0), #Cl the volume of
// lot l with three decimals; "#" with anything else is an empty cell.
// Empty when the numbers of a #B, #L, #D or #C code are missing, not whole
// numbers or out of range.
std::optional<PlaceholderValue> placeholderValue(const QString &code, int header, const StockTotals &totals);

// Fills the template at `templatePath` and writes the report to
// `outputPath` (replaced only once the report is complete). Worksheet g
// belongs to header g: it is hidden when the transfer has no header g,
// otherwise its placeholders in rows 1 to 60 and columns A to AI are
// replaced and its gridlines turned off. Everything else in the template is
// kept. Volumes are numbers shown with the number format "#0.000".
Result<void> WriteStockReport(const CalculationData &data, const StockTotals &totals, const QString &templatePath,
                              const QString &outputPath);

} // namespace tablovane
