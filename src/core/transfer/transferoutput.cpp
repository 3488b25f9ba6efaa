// Storing a transfer in one of its four forms, without windows.
#include "core/transfer/transferoutput.h"

#include "core/i18n/stringids.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferwriters.h"

namespace tablovane {

const std::array<OutputKind, storingtype::Count> &outputKinds()
{
    // The table is built once, on the first call, and its entries follow the storing type values 0
    // to 3, so an entry's index is its storing type; outputKind relies on that order.
    static const std::array<OutputKind, storingtype::Count> kinds = {{
        {storingtype::Text, "txt", ".TXT", "Text Files|*.txt", Msg::TextFileFilter},
        {storingtype::Workbook, "xlsx", ".xlsx", "Excel Files|*.xlsx", Msg::ExcelFileFilter},
        {storingtype::Raw, "raw", ".RAW", "Raw data|*.raw", Msg::RawDataFilter},
        {storingtype::TabSeparated, "csv", ".CSV", "Text Files (tab-delimiter)|*.CSV", Msg::TabSeparatedFilter},
    }};
    return kinds;
}

const OutputKind &outputKind(int storingType)
{
    // The storing type must be in 0..Count-1, because operator[] on std::array does not check the
    // index.
    return outputKinds()[size_t(storingType)];
}

const OutputKind *outputKindNamed(QStringView name)
{
    for (const OutputKind &kind : outputKinds()) {
        // The comparison ignores case, so "XLSX" finds the workbook kind; the returned pointer
        // points into the static table and stays valid.
        if (name.compare(QLatin1String(kind.name), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

StoringTypes StoringTypes::fromSetting(qint16 setting)
{
    StoringTypes chosen;
    // The setting is widened to int before it is negated, so -32768 becomes 32768; a setting of
    // -1010 is read like 1010.
    int digits = setting < 0 ? -int(setting) : int(setting);
    // Each pass takes the lowest digit and then drops it. For 1011: units 1 chooses text, tens 1
    // chooses workbook, hundreds 0 leaves raw out, and thousands 1 chooses tab-separated. Any
    // nonzero digit counts as chosen, and digits past the fourth are ignored.
    for (int t = 0; t < storingtype::Count; ++t, digits /= 10)
        chosen.m_chosen[size_t(t)] = digits % 10 != 0;
    return chosen;
}

qint16 StoringTypes::toSetting() const
{
    int value = 0;
    // The highest type is added first, so text ends up in the units. With text and tab-separated
    // chosen, the value goes 1, 10, 100, 1001, and the largest result, 1111, fits in qint16.
    for (int t = storingtype::Count - 1; t >= 0; --t)
        value = value * 10 + (m_chosen[size_t(t)] ? 1 : 0);
    return static_cast<qint16>(value);
}

QList<int> StoringTypes::types() const
{
    QList<int> types;
    // The loop goes in ascending order, so the list follows the storing order.
    for (int t = 0; t < storingtype::Count; ++t) {
        if (m_chosen[size_t(t)])
            types.append(t);
    }
    return types;
}

namespace {

// The output of a valid storing type, not yet checked.
Result<PreparedOutput> outputOf(const QByteArray &transfer, int storingType, const QString &shortDateFormat)
{
    // This range check is the only check made here; the failure names the rejected number.
    if (storingType < 0 || storingType >= storingtype::Count)
        return Failure(Msg::NoSuchStoringType, {QString::number(storingType)});
    // hasTable stays false, so writeOutput uses a writer that lays out the transfer itself as it
    // writes.
    PreparedOutput output;
    output.storingType = storingType;
    output.transfer = transfer;
    output.shortDateFormat = shortDateFormat;
    return output;
}

} // namespace

Result<PreparedOutput> prepareOutput(const QByteArray &transfer, int storingType, Language language,
                                     const QString &shortDateFormat, KeepTable keep)
{
    Result<PreparedOutput> prepared = outputOf(transfer, storingType, shortDateFormat);
    // A failure from outputOf is passed on unchanged, and the raw type returns without any layout
    // because its bytes are stored as received.
    if (!prepared || storingType == storingtype::Raw)
        return prepared;
    const TransferLayout layout = layoutForStoringType(storingType);
    TransferConversion conversion;
    // With KeepTable::No the transfer is only checked and nothing is kept; writeOutput later lays
    // it out again while writing.
    if (keep == KeepTable::No) {
        conversion = checkTransfer(transfer, layout, language, shortDateFormat);
    } else if (layout == TransferLayout::Report) {
        // The report's rows as they are laid out, without a text per cell.
        conversion = layOutTransfer(transfer, layout, language, shortDateFormat, prepared->report);
        // If the layout fails, the rows collected so far are dropped before the failure is
        // returned below.
        if (!conversion.ok())
            prepared->report.clear();
    } else {
        conversion = convertTransfer(transfer, layout, language, shortDateFormat);
        // The table is moved out before the ok check; on failure the whole prepared output is
        // discarded anyway.
        prepared->table = std::move(conversion.table);
    }
    if (!conversion.ok())
        return conversion.failure;
    // hasTable is set only after a successful layout; it tells writeOutput to write the kept
    // report or table instead of laying out the bytes again.
    prepared->hasTable = keep == KeepTable::Yes;
    return prepared;
}

Result<void> writeOutput(const PreparedOutput &output, const QString &path, Language language)
{
    const QByteArray &transfer = output.transfer;
    const QString &dates = output.shortDateFormat;
    // The default branch handles the tab-separated type, the only value left once outputOf has
    // limited the type to 0..3.
    switch (output.storingType) {
    case storingtype::Raw:
        return writeRawTransfer(transfer, path);
    case storingtype::Text:
        // With a kept table the report rows are written as they are. Without one, the streaming
        // writer lays out the transfer and fails if it cannot.
        return output.hasTable ? writeTextReport(output.report, path, language)
                               : storeTextReport(transfer, path, language, dates);
    case storingtype::Workbook:
        return output.hasTable ? MakeExcelFile(output.table, path, language)
                               : storeWorkbook(transfer, path, language, dates);
    default:
        // Only the cells of the kept table are written; the dates and field definitions are not
        // used for tab-separated text.
        return output.hasTable ? writeTabSeparated(output.table.cells, path, language)
                               : storeTabSeparated(transfer, path, language, dates);
    }
}

Result<void> storeOutput(const QByteArray &transfer, int storingType, const QString &path, Language language,
                         const QString &shortDateFormat)
{
    // The streaming writers check the transfer as they lay it out.
    const Result<PreparedOutput> prepared = outputOf(transfer, storingType, shortDateFormat);
    // Here the only possible failure is a storing type outside 0..3; checking the layout is left
    // to the writer.
    if (!prepared)
        return prepared.failure();
    return writeOutput(prepared.value(), path, language);
}

} // namespace tablovane
