// Storing a received transfer in one of its four forms: the table of output
// kinds, the storingtype setting's digits, and the storing pipeline in two
// steps (prepare the output, then write it to a path) that the reception
// window and the command-line tool both run.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/transfer/textrows.h"
#include "core/transfer/transfertable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>

namespace tablovane {

// Storing types: 0 text report (.TXT), 1 workbook (.xlsx), 2 raw transfer
// (.RAW), 3 tab-separated text (.CSV). Outputs are stored in this order.
namespace storingtype {
inline constexpr int Text = 0, Workbook = 1, Raw = 2, TabSeparated = 3;
inline constexpr int Count = 4;
}

// What the user and the tool see of one storing type.
struct OutputKind
{
    int storingType;
    const char *name;      // the command-line tool's format, also its file extension
    const char *extension; // proposed in the save dialog after the base name
    const char *filter;    // the save dialog's filter, "description|pattern"
    StringId captionId;        // the reception window's check box
};

// The four kinds by storing type.
const std::array<OutputKind, storingtype::Count> &outputKinds();
// The kind of a valid storing type (0..3).
const OutputKind &outputKind(int storingType);
// The kind whose tool name is `name` (txt, xlsx, raw, csv; any case), or null.
const OutputKind *outputKindNamed(QStringView name);

// The storingtype setting: one decimal digit per storing type, 1 when that
// form is stored (units: text report, tens: workbook, hundreds: raw,
// thousands: tab-separated). A negative setting counts as its size.
class StoringTypes
{
public:
    StoringTypes() = default;
    static StoringTypes fromSetting(qint16 setting);
    qint16 toSetting() const;

    bool contains(int storingType) const { return m_chosen[size_t(storingType)]; }
    void set(int storingType, bool chosen) { m_chosen[size_t(storingType)] = chosen; }
    bool isEmpty() const { return types().isEmpty(); }
    // The chosen storing types in storing order.
    QList<int> types() const;

private:
    std::array<bool, storingtype::Count> m_chosen{};
};

// What a writer needs of one output: the received bytes, which the text
// report, the tab-separated text and the workbook lay out row by row as
// they are written, so that a large transfer is stored without its whole
// table in memory. Where a front end asked to keep the laid-out table (to
// show it), the writer writes that table: the text report's rows in
// `report`, the flat layout's table in `table`.
struct PreparedOutput
{
    int storingType = storingtype::Raw;
    QByteArray transfer;
    QString shortDateFormat;
    bool hasTable = false;
    TextRows report;
    TransferTable table;
};

// Whether prepareOutput keeps the laid-out table for the front end.
enum class KeepTable { No, Yes };

// Step one: checks that `transfer` (the received bytes up to, not
// including, DC3) can be laid out for the storing type, so that a front
// end can say why not before it asks for a file name. The raw type needs no
// layout, so a transfer that cannot be laid out is still kept as received.
// Dates use `shortDateFormat` (a QLocale date format such as "M/d/yyyy").
Result<PreparedOutput> prepareOutput(const QByteArray &transfer, int storingType, Language language,
                                     const QString &shortDateFormat, KeepTable keep = KeepTable::No);

// Step two: writes the prepared output to `path`, replacing the file only
// once it is complete.
Result<void> writeOutput(const PreparedOutput &output, const QString &path, Language language);

// Both steps at once, for a front end that puts nothing between them. The
// transfer is laid out once, as it is written: one that cannot be laid out
// leaves the file as it was and gives the same failure as prepareOutput.
Result<void> storeOutput(const QByteArray &transfer, int storingType, const QString &path, Language language,
                         const QString &shortDateFormat);

} // namespace tablovane
