// Text report, tab-separated text and raw copy of a converted transfer.
#include "transferwriters.h"

#include "codec/codepage.h"
#include "common/atomicfile.h"

#include <QDir>

namespace tablovane {

namespace {

TransferOutputResult saved(const QString &path, const QByteArray &content, int languageOffset)
{
    const SaveOutcome outcome = saveFileAtomically(path, content);
    if (outcome)
        return {true, QString(), Failure()};
    return failedOutput(Failure(262, {QDir::toNativeSeparators(path), outcome.error}), languageOffset);
}

} // namespace

TransferOutputResult writeTextReport(const TextGrid &grid, const QString &path, int languageOffset)
{
    return saved(path, encodeText(fixedWidthText(grid), codePageForLanguage(languageOffset)), languageOffset);
}

TransferOutputResult writeTabSeparated(const TextGrid &grid, const QString &path, int languageOffset)
{
    const CodePage codePage = codePageForLanguage(languageOffset);
    QByteArray content;
    QString line;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        line.clear();
        for (int c = 1; c <= grid.columnCount(); ++c) {
            if (c > 1)
                line += u'\t';
            line += grid.cell(c, r);
        }
        line += QLatin1String("\r\n");
        content += encodeText(line, codePage);
    }
    return saved(path, content, languageOffset);
}

TransferOutputResult writeRawTransfer(const QByteArray &transfer, const QString &path, int languageOffset)
{
    return saved(path, transfer, languageOffset);
}

} // namespace tablovane
