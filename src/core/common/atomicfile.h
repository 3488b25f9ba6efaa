// Writing files the user chose: the new content replaces the old file only
// once it is completely written, so a failed save never destroys the old one.
#pragma once

#include <QByteArray>
#include <QString>

namespace tablovane {

struct SaveOutcome
{
    bool ok = false;
    QString error; // the system's description of what failed
    explicit operator bool() const { return ok; }
};

SaveOutcome saveFileAtomically(const QString &path, const QByteArray &content);

// Splits single-byte text into lines: a line ends at CR, CR LF or LF; a
// final line terminator does not start another line.
QList<QByteArray> splitTextLines(const QByteArray &bytes);

} // namespace tablovane
