// Whole-file reading with the checks a user-chosen path needs.
#include "core/common/readfile.h"

#include <QFile>
#include <QFileInfo>

namespace tablovane {

ReadOutcome readWholeFile(const QString &path, qint64 maxSize)
{
    // Checked before opening: opening a pipe for reading waits for a writer.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {false, {}, QStringLiteral("not a file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, file.errorString()};
    if (file.size() > maxSize)
        return {false, {}, QStringLiteral("too large")};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {false, {}, file.errorString()};
    return {true, std::move(bytes), QString()};
}

} // namespace tablovane
