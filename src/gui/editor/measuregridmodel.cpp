// Grid view of the measure fields.
#include "gui/editor/measuregridmodel.h"

namespace tablovane {

MeasureGridModel::MeasureGridModel(CaliperProgram &program, Texts texts, QObject *parent)
    : QAbstractTableModel(parent), m_program(program), m_texts(std::move(texts))
{
}

int MeasureGridModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes get no rows, which keeps the model a flat table; the top level always has
    // kLineCount rows, and that count includes the hidden 13th line.
    return parent.isValid() ? 0 : kLineCount;
}

int MeasureGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kMeasureFieldCount;
}

bool MeasureGridModel::isLocked(int field, MeasureLine line) const
{
    // The lock depends only on the field's type and the line. Changing the type can therefore
    // change the lock on every line of the column, which is why pickType refreshes the whole
    // column.
    return measureCellLocked(m_program.measure(field).type, line);
}

QString MeasureGridModel::listCaption(int field) const
{
    // The caption follows the type's ListCaption. "Calc" is the same in every language, while the
    // other two captions come from the translated Texts.
    switch (measureListCaption(m_program.measure(field).type)) {
    case ListCaption::GpsData: return m_texts.gpsData;
    case ListCaption::Calc: return QStringLiteral("Calc");
    case ListCaption::Values: break;
    }
    // Values is also what a ListCaption outside the three cases falls through to.
    return m_texts.values;
}

QColor MeasureGridModel::listColour(int field) const
{
    // The List button turns yellow once the first slot of the field's list holds something, and
    // stays grey while it is empty.
    return firstSlotFilled(m_program.measureList(field)) ? listYellow() : listGrey();
}

int MeasureGridModel::typingLimit(int field, MeasureLine line) const
{
    // Only the Length line has a limit, and it comes from the type. Every other line gives 0,
    // which TypingValidator's Rules read as no limit.
    return line == MeasureLine::Length ? measureLengthLimit(m_program.measure(field).type) : 0;
}

QString MeasureGridModel::refusedCharacters(MeasureLine line) const
{
    // The comma would split the program file's line; signs and points have
    // no place in lengths, limits, steps and sampling intervals.
    switch (line) {
    case MeasureLine::Length:
    case MeasureLine::Decimals:
    case MeasureLine::Min:
    case MeasureLine::Max:
    case MeasureLine::Step:
    case MeasureLine::SampleFrequency:
        // For example, "-5" or "1.5" typed into Min is refused, while a Name line refuses only the
        // comma.
        return QStringLiteral(",-.");
    default:
        return QStringLiteral(",");
    }
}

QVariant MeasureGridModel::data(const QModelIndex &index, int role) const
{
    // Row kLineCount - 1 is the hidden 13th line, so it shows nothing and is never editable.
    if (!index.isValid() || index.row() >= kLineCount - 1)
        return {};
    const int field = fieldOf(index);
    const MeasureLine line = lineOf(index);
    const MeasureField &m = m_program.measure(field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (line == MeasureLine::Type)
            return measureTypeName(m.type);
        if (line == MeasureLine::List)
            return listCaption(field);
        return m.text(line);
    case TypeIndexRole:
        return m.type;
    case LockedRole:
        return isLocked(field, line);
    case Qt::BackgroundRole:
        // The fault colour wins over the List and lock colours. An m_markedField of 0 never
        // matches, because fields start at 1.
        if (field == m_markedField && line == m_markedLine)
            return faultCell();
        if (line == MeasureLine::List)
            return listColour(field);
        return isLocked(field, line) ? fixedCell() : openCell();
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

bool MeasureGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int field = fieldOf(index);
    const MeasureLine line = lineOf(index);
    // The type line is routed to pickType, which checks the index range itself and refreshes the
    // whole column.
    if (line == MeasureLine::Type) {
        pickType(field, value.toInt());
        return true;
    }
    // The List line is a button without editable text. Locked cells and the hidden row refuse
    // edits as well.
    if (line == MeasureLine::List || index.row() >= kLineCount - 1 || isLocked(field, line))
        return false;
    MeasureField &m = m_program.measure(field);
    const QString text = cleanProgramText(value.toString());
    // The comparison uses the cleaned text, so an entry that cleans down to what is already stored
    // changes nothing and emits no signal.
    if (m.text(line) == text)
        return false;
    m.setText(line, text);
    const QModelIndex cell = cellIndex(field, line);
    emit dataChanged(cell, cell);
    // The dataChanged signal refreshes the cell. fieldEdited tells listeners that the user changed
    // the program.
    emit fieldEdited(field);
    return true;
}

Qt::ItemFlags MeasureGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= kLineCount - 1)
        return Qt::NoItemFlags;
    const MeasureLine line = lineOf(index);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // List cells can be selected but never get ItemIsEditable, whatever their lock.
    if (line == MeasureLine::List)
        return f;
    if (!isLocked(fieldOf(index), line))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant MeasureGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return QString::number(section + 1);
    // Lines beyond the supplied titles get an empty header instead of an out-of-range read.
    return section < m_texts.lineTitles.size() ? m_texts.lineTitles[section] : QString();
}

void MeasureGridModel::pickType(int field, int typeIndex)
{
    // An out-of-range index is ignored and leaves the field untouched. kNoType is the lowest
    // accepted value.
    if (typeIndex < kNoType || typeIndex >= kMeasureTypeCount)
        return;
    m_program.measure(field).type = typeIndex;
    // This runs after the type is stored, so the setup works on the field with its new type.
    SetupMeasureColumn(m_program, field, m_texts.gpsName);
    columnChanged(field);
    emit fieldEdited(field);
}

void MeasureGridModel::clearField(int field)
{
    clearMeasureField(m_program, field);
    columnChanged(field);
    emit fieldEdited(field);
}

void MeasureGridModel::fieldChangedOutside(int field)
{
    // No fieldEdited here: the change did not come from the grid, so only the views are refreshed.
    columnChanged(field);
}

void MeasureGridModel::programReplaced()
{
    // An empty reset makes every view drop its cached indexes and read the replaced program anew.
    beginResetModel();
    endResetModel();
}

void MeasureGridModel::setMarkedCell(int field, MeasureLine line)
{
    const int old = m_markedField;
    const MeasureLine oldLine = m_markedLine;
    m_markedField = field;
    m_markedLine = line;
    // A field of 0 means no marked cell, so there is no cell to repaint for it.
    if (old > 0) {
        const QModelIndex cell = cellIndex(old, oldLine);
        emit dataChanged(cell, cell);
    }
    if (field > 0) {
        const QModelIndex cell = cellIndex(field, line);
        emit dataChanged(cell, cell);
    }
}

void MeasureGridModel::columnChanged(int field)
{
    // The column is field - 1. The range covers rows 0 to kLineCount - 1, the hidden line
    // included.
    emit dataChanged(index(0, field - 1), index(kLineCount - 1, field - 1));
}

} // namespace tablovane
