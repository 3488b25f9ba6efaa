// Atomic file replacement and line splitting.
#include "core/common/atomicfile.h"

#include "core/i18n/stringids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace tablovane {

bool writeWhole(QFileDevice &file, QByteArrayView content, QString *error)
{
    qsizetype done = 0;
    while (done < content.size()) {
        errno = 0;
        const qint64 written = file.write(content.data() + done, content.size() - done);
        if (written <= 0) {
            // The file's own text is often "Unknown error" here; the failed
            // write's errno says what happened.
            const int code = errno;
            *error = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

namespace {

// Saves what `writeBody` writes into the open file: a regular file (or a
// new one) is replaced only once the body is complete; a device or pipe,
// which cannot be replaced, is written directly and stays what it was.
template <typename WriteBody>
SaveOutcome saveWith(const QString &path, WriteBody writeBody)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {false, QStringLiteral("%1 is a folder").arg(path)};
    QString error;
    if (info.exists() && !info.isFile()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {false, device.errorString()};
        if (!writeBody(device, &error))
            return {false, error};
        return {true, QString()};
    }
    // Unbuffered, so that every write that fails does so here, with its
    // reason, and not later inside commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (!writeBody(file, &error)) {
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, QString()};
}

} // namespace

Failure fileSaveFailure(const QString &path, const QString &reason)
{
    return Failure(Msg::FileNotSaved, {QDir::toNativeSeparators(path), reason});
}

SaveOutcome saveFileAtomically(const QString &path, const QByteArray &content)
{
    return saveWith(path, [&](QFileDevice &file, QString *error) { return writeWhole(file, content, error); });
}

SaveOutcome saveFileAtomically(const QString &path, QIODevice &source)
{
    return saveWith(path, [&](QFileDevice &file, QString *error) {
        QByteArray chunk;
        while (!(chunk = source.read(1 << 20)).isEmpty()) {
            if (!writeWhole(file, chunk, error))
                return false;
        }
        if (source.atEnd())
            return true;
        *error = source.errorString();
        return false;
    });
}

SaveOutcome saveFileAtomically(const QString &path,
                               const std::function<bool(QFileDevice &file, QString *error)> &writeBody)
{
    return saveWith(path, writeBody);
}

QList<QByteArray> splitTextLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

} // namespace tablovane
