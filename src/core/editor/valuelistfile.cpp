// Reading and writing .lst value list files.
#include "valuelistfile.h"

#include "codec/codepage.h"
#include "common/fields.h"

#include <QFile>

namespace tablovane {

QStringList parseValueListFile(const QByteArray &bytes, int languageOffset)
{
    const CodePage cp = codePageForLanguage(languageOffset);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '\r')
            continue;
        lines.append(decodeText(QByteArrayView(bytes).sliced(start, i - start), cp));
        if (i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(decodeText(QByteArrayView(bytes).sliced(start), cp));
    return lines;
}

QByteArray valueListFileBytes(const QStringList &entries, int languageOffset)
{
    const CodePage cp = codePageForLanguage(languageOffset);
    QByteArray out;
    for (const QString &entry : entries) {
        if (isBlank(entry))
            continue;
        out.append(encodeText(entry, cp));
        out.append("\r\n");
    }
    return out;
}

ValueListReadResult readValueListFile(const QString &path, int languageOffset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return {};
    return {true, parseValueListFile(bytes, languageOffset)};
}

SaveOutcome writeValueListFile(const QString &path, const QStringList &entries, int languageOffset)
{
    return saveFileAtomically(path, valueListFileBytes(entries, languageOffset));
}

} // namespace tablovane
