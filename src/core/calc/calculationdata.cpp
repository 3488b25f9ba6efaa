// Reading a stored raw transfer into the calculation tables.
#include "core/calc/calculationdata.h"

#include "core/calc/calcmessage.h"
#include "core/calc/strictnumber.h"
#include "core/common/fields.h"
#include "core/common/readfile.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/transferfile.h"

#include <QDir>

#include <limits>

namespace tablovane {

// Only the first entry is tested, so entries after it do not make a value list when the first one
// is blank.
bool FieldDef::hasValueList() const
{
    return !isBlank(valueList[0]);
}

// Positions are 1-based: position 1 returns valueList[0] and 20 returns valueList[19]; zero,
// negatives and anything above 20 give an empty string.
QString FieldDef::valueEntry(int position) const
{
    if (position < 1 || position > int(valueList.size()))
        return QString();
    return valueList[size_t(position - 1)];
}

// Each definition list gets one default FieldDef and its read flag is cleared, so the first
// appended definition replaces that placeholder; the lot and tree tables get 15 × 30 = 450 slots,
// addressed through lotIndex.
void CalculationData::reset()
{
    m_headerDefs = {FieldDef()};
    m_lotDefs = {FieldDef()};
    m_measureDefs = {FieldDef()};
    m_headerDefsRead = m_lotDefsRead = m_measureDefsRead = false;
    m_headers = {};
    m_lots.assign(size_t(kHeaders * kLots), LotValues());
    m_trees.assign(size_t(kHeaders * kLots), {});
    // N starts at 1 even when there are no trees, so a loop over running numbers 1..N always runs
    // at least once.
    m_runningCount = 1;
    calculationTag.clear();
}

// Shared by the three append methods: the first call for a list drops the placeholder left by
// reset and later calls only append, so after one record the list holds exactly the definitions
// read.
static void appendDef(QList<FieldDef> &defs, bool &read, const FieldDef &def)
{
    // The list holds one empty definition until the first record arrives.
    if (!read)
        defs.clear();
    read = true;
    defs.append(def);
}

void CalculationData::appendHeaderDef(const FieldDef &def)
{
    appendDef(m_headerDefs, m_headerDefsRead, def);
}

void CalculationData::appendLotDef(const FieldDef &def)
{
    appendDef(m_lotDefs, m_lotDefsRead, def);
}

void CalculationData::appendMeasureDef(const FieldDef &def)
{
    appendDef(m_measureDefs, m_measureDefsRead, def);
}

// Lookups never insert: an absent running number returns a shared static all-zero record, so this
// read leaves the sparse map unchanged.
const MeasureRecord &CalculationData::measure(int h, int l, int r) const
{
    static const MeasureRecord empty;
    const auto &lotTrees = m_trees[lotIndex(h, l)];
    const auto it = lotTrees.find(r);
    return it == lotTrees.end() ? empty : it->second;
}

// operator[] creates a value-initialised, all-zero record when r is new; N only grows, so it is
// the largest r ever requested, not the number of stored trees.
MeasureRecord &CalculationData::measureSlot(int h, int l, int r)
{
    m_runningCount = std::max(m_runningCount, r);
    return m_trees[lotIndex(h, l)][r];
}

qsizetype CalculationData::storedTreeCount() const
{
    qsizetype count = 0;
    for (const auto &lotTrees : m_trees)
        count += qsizetype(lotTrees.size());
    return count;
}

// The trailing return covers a status value outside the enumerators, which the switch does not
// handle.
StringId CalculationLoadResult::messageId() const
{
    switch (status) {
    case Status::Ok: return StringId::None;
    case Status::ReadError: return Msg::TransferFileError;
    case Status::WrongCalculation: return Msg::CalculationNotForFile;
    }
    return Msg::TransferFileError;
}

Failure CalculationLoadResult::failure(const QString &path) const
{
    Failure failure(messageId());
    if (status == Status::ReadError && line > 0)
        failure.addDetail(Message(Msg::AtFileLine, {QDir::toNativeSeparators(path), QString::number(line)}));
    return failure;
}

namespace {

constexpr QChar kSeparator = u',';

// A whole number within [low, high], or nothing.
std::optional<qint64> wholeIn(QStringView text, qint64 low, qint64 high)
{
    // For example, wholeIn("16", 1, 15) gives nothing, while "15" gives 15.
    const auto value = wholeNumberOf(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// Definition attributes are numbers no calculation uses; the program file
// leaves most of them empty, so a blank one reads as 0.
bool isDefinitionNumber(const QString &field)
{
    return isBlank(field) || decimalNumberOf(field).has_value();
}

bool readDefinition(const QString &line, bool measure, FieldDef &def)
{
    // Reading starts at character 3, past the record letter, so the name is position 1 and the
    // type code position 2; a blank type leaves typeCode at 0, and otherwise it must be a whole
    // number that fits qint16.
    int pos = 3;
    def.name = SplitNextField(line, pos, kSeparator);
    const QString type = SplitNextField(line, pos, kSeparator);
    if (!isBlank(type)) {
        const auto code = wholeIn(type, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
        if (!code)
            return false;
        def.typeCode = qint16(*code);
    }
    // Header and lot definitions carry attributes 3..10 (eight fields) and measure definitions
    // 3..11 (nine); position 8, and for measures position 11, is free text, while every other
    // attribute must be blank or a number, or the whole line fails.
    const int lastAttribute = measure ? 11 : 10;
    for (int position = 3; position <= lastAttribute; ++position) {
        const QString field = SplitNextField(line, pos, kSeparator);
        const bool isText = position == 8 || (measure && position == 11);
        if (!isText && !isDefinitionNumber(field))
            return false;
        def.attributes.append(field);
    }
    // The 20 value-list fields follow the attributes; an empty field is stored as a single blank.
    for (auto &entry : def.valueList) {
        const QString field = SplitNextField(line, pos, kSeparator);
        entry = field.isEmpty() ? QStringLiteral(" ") : field;
    }
    return true;
}

// Values 2, 3 ... of a header or lot record, up to and including the empty
// field that ends the line.
bool readSlotValues(const QString &line, int &pos, FieldValues &values, const QString &blankValue)
{
    // Slot 1 holds the record's own number and is set by the caller, so values start at slot 2; a
    // blank field becomes blankValue, and the first truly empty field is stored as well and then
    // ends the record. Reaching slot 31 fails the line.
    for (int k = 2;; ++k) {
        const QString field = SplitNextField(line, pos, kSeparator);
        if (k > FieldValues::kSlots)
            return false;
        values.setValue(k, isBlank(field) ? blankValue : field);
        if (field.isEmpty())
            return true;
    }
}

} // namespace

// `running` is the running number the next tree record gets: each header or lot record restarts it
// at 1 and each tree advances it, so trees are numbered by their order after the latest header or
// lot line.
CalculationLoadResult readCalculationData(qint16 calculationNumber, const QByteArray &bytes, CodePage codePage,
                                          CalculationData &data)
{
    using Status = CalculationLoadResult::Status;
    data.reset();
    const bool anyCalculation = calculationNumber == kAnyCalculation;
    // When a specific calculation asks, a blank header value reads as "0"; when any calculation is
    // accepted it stays empty. Blank lot values are always "0".
    const QString headerBlank = anyCalculation ? QString() : QStringLiteral("0");
    const QString lotBlank = QStringLiteral("0");
    int running = 1;
    int lineNumber = 0;
    int tagLine = 0;

    // The records as the transfer conversion classifies them; the texts are
    // decoded here without the caliper letters' mapping.
    TransferFile file(bytes, Language::English);
    TransferFile::Record record;
    QByteArrayView raw;
    while (file.readLine(record, raw)) {
        ++lineNumber;
        const auto fail = [lineNumber] { return CalculationLoadResult{Status::ReadError, lineNumber}; };
        switch (record) {
        // The tag is the fifth field after the record letter; a later version record overwrites
        // both the tag and its line, and that line is reported if the tag is not a number.
        case TransferFile::Record::Version: {
            const QString line = decodeText(raw, codePage);
            int pos = 1;
            SplitNextField(line, pos, kSeparator); // the letter itself
            QString field;
            for (int i = 1; i <= 5; ++i)
                field = SplitNextField(line, pos, kSeparator);
            data.calculationTag = field;
            tagLine = lineNumber;
            break;
        }
        case TransferFile::Record::HeaderField:
        case TransferFile::Record::LotField:
        case TransferFile::Record::MeasureField: {
            FieldDef def;
            if (!readDefinition(decodeText(raw, codePage), record == TransferFile::Record::MeasureField, def))
                return fail();
            if (record == TransferFile::Record::HeaderField)
                data.appendHeaderDef(def);
            else if (record == TransferFile::Record::LotField)
                data.appendLotDef(def);
            else
                data.appendMeasureDef(def);
            break;
        }
        case TransferFile::Record::Header: {
            running = 1;
            const QString line = decodeText(raw, codePage);
            int pos = 3;
            SplitNextField(line, pos, kSeparator);
            // The first field after the letter is skipped; the second is the header number 1..15,
            // which selects the header and is also stored as value 1.
            const auto h = wholeIn(SplitNextField(line, pos, kSeparator), 1, CalculationData::kHeaders);
            if (!h)
                return fail();
            HeaderValues &header = data.header(int(*h));
            header.setValue(1, QString::number(*h));
            if (!readSlotValues(line, pos, header, headerBlank))
                return fail();
            break;
        }
        case TransferFile::Record::Lot: { // W, or "Ò" read exactly like a W line
            running = 1;
            const QString line = decodeText(raw, codePage);
            int pos = 3;
            // Lot records carry a 0-based header index 0..14, one skipped field, and a 1-based lot
            // number 1..30; for example a = 0 and n = 5 fill lot (1, 5).
            const auto a = wholeIn(SplitNextField(line, pos, kSeparator), 0, CalculationData::kHeaders - 1);
            if (!a)
                return fail();
            SplitNextField(line, pos, kSeparator);
            const auto n = wholeIn(SplitNextField(line, pos, kSeparator), 1, CalculationData::kLots);
            if (!n)
                return fail();
            LotValues &lot = data.lot(int(*a) + 1, int(*n));
            lot.setValue(1, QString::number(*n));
            if (!readSlotValues(line, pos, lot, lotBlank))
                return fail();
            break;
        }
        case TransferFile::Record::Tree: {
            const QString line = decodeText(raw, codePage);
            int pos = 3;
            // Tree records carry 0-based header and lot indices, so a = 2 and b = 4 store into lot
            // (3, 5) under the current running number; the first value must fit qint32 and becomes
            // value 1.
            const auto a = wholeIn(SplitNextField(line, pos, kSeparator), 0, CalculationData::kHeaders - 1);
            const auto b = wholeIn(SplitNextField(line, pos, kSeparator), 0, CalculationData::kLots - 1);
            constexpr qint64 low = std::numeric_limits<qint32>::min(), high = std::numeric_limits<qint32>::max();
            const auto first = wholeIn(SplitNextField(line, pos, kSeparator), low, high);
            if (!a || !b || !first)
                return fail();
            MeasureRecord &tree = data.measureSlot(int(*a) + 1, int(*b) + 1, running);
            tree.values[0] = qint32(*first);
            int k = 2;
            // Later non-empty fields fill values 2..31 in order, and empty ones take no slot; a
            // 32nd value, or one that is not a whole number within qint32, fails the line.
            while (pos <= line.size()) {
                const QString field = SplitNextField(line, pos, kSeparator);
                if (field.isEmpty())
                    continue;
                const auto value = wholeIn(field, low, high);
                if (k > MeasureRecord::kValues || !value)
                    return fail();
                tree.values[size_t(k - 1)] = qint32(*value);
                ++k;
            }
            ++running;
            break;
        }
        case TransferFile::Record::Other:
            break;
        }
    }

    // The tag is checked only after the whole file is read: a blank tag is a WrongCalculation, a
    // tag that is not a number is a ReadError at the tag's line, and otherwise the tag must equal
    // the asked number when both are compared as numbers.
    if (!anyCalculation) {
        if (isBlank(data.calculationTag))
            return {Status::WrongCalculation, 0};
        const auto tag = decimalNumberOf(data.calculationTag);
        if (!tag)
            return {Status::ReadError, tagLine};
        if (*tag != double(calculationNumber))
            return {Status::WrongCalculation, 0};
    }
    return {Status::Ok, 0};
}

CalculationLoadResult LoadCalculationData(qint16 calculationNumber, const QString &path, CodePage codePage,
                                          CalculationData &data)
{
    const ReadOutcome read = readWholeFile(path);
    if (!read) {
        // An unreadable file still resets `data`, so no tables from an earlier load remain; the
        // result's line is 0, so failure() adds no line detail.
        data.reset();
        return {CalculationLoadResult::Status::ReadError, 0};
    }
    return readCalculationData(calculationNumber, read.bytes, codePage, data);
}

} // namespace tablovane
