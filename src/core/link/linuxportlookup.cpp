// Linux answers to port discovery's lookups.
#include "core/link/linuxportlookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <unistd.h>

namespace tablovane {

namespace {

// The sysfs driver entry is a link into the driver's folder, and the last part of its resolved
// path is the driver's name: a link resolving to .../drivers/ftdi_sio gives ftdi_sio. The result
// is empty when the tty has no such entry.
QString driverOf(const QString &ttyName)
{
    const QFileInfo link(QStringLiteral("/sys/class/tty/%1/device/driver").arg(ttyName));
    return link.exists() ? QFileInfo(link.canonicalFilePath()).fileName() : QString();
}

// A path that names a device (not a plain file or a folder).
bool isDevicePath(const QString &path)
{
    // Only absolute paths count, so a bare name such as ttyUSB0 is never looked up relative to the
    // current folder.
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QFileInfo info(path);
    // QFileInfo sees a device node as neither a plain file nor a folder. exists() follows links,
    // so a link to a removed device does not count.
    return info.exists() && !info.isDir() && !info.isFile();
}

// Port discovery tells plain and Bluetooth ports apart by the words SERIAL
// and BT in the device name, as in the Windows device map.
QString deviceNameOf(const TtyDevice &device)
{
    // A Platform port's name carries SERIAL and a Bluetooth port's carries BT, which describe()
    // looks for. A USB adapter ttyUSB0 with driver pl2303 becomes usb:pl2303:/dev/ttyUSB0. Other
    // devices keep their bare location.
    switch (device.kind) {
    case TtyDevice::Kind::Platform:
        return QStringLiteral("serial:%1:%2").arg(device.driver, device.systemLocation);
    case TtyDevice::Kind::Bluetooth:
        return QStringLiteral("bt-rfcomm:%1").arg(device.systemLocation);
    case TtyDevice::Kind::Usb:
        return QStringLiteral("usb:%1:%2").arg(device.driver, device.systemLocation);
    case TtyDevice::Kind::Simulator:
        return QStringLiteral("simulator:%1").arg(device.systemLocation);
    case TtyDevice::Kind::Other:
        break;
    }
    return device.systemLocation;
}

// A registration whose simulator has ended (and whose device may belong to
// someone else by now) does not count.
bool simulatorRunning(const QString &pid)
{
    // The comm file holds the process's name and a newline, hence the trim. A missing file means
    // no process with that id. An id reused by another program fails the name comparison.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    return comm.readAll().trimmed() == "caliper-sim";
}

} // namespace

QString caliperSimulatorDirectory()
{
    // The user's runtime folder comes first. Without it, the folder is under /tmp with the user id
    // in its name: uid 1000 gives /tmp/tablovane-caliper-sim-1000.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/tablovane-caliper-sim");
    return QStringLiteral("/tmp/tablovane-caliper-sim-%1").arg(::getuid());
}

QList<TtyDevice> LinuxPortLookup::systemDevices(const QString &portSetting)
{
    QList<TtyDevice> devices;
    QStringList seen;
    // An rfcomm name is Bluetooth whatever else is known about it, a vendor id marks a USB
    // adapter, and the rest are built-in ports. Each canonical path goes into `seen`, so the later
    // sources skip a device already listed, even when it is reached through another link.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        TtyDevice device;
        device.name = info.portName();
        device.systemLocation = info.systemLocation();
        device.driver = driverOf(device.name);
        if (device.name.startsWith(QLatin1String("rfcomm")))
            device.kind = TtyDevice::Kind::Bluetooth;
        else if (info.hasVendorIdentifier())
            device.kind = TtyDevice::Kind::Usb;
        else
            device.kind = TtyDevice::Kind::Platform;
        device.manufacturer = info.manufacturer();
        device.product = info.description();
        seen.append(QFileInfo(device.systemLocation).canonicalFilePath());
        devices.append(device);
    }
    // Bound rfcomm devices are virtual ttys, which the enumeration may leave out.
    const QStringList rfcomm = QDir(QStringLiteral("/sys/class/tty"))
                                   .entryList({QStringLiteral("rfcomm*")}, QDir::AllEntries | QDir::System);
    // An rfcomm entry of sysfs is listed only when its /dev node exists. It gets no driver and no
    // texts, so adapters() never offers it.
    for (const QString &name : rfcomm) {
        const QString location = QStringLiteral("/dev/") + name;
        if (!isDevicePath(location) || seen.contains(QFileInfo(location).canonicalFilePath()))
            continue;
        devices.append({name, location, QString(), TtyDevice::Kind::Bluetooth, QString(), QString()});
        seen.append(QFileInfo(location).canonicalFilePath());
    }
    const QString simulators = caliperSimulatorDirectory();
    // Registrations are read only from a folder that this user owns. Otherwise no simulator is
    // listed.
    const bool ownDirectory = QFileInfo(simulators).isDir() && QFileInfo(simulators).ownerId() == ::getuid();
    if (ownDirectory) {
        const QFileInfoList registered =
            QDir(simulators).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &link : registered) {
            const QString location = link.symLinkTarget();
            // A registration counts only when it is a link, is named after a running simulator's
            // process id, and points at an existing device not yet listed. The device path serves
            // as both name and location. The product text lets adapters() offer it with a friendly
            // name.
            if (!link.isSymLink() || !simulatorRunning(link.fileName()) || !isDevicePath(location)
                || seen.contains(QFileInfo(location).canonicalFilePath()))
                continue;
            devices.append({location, location, QString(), TtyDevice::Kind::Simulator, QString(),
                            QStringLiteral("Caliper simulator")});
            seen.append(QFileInfo(location).canonicalFilePath());
        }
    }
    // A device the settings name, by path or by its name in /dev, is listed
    // while it exists, so that choosing the port list never loses it.
    const QString configured = portSetting.trimmed();
    // A configured path is listed as given. A bare name such as ttyACM5 is tried as /dev/ttyACM5;
    // the bare name is kept and its driver looked up. A relative name containing '/' adds nothing.
    if (isDevicePath(configured) && !seen.contains(QFileInfo(configured).canonicalFilePath())) {
        devices.append({configured, configured, QString(), TtyDevice::Kind::Other, QString(), QString()});
    } else if (!configured.isEmpty() && !configured.contains(QLatin1Char('/'))
               && isDevicePath(QStringLiteral("/dev/") + configured)
               && !seen.contains(QFileInfo(QStringLiteral("/dev/") + configured).canonicalFilePath())) {
        const QString location = QStringLiteral("/dev/") + configured;
        devices.append({configured, location, driverOf(configured), TtyDevice::Kind::Other, QString(), QString()});
    }
    return devices;
}

std::optional<QList<SerialDevice>> LinuxPortLookup::serialDevices() const
{
    QList<SerialDevice> list;
    // The device list was already read when the lookup was built, so this never answers with
    // nothing.
    for (const TtyDevice &device : m_devices)
        list.append({deviceNameOf(device), device.name});
    return list;
}

QList<AdapterName> LinuxPortLookup::adapters(bool ftdi) const
{
    QList<AdapterName> list;
    for (const TtyDevice &device : m_devices) {
        // Only USB adapters and simulators qualify. `ftdi` splits them by driver: ftdi_sio goes to
        // one list and every other driver to the other, so each adapter lands in exactly one list.
        const bool adapter = device.kind == TtyDevice::Kind::Usb || device.kind == TtyDevice::Kind::Simulator;
        if (!adapter || (device.driver == QLatin1String("ftdi_sio")) != ftdi)
            continue;
        // Manufacturer and product are joined by a space and trimmed. A simulator with no
        // manufacturer gives " Caliper simulator", which becomes "Caliper simulator". A device
        // with neither text is left out.
        const QString friendly = (device.manufacturer.trimmed() + QLatin1Char(' ') + device.product.trimmed()).trimmed();
        if (!friendly.isEmpty())
            list.append({device.name, friendly});
    }
    return list;
}

QList<AdapterName> LinuxPortLookup::usbAdapters() const
{
    return adapters(false);
}

QList<AdapterName> LinuxPortLookup::ftdiAdapters() const
{
    return adapters(true);
}

std::unique_ptr<PortLookup> platformPortLookup(const QString &portSetting)
{
    // The devices are read once here, and the lookup answers all later calls from that list.
    return std::make_unique<LinuxPortLookup>(LinuxPortLookup::systemDevices(portSetting));
}

} // namespace tablovane
