// The measured trees of a transfer with the header and lot records above
// them and the field definitions, for the map and chart outputs, which
// need the values as the caliper sent them rather than as table texts.
#pragma once

#include "core/i18n/language.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tablovane {

// One T, E or M definition with what the map and chart need of it.
struct TreeFieldDef
{
    QString name;
    int typeCode = -1;      // -1 when the type field is not a number
    int decimals = 0;
    QString unit;           // measure fields only
    QStringList valueList;  // type 1 only: the entries that are not blank, packed

    bool hasValueList() const { return !valueList.isEmpty(); }
};

// One H or lot record: its line in the file (from 1) and its values, the
// value of field 1 first.
struct TreeRecordValues
{
    int line = 0;
    QString key;         // H: field 1; lot: field 1 (the header index)
    QStringList values;
};

struct TreeRecord
{
    int line = 0;
    int number = 0;      // running number of the tree in the transfer, from 1
    int header = -1;     // index into TransferTrees::headers, -1 when none came before
    int lot = -1;        // index into TransferTrees::lots, -1 when none came after the header
    QString batchKey;    // field 1 of the tree's record
    QString lotKey;      // field 2
    QStringList values;  // the values of measure field 1, 2, ...
};

struct TransferTrees
{
    QList<TreeFieldDef> headerFields;
    QList<TreeFieldDef> lotFields;
    QList<TreeFieldDef> measureFields;
    QList<TreeRecordValues> headers;
    QList<TreeRecordValues> lots;
    QList<TreeRecord> trees;
};

// Reads every record of `transfer` (the received bytes without the DC3). A
// tree belongs to the last header before it and to the last lot between
// that header and the tree, as the flat table places them side by side.
// Lenient: whether the transfer is acceptable at all is the conversion's
// decision (convertTransfer).
TransferTrees readTransferTrees(QByteArrayView transfer, Language language);

// The same reading with each tree handed over as it is read instead of
// kept, so that a large transfer is never whole in memory as trees.
class TransferTreeVisitor
{
public:
    virtual ~TransferTreeVisitor() = default;
    // Once, before the first tree: every definition of the transfer
    // (wherever its line is), no header, lot or tree yet.
    virtual void definitions(const TransferTrees &context) = 0;
    // Each tree in the order of the transfer. `context` holds the
    // definitions and the headers and lots read so far; its trees stay empty.
    virtual void tree(const TransferTrees &context, const TreeRecord &tree) = 0;
    // Once at the end, with every header and lot of the transfer.
    virtual void finished(const TransferTrees &context) { Q_UNUSED(context); }
};
void readTransferTrees(QByteArrayView transfer, Language language, TransferTreeVisitor &visitor);

// A header or lot date (eight digits YYYYMMDD), with a month or day out of
// range carried over as the table conversion does; invalid when the text
// is not of that form.
QDate transferDate(const QString &value);

// The value list entry a list value chooses (the position nearest to the
// number, halves to the even neighbour), or an empty text.
QString transferListEntry(const TreeFieldDef &def, const QString &value);

// Header and lot type codes, and measure type codes, of the kinds the map
// and chart look at.
namespace fieldcode {
inline constexpr int Number = 0, Text = 1, Letters = 2, Date = 3;
inline constexpr int Diameter = 2, MeanDiameter = 3, Entry = 4;
inline constexpr int HeaderGpsFirst = 4, MeasureGpsFirst = 5, GpsKinds = 7;
inline constexpr int FirstCalculated = 12;
}
// The GPS kind of a field (0 UTC time ... 6 date), or -1 when it is no GPS field.
int gpsKindOf(const TreeFieldDef &def, bool measureField);

} // namespace tablovane
