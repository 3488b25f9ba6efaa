// Fuzzes the transfer conversion with whatever a caliper (or a damaged
// line) might send: both layouts must agree on whether the transfer can be
// laid out, a laid-out table always starts with its title, and the text
// writers store it: the raw copy byte for byte whatever the content, the
// text report and the tab-separated text (laid out row by row as they are
// written) exactly as the whole table laid out at once. A transfer that
// cannot be laid out leaves no file but the raw copy. (The workbook writer,
// much slower, has a harness of its own: fuzz_transferworkbook.)
#include "core/codec/codepage.h"
#include "core/common/textgrid.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferoutput.h"
#include "core/transfer/transferwriters.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tablovane;

// The tab-separated text of a laid-out table, as the table path writes it.
QByteArray tabSeparated(const TextGrid &cells, Language language)
{
    QString text;
    for (int r = 1; r <= cells.rowCount(); ++r) {
        for (int c = 1; c <= cells.columnCount(); ++c) {
            if (c > 1)
                text += u'\t';
            text += cells.cell(c, r);
        }
        text += QLatin1String("\r\n");
    }
    return encodeText(text, codePageForLanguage(language));
}

// Stores the transfer in the three text forms, each laid out row by row as
// it is written, and checks each file against the table laid out whole.
void checkWriters(const QByteArray &bytes, const TransferConversion &report, const TransferConversion &flat,
                  Language language)
{
    static const QStringList names = {QStringLiteral("out.TXT"), QStringLiteral("out.xlsx"),
                                      QStringLiteral("out.RAW"), QStringLiteral("out.CSV")};
    for (int type : {storingtype::Raw, storingtype::Text, storingtype::TabSeparated}) {
        const QString path = fuzz::scratchPath(names[type]);
        QFile::remove(path);
        const Result<void> stored = storeOutput(bytes, type, path, language, "d.M.yyyy");
        const bool expected = type == storingtype::Raw || report.ok();
        if (stored.ok() != expected || stored.failure().text(language).isEmpty() != stored.ok()
            || QFile::exists(path) != stored.ok())
            std::abort();
        if (!stored.ok()) {
            if (!report.ok() && stored.failure().text(language) != report.failure.text(language))
                std::abort(); // the conversion's own message
            continue;
        }
        const QByteArray written = fuzz::readFile(path);
        if (type == storingtype::Raw && written != bytes)
            std::abort();
        if (type == storingtype::Text
            && written != encodeText(fixedWidthText(report.table.cells), codePageForLanguage(language)))
            std::abort();
        if (type == storingtype::TabSeparated && written != tabSeparated(flat.table.cells, language))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (Language language : {Language::English, Language::Czech}) {
        const TransferConversion report = convertTransfer(bytes, TransferLayout::Report, language, "d.M.yyyy");
        const TransferConversion flat = convertTransfer(bytes, TransferLayout::Flat, language, "d.M.yyyy");
        if (report.ok() != flat.ok() || report.failure != flat.failure)
            std::abort(); // the layouts render the same values with the same definitions
        checkWriters(bytes, report, flat, language);
        if (!report.ok()) {
            if (report.failure.text(language).isEmpty())
                std::abort();
            continue;
        }
        for (const TransferConversion *c : {&report, &flat}) {
            const TextGrid &cells = c->table.cells;
            if (cells.rowCount() < 1 || cells.columnCount() < 1
                || cells.cell(1, 1) != QString::fromUtf16(kTransferTitle))
                std::abort();
            const QString text = fixedWidthText(cells);
            if (text.size() != qsizetype(cells.rowCount()) * (12 * cells.columnCount() + 2))
                std::abort(); // every line is 12 characters a column and CR LF
            QList<int> dateColumns;
            workbookDateColumns(c->table, &dateColumns);
        }
    }
    return 0;
}
