// The serial line to the caliper: fixed line settings for both directions
// and what counts as the device going away.
#pragma once

#include "core/i18n/language.h"

#include <QSerialPort>
#include <QString>

class QIODevice;

namespace tablovane {

// Opens `port` (a port name such as COM3, ttyUSB0 or a device path) for
// reading and writing at 9600 bit/s, 8 data bits, no parity, one stop bit,
// no flow control. False when it cannot be opened (missing or busy).
bool openCaliperPort(QSerialPort &port, const QString &portName);

// What the user is told when `portName` could not be opened by
// openCaliperPort: the caliper link's serial error text, the system's
// reason, and, when the user may not use the device, how to get access
// (on Linux the device's group, usually dialout).
QString portOpenFailureText(const QSerialPort &port, const QString &portName, Language language);

// Errors after which the line is gone (cable pulled, adapter unplugged,
// Bluetooth link lost).
bool isConnectionLoss(QSerialPort::SerialPortError error);

// Calls `onLost` once the device behind `device` disappears: a serial port's
// loss errors, or the device being closed under the exchange.
template<typename Receiver, typename Slot>
void watchConnection(QIODevice *device, Receiver *receiver, Slot onLost)
{
    if (auto *serial = qobject_cast<QSerialPort *>(device)) {
        QObject::connect(serial, &QSerialPort::errorOccurred, receiver,
                         [receiver, onLost](QSerialPort::SerialPortError error) {
                             if (isConnectionLoss(error))
                                 (receiver->*onLost)();
                         });
    }
    QObject::connect(device, &QIODevice::aboutToClose, receiver, onLost);
    QObject::connect(device, &QIODevice::readChannelFinished, receiver, onLost);
}

} // namespace tablovane
