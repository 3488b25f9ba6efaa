// Reading and writing .lst value list files.
#include "core/editor/valuelistfile.h"

#include "core/codec/codepage.h"
#include "core/common/atomicfile.h"
#include "core/common/fields.h"
#include "core/common/lines.h"
#include "core/common/readfile.h"
#include "core/i18n/stringids.h"

#include <QDir>

namespace tablovane {

QStringList parseValueListFile(const QByteArray &bytes, Language language)
{
    const CodePage cp = codePageForLanguage(language);
    QStringList lines;
    CrLines reader(bytes);
    // A lone LF stays inside its entry, and empty lines between two CRs come back as empty
    // entries. Nothing is trimmed.
    for (QByteArrayView line; reader.next(line);)
        lines.append(decodeText(line, cp));
    return lines;
}

QByteArray valueListFileBytes(const QStringList &entries, Language language)
{
    const CodePage cp = codePageForLanguage(language);
    QByteArray out;
    for (const QString &entry : entries) {
        // Blank entries are dropped on writing although reading keeps blank lines, so reading a
        // file and writing it back removes its blank lines.
        if (isBlank(entry))
            continue;
        out.append(encodeText(entry, cp));
        out.append("\r\n");
    }
    return out;
}

Result<QStringList> readValueListFile(const QString &path, Language language)
{
    const ReadOutcome read = readWholeFile(path);
    // The reason readWholeFile gives (not a file, too large, system error) is not passed on. The
    // failure names only the path.
    if (!read)
        return Failure(Msg::ValueListUnreadable, {QDir::toNativeSeparators(path)});
    return parseValueListFile(read.bytes, language);
}

Result<void> writeValueListFile(const QString &path, const QStringList &entries, Language language)
{
    const SaveOutcome saved = saveFileAtomically(path, valueListFileBytes(entries, language));
    // Unlike reading, the save failure carries the system's reason next to the path.
    if (!saved)
        return Failure(Msg::ValueListNotSaved, {QDir::toNativeSeparators(path), saved.error});
    return {};
}

} // namespace tablovane
