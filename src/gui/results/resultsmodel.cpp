// The results table's texts, made as they are shown.
#include "gui/results/resultsmodel.h"

#include "core/transfer/transferwriters.h"

namespace tablovane {

// The table is flat: a valid parent has no children, so only the root reports rows and columns.
int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    // View indices start at 0 and TextRows at 1, so view cell (row 0, column 0) reads cell(1, 1).
    const QString text = m_rows.cell(index.column() + 1, index.row() + 1);
    // An empty cell shows nothing, as a cell that was never set.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0 is named ColumnLetter(1). Vertical headers fall through to the base class, which
    // numbers sections from 1.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return ColumnLetter(section + 1);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A reset, because the row and column counts may change at once.
void ResultsModel::setRows(TextRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ResultsModel::setCell(int column, int row, const QString &text)
{
    // Zero or negative coordinates are ignored, so nothing is written.
    if (column < 1 || row < 1)
        return;
    // A write beyond the current counts changes the table's shape, which dataChanged cannot
    // announce. A 3-row table given row 5 is reset, and the view then sees 5 rows.
    if (row > m_rows.rowCount() || column > m_rows.columnCount()) {
        beginResetModel();
        m_rows.setCell(column, row, text);
        endResetModel();
        return;
    }
    m_rows.setCell(column, row, text);
    // Inside the table only the one cell is repainted, so filling a large report cell by cell
    // causes no reset per cell.
    const QModelIndex changed = index(row - 1, column - 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void ResultsModel::resize(int rows, int columns)
{
    beginResetModel();
    m_rows.resize(rows, columns);
    endResetModel();
}

} // namespace tablovane
