// TextRows: a table of texts kept row after row in one buffer, as the
// layout of a transfer hands its rows on, so that a season's report can be
// shown, printed and saved without a string per cell. Each cell costs its
// characters (one byte each when they all fit in eight bits, two
// otherwise) and a length of a byte or two.
#pragma once

#include "core/common/textgrid.h"
#include "core/transfer/transferconversion.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tablovane {

class TextRows : public TransferRowSink
{
public:
    TextRows() = default;
    explicit TextRows(const TextGrid &grid);

    int rowCount() const { return int(m_rowStarts.size()); }
    int columnCount() const { return m_columns; }

    // Empty outside the table (rows 1..rowCount, columns 1..columnCount).
    QString cell(int column, int row) const;
    // Writing outside the table grows it. A changed row is written anew at
    // the end of the buffer: meant for a few changes, not for building a
    // large table cell by cell (addRow does that).
    void setCell(int column, int row, QStringView text);
    // Cells inside the new size keep their texts.
    void resize(int rows, int columns);
    void clear();

    TextGrid toGrid() const;
    // The bytes the cells take, for the tests of the memory a table needs.
    qsizetype bufferSize() const { return qsizetype(m_bytes.size()); }

    // Reads rows one after another into a row that keeps its memory from
    // row to row.
    class Reader
    {
    public:
        explicit Reader(const TextRows &rows) : m_rows(rows) {}
        // Columns 1..columnCount of `row` (fewer when the last ones are empty).
        const TransferRow &row(int row);

    private:
        const TextRows &m_rows;
        TransferRow m_row;
        QString m_text;
    };

    // The layout's rows, appended; finish() sets the final column count.
    void addRow(const TransferRow &row, int columnCount) override;
    void finish(int rowCount, int columnCount) override;

private:
    // Where a row's cells start in m_bytes; kNoRow for a row without cells.
    static constexpr qsizetype kNoRow = -1;

    // Appends a row of `count` cells given by `cellAt(column)`.
    template <typename CellAt>
    void appendRow(int count, CellAt cellAt);
    // Calls `visit(column, text)` for each stored cell of `row` up to `lastColumn`.
    template <typename Visit>
    void visitRow(int row, int lastColumn, QString &scratch, Visit visit) const;

    std::vector<char> m_bytes;
    std::vector<qsizetype> m_rowStarts;
    int m_columns = 0;
    int m_widest = 0; // the most cells a stored row holds
};

} // namespace tablovane
