// Writing files the user chose: the new content replaces the old file only
// once it is completely written, so a failed save never destroys the old one.
#pragma once

#include "core/common/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QFileDevice;
class QIODevice;

namespace tablovane {

struct SaveOutcome
{
    bool ok = false;
    QString error; // the system's description of what failed
    explicit operator bool() const { return ok; }
};

SaveOutcome saveFileAtomically(const QString &path, const QByteArray &content);

// What the user is told when a file the program writes (an output, a table
// of results) could not be saved: the file and the system's reason.
Failure fileSaveFailure(const QString &path, const QString &reason);
// The same with the content read from `source` (open for reading) to its
// end, piece by piece, so that a large file is never held in memory whole.
SaveOutcome saveFileAtomically(const QString &path, QIODevice &source);
// The same with the content written by `writeBody` into the open file
// (with writeWhole), for content made piece by piece as it is written.
// `writeBody` returns false, with the reason in `error`, to keep the old
// file as it was.
SaveOutcome saveFileAtomically(const QString &path,
                               const std::function<bool(QFileDevice &file, QString *error)> &writeBody);

// Writes all of `content` to an open file, going on after a short write, so
// that a disk that fills up is reported with the system's reason ("No space
// left on device") rather than taken for a short count with no reason.
// False with that reason in `error`.
bool writeWhole(QFileDevice &file, QByteArrayView content, QString *error);

// Splits single-byte text into lines: a line ends at CR, CR LF or LF; a
// final line terminator does not start another line.
QList<QByteArray> splitTextLines(const QByteArray &bytes);

} // namespace tablovane
