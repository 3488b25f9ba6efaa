// Opening the caliper's serial line.
#include "caliperport.h"

namespace tablovane {

bool openCaliperPort(QSerialPort &port, const QString &portName)
{
    if (port.isOpen())
        port.close();
    port.setPortName(portName);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    const bool configured = port.setBaudRate(QSerialPort::Baud9600) && port.setDataBits(QSerialPort::Data8)
                            && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
                            && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        port.close();
        return false;
    }
    return true;
}

bool isConnectionLoss(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::NotOpenError:
        return true;
    default:
        return false;
    }
}

} // namespace tablovane
