// Caliper program model: type lists, type codes and the per-type rules.
#include "core/model/caliperprogram.h"

#include "core/common/fields.h"
#include "core/i18n/stringids.h"

#include <algorithm>

namespace tablovane {

namespace {

// Type names by index; lot rows have no SMS, so their DAT and GPS sit one index lower than on
// header rows (see headerNumbering).
constexpr const char *kHeaderTypeNames[] = {"NUM", "TXT", "SMS", "DAT", "GPS"};
constexpr const char *kLotTypeNames[] = {"NUM", "TXT", "DAT", "GPS"};
constexpr const char *kMeasureBaseNames[] = {"NUM", "TXT", "DIA", "MDIA", "INPUT", "GPS"};

// Indexed by GPS kind: a message id, then the length, header decimals and measure decimals that
// applyHeaderGpsKind and applyMeasureGpsKind copy.
constexpr GpsKindInfo kGpsKinds[kGpsKindCount] = {
    {Msg::UtcTime, "8", "", "0"},       {Msg::Latitude, "9", "4", "4"}, {Msg::Longitude, "10", "4", "4"},
    {Msg::SatelliteCount, "2", "", ""}, {Msg::Hdop, "4", "1", "1"},     {Msg::Altitude, "6", "1", "1"},
    {Msg::Date, "8", "", ""},
};

bool isCalc(int typeIndex)
{
    return typeIndex >= measuretype::Calc1 && typeIndex <= measuretype::Calc50;
}

} // namespace

bool isLotRow(int row)
{
    return row >= kFirstLotRow;
}

int headerTypeCount(int row)
{
    return isLotRow(row) ? 4 : 5;
}

// An index outside the row's types gives an empty name.
QString headerTypeName(int row, int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= headerTypeCount(row))
        return QString();
    return QString::fromLatin1(isLotRow(row) ? kLotTypeNames[typeIndex] : kHeaderTypeNames[typeIndex]);
}

QString measureTypeName(int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= kMeasureTypeCount)
        return QString();
    if (typeIndex < measuretype::Calc1)
        return QString::fromLatin1(kMeasureBaseNames[typeIndex]);
    // Calc types are named by their place from Calc1: CALC1, CALC2 and so on.
    return QStringLiteral("CALC%1").arg(typeIndex - measuretype::Calc1 + 1);
}

bool isHeaderGpsType(int row, int typeIndex)
{
    return typeIndex == (isLotRow(row) ? lottype::Gps : headertype::Gps);
}

// Lot indexes 2 (DAT) and 3 (GPS) become 3 and 4, the numbers those types have on header rows;
// others are unchanged.
int headerNumbering(int row, int typeIndex)
{
    if (isLotRow(row) && typeIndex >= 2)
        return typeIndex + 1;
    return typeIndex;
}

// GPS takes 4 plus its kind, so kind 2 gives 6; lot DAT gives 3 like header DAT, and every other
// type gives its index. headerTypeFromCode reads these back.
int headerFieldTypeCode(int row, int typeIndex, int gpsKind)
{
    if (isHeaderGpsType(row, typeIndex))
        return 4 + gpsKind;
    if (isLotRow(row) && typeIndex == lottype::Dat)
        return 3;
    return typeIndex;
}

// GPS takes 5 plus its kind; types after GPS move up by 6 to stay clear of those codes, and
// measureTypeFromCode reads codes 5 to 11 back as GPS.
int measureFieldTypeCode(int typeIndex, int gpsKind)
{
    if (typeIndex == measuretype::Gps)
        return 5 + gpsKind;
    if (typeIndex > measuretype::Gps)
        return typeIndex + 6;
    return typeIndex;
}

// Codes 4 and up are GPS with kind code minus 4, code 3 on a lot row is DAT, and anything else is
// its own index; kind -1 marks a type that is not GPS.
TypeFromCode headerTypeFromCode(int row, int code)
{
    if (code >= 4)
        return {isLotRow(row) ? lottype::Gps : headertype::Gps, code - 4};
    if (isLotRow(row) && code == 3)
        return {lottype::Dat, -1};
    return {code, -1};
}

TypeFromCode measureTypeFromCode(int code)
{
    if (code >= 5 && code <= 11)
        return {measuretype::Gps, code - 5};
    if (code > 11)
        return {code - 6, -1};
    return {code, -1};
}

const GpsKindInfo &gpsKindInfo(int kind)
{
    // An unknown kind falls back to kind 0's entry rather than reading outside the table.
    if (kind < 0 || kind >= kGpsKindCount)
        kind = 0;
    return kGpsKinds[kind];
}

QString slotText(const QString &text)
{
    return text.left(kValueSlotWidth);
}

// Looks only at the first slot; the list must have one.
bool firstSlotFilled(const ValueList &list)
{
    return !isBlank(list[0]);
}

// Type and List are not held as text, so they read empty here and setText ignores them.
QString MeasureField::text(MeasureLine line) const
{
    switch (line) {
    case MeasureLine::Name: return name;
    case MeasureLine::Length: return length;
    case MeasureLine::Decimals: return decimals;
    case MeasureLine::Min: return minValue;
    case MeasureLine::Max: return maxValue;
    case MeasureLine::Step: return step;
    case MeasureLine::Unit: return unit;
    case MeasureLine::Default: return defaultValue;
    case MeasureLine::SampleFrequency: return sampleFrequency;
    case MeasureLine::AskIf: return askIf;
    case MeasureLine::Type:
    case MeasureLine::List: break;
    }
    return QString();
}

void MeasureField::setText(MeasureLine line, const QString &value)
{
    switch (line) {
    case MeasureLine::Name: name = value; break;
    case MeasureLine::Length: length = value; break;
    case MeasureLine::Decimals: decimals = value; break;
    case MeasureLine::Min: minValue = value; break;
    case MeasureLine::Max: maxValue = value; break;
    case MeasureLine::Step: step = value; break;
    case MeasureLine::Unit: unit = value; break;
    case MeasureLine::Default: defaultValue = value; break;
    case MeasureLine::SampleFrequency: sampleFrequency = value; break;
    case MeasureLine::AskIf: askIf = value; break;
    case MeasureLine::Type:
    case MeasureLine::List: break;
    }
}

CaliperProgram NewProgram()
{
    return CaliperProgram{};
}

// Each named, typed field adds its width to a base of 4: TXT 1, DIA 2, others by length (1 or 2
// gives 1, 3 or 4 gives 2, 5 and more gives 4, none or below 1 gives 0). One DIA and one TXT field
// give 4+2+1 = 7 and 34000 / 7 = 4857 in whole numbers.
int MaxMeasurements(const CaliperProgram &program)
{
    int total = 4;
    for (const MeasureField &f : program.measures) {
        // A field without a name is not stored, so it takes no room either.
        if (f.type < 0 || !isStoredField(f.name))
            continue;
        if (f.type == measuretype::Txt) {
            total += 1;
        } else if (f.type == measuretype::Dia) {
            total += 2;
        } else {
            if (isBlank(f.length))
                continue;
            const qint64 len = readWholeNumber(f.length);
            if (len >= 5)
                total += 4;
            else if (len >= 3)
                total += 2;
            else if (len >= 1)
                total += 1;
        }
    }
    return 34000 / total;
}

bool isStoredField(const QString &name)
{
    return !isBlank(name);
}

namespace {

bool anyFilled(const ValueList &list)
{
    return std::any_of(list.begin(), list.end(), [](const QString &v) { return !isBlank(v); });
}

} // namespace

// Lists header rows and measure fields (numbered from 1) whose name is blank, so they are not
// stored, yet which hold a type, a text, a list value or a GPS kind.
UnnamedContent unnamedContent(const CaliperProgram &program)
{
    UnnamedContent found;
    for (int row = 0; row < kHeaderRowCount; ++row) {
        const HeaderField &h = program.headers[row];
        if (isStoredField(h.name))
            continue;
        if (h.type != kNoType || !isBlank(h.length) || !isBlank(h.decimals) || !isBlank(h.gpsKind) ||
            anyFilled(program.headerList(row)))
            found.headerRows.append(row);
    }
    for (int field = 1; field <= kMeasureFieldCount; ++field) {
        const MeasureField &f = program.measure(field);
        if (isStoredField(f.name))
            continue;
        bool filled = f.type != kNoType || anyFilled(program.measureList(field)) || program.gpsKind(field) >= 0;
        // Every text line from Length to AskIf except List counts; the loop stops at the first
        // filled one.
        for (int line = int(MeasureLine::Length); line <= int(MeasureLine::AskIf) && !filled; ++line)
            filled = line != int(MeasureLine::List) && !isBlank(f.text(MeasureLine(line)));
        if (filled)
            found.measureFields.append(field);
    }
    return found;
}

void chooseHeaderType(CaliperProgram &program, int row, int typeIndex)
{
    HeaderField &h = program.headers[row];
    h.type = typeIndex;
    if (typeIndex != headertype::Txt) // TXT has index 1 in both groups of rows
        program.headerList(row).fill(QString());
}

bool headerBoxesReadOnly(const CaliperProgram &program, int row)
{
    return isHeaderGpsType(row, program.headers[row].type);
}

// Fills the name, length and header decimals from the kind's table entry, stores the kind as text
// and empties the row's list; the row's type is left as it is.
void applyHeaderGpsKind(CaliperProgram &program, int row, int kind, const QString &kindName)
{
    const GpsKindInfo &info = gpsKindInfo(kind);
    HeaderField &h = program.headers[row];
    h.name = kindName;
    h.length = QString::fromLatin1(info.length);
    h.decimals = QString::fromLatin1(info.headerDecimals);
    h.gpsKind = QString::number(kind);
    program.headerList(row).fill(QString());
}

// Clears the name, length and decimals, then sets no type through chooseHeaderType, which also
// empties the list.
void clearHeaderRow(CaliperProgram &program, int row)
{
    HeaderField &h = program.headers[row];
    h.name.clear();
    h.length.clear();
    h.decimals.clear();
    chooseHeaderType(program, row, kNoType);
}

// Only the List line and lines whose MeasureLine value lies from 3 to 9 can lock; within those
// each type leaves its own lines open, GPS none, and no type or NUM locks nothing.
bool measureCellLocked(int t, MeasureLine line)
{
    const int l = static_cast<int>(line);
    if (line == MeasureLine::List)
        return t == measuretype::Dia || t == measuretype::Mdia;
    if (l < 3 || l > 9)
        return false;
    if (t == measuretype::Txt)
        return l != 3 && l != 8;
    if (t == measuretype::Dia || t == measuretype::Mdia)
        return l != 5 && l != 6;
    if (t == measuretype::Input)
        return l != 4;
    if (t == measuretype::Gps)
        return true;
    if (isCalc(t))
        return l >= 5 && l != 8;
    return false; // none, NUM
}

ListCaption measureListCaption(int t)
{
    if (t == measuretype::Gps)
        return ListCaption::GpsData;
    if (isCalc(t))
        return ListCaption::Calc;
    return ListCaption::Values;
}

int measureLengthLimit(int typeIndex)
{
    return typeIndex == measuretype::Gps ? 2 : 1;
}

// A name equal to gpsCaption is cleared first; then the lines the type does not use are emptied,
// DIA and MDIA get length 3 and unit mm, INPUT gets length 8, and DIA, MDIA, INPUT, NUM and no
// type lose their list.
void SetupMeasureColumn(CaliperProgram &program, int field, const QString &gpsCaption)
{
    MeasureField &f = program.measure(field);
    if (f.name == gpsCaption)
        f.name.clear();
    const int t = f.type;
    auto empty = [&f](std::initializer_list<MeasureLine> lines) {
        for (MeasureLine l : lines)
            f.setText(l, QString());
    };
    using L = MeasureLine;
    if (t == measuretype::Txt) {
        empty({L::Length, L::Decimals, L::Min, L::Max, L::Step, L::Unit, L::Default});
    } else if (t == measuretype::Dia || t == measuretype::Mdia) {
        empty({L::Decimals, L::Step, L::Default});
        f.length = QStringLiteral("3");
        f.unit = QStringLiteral("mm");
        program.measureList(field).fill(QString());
    } else if (t == measuretype::Input) {
        empty({L::Min, L::Max, L::Step, L::Unit, L::Default});
        f.length = QStringLiteral("8");
        program.measureList(field).fill(QString());
    } else if (t == measuretype::Gps) {
        empty({L::Length, L::Decimals, L::Min, L::Max, L::Step, L::Unit, L::Default});
    } else if (isCalc(t)) {
        empty({L::Min, L::Max, L::Step, L::Unit, L::Default});
    } else { // none, NUM
        empty({L::Length, L::Decimals, L::Min, L::Max, L::Step, L::Unit, L::Default});
        program.measureList(field).fill(QString());
    }
}

// Works like the header version, but with the measure decimals, and the kind is kept as a number
// in gpsKind(field).
void applyMeasureGpsKind(CaliperProgram &program, int field, int kind, const QString &kindName)
{
    const GpsKindInfo &info = gpsKindInfo(kind);
    MeasureField &f = program.measure(field);
    f.name = kindName;
    f.length = QString::fromLatin1(info.length);
    f.decimals = QString::fromLatin1(info.measureDecimals);
    program.gpsKind(field) = kind;
    program.measureList(field).fill(QString());
}

// Sets a fresh MeasureField, an empty list and kind -1, which unnamedContent reads as no GPS kind.
void clearMeasureField(CaliperProgram &program, int field)
{
    program.measure(field) = MeasureField{};
    program.measureList(field).fill(QString());
    program.gpsKind(field) = -1;
}

// Drops every comma and line break, so "a,b\n" becomes "ab"; isCleanProgramText holds for any
// result.
QString cleanProgramText(const QString &text)
{
    QString out = text;
    out.remove(u',');
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

bool isCleanProgramText(const QString &text)
{
    return !text.contains(u',') && !text.contains(u'\r') && !text.contains(u'\n');
}

} // namespace tablovane
