// Storing a transfer in one of its four forms, without windows.
#include "transferoutput.h"

#include "transfer/transferconversion.h"
#include "transfer/transferwriters.h"

namespace tablovane {

namespace {

// A failure that a writer reported as text.
Result<void> fromWriter(const TransferOutputResult &written)
{
    if (written.ok)
        return {};
    return written.failure;
}

} // namespace

const std::array<OutputKind, storingtype::Count> &outputKinds()
{
    static const std::array<OutputKind, storingtype::Count> kinds = {{
        {storingtype::Text, "txt", ".TXT", "Text Files|*.txt", 254},
        {storingtype::Workbook, "xlsx", ".xlsx", "Excel Files|*.xlsx", 255},
        {storingtype::Raw, "raw", ".RAW", "Raw data|*.raw", 256},
        {storingtype::TabSeparated, "csv", ".CSV", "Text Files (tab-delimiter)|*.CSV", 258},
    }};
    return kinds;
}

const OutputKind &outputKind(int storingType)
{
    return outputKinds()[size_t(storingType)];
}

const OutputKind *outputKindNamed(QStringView name)
{
    for (const OutputKind &kind : outputKinds()) {
        if (name.compare(QLatin1String(kind.name), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

StoringTypes StoringTypes::fromSetting(qint16 setting)
{
    StoringTypes chosen;
    int digits = setting < 0 ? -int(setting) : int(setting);
    for (int t = 0; t < storingtype::Count; ++t, digits /= 10)
        chosen.m_chosen[size_t(t)] = digits % 10 != 0;
    return chosen;
}

qint16 StoringTypes::toSetting() const
{
    int value = 0;
    for (int t = storingtype::Count - 1; t >= 0; --t)
        value = value * 10 + (m_chosen[size_t(t)] ? 1 : 0);
    return static_cast<qint16>(value);
}

QList<int> StoringTypes::types() const
{
    QList<int> types;
    for (int t = 0; t < storingtype::Count; ++t) {
        if (m_chosen[size_t(t)])
            types.append(t);
    }
    return types;
}

Result<PreparedOutput> prepareOutput(const QByteArray &transfer, int storingType, int languageOffset,
                                     const QString &shortDateFormat)
{
    if (storingType < 0 || storingType >= storingtype::Count)
        return Failure(342, {QString::number(storingType)});
    PreparedOutput prepared;
    prepared.storingType = storingType;
    if (storingType == storingtype::Raw) {
        prepared.transfer = transfer;
        return prepared;
    }
    TransferConversion conversion =
        convertTransfer(transfer, layoutForStoringType(storingType), languageOffset, shortDateFormat);
    if (!conversion.ok())
        return conversion.failure;
    prepared.table = std::move(conversion.table);
    return prepared;
}

Result<void> writeOutput(const PreparedOutput &output, const QString &path, int languageOffset)
{
    switch (output.storingType) {
    case storingtype::Text:
        return fromWriter(writeTextReport(output.table.cells, path, languageOffset));
    case storingtype::Workbook:
        return fromWriter(MakeExcelFile(output.table, path, languageOffset));
    case storingtype::Raw:
        return fromWriter(writeRawTransfer(output.transfer, path, languageOffset));
    default:
        return fromWriter(writeTabSeparated(output.table.cells, path, languageOffset));
    }
}

TransferOutputResult failedOutput(const Failure &failure, int languageOffset)
{
    return {false, failure.text(languageOffset), failure};
}

Result<void> storeOutput(const QByteArray &transfer, int storingType, const QString &path, int languageOffset,
                         const QString &shortDateFormat)
{
    const Result<PreparedOutput> prepared = prepareOutput(transfer, storingType, languageOffset, shortDateFormat);
    if (!prepared)
        return prepared.failure();
    return writeOutput(prepared.value(), path, languageOffset);
}

TransferOutputResult writeTransferOutput(const QByteArray &transfer, int storingType, const QString &path,
                                         int languageOffset, const QString &shortDateFormat)
{
    const Result<void> stored = storeOutput(transfer, storingType, path, languageOffset, shortDateFormat);
    if (!stored)
        return failedOutput(stored.failure(), languageOffset);
    return {true, QString(), Failure()};
}

} // namespace tablovane
