// Receiving the caliper's transfer over an open serial line: the line is
// polled, everything read goes into the reception buffer, and the transfer
// ends at the caliper's end mark DC3.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QIODevice;

namespace tablovane {

class ReceptionProtocol : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Waiting, Receiving, Finished };
    Q_ENUM(State)
    enum class Outcome {
        Complete,   // DC3 arrived; the buffer holds everything before it
        Cancelled,
        DeviceLost, // the port went away; the buffer keeps what arrived
        TimedOut,   // nothing arrived for the silence limit; the buffer keeps what arrived
        Overflow,   // more than maxBytes without DC3; the buffer keeps the first maxBytes
    };
    Q_ENUM(Outcome)

    struct Timing
    {
        int pollMs = 50;
        int silenceTimeoutMs = 0; // 0: wait for the caliper as long as it takes
        // A full caliper sends well under a megabyte; a line that goes on
        // far beyond that without the end mark is flooded, not a transfer.
        qsizetype maxBytes = 16 * 1024 * 1024;
    };

    // The device must be open for reading; the protocol neither opens nor closes it.
    ReceptionProtocol(QIODevice *device, Timing timing, QObject *parent = nullptr);

    // Empties the buffer and starts polling.
    void start();
    // Stops at once; the buffer keeps what has arrived.
    void cancel();

    State state() const { return m_state; }
    Outcome outcome() const { return m_outcome; }
    // The bytes received since start(), cut before the first DC3 once it came.
    const QByteArray &buffer() const { return m_buffer; }
    // Counts the polls that brought data, up to 100.
    int activity() const { return m_activity; }
    QString deviceError() const { return m_deviceError; }

signals:
    void stateChanged(tablovane::ReceptionProtocol::State state);
    void dataArrived(int activity);
    void finished(tablovane::ReceptionProtocol::Outcome outcome);

private slots:
    void onPoll();
    void onSilence();
    void onDeviceGone();

private:
    // Takes what is waiting into the buffer; true when it held DC3.
    bool takeWaitingBytes();
    // Ends the reception (Overflow) when the buffer has grown past the limit.
    bool overflowed();
    void setState(State state);
    void finish(Outcome outcome);

    QPointer<QIODevice> m_device;
    Timing m_timing;
    State m_state = State::Idle;
    Outcome m_outcome = Outcome::Cancelled;
    QTimer m_pollTimer;
    QTimer m_silenceTimer;
    QByteArray m_buffer;
    int m_activity = 0;
    QString m_deviceError;
};

} // namespace tablovane
