// A real PostgreSQL server for the archive tests: initdb into a temporary
// folder, started on a free localhost port, stopped when the test ends.
// Run as root, the server runs as the user "nobody" (PostgreSQL refuses to
// run as root).
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tablovane::test {

// Sets up a throwaway server: start() prepares the folder, port and cluster, and startAgain() and
// stop() turn it on and off. createDatabase() and url() need a running server, and everything
// lives in m_dir until the object is destroyed.
class PostgresServer
{
public:
    // Passed to initdb as the name of the cluster's superuser. The same name is used when
    // connecting, both by createdb and in url().
    static constexpr const char *kUser = "tablovane";

    ~PostgresServer() { stop(); }

    // False with the reason when no server could be started.
    bool start(QString *why)
    {
        // TABLOVANE_PG_BIN overrides the folder holding initdb, pg_ctl and createdb.
        m_bin = qEnvironmentVariable("TABLOVANE_PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
        if (!QFileInfo::exists(m_bin + QStringLiteral("/initdb"))) {
            *why = QStringLiteral("PostgreSQL is not installed (no %1/initdb)").arg(m_bin);
            return false;
        }
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        // When running as root, the whole temporary folder goes to nobody, and each later command
        // is prefixed with runuser so that it runs as that user.
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                *why = QStringLiteral("cannot hand the server folder to the user nobody");
                return false;
            }
            m_prefix = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
        }
        m_port = freePort();
        if (m_port <= 0) {
            *why = QStringLiteral("no free port");
            return false;
        }
        const QString data = dataDir();
        QString output;
        // Uses trust authentication, so the tests connect without a password. --no-sync skips
        // flushing the new cluster to disk.
        if (!run(m_bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(kUser), QStringLiteral("-A"),
                  QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
                 &output)) {
            *why = QStringLiteral("initdb failed: ") + output;
            return false;
        }
        return startAgain(why);
    }

    // Starts the server stopped by stop() again, on the same port with the
    // same databases (as a server restarted under a running program).
    bool startAgain(QString *why)
    {
        // -k puts the Unix socket in the temporary folder, and the server listens only on
        // 127.0.0.1. fsync=off gives up durability, which a throwaway cluster does not need.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                    .arg(m_port)
                                    .arg(m_dir.path());
        QString output;
        // -w with -t 60 makes pg_ctl wait up to 60 seconds until the server accepts connections.
        // On failure, the server log is added to the reason.
        if (!run(m_bin + QStringLiteral("/pg_ctl"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                  QStringLiteral("start")},
                 &output)) {
            *why = QStringLiteral("pg_ctl start failed: ") + output + serverLog();
            return false;
        }
        m_running = true;
        return true;
    }

    // Immediate mode stops the server without waiting for clients. The data folder stays, so
    // startAgain() can bring back the same databases.
    void stop()
    {
        if (!m_running)
            return;
        QString output;
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
             QStringLiteral("stop")},
            &output);
        // Cleared even if pg_ctl failed, so the destructor does not try to stop the server a
        // second time.
        m_running = false;
    }

    // Connects over TCP as kUser. On failure, createdb's standard error becomes the reason.
    bool createDatabase(const QString &name, QString *why)
    {
        QProcess p;
        p.start(m_bin + QStringLiteral("/createdb"),
                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                 QStringLiteral("-U"), QLatin1String(kUser), name});
        p.waitForFinished(60000);
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        *why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }

    int port() const { return m_port; }
    QString url(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(QLatin1String(kUser)).arg(m_port).arg(database);
    }
    QString serverLog() const
    {
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    // Runs a server program inside the temporary folder, with its standard output and standard
    // error merged into output. The command is prefixed with runuser when running as root. It
    // succeeds only on a normal exit with code 0.
    bool run(const QString &program, const QStringList &args, QString *output)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        if (m_prefix.isEmpty())
            p.start(program, args);
        else
            p.start(m_prefix.first(), m_prefix.mid(1) + QStringList{program} + args);
        // A program that hangs past two minutes is killed and then reaped.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Binding to port 0 on the loopback address lets the system choose an unused port. getsockname
    // reads that port back, and the socket is closed before the server takes the port. It returns
    // -1 when the socket or the bind fails.
    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        int port = -1;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    // Holds the data folder, the socket and server.log. As a QTemporaryDir, it is removed when the
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_bin;
    // Empty unless running as root; otherwise it holds "runuser -u nobody --".
    QStringList m_prefix;
    int m_port = 0;
    bool m_running = false;
};

} // namespace tablovane::test
