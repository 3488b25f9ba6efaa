// Serial port discovery for the two caliper windows: the ports the machine
// has, each with a readable description, the caliper's own USB cable
// recognised by its adapter's friendly name, and the `port` setting kept in
// step with the selection.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tablovane {

struct Settings;

struct SerialPortInfo
{
    QString deviceName;  // the platform's name of the serial device (recognises plain and Bluetooth ports)
    QString portName;    // COM3 on Windows, ttyUSB0 on Linux
    QString adapterName; // friendly name of the USB adapter providing the port, empty when none
    bool operator==(const SerialPortInfo &) const = default;
};

// One serial device as the platform lists it.
struct SerialDevice
{
    QString deviceName;
    QString portName;
};

// The friendly name of the USB device that provides a port.
struct AdapterName
{
    QString portName;
    QString friendlyName;
};

// How ports are named and stored in the `port` setting.
enum class PortNaming {
    ComNumber,  // Windows: COM1 ... COM16, the setting holds the number
    DeviceName, // elsewhere: the device name (ttyUSB0) or path, the setting holds it
};

// The three platform lookups port discovery needs.
class PortLookup
{
public:
    virtual ~PortLookup() = default;
    virtual PortNaming naming() const = 0;
    // The serial devices in the platform's order; nothing when the device
    // list itself cannot be read.
    virtual std::optional<QList<SerialDevice>> serialDevices() const = 0;
    // Friendly names of USB device instances and of FTDI bus devices, in
    // enumeration order (a later entry for the same port wins).
    virtual QList<AdapterName> usbAdapters() const = 0;
    virtual QList<AdapterName> ftdiAdapters() const = 0;
};

// The lookup of the machine the program runs on. `portSetting` lets a
// device named by path in the setting (a pseudo-terminal of the caliper
// simulator, a /dev/serial/by-id link) be listed too.
std::unique_ptr<PortLookup> platformPortLookup(const QString &portSetting);

struct PortScan
{
    QList<SerialPortInfo> ports;
    QStringList entries; // one port list entry per port
};

// Lists the ports with their descriptions. An empty result means the list
// is to be left as it was.
PortScan ScanSerialPorts(const PortLookup &lookup, const QString &friendlyName);

struct PortList
{
    QStringList entries;
    int selected = 0;
};

// Builds the port list of a caliper window, selects an entry and writes
// its port into `settings.port`.
PortList FillPortList(const PortLookup &lookup, Settings &settings);

// The port number of a list entry: the characters at positions 4 and 5
// (1-based) as a whole number; 1 when they are not one.
qint16 PortNumberOf(const QString &entry);

// The `port` setting for a list entry.
QString portSettingOf(const QString &entry, PortNaming naming);

// The name to open for the `port` setting: COMn on Windows, the device name
// or path elsewhere.
QString serialPortNameFor(const QString &portSetting, PortNaming naming);

} // namespace tablovane
