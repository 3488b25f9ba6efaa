// Field definitions of a transfer.
#include "core/transfer/transfertable.h"

#include "core/common/fields.h"
#include "core/transfer/plainnumber.h"

namespace tablovane {

bool TransferFieldDef::hasValueList() const
{
    // An empty list, or one whose first entry is blank, counts as having no value list.
    return !valueList.isEmpty() && !isBlank(valueList.first());
}

void CellDates::set(int column, int row, QDate date)
{
    // An invalid date removes the cell's entry, so at() then gives the same invalid date as for a
    // cell never set.
    if (date.isValid())
        m_dates.insert(key(column, row), date);
    else
        m_dates.remove(key(column, row));
}

bool transferTypeCode(const QString &typeText, int *code)
{
    const PlainNumber number = parsePlainNumber(trimSpaces(typeText));
    // Values beyond ±1e9 are rejected so that the int cast cannot overflow; for example, " 2.5 "
    // gives code 2.
    if (!number.ok || number.value > 1e9 || number.value < -1e9)
        return false;
    *code = static_cast<int>(roundHalfEven(number.value));
    return true;
}

} // namespace tablovane
