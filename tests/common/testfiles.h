// Reading a file whole in a test: its bytes, or nothing when it cannot be
// read (the comparison that follows then fails with both sides shown).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tablovane {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tablovane
