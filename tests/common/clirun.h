// Runs tablovane-cli as a process for the command-line tests, and reads
// the files it wrote.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>

namespace tablovane {

struct CliRun
{
    int exitCode = -1; // -1 when the tool crashed or did not finish
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList &args, const QHash<QString, QString> &environment = {},
                     int timeoutMs = 30000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TABLOVANE_BIN_DIR "/tablovane-cli"), args);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished(1000);
    CliRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tablovane
