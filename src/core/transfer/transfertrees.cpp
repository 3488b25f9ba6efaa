// Reading the records of a transfer for the map and chart outputs.
#include "core/transfer/transfertrees.h"

#include "core/codec/codepage.h"
#include "core/common/fields.h"
#include "core/transfer/transferfile.h"

namespace tablovane {

namespace {

// Attributes between the type and the value list of a definition.
constexpr int kHeaderAttributes = 8;
// A measure definition has one attribute more than a header or lot definition, and its unit is
// among them.
constexpr int kMeasureAttributes = 9;

TreeFieldDef readDefinition(const QString &line, bool measure)
{
    TransferFields fields(line);
    TreeFieldDef def;
    def.name = trimSpaces(fields.next());
    const QString type = fields.next();
    bool ok = false;
    // Only a whole number after trimming becomes the code; for example, "1.0" or "A" gives -1.
    const int code = type.trimmed().toInt(&ok);
    def.typeCode = ok ? code : -1;
    // name, type, length, decimals, ... unit is the 8th field of a measure definition
    QStringList attributes;
    const int count = measure ? kMeasureAttributes : kHeaderAttributes;
    // Every attribute is read even when it is unused, so that the value list starts at the right
    // field.
    for (int i = 0; i < count; ++i)
        attributes.append(fields.next());
    def.decimals = static_cast<int>(readWholeNumber(attributes.value(1)));
    if (measure)
        def.unit = attributes.value(5).trimmed();
    // The raw type text must be exactly "1"; a padded " 1" still gets typeCode 1 from the trimmed
    // text but gets no value list.
    if (type == QLatin1String("1")) {
        // The do-while reads at least one entry, and blank entries are skipped, so later entries
        // move up and their positions change.
        do {
            const QString entry = fields.next();
            if (!isBlank(entry))
                def.valueList.append(entry);
        } while (fields.more());
    }
    return def;
}

QStringList restOf(TransferFields &fields)
{
    QStringList values;
    // At least one value is appended, even when the record has no field left after the key.
    do
        values.append(fields.next());
    while (fields.more());
    return values;
}

// A header or lot record: its key, `skipped` fields after it, then its values.
TreeRecordValues keyedRecord(const QString &line, int lineNumber, int skipped)
{
    TransferFields fields(line);
    TreeRecordValues record;
    record.line = lineNumber;
    record.key = fields.next();
    for (int i = 0; i < skipped; ++i)
        fields.next();
    record.values = restOf(fields);
    return record;
}

} // namespace

TransferTrees readTransferTrees(QByteArrayView transfer, Language language)
{
    TransferTrees result;
    TransferFile file(transfer, language);
    TransferFile::Record record;
    QString line;
    int lineNumber = 0;
    // Both indexes are -1 until the first header or lot, and trees read before then keep -1.
    int currentHeader = -1;
    int currentLot = -1;
    while (file.readLine(record, line)) {
        ++lineNumber;
        switch (record) {
        case TransferFile::Record::HeaderField:
            result.headerFields.append(readDefinition(line, false));
            break;
        case TransferFile::Record::LotField:
            result.lotFields.append(readDefinition(line, false));
            break;
        case TransferFile::Record::MeasureField:
            result.measureFields.append(readDefinition(line, true));
            break;
        case TransferFile::Record::Header:
            result.headers.append(keyedRecord(line, lineNumber, 0));
            currentHeader = int(result.headers.size()) - 1;
            // A new header clears the current lot, so a lot read under an earlier header is never
            // attached to this header's trees.
            currentLot = -1;
            break;
        case TransferFile::Record::Lot:
            // A lot's second field is not kept.
            result.lots.append(keyedRecord(line, lineNumber, 1));
            currentLot = int(result.lots.size()) - 1;
            break;
        case TransferFile::Record::Tree: {
            TransferFields fields(line);
            TreeRecord tree;
            tree.line = lineNumber;
            // Trees are numbered from 1 in file order, counting only tree records.
            tree.number = int(result.trees.size()) + 1;
            tree.header = currentHeader;
            tree.lot = currentLot;
            tree.batchKey = fields.next();
            tree.lotKey = fields.next();
            tree.values = restOf(fields);
            result.trees.append(tree);
            break;
        }
        // Version lines and unrecognised lines are read but not kept.
        case TransferFile::Record::Version:
        case TransferFile::Record::Other:
            break;
        }
    }
    return result;
}

void readTransferTrees(QByteArrayView transfer, Language language, TransferTreeVisitor &visitor)
{
    TransferTrees context;
    TransferFile::Record record;
    QString line;
    // The definitions first, so that the visitor knows every field before
    // the first tree even when a definition line comes late.
    TransferFile file(transfer, language);
    // In the first pass lines are read as raw bytes, and only definition lines are decoded with
    // FromCaliperChars; all other lines are skipped without decoding.
    QByteArrayView bytes;
    while (file.readLine(record, bytes)) {
        if (record != TransferFile::Record::HeaderField && record != TransferFile::Record::LotField
            && record != TransferFile::Record::MeasureField)
            continue;
        line = FromCaliperChars(bytes, language);
        if (record == TransferFile::Record::HeaderField)
            context.headerFields.append(readDefinition(line, false));
        else if (record == TransferFile::Record::LotField)
            context.lotFields.append(readDefinition(line, false));
        else
            context.measureFields.append(readDefinition(line, true));
    }
    // This runs after the whole first pass, so it sees definitions even when their lines come
    // after trees.
    visitor.definitions(context);

    // The second pass uses a new TransferFile, which reads the transfer again from its start.
    TransferFile records(transfer, language);
    int lineNumber = 0;
    int currentHeader = -1;
    int currentLot = -1;
    int treeCount = 0;
    // One TreeRecord is reused for every tree; each of its fields is overwritten before each
    // visit, so none carries over from the previous tree.
    TreeRecord tree;
    while (records.readLine(record, line)) {
        ++lineNumber;
        switch (record) {
        case TransferFile::Record::Header:
            context.headers.append(keyedRecord(line, lineNumber, 0));
            currentHeader = int(context.headers.size()) - 1;
            currentLot = -1;
            break;
        case TransferFile::Record::Lot:
            // A lot's second field is not kept.
            context.lots.append(keyedRecord(line, lineNumber, 1));
            currentLot = int(context.lots.size()) - 1;
            break;
        case TransferFile::Record::Tree: {
            TransferFields fields(line);
            tree.line = lineNumber;
            tree.number = ++treeCount;
            tree.header = currentHeader;
            tree.lot = currentLot;
            tree.batchKey = fields.next();
            tree.lotKey = fields.next();
            tree.values = restOf(fields);
            // The context holds only the headers and lots read up to this tree; its tree list
            // stays empty.
            visitor.tree(context, tree);
            break;
        }
        default:
            break;
        }
    }
    visitor.finished(context);
}

QDate transferDate(const QString &value)
{
    // The value must be exactly eight characters, all ASCII digits; anything else gives an invalid
    // date.
    if (value.size() != 8)
        return {};
    for (QChar ch : value)
        if (ch < u'0' || ch > u'9')
            return {};
    const int year = QStringView(value).left(4).toInt();
    const int month = QStringView(value).mid(4, 2).toInt();
    const int day = QStringView(value).right(2).toInt();
    const QDate first(year, 1, 1);
    // Year 0000 gives an invalid first day, so the result is invalid.
    if (!first.isValid())
        return {};
    // Adding offsets carries out-of-range values over. For example, 20230230 gives 1 Jan 2023,
    // plus one month is 1 Feb, plus 29 days is 2 Mar 2023. 20231301 gives 1 Jan 2024, and month 00
    // gives a date in December of the previous year.
    return first.addMonths(month - 1).addDays(day - 1);
}

QString transferListEntry(const TreeFieldDef &def, const QString &value)
{
    // For example, "2.5" rounds to 2 and picks the second entry. A position below 1 or past the
    // list's end, which includes any value when the list is empty, gives an empty text.
    const double nearest = roundHalfEven(readNumber(value));
    if (nearest < 1 || nearest > def.valueList.size())
        return {};
    return def.valueList[static_cast<int>(nearest) - 1];
}

int gpsKindOf(const TreeFieldDef &def, bool measureField)
{
    const int first = measureField ? fieldcode::MeasureGpsFirst : fieldcode::HeaderGpsFirst;
    // The kind is the type code minus the first GPS code; for example, measure code 8 gives kind
    // 3, and header code 4 gives kind 0. A code of -1, or any code outside the seven kinds, gives
    // -1.
    const int kind = def.typeCode - first;
    return kind >= 0 && kind < fieldcode::GpsKinds ? kind : -1;
}

} // namespace tablovane
