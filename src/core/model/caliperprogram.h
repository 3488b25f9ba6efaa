// The caliper program the user designs: header and lot rows, measure fields,
// value lists, GPS kinds and the carried-through program fields, with the
// rules that a field's type imposes on its other properties.
#pragma once

#include "core/i18n/stringids.h"

#include <QList>
#include <QString>
#include <array>

namespace tablovane {

inline constexpr int kHeaderRowCount = 25;  // rows 0-19 header, 20-24 lot
inline constexpr int kFirstLotRow = 20;
inline constexpr int kMeasureFieldCount = 30; // fields 1-30
inline constexpr int kValueListCount = 55;
inline constexpr int kValueSlotCount = 20;
inline constexpr int kValueSlotWidth = 10;
inline constexpr int kNoType = -1;

// Header row type indexes (rows 0-19). Lot rows have no SMS: their DAT is 2, GPS 3.
namespace headertype {
inline constexpr int Num = 0, Txt = 1, Sms = 2, Dat = 3, Gps = 4;
}
namespace lottype {
inline constexpr int Num = 0, Txt = 1, Dat = 2, Gps = 3;
}
// Measure type indexes; 6..55 are CALC1..CALC50.
namespace measuretype {
inline constexpr int Num = 0, Txt = 1, Dia = 2, Mdia = 3, Input = 4, Gps = 5, Calc1 = 6, Calc50 = 55;
}
inline constexpr int kMeasureTypeCount = 56;
inline constexpr int kGpsKindCount = 7;

bool isLotRow(int row);
// Type list texts of a header/lot row and of a measure field.
QString headerTypeName(int row, int typeIndex);
int headerTypeCount(int row);
QString measureTypeName(int typeIndex);
// True when the row's type index is its GPS entry.
bool isHeaderGpsType(int row, int typeIndex);
// The row's type in the header numbering (0 NUM, 1 TXT, 2 SMS, 3 DAT, 4 GPS).
int headerNumbering(int row, int typeIndex);

// FieldTypeCode conversions. gpsKind is used only for GPS types.
int headerFieldTypeCode(int row, int typeIndex, int gpsKind);
int measureFieldTypeCode(int typeIndex, int gpsKind);
struct TypeFromCode { int typeIndex; int gpsKind; }; // gpsKind -1 when not GPS
TypeFromCode headerTypeFromCode(int row, int code);
TypeFromCode measureTypeFromCode(int code);

// GPS kinds 0-6: the string id of the kind's name, its length, and its
// decimals in a header row and in a measure field.
struct GpsKindInfo
{
    StringId nameStringId;
    const char *length;
    const char *headerDecimals;
    const char *measureDecimals;
};
const GpsKindInfo &gpsKindInfo(int kind);

// One value list: 20 slots of at most 10 characters.
using ValueList = std::array<QString, kValueSlotCount>;
// Stores a text in a slot: cut to 10 characters.
QString slotText(const QString &text);
bool firstSlotFilled(const ValueList &list);

struct HeaderField
{
    QString name;
    int type = kNoType;
    QString gpsKind; // decimal text of the GPS kind, empty for none
    QString length;
    QString decimals;
    bool operator==(const HeaderField &) const = default;
};

// Measure field property lines of the editor's grid, 1-based.
enum class MeasureLine {
    Name = 1, Type, Length, Decimals, Min, Max, Step, Unit, Default, List, SampleFrequency, AskIf
};

struct MeasureField
{
    QString name;
    int type = kNoType;
    QString length;
    QString decimals;
    QString minValue;
    QString maxValue;
    QString step;
    QString unit;
    QString defaultValue;
    QString sampleFrequency;
    QString askIf;
    bool operator==(const MeasureField &) const = default;

    // The text of a property line (List and Type have none).
    QString text(MeasureLine line) const;
    void setText(MeasureLine line, const QString &value);
};

struct CaliperProgram
{
    QString programName;         // at most 10 characters
    QString programDescription;  // at most 20 characters
    QString autonumberStart = QStringLiteral("1");
    std::array<HeaderField, kHeaderRowCount> headers{};
    std::array<MeasureField, kMeasureFieldCount> measures{}; // index = field number - 1
    std::array<ValueList, kValueListCount> valueLists{};     // index = list number - 1
    std::array<int, kMeasureFieldCount> gpsKinds = filledGpsKinds(); // index = field number - 1
    qint16 lockFlag = 0;
    QString programId;
    QString programTypeCode = QStringLiteral("1");
    QString allowedCalculations;

    bool operator==(const CaliperProgram &) const = default;

    // Value list of header row r (list r + 1) and of measure field c (list c + 25).
    ValueList &headerList(int row) { return valueLists[row]; }
    const ValueList &headerList(int row) const { return valueLists[row]; }
    ValueList &measureList(int field) { return valueLists[field + 24]; }
    const ValueList &measureList(int field) const { return valueLists[field + 24]; }
    MeasureField &measure(int field) { return measures[field - 1]; }
    const MeasureField &measure(int field) const { return measures[field - 1]; }
    int &gpsKind(int field) { return gpsKinds[field - 1]; }
    int gpsKind(int field) const { return gpsKinds[field - 1]; }

private:
    static std::array<int, kMeasureFieldCount> filledGpsKinds()
    {
        std::array<int, kMeasureFieldCount> a{};
        a.fill(-1);
        return a;
    }
};

// A fresh, empty program (the state after New).
CaliperProgram NewProgram();

// Largest number of trees the caliper can store with the program's measure
// fields; a field the file does not store (no name) costs nothing.
int MaxMeasurements(const CaliperProgram &program);

// A row or field is stored in the program file only when it has a name
// (not blank after trimming); a nameless one is left out whatever it holds.
bool isStoredField(const QString &name);
// Rows and fields that hold something (a type, a length, a value, ...) but
// no name: a save leaves them out, so the user is told before it does.
struct UnnamedContent
{
    QList<int> headerRows;    // header rows 0-19 and lot rows 20-24
    QList<int> measureFields; // measure fields 1-30
    bool isEmpty() const { return headerRows.isEmpty() && measureFields.isEmpty(); }
};
UnnamedContent unnamedContent(const CaliperProgram &program);

// Header row type rules: choosing a type. GPS makes name, length and decimals
// read-only (they come from the kind); every type but TXT empties the list.
void chooseHeaderType(CaliperProgram &program, int row, int typeIndex);
// Name, length and decimals of a header row are read-only for GPS rows.
bool headerBoxesReadOnly(const CaliperProgram &program, int row);
// Applies a chosen GPS kind to a header row: name, length, decimals, kind,
// and an emptied value list. `kindName` is the kind's name in the user's language.
void applyHeaderGpsKind(CaliperProgram &program, int row, int kind, const QString &kindName);
// Backspace on a row's type: empties name, length, decimals and type.
void clearHeaderRow(CaliperProgram &program, int row);

// How the editor shows a measure property line for the field's type.
struct MeasureCellState
{
    bool locked = false; // fixed grey cell the user cannot edit
};
enum class ListCaption { Values, GpsData, Calc };

// Prepares field c for its current type: presets, emptied and kept
// properties, value list kept or emptied. `gpsCaption` is the text that a
// name identical to it is removed (Msg::Gps, "Gps").
void SetupMeasureColumn(CaliperProgram &program, int field, const QString &gpsCaption);
bool measureCellLocked(int typeIndex, MeasureLine line);
ListCaption measureListCaption(int typeIndex);
// Typing limit of the Length line: 2 characters for GPS, 1 otherwise.
int measureLengthLimit(int typeIndex);
// Applies a chosen GPS kind to measure field c.
void applyMeasureGpsKind(CaliperProgram &program, int field, int kind, const QString &kindName);
// Backspace on the type line: the whole column, its list and GPS kind emptied.
void clearMeasureField(CaliperProgram &program, int field);

// Texts that go into the program file may not hold its separator or a line
// break; this removes them (and is applied wherever texts enter the model).
QString cleanProgramText(const QString &text);
bool isCleanProgramText(const QString &text);

} // namespace tablovane
