// The rows of a table of texts in one buffer.
#include "core/transfer/textrows.h"

#include <algorithm>
#include <cstring>

namespace tablovane {

namespace {

// Lengths and counts as 7 bits a byte, the lowest first.
void putCount(std::vector<char> &out, quint64 value)
{
    // Writes 7 bits per byte with the high bit meaning "more follows". Example: 300 gives 0xAC,
    // 0x02.
    while (value >= 0x80) {
        out.push_back(char(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    out.push_back(char(value));
}

// Reads bytes until one is below 0x80 and leaves `at` just past it. There is no bounds check, so
// `at` must point at a count written by putCount.
quint64 takeCount(const char *&at)
{
    quint64 value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
        shift += 7;
    }
}

// True when every UTF-16 unit is at most 0xFF, so one byte per unit holds the text.
bool fitsEightBits(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF)
            return false;
    }
    return true;
}

// One cell: its length and whether it takes two bytes a character, then
// its characters.
void putCell(std::vector<char> &out, QStringView text)
{
    const bool wide = !fitsEightBits(text);
    // The head is length × 2 plus the wide flag. Example: "abc" gives 6 in one byte. Lengths up to
    // 63 fit one byte and longer ones take two or more.
    putCount(out, (quint64(text.size()) << 1) | (wide ? 1 : 0));
    const size_t at = out.size();
    if (wide) {
        out.resize(at + size_t(text.size()) * 2);
        // Wide cells keep the raw UTF-16 units in host byte order, which decodeCell copies back
        // the same way.
        std::memcpy(out.data() + at, text.utf16(), size_t(text.size()) * 2);
    } else {
        out.resize(at + size_t(text.size()));
        char *dst = out.data() + at;
        for (const QChar ch : text)
            *dst++ = char(ch.unicode());
    }
}

struct CellSpan
{
    const char *data;
    qsizetype length;
    bool wide;
};

// Returns a view into the buffer and moves `at` past the cell. The view holds only while m_bytes
// is not reallocated.
CellSpan takeCell(const char *&at)
{
    const quint64 head = takeCount(at);
    const CellSpan span{at, qsizetype(head >> 1), (head & 1) != 0};
    at += span.wide ? span.length * 2 : span.length;
    return span;
}

// Reuses the capacity of `out`. Narrow bytes are widened through unsigned char, so 0x80–0xFF do
// not become negative.
void decodeCell(const CellSpan &span, QString &out)
{
    out.resize(span.length);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    if (span.wide) {
        std::memcpy(dst, span.data, size_t(span.length) * 2);
    } else {
        for (qsizetype i = 0; i < span.length; ++i)
            dst[i] = static_cast<unsigned char>(span.data[i]);
    }
}

} // namespace

TextRows::TextRows(const TextGrid &grid)
{
    m_columns = grid.columnCount();
    m_rowStarts.reserve(size_t(grid.rowCount()));
    for (int r = 1; r <= grid.rowCount(); ++r) {
        int last = grid.columnCount();
        // Trailing empty cells are not stored, so an all-empty row becomes kNoRow and costs no
        // bytes.
        while (last > 0 && grid.cell(last, r).isEmpty())
            --last;
        appendRow(last, [&](int c) { return grid.cell(c, r); });
    }
}

template <typename CellAt>
void TextRows::appendRow(int count, CellAt cellAt)
{
    if (count <= 0) {
        m_rowStarts.push_back(kNoRow);
        return;
    }
    // A row is stored as its cell count followed by its cells.
    m_rowStarts.push_back(qsizetype(m_bytes.size()));
    // m_widest lets resize tell whether any stored row has to be cut.
    m_widest = std::max(m_widest, count);
    putCount(m_bytes, quint64(count));
    for (int c = 1; c <= count; ++c)
        putCell(m_bytes, cellAt(c));
}

template <typename Visit>
void TextRows::visitRow(int row, int lastColumn, QString &scratch, Visit visit) const
{
    if (row < 1 || row > rowCount() || m_rowStarts[size_t(row - 1)] == kNoRow)
        return;
    const char *at = m_bytes.data() + m_rowStarts[size_t(row - 1)];
    // The stored count is capped by lastColumn, so cells beyond it are never decoded.
    const int count = std::min(int(takeCount(at)), lastColumn);
    for (int c = 1; c <= count; ++c) {
        decodeCell(takeCell(at), scratch);
        visit(c, QStringView(scratch));
    }
}

QString TextRows::cell(int column, int row) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > m_columns)
        return QString();
    const qsizetype start = m_rowStarts[size_t(row - 1)];
    if (start == kNoRow)
        return QString();
    const char *at = m_bytes.data() + start;
    const int count = int(takeCount(at));
    if (column > count)
        return QString();
    // Cells vary in length, so reaching a column means walking every cell before it.
    for (int c = 1; c < column; ++c)
        takeCell(at);
    QString text;
    decodeCell(takeCell(at), text);
    return text;
}

void TextRows::setCell(int column, int row, QStringView text)
{
    if (column < 1 || row < 1)
        return;
    // Growing first ensures m_rowStarts has a slot for `row` and m_columns covers `column`.
    resize(std::max(row, rowCount()), std::max(column, m_columns));
    std::vector<QString> cells;
    QString scratch;
    visitRow(row, m_columns, scratch, [&](int, QStringView cellText) { cells.push_back(cellText.toString()); });
    if (int(cells.size()) < column)
        cells.resize(size_t(column));
    cells[size_t(column - 1)] = text.toString();
    int last = int(cells.size());
    while (last > 0 && cells[size_t(last - 1)].isEmpty())
        --last;
    // The row is written anew at the end and its old bytes are left behind.
    appendRow(last, [&](int c) { return QStringView(cells[size_t(c - 1)]); });
    // appendRow pushed the new start at the end; moving it into the row's slot and popping keeps
    // the row count unchanged.
    m_rowStarts[size_t(row - 1)] = m_rowStarts.back();
    m_rowStarts.pop_back();
}

void TextRows::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // Only shrinking to zero rows frees bytes; rows dropped otherwise leave their bytes behind as
    // dead space.
    if (rows < rowCount()) {
        m_rowStarts.resize(size_t(rows));
        if (rows == 0) {
            m_bytes.clear();
            m_widest = 0;
        }
    } else {
        m_rowStarts.resize(size_t(rows), kNoRow);
    }
    // Cells beyond the columns kept are dropped, so that they do not come
    // back when the table grows again.
    const int kept = std::min(columns, m_columns);
    // Rebuilding happens only when some row holds more cells than are kept, and it also drops the
    // dead bytes left by setCell. Example: 5 columns cut to 3 re-encodes each row with at most 3
    // cells.
    if (m_widest > kept) {
        std::vector<char> bytes;
        bytes.swap(m_bytes);
        // The starts are copied because appendRow refills m_rowStarts while the old starts are
        // still being read.
        const std::vector<qsizetype> starts = m_rowStarts;
        m_rowStarts.clear();
        m_widest = 0;
        QString scratch;
        std::vector<QString> cells;
        for (const qsizetype start : starts) {
            cells.clear();
            if (start != kNoRow) {
                const char *at = bytes.data() + start;
                const int count = std::min(int(takeCount(at)), kept);
                for (int c = 1; c <= count; ++c) {
                    decodeCell(takeCell(at), scratch);
                    cells.push_back(scratch);
                }
            }
            int last = int(cells.size());
            while (last > 0 && cells[size_t(last - 1)].isEmpty())
                --last;
            appendRow(last, [&](int c) { return QStringView(cells[size_t(c - 1)]); });
        }
    }
    m_columns = columns;
}

void TextRows::clear()
{
    m_bytes.clear();
    m_rowStarts.clear();
    m_columns = 0;
    m_widest = 0;
}

TextGrid TextRows::toGrid() const
{
    TextGrid grid(rowCount(), m_columns);
    QString scratch;
    for (int r = 1; r <= rowCount(); ++r) {
        visitRow(r, m_columns, scratch, [&](int c, QStringView text) {
            if (!text.isEmpty())
                grid.setCell(c, r, text.toString());
        });
    }
    return grid;
}

const TransferRow &TextRows::Reader::row(int row)
{
    m_row.clear();
    // The same TransferRow is returned each time, so the next call overwrites what was read
    // before.
    m_rows.visitRow(row, m_rows.m_columns, m_text, [&](int c, QStringView text) { m_row.set(c, text); });
    return m_row;
}

void TextRows::addRow(const TransferRow &row, int)
{
    // The columnCount argument is ignored here; finish() sets m_columns once the layout knows it.
    int last = row.size();
    while (last > 0 && row.cell(last).isEmpty())
        --last;
    appendRow(last, [&](int c) { return row.cell(c); });
}

void TextRows::finish(int, int columnCount)
{
    // The row count comes only from the addRow calls, so rowCount is ignored.
    m_columns = columnCount;
}

} // namespace tablovane
