// Field definitions of a transfer.
#include "transfertable.h"

#include "common/fields.h"
#include "transfer/plainnumber.h"

namespace tablovane {

bool TransferFieldDef::hasValueList() const
{
    return !valueList.isEmpty() && !isBlank(valueList.first());
}

void TransferTable::setDate(int column, int row, QDate date)
{
    if (date.isValid())
        m_dates.insert(dateKey(column, row), date);
    else
        clearDate(column, row);
}

void TransferTable::insertDateRow(int row)
{
    QHash<quint64, QDate> moved;
    moved.reserve(m_dates.size());
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const int r = int(it.key() >> 32);
        const int c = int(quint32(it.key()));
        moved.insert(dateKey(c, r >= row ? r + 1 : r), it.value());
    }
    m_dates = std::move(moved);
}

bool transferTypeCode(const QString &typeText, int *code)
{
    const PlainNumber number = parsePlainNumber(trimSpaces(typeText));
    if (!number.ok || number.value > 1e9 || number.value < -1e9)
        return false;
    *code = static_cast<int>(roundHalfEven(number.value));
    return true;
}

} // namespace tablovane
