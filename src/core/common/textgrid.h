// A rectangular table of texts with 1-based rows and columns: the converted
// transfer, the results window's table and the cubing results.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tablovane {

class TextGrid
{
public:
    TextGrid() = default;
    TextGrid(int rows, int columns) { resize(rows, columns); }

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // Changes the size; cells inside the new size keep their texts.
    void resize(int rows, int columns);
    void clear() { resize(0, 0); }

    // Cells outside the table read as empty; writing one grows the table.
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    // Inserts an empty row above `row` (1-based); later rows move down.
    void insertRow(int row);

    bool operator==(const TextGrid &) const = default;

private:
    int m_rows = 0;
    int m_columns = 0;
    QList<QList<QString>> m_cells; // [row - 1][column - 1]
};

// The fixed-width text of a table: every cell padded or cut to exactly 12
// characters, one line per row ended by CR LF, nothing trimmed.
QString fixedWidthText(const TextGrid &grid);

} // namespace tablovane
