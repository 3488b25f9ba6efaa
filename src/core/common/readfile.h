// Reading a whole file the user chose, which may turn out to be anything: a
// device that never ends (/dev/zero), a pipe that blocks until someone
// writes to it, a folder, or something far too large for what it claims to
// be. Such a "file" is refused before it is read.
#pragma once

#include <QByteArray>
#include <QString>

namespace tablovane {

struct ReadOutcome
{
    bool ok = false;
    QByteArray bytes;
    QString error; // the system's description, or why the file was refused
    explicit operator bool() const { return ok; }
};

// Larger than any file the program reads (transfers, programs, lists,
// workbooks) can sensibly be.
inline constexpr qint64 kLargestReadFile = 256 * 1024 * 1024;

// The content of the regular file at `path` (a link to one is followed).
ReadOutcome readWholeFile(const QString &path, qint64 maxSize = kLargestReadFile);

} // namespace tablovane
