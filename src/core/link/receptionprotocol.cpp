// The reception's poll loop.
#include "core/link/receptionprotocol.h"

#include "core/link/caliperport.h"
#include "core/link/uploadframes.h"

#include <QIODevice>

namespace tablovane {

ReceptionProtocol::ReceptionProtocol(QIODevice *device, Timing timing, QObject *parent)
    : QObject(parent), m_device(device), m_timing(timing)
{
    // The poll timer repeats. The silence timer is single-shot and is restarted after every poll
    // that brings data, so its limit counts from the last arrival rather than from start().
    m_pollTimer.setInterval(m_timing.pollMs);
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.setTimerType(Qt::PreciseTimer);
    m_silenceTimer.setInterval(m_timing.silenceTimeoutMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &ReceptionProtocol::onPoll);
    connect(&m_silenceTimer, &QTimer::timeout, this, &ReceptionProtocol::onSilence);
    // A null device gets no connection watch, and start() then ends at once with DeviceLost.
    if (device)
        watchConnection(device, this, &ReceptionProtocol::onDeviceGone);
}

void ReceptionProtocol::start()
{
    // A second start() while a reception runs is ignored. From Idle or Finished it begins anew and
    // clears what the last reception left.
    if (m_state == State::Waiting || m_state == State::Receiving)
        return;
    m_buffer.clear();
    m_activity = 0;
    m_deviceError.clear();
    // With no open device the state still passes through Waiting, so listeners see Waiting and
    // then Finished with DeviceLost.
    if (!m_device || !m_device->isOpen()) {
        setState(State::Waiting);
        finish(Outcome::DeviceLost);
        return;
    }
    setState(State::Waiting);
    m_pollTimer.start();
    // A silence limit of 0 leaves this timer off, so only DC3, overflow, cancel() or the device
    // going can end the wait.
    if (m_timing.silenceTimeoutMs > 0)
        m_silenceTimer.start();
}

void ReceptionProtocol::cancel()
{
    if (m_state == State::Waiting || m_state == State::Receiving)
        finish(Outcome::Cancelled);
}

bool ReceptionProtocol::takeWaitingBytes()
{
    if (!m_device || !m_device->isOpen() || m_device->bytesAvailable() <= 0)
        return false;
    const QByteArray p = m_device->readAll();
    if (p.isEmpty())
        return false;
    // Only the new bytes are searched for the end mark.
    const qsizetype end = p.indexOf(link::DC3);
    // Bytes after the first DC3 in this read are dropped. A DC3 as the very first byte still
    // reports completion, though the buffer does not grow.
    m_buffer += end >= 0 ? p.left(end) : p;
    return end >= 0;
}

bool ReceptionProtocol::overflowed()
{
    // Exactly maxBytes is allowed; one byte more cuts the buffer back to the limit and ends with
    // Overflow.
    if (m_buffer.size() <= m_timing.maxBytes)
        return false;
    m_buffer.truncate(m_timing.maxBytes);
    finish(Outcome::Overflow);
    return true;
}

void ReceptionProtocol::onPoll()
{
    if (m_state != State::Waiting && m_state != State::Receiving)
        return;
    const qsizetype before = m_buffer.size();
    const bool complete = takeWaitingBytes();
    // A poll that brings nothing leaves the state, the activity count and the silence timer as
    // they were.
    if (!complete && m_buffer.size() == before)
        return;
    // Overflow is checked before completion, so a read that holds DC3 but pushes the buffer past
    // maxBytes still ends as Overflow.
    if (overflowed())
        return;
    // setState emits only on a change, so stateChanged(Receiving) fires once, at the first data.
    setState(State::Receiving);
    if (m_activity < 100)
        ++m_activity;
    emit dataArrived(m_activity);
    if (complete) {
        finish(Outcome::Complete);
        return;
    }
    if (m_timing.silenceTimeoutMs > 0)
        m_silenceTimer.start();
}

void ReceptionProtocol::onSilence()
{
    if (m_state == State::Waiting || m_state == State::Receiving)
        finish(Outcome::TimedOut);
}

void ReceptionProtocol::onDeviceGone()
{
    if (m_state != State::Waiting && m_state != State::Receiving)
        return;
    if (m_device)
        m_deviceError = m_device->errorString();
    // What the line delivered before it went is still in the port's buffer.
    const bool complete = takeWaitingBytes();
    if (overflowed())
        return;
    if (complete) {
        finish(Outcome::Complete);
        return;
    }
    finish(Outcome::DeviceLost);
}

void ReceptionProtocol::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void ReceptionProtocol::finish(Outcome outcome)
{
    // Both timers stop first, so neither fires after the end.
    m_pollTimer.stop();
    m_silenceTimer.stop();
    m_outcome = outcome;
    setState(State::Finished);
    emit finished(outcome);
}

} // namespace tablovane
