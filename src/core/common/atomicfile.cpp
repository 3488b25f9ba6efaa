// Atomic file replacement and line splitting.
#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace tablovane {

SaveOutcome saveFileAtomically(const QString &path, const QByteArray &content)
{
    if (QFileInfo(path).isDir())
        return {false, QStringLiteral("%1 is a folder").arg(path)};
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        // A device or pipe cannot be replaced; write to it directly.
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {false, device.errorString()};
        if (device.write(content) != content.size() || !device.flush())
            return {false, device.errorString()};
        return {true, QString()};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (file.write(content) != content.size()) {
        const QString err = file.errorString();
        file.cancelWriting();
        return {false, err};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, QString()};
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
