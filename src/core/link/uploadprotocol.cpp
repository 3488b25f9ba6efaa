// The upload's state machine.
#include "core/link/uploadprotocol.h"

#include "core/link/caliperport.h"
#include "core/link/uploadframes.h"

#include <QIODevice>
#include <QSerialPort>

namespace tablovane {

UploadProtocol::UploadProtocol(QIODevice *device, const QByteArray &programFile, Language language, Timing timing,
                               QObject *parent)
    : QObject(parent),
      m_device(device),
      m_lines(caliperLines(programFile, language)),
      m_fileLength(programFile.size()),
      m_timing(timing)
{
    // Every time-out is precise: a coarse timer may end an 8-second wait
    // several hundred milliseconds early and refuse an answer still in time.
    m_wakeTimer.setInterval(m_timing.wakeIntervalMs);
    m_wakeTimer.setTimerType(Qt::PreciseTimer);
    m_wakeDeadline.setSingleShot(true);
    m_wakeDeadline.setTimerType(Qt::PreciseTimer);
    m_wakeDeadline.setInterval(m_timing.wakeTimeoutMs);
    // The pace of the upload is this pause alone, so it is timed precisely.
    m_lineTimer.setSingleShot(true);
    m_lineTimer.setTimerType(Qt::PreciseTimer);
    m_lineTimer.setInterval(m_timing.lineGapMs);
    m_ackTimer.setSingleShot(true);
    m_ackTimer.setTimerType(Qt::PreciseTimer);
    m_ackTimer.setInterval(m_timing.ackTimeoutMs);

    connect(&m_wakeTimer, &QTimer::timeout, this, &UploadProtocol::onWakeTick);
    connect(&m_wakeDeadline, &QTimer::timeout, this, &UploadProtocol::onWakeTimeout);
    connect(&m_lineTimer, &QTimer::timeout, this, &UploadProtocol::onLineGapElapsed);
    connect(&m_ackTimer, &QTimer::timeout, this, &UploadProtocol::onAckTimeout);
    if (device) {
        connect(device, &QIODevice::readyRead, this, &UploadProtocol::onReadyRead);
        watchConnection(device, this, &UploadProtocol::onDeviceGone);
    }
}

void UploadProtocol::start()
{
    if (m_state != State::Idle)
        return;
    if (!m_device || !m_device->isOpen()) {
        finish(Outcome::DeviceLost);
        return;
    }
    // Whatever the caliper sent before this upload is no answer to it.
    if (auto *serial = qobject_cast<QSerialPort *>(m_device.data()))
        serial->clear();
    m_device->readAll();
    m_answer.clear();
    m_wakeAnswered = false;
    m_nextLine = 0;
    m_checksum = 0;
    m_sentCount = 0;
    m_progress = 0;
    m_ackAnswer = {};
    setState(State::WakingUp);
    if (!send(QByteArray(1, link::CR)))
        return;
    m_wakeTimer.start();
    if (m_timing.wakeTimeoutMs > 0)
        m_wakeDeadline.start();
}

void UploadProtocol::cancel()
{
    // Once the checksum frame is out the caliper may be loading the program,
    // so the wait for its answer runs to "**" or the time-out.
    if (m_state == State::WakingUp || m_state == State::SendingLines)
        finish(Outcome::Cancelled);
}

void UploadProtocol::onReadyRead()
{
    if (!m_device)
        return;
    switch (m_state) {
    case State::WakingUp: {
        // The caliper is ready once its answer holds LF followed by "-".
        // The answer is collected across reads, so it is recognised however
        // the line delivers it.
        m_answer += m_device->readAll();
        if (m_answer.size() >= 2 && !m_wakeAnswered) {
            m_wakeAnswered = true;
            m_wakeTimer.stop();
        }
        if (m_answer.contains(QByteArrayView("\n-"))) {
            m_wakeDeadline.stop();
            m_answer.clear();
            setState(State::SendingLines);
            sendNextLine();
        } else if (m_answer.size() > 1) {
            // Only a last LF can still begin the answer; a caliper that
            // sends noise never makes the answer grow.
            m_answer = m_answer.right(1);
        }
        break;
    }
    case State::SendingLines:
        m_device->readAll(); // the caliper says nothing that matters while it loads
        break;
    case State::WaitingForAck: {
        // The acknowledgement is two bytes; any other pair is dropped (in
        // one pass, so that a flood of noise costs no more than its length).
        const QByteArray received = m_device->readAll();
        m_ackAnswer.first += received.left(kAnswerKept - m_ackAnswer.first.size());
        m_ackAnswer.size += received.size();
        m_answer += received;
        qsizetype i = 0;
        for (; i + 1 < m_answer.size(); i += 2) {
            if (m_answer[i] == '*' && m_answer[i + 1] == '*') {
                finish(Outcome::Loaded);
                return;
            }
        }
        m_answer.remove(0, i);
        break;
    }
    case State::Idle:
    case State::Finished:
        break;
    }
}

void UploadProtocol::onWakeTick()
{
    if (m_state == State::WakingUp && !m_wakeAnswered)
        send(QByteArray(1, link::CR));
}

void UploadProtocol::onWakeTimeout()
{
    if (m_state == State::WakingUp)
        finish(Outcome::WakeTimeout);
}

void UploadProtocol::onLineGapElapsed()
{
    if (m_state != State::SendingLines)
        return;
    m_sentCount += m_lines[m_nextLine - 1].size() + 2; // the line with its line end in the file
    if (m_sentCount < m_fileLength) {
        const int percent = static_cast<int>(m_sentCount * 100 / m_fileLength);
        if (percent != m_progress) {
            m_progress = percent;
            emit progressChanged(percent);
        }
    }
    sendNextLine();
}

void UploadProtocol::onAckTimeout()
{
    if (m_state == State::WaitingForAck)
        finish(Outcome::AckTimeout);
}

void UploadProtocol::onDeviceGone()
{
    if (m_state == State::Idle || m_state == State::Finished)
        return;
    if (m_device)
        m_deviceError = m_device->errorString();
    finish(Outcome::DeviceLost);
}

void UploadProtocol::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool UploadProtocol::send(const QByteArray &bytes)
{
    if (!m_device || !m_device->isOpen() || m_device->write(bytes) != bytes.size()) {
        if (m_device)
            m_deviceError = m_device->errorString();
        finish(Outcome::DeviceLost);
        return false;
    }
    return true;
}

void UploadProtocol::sendNextLine()
{
    if (m_nextLine >= m_lines.size()) {
        sendChecksum();
        return;
    }
    const QByteArray frame = lineFrame(m_lines[m_nextLine]);
    m_checksum = checksumAfterFrame(m_checksum, frame);
    if (!send(frame))
        return;
    ++m_nextLine;
    m_lineTimer.start();
}

void UploadProtocol::sendChecksum()
{
    m_device->readAll();
    m_answer.clear();
    m_ackAnswer = {};
    setState(State::WaitingForAck);
    if (!send(checksumFrame(m_checksum)))
        return;
    m_ackTimer.start();
}

void UploadProtocol::finish(Outcome outcome)
{
    if (m_state == State::Finished)
        return;
    m_wakeTimer.stop();
    m_wakeDeadline.stop();
    m_lineTimer.stop();
    m_ackTimer.stop();
    m_outcome = outcome;
    // The caliper has the whole program: the bar shows it complete. Any
    // other end leaves the bar where the sending stopped.
    if (outcome == Outcome::Loaded && m_progress != 100) {
        m_progress = 100;
        emit progressChanged(m_progress);
    }
    setState(State::Finished);
    emit finished(outcome);
}

} // namespace tablovane
