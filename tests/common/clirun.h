// Runs tablovane-cli as a process for the command-line tests, and reads
// the files it wrote.
#pragma once

#include "testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#ifdef Q_OS_WIN
#include <QLocale>
#include <QSettings>
#endif
#include <QStringList>

namespace tablovane {

struct CliRun
{
    int exitCode = -1; // -1 when the tool did not start, crashed or did not finish
    QString out;
    QString err;
};

#ifdef Q_OS_WIN
// Windows takes the date format from the user's regional settings, not from
// LC_ALL: while the tool runs, the short date of the locale a test names is
// made the user's, as a user of that country has it.
class RegionalDateFormat
{
public:
    explicit RegionalDateFormat(const QHash<QString, QString> &environment)
        : m_international(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\International"), QSettings::NativeFormat)
    {
        const QString locale = environment.value(QStringLiteral("LC_ALL"));
        if (locale.isEmpty())
            return;
        m_saved = m_international.value(QStringLiteral("sShortDate"));
        m_international.setValue(QStringLiteral("sShortDate"),
                                 QLocale(locale.section(u'.', 0, 0)).dateFormat(QLocale::ShortFormat));
        m_international.sync();
        m_changed = true;
    }
    ~RegionalDateFormat()
    {
        if (!m_changed)
            return;
        if (m_saved.isValid())
            m_international.setValue(QStringLiteral("sShortDate"), m_saved);
        else
            m_international.remove(QStringLiteral("sShortDate"));
        m_international.sync();
    }

private:
    QSettings m_international;
    QVariant m_saved;
    bool m_changed = false;
};
#endif

// The tool's output as text; the CR LF that Windows writes at the end of a
// line on the standard streams reads as LF, as on Linux.
inline QString outputText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
#ifdef Q_OS_WIN
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return text;
}

inline CliRun runCli(const QStringList &args, const QHash<QString, QString> &environment = {},
                     int timeoutMs = 30000)
{
#ifdef Q_OS_WIN
    const RegionalDateFormat dates(environment);
#endif
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TABLOVANE_BIN_DIR "/tablovane-cli"), args);
    CliRun run;
    if (!process.waitForStarted(timeoutMs)) {
        // A tool that never ran must not look like one that succeeded.
        run.err = QStringLiteral("tablovane-cli did not start: ") + process.errorString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished(1000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = outputText(process.readAllStandardOutput());
    run.err = outputText(process.readAllStandardError());
    return run;
}

} // namespace tablovane
