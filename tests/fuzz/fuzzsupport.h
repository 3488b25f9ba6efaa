// Helpers shared by the harnesses: a scratch folder in memory (tmpfs) for
// the readers and writers that only work on paths, and the splitting of a
// fuzz input into the parts of a workbook package.
#pragma once

#include "core/common/failure.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <zip.h>

namespace fuzz {

// Whether `failure` is one of the string ids `first` to `last` and is
// worded: the calculations refuse an input only with their own failures.
inline bool isFailureBetween(const tablovane::Failure &failure, int first, int last)
{
    const int id = tablovane::stringIdNumber(failure.id());
    return id >= first && id <= last && !failure.text(tablovane::Language::English).isEmpty();
}

// The run's scratch folder, under /dev/shm when there is one so that every
// execution's files stay in memory; removed when the fuzzer exits. It is
// also made the system's temporary folder (TMPDIR), so that the writers'
// own scratch files land there too.
inline const QString &scratchDir()
{
    static const QString dir = [] {
        char pattern[] = "/dev/shm/tablovane-fuzz-XXXXXX";
        char fallback[] = "/tmp/tablovane-fuzz-XXXXXX";
        const char *made = mkdtemp(pattern);
        if (!made)
            made = mkdtemp(fallback);
        if (!made)
            std::abort();
        const QString path = QString::fromLocal8Bit(made);
        setenv("TMPDIR", made, 1);
        static const QByteArray removeAtExit = QFile::encodeName(path);
        std::atexit([] { QDir(QFile::decodeName(removeAtExit)).removeRecursively(); });
        return path;
    }();
    return dir;
}

inline QString scratchPath(const QString &name)
{
    return scratchDir() + QLatin1Char('/') + name;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort(); // the scratch folder itself failed, not the code under test
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The parts of an input separated by a line holding only "=====".
inline QList<QByteArray> splitParts(const uint8_t *data, size_t size)
{
    static const QByteArray separator("\n=====\n");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf(separator, start);
        if (at < 0)
            break;
        parts.append(bytes.mid(start, at - start));
        start = at + separator.size();
    }
    parts.append(bytes.mid(start));
    return parts;
}

struct ZipPart
{
    QString name;
    QByteArray data;
};

// Writes a ZIP package with the parts stored uncompressed (the content,
// not the compression, is what the harnesses vary).
inline void writeZip(const QString &path, const QList<ZipPart> &parts)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        std::abort();
    for (const ZipPart &part : parts) {
        zip_source_t *source = zip_source_buffer(archive, part.data.constData(), zip_uint64_t(part.data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, part.name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            std::abort();
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        std::abort();
}

} // namespace fuzz
