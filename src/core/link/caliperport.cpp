// Opening the caliper's serial line.
#include "core/link/caliperport.h"

#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tablovane {

namespace {

// Turns a port name into a path for the access check. A name starting with '/' is already a path;
// anything else, such as ttyUSB0, becomes /dev/ttyUSB0. Outside Unix the result only reaches the
// accessAdvice that returns nothing.
QString devicePathOf(const QString &portName)
{
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

#ifdef Q_OS_UNIX
// How to get access to a device this user may not open; empty when the
// permission is not what is missing.
QString accessAdvice(const QString &device, Language language)
{
    const QByteArray path = QFile::encodeName(device);
    // Advice is given only when access fails with EACCES. A missing device, another error, or a
    // device this user can already open gives no advice. errno is read at once, before any other
    // call can change it.
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return QString();
    struct stat info{};
    if (::stat(path.constData(), &info) != 0)
        return QString();
    const group *owner = ::getgrgid(info.st_gid);
    const passwd *user = ::getpwuid(::getuid());
    // Without a readable entry for this user, the literal "$USER" goes into the advice, and it
    // matches no group member.
    const QString userName = user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
    const StringTable &strings = StringTable::builtIn();
    // A group the device lets read and write, and that is not root's own.
    if (!owner || info.st_gid == 0 || (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return strings.text(language, Msg::PortNoAccess).arg(device);
    // The user's name is compared with each name in the group's member list. A listed user gets
    // the not-yet-active text. Anyone else gets the join advice, filled with the device, the group
    // and the user.
    const QString groupName = QString::fromLocal8Bit(owner->gr_name);
    for (char **member = owner->gr_mem; member && *member; ++member) {
        if (QString::fromLocal8Bit(*member) == userName)
            return strings.text(language, Msg::PortGroupNotYetActive).arg(device, groupName);
    }
    return strings.text(language, Msg::PortJoinGroup).arg(device, groupName, userName);
}
#else
QString accessAdvice(const QString &, Language)
{
    return QString();
}
#endif

} // namespace

QString portOpenFailureText(const QSerialPort &port, const QString &portName, Language language)
{
    const StringTable &strings = StringTable::builtIn();
    // The system's reason follows after a blank line and the access advice on the next line. An
    // empty part is left out, so a failure with neither is the bare serial error text.
    QString text = strings.text(language, Msg::SerialError);
    const QString reason = port.errorString().trimmed();
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + strings.text(language, Msg::PortSystemReason).arg(portName, reason);
    const QString advice = accessAdvice(devicePathOf(portName), language);
    if (!advice.isEmpty())
        text += QStringLiteral("\n") + advice;
    return text;
}

bool openCaliperPort(QSerialPort &port, const QString &portName)
{
    // Closing first lets the same QSerialPort be reopened on another port name, since an open
    // device refuses open().
    if (port.isOpen())
        port.close();
    port.setPortName(portName);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    const bool configured = port.setBaudRate(QSerialPort::Baud9600) && port.setDataBits(QSerialPort::Data8)
                            && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
                            && port.setFlowControl(QSerialPort::NoFlowControl);
    // A port that opened but refused one of the line settings is closed again, so false always
    // leaves the port closed.
    if (!configured) {
        port.close();
        return false;
    }
    return true;
}

// Only these four errors mean the line is gone. Any other error, such as a time-out or a parity
// error, leaves the line counted as alive.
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
