// Storing a received transfer in one of its four forms without windows:
// used by the command-line tool (convert, receive) and by the reception.
#pragma once

#include <QByteArray>
#include <QString>

namespace tablovane {

// Storing types: 0 text report (.TXT), 1 workbook (.xlsx), 2 raw transfer
// (.RAW), 3 tab-separated text (.CSV).
namespace storingtype {
inline constexpr int Text = 0, Workbook = 1, Raw = 2, TabSeparated = 3;
}

struct TransferOutputResult
{
    bool ok = false;
    QString message; // the user-visible failure text (string table), empty on success
};

// Converts `transfer` (the received bytes up to, not including, DC3) for the
// storing type and writes it to `path`. The raw type stores the bytes as
// received, whatever their content. Dates use `shortDateFormat` (a
// QLocale date format such as "M/d/yyyy").
TransferOutputResult writeTransferOutput(const QByteArray &transfer, int storingType, const QString &path,
                                         int languageOffset, const QString &shortDateFormat);

} // namespace tablovane
