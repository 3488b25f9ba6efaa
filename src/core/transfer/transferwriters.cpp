// Text report, tab-separated text and raw copy of a converted transfer.
#include "core/transfer/transferwriters.h"

#include "core/codec/codepage.h"
#include "core/common/atomicfile.h"
#include "core/transfer/transferconversion.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tablovane {

namespace {

// Every cell of the text report takes exactly this many characters.
constexpr int kCellWidth = 12;
// Written to the file in pieces of about this size.
constexpr qsizetype kPieceSize = 1 << 20;

// The result of an atomic save of `path`.
Result<void> savedTo(const QString &path, const SaveOutcome &outcome)
{
    if (outcome)
        return {};
    return fileSaveFailure(path, outcome.error);
}

Result<void> saved(const QString &path, const QByteArray &content)
{
    return savedTo(path, saveFileAtomically(path, content));
}

// The bytes of a file being saved, handed on a piece at a time. After a
// failed write the rest is dropped and the reason kept.
class PieceWriter
{
public:
    explicit PieceWriter(QFileDevice &file) : m_file(file) { m_piece.reserve(kPieceSize + 4096); }
    QByteArray &piece() { return m_piece; }
    // Room for at least `size` more bytes at the end of the piece; the
    // bytes written there are kept by done(end).
    char *room(qsizetype size)
    {
        m_used = m_piece.size();
        m_piece.resize(m_used + size);
        return m_piece.data() + m_used;
    }
    void done(const char *end)
    {
        m_piece.resize(end - m_piece.constData());
        pieceDone();
    }
    void pieceDone()
    {
        if (m_piece.size() >= kPieceSize)
            flush();
    }
    bool finish(QString *error)
    {
        flush();
        if (m_failed)
            *error = m_error;
        return !m_failed;
    }

private:
    void flush()
    {
        if (!m_failed && !writeWhole(m_file, m_piece, &m_error))
            m_failed = true;
        m_piece.resize(0); // keeps its memory for the next piece
    }

    QFileDevice &m_file;
    QByteArray m_piece;
    qsizetype m_used = 0;
    QString m_error;
    bool m_failed = false;
};

// The rows of the report layout as they are finished. The report's column
// count is known only at its end, so each row is kept until then, but only
// as much of it as the report shows: every cell's first 12 characters in
// the code page, after its length, trailing empty cells left out.
class ReportRows : public TransferRowSink
{
public:
    explicit ReportRows(CodePage codePage) : m_encoder(codePage) {}

    void addRow(const TransferRow &row, int) override
    {
        const qsizetype at = m_bytes.size();
        m_rowStarts.push_back(at);
        int last = row.size();
        while (last > 0 && row.cell(last).isEmpty())
            --last;
        m_bytes.resize(at + qsizetype(last) * (1 + kCellWidth));
        char *out = m_bytes.data() + at;
        for (int c = 1; c <= last; ++c) {
            const QStringView text = row.cell(c);
            const qsizetype kept = std::min<qsizetype>(text.size(), kCellWidth);
            *out++ = char(kept);
            out = m_encoder.encode(text.first(kept), out);
        }
        m_bytes.resize(out - m_bytes.constData());
    }
    void finish(int, int columnCount) override { m_columnCount = columnCount; }

    void write(PieceWriter &out) const
    {
        const qsizetype lineSize = qsizetype(m_columnCount) * kCellWidth + 2;
        for (size_t i = 0; i < m_rowStarts.size(); ++i) {
            qsizetype at = m_rowStarts[i];
            const qsizetype end = i + 1 < m_rowStarts.size() ? m_rowStarts[i + 1] : m_bytes.size();
            char *line = out.room(lineSize);
            std::memset(line, ' ', size_t(lineSize - 2));
            for (int c = 0; c < m_columnCount && at < end; ++c) {
                const qsizetype kept = static_cast<unsigned char>(m_bytes[at]);
                std::memcpy(line + qsizetype(c) * kCellWidth, m_bytes.constData() + at + 1, size_t(kept));
                at += 1 + kept;
            }
            line[lineSize - 2] = '\r';
            line[lineSize - 1] = '\n';
            out.done(line + lineSize);
        }
    }

private:
    const TextEncoder m_encoder;
    QByteArray m_bytes;
    std::vector<qsizetype> m_rowStarts;
    int m_columnCount = 0;
};

// The rows of the flat layout written as tab-separated lines as soon as
// they are finished (the flat layout's column count is final by then).
class TabSeparatedRows : public TransferRowSink
{
public:
    TabSeparatedRows(PieceWriter &out, CodePage codePage) : m_out(out), m_encoder(codePage) {}

    void addRow(const TransferRow &row, int columnCount) override
    {
        char *out = m_out.room(row.textSize() + columnCount + 2);
        for (int c = 1; c <= columnCount; ++c) {
            if (c > 1)
                *out++ = '\t';
            out = m_encoder.encode(row.cell(c), out);
        }
        *out++ = '\r';
        *out++ = '\n';
        m_out.done(out);
    }
    void finish(int, int) override {}

private:
    PieceWriter &m_out;
    const TextEncoder m_encoder;
};

// Lays the transfer out into a file being saved with `writeRows`, which
// runs the layout and writes; a transfer that cannot be laid out leaves
// the file as it was and gives the conversion's message.
template <typename WriteRows>
Result<void> storeLaidOut(QByteArrayView transfer, TransferLayout layout, const QString &path,
                          Language language, const QString &shortDateFormat, WriteRows writeRows)
{
    TransferConversion conversion;
    bool laidOut = false;
    // A device or pipe is written as the rows come and cannot be taken
    // back, so there the transfer is checked first.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        conversion = checkTransfer(transfer, layout, language, shortDateFormat);
        if (!conversion.ok())
            return conversion.failure;
    }
    const SaveOutcome outcome = saveFileAtomically(path, [&](QFileDevice &file, QString *error) {
        PieceWriter out(file);
        conversion = writeRows(out);
        laidOut = true;
        if (!conversion.ok())
            return false;
        return out.finish(error);
    });
    if (!laidOut) {
        // The file could not be opened; a transfer that cannot be laid out
        // says so first, as when the table is laid out before writing.
        conversion = checkTransfer(transfer, layout, language, shortDateFormat);
    }
    if (!conversion.ok())
        return conversion.failure;
    return savedTo(path, outcome);
}

// Hands the rows of a table to a sink as a layout would.
void passGrid(const TextGrid &grid, TransferRowSink &sink)
{
    TransferRow row;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        row.clear();
        for (int c = 1; c <= grid.columnCount(); ++c)
            row.set(c, grid.cell(c, r));
        sink.addRow(row, grid.columnCount());
    }
    sink.finish(grid.rowCount(), grid.columnCount());
}

} // namespace

Result<void> writeTextReport(const TextGrid &grid, const QString &path, Language language)
{
    const SaveOutcome outcome = saveFileAtomically(path, [&](QFileDevice &file, QString *error) {
        PieceWriter out(file);
        ReportRows rows(codePageForLanguage(language));
        passGrid(grid, rows);
        rows.write(out);
        return out.finish(error);
    });
    return savedTo(path, outcome);
}

Result<void> writeTextReport(const TextRows &rows, const QString &path, Language language)
{
    const SaveOutcome outcome = saveFileAtomically(path, [&](QFileDevice &file, QString *error) {
        PieceWriter out(file);
        const TextEncoder encoder(codePageForLanguage(language));
        const int columnCount = rows.columnCount();
        const qsizetype lineSize = qsizetype(columnCount) * kCellWidth + 2;
        TextRows::Reader reader(rows);
        for (int r = 1; r <= rows.rowCount(); ++r) {
            const TransferRow &row = reader.row(r);
            char *line = out.room(lineSize);
            std::memset(line, ' ', size_t(lineSize - 2));
            for (int c = 1; c <= std::min(row.size(), columnCount); ++c) {
                const QStringView text = row.cell(c);
                encoder.encode(text.first(std::min<qsizetype>(text.size(), kCellWidth)),
                               line + qsizetype(c - 1) * kCellWidth);
            }
            line[lineSize - 2] = '\r';
            line[lineSize - 1] = '\n';
            out.done(line + lineSize);
        }
        return out.finish(error);
    });
    return savedTo(path, outcome);
}

Result<void> writeTabSeparated(const TextGrid &grid, const QString &path, Language language)
{
    const SaveOutcome outcome = saveFileAtomically(path, [&](QFileDevice &file, QString *error) {
        PieceWriter out(file);
        TabSeparatedRows rows(out, codePageForLanguage(language));
        passGrid(grid, rows);
        return out.finish(error);
    });
    return savedTo(path, outcome);
}

Result<void> writeRawTransfer(const QByteArray &transfer, const QString &path)
{
    return saved(path, transfer);
}

Result<void> storeTextReport(QByteArrayView transfer, const QString &path, Language language,
                             const QString &shortDateFormat)
{
    return storeLaidOut(transfer, TransferLayout::Report, path, language, shortDateFormat,
                        [&](PieceWriter &out) {
                            ReportRows rows(codePageForLanguage(language));
                            TransferConversion conversion = layOutTransfer(
                                transfer, TransferLayout::Report, language, shortDateFormat, rows);
                            if (conversion.ok())
                                rows.write(out);
                            return conversion;
                        });
}

Result<void> storeTabSeparated(QByteArrayView transfer, const QString &path, Language language,
                               const QString &shortDateFormat)
{
    return storeLaidOut(transfer, TransferLayout::Flat, path, language, shortDateFormat,
                        [&](PieceWriter &out) {
                            TabSeparatedRows rows(out, codePageForLanguage(language));
                            return layOutTransfer(transfer, TransferLayout::Flat, language,
                                                  shortDateFormat, rows);
                        });
}

} // namespace tablovane
