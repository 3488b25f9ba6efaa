// Table of texts.
#include "core/common/textgrid.h"

#include <algorithm>

namespace tablovane {

void TextGrid::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    const int keptRows = std::min(rows, m_rows);
    m_cells.resize(rows);
    // Only rows that change width are touched, so that growing the table a
    // row at a time stays linear.
    if (columns != m_columns) {
        for (int r = 0; r < keptRows; ++r)
            m_cells[r].resize(columns);
    }
    for (int r = keptRows; r < rows; ++r)
        m_cells[r].resize(columns);
    m_rows = rows;
    m_columns = columns;
}

QString TextGrid::cell(int column, int row) const
{
    if (row < 1 || row > m_rows || column < 1 || column > m_columns)
        return QString();
    return m_cells[row - 1][column - 1];
}

void TextGrid::setCell(int column, int row, const QString &text)
{
    if (row < 1 || column < 1)
        return;
    if (row > m_rows || column > m_columns)
        resize(std::max(row, m_rows), std::max(column, m_columns));
    m_cells[row - 1][column - 1] = text;
}

void TextGrid::insertRow(int row)
{
    row = std::clamp(row, 1, m_rows + 1);
    m_cells.insert(row - 1, QList<QString>(m_columns));
    ++m_rows;
}

QString fixedWidthText(const TextGrid &grid)
{
    QString out;
    out.reserve(qsizetype(grid.rowCount()) * (grid.columnCount() * 12 + 2));
    // Appended in place: a large report has hundreds of thousands of cells.
    const QLatin1StringView blanks("            ");
    for (int r = 1; r <= grid.rowCount(); ++r) {
        for (int c = 1; c <= grid.columnCount(); ++c) {
            const QString text = grid.cell(c, r);
            const qsizetype kept = std::min<qsizetype>(text.size(), 12);
            out.append(text.constData(), kept);
            out.append(blanks.first(12 - kept));
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

} // namespace tablovane
