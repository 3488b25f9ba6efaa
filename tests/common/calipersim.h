// Runs tools/caliper-sim as the caliper on the other end of a
// pseudo-terminal, for the link tests of the core, the windows and the
// command-line tool.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace tablovane {

class CaliperSim
{
public:
    CaliperSim() = default;
    CaliperSim(const CaliperSim &) = delete;
    CaliperSim &operator=(const CaliperSim &) = delete;
    ~CaliperSim() { stop(); }

    // Starts the simulator ("load ..." or "send FILE ...") and waits for
    // the device path it prints first.
    bool start(const QStringList &arguments)
    {
        stop();
        m_pending.clear();
        m_lines.clear();
        m_checked = 0;
        m_device.clear();
        m_process.setProgram(QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        (void)QTest::qWaitFor(
            [this] { return !pollLines().isEmpty() || m_process.state() == QProcess::NotRunning; }, 5000);
        if (m_lines.isEmpty() || !m_lines.first().startsWith(QLatin1String("/dev/")))
            return false;
        m_device = m_lines.takeFirst();
        return true;
    }

    QString device() const { return m_device; }

    // Waits (running the event loop) for an output line that starts with
    // `keyword`, and returns it; an empty text when none came in time.
    QString waitFor(const QString &keyword, int timeoutMs = 5000)
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                pollLines();
                for (qsizetype i = m_checked; i < m_lines.size(); ++i) {
                    if (m_lines[i].startsWith(keyword)) {
                        found = m_lines[i];
                        m_checked = i + 1;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    // Every line printed so far (after the device path).
    QStringList lines()
    {
        pollLines();
        return m_lines;
    }

    // A number from a "key=value" pair of a report line.
    static double value(const QString &line, const QString &key)
    {
        for (const QString &part : line.split(QLatin1Char(' '))) {
            if (part.startsWith(key + QLatin1Char('=')))
                return part.mid(key.size() + 1).toDouble();
        }
        return -1;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    const QStringList &pollLines()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
        return m_lines;
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    qsizetype m_checked = 0;
    QString m_device;
};

} // namespace tablovane
