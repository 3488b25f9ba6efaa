// Loading a program into the caliper over an open serial line: wake-up,
// framed lines paced apart, the checksum frame and the caliper's "**".
// Runs on the event loop: every step is a reaction to bytes arriving, a
// timer firing or the user cancelling.
#pragma once

#include "core/i18n/language.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QIODevice;

namespace tablovane {

class UploadProtocol : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, WakingUp, SendingLines, WaitingForAck, Finished };
    Q_ENUM(State)
    enum class Outcome {
        Loaded,      // the caliper answered "**"
        AckTimeout,  // no "**" in time after the checksum frame
        WakeTimeout, // the caliper never answered the wake-up (only with a wake time-out)
        Cancelled,
        DeviceLost,  // the port went away or refused the bytes
    };
    Q_ENUM(Outcome)

    // What the caliper sent after the checksum frame: its first bytes, and
    // how many there were in all.
    struct Answer
    {
        QByteArray first;
        qint64 size = 0;
    };
    static constexpr qsizetype kAnswerKept = 64;

    struct Timing
    {
        int wakeIntervalMs = 250; // CR is repeated this often until the caliper answers
        int lineGapMs = 20;       // pause after every line
        int ackTimeoutMs = 8000;  // wait for "**"
        int wakeTimeoutMs = 0;    // 0: keep waking the caliper until cancelled
    };

    // `programFile`: the bytes of output.prg. The device must be open for
    // reading and writing; the protocol neither opens nor closes it.
    UploadProtocol(QIODevice *device, const QByteArray &programFile, Language language, Timing timing,
                   QObject *parent = nullptr);

    void start();
    // Ends the upload at once while the caliper is woken or the lines are
    // sent; finished(Cancelled) follows. While the acknowledgement is awaited
    // it has no effect: the whole program has gone out, and the wait ends
    // with "**" or the time-out.
    void cancel();

    State state() const { return m_state; }
    Outcome outcome() const { return m_outcome; }
    int progress() const { return m_progress; }
    // The device's own description of what went wrong (DeviceLost).
    QString deviceError() const { return m_deviceError; }
    int linesSent() const { return m_nextLine; }
    // Everything the caliper answered to the checksum frame, "**" included.
    const Answer &ackAnswer() const { return m_ackAnswer; }

signals:
    void stateChanged(tablovane::UploadProtocol::State state);
    void progressChanged(int percent);
    void finished(tablovane::UploadProtocol::Outcome outcome);

private slots:
    void onReadyRead();
    void onWakeTick();
    void onWakeTimeout();
    void onLineGapElapsed();
    void onAckTimeout();
    void onDeviceGone();

private:
    void setState(State state);
    bool send(const QByteArray &bytes);
    void sendNextLine();
    void sendChecksum();
    void finish(Outcome outcome);

    QPointer<QIODevice> m_device;
    QList<QByteArray> m_lines;
    qint64 m_fileLength = 0;
    Timing m_timing;
    State m_state = State::Idle;
    Outcome m_outcome = Outcome::Cancelled;
    QTimer m_wakeTimer;
    QTimer m_wakeDeadline;
    QTimer m_lineTimer;
    QTimer m_ackTimer;
    QByteArray m_answer;
    Answer m_ackAnswer;
    bool m_wakeAnswered = false;
    int m_nextLine = 0;
    int m_checksum = 0;
    qint64 m_sentCount = 0;
    int m_progress = 0;
    QString m_deviceError;
};

} // namespace tablovane
