// Save locations that fail in ways the user does not control, for the
// fault tests: a disk that fills up while a file is written, a folder in
// which nothing can be created (whoever runs the tests, root included) and
// the full device.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

namespace tablovane::test {

// While it lives, no file of this process can grow past `bytes`: every
// write beyond that fails (EFBIG), as on a disk that has just filled up.
// Files that already exist are left as they are.
class DiskFull
{
public:
    explicit DiskFull(rlim_t bytes = 0)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// A folder in which no file can be created, even by root.
inline QString readOnlyFolder()
{
    return QStringLiteral("/sys");
}

// The device that refuses every write with "No space left on device".
inline QString fullDevice()
{
    return QStringLiteral("/dev/full");
}

// Everything in a folder, hidden files included: a failed save must leave
// no scratch file behind.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace tablovane::test
