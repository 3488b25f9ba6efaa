// Port list of the caliper windows: scan, descriptions and selection rules.
#include "core/link/portdiscovery.h"

#include "core/common/fields.h"
#include "core/settings/settings.h"

namespace tablovane {

namespace {

// On Windows this is the highest COM number kept and offered. Elsewhere it is the count of ttyS
// fallback entries, ttyS0 to ttyS15.
constexpr int kHighestPort = 16;

// Windows lists a port only when its name is COM followed by a number up to 16.
bool keepPort(const SerialDevice &device, PortNaming naming)
{
    // With device names, any non-blank name is kept.
    if (naming == PortNaming::DeviceName)
        return !device.portName.trimmed().isEmpty();
    bool ok = false;
    // Everything after the first three characters is read as a number and passed through
    // roundHalfEven. COM16 gives 16 and is kept, COM17 is dropped, and COMX is not a number and is
    // dropped.
    const double number = device.portName.mid(3).trimmed().toDouble(&ok);
    return ok && roundHalfEven(number) <= kHighestPort;
}

void applyAdapterNames(QList<SerialPortInfo> &ports, const QList<AdapterName> &adapters)
{
    // Adapters are applied in list order and each matching port takes the name, so a later entry
    // for the same port overwrites an earlier one.
    for (const AdapterName &adapter : adapters) {
        const QString portName = adapter.portName.trimmed();
        if (portName.isEmpty())
            continue;
        for (SerialPortInfo &port : ports) {
            if (port.portName.trimmed() == portName)
                port.adapterName = adapter.friendlyName;
        }
    }
}

QString describe(const SerialPortInfo &port, const QString &friendlyName)
{
    QString description;
    const QString device = port.deviceName.toUpper();
    const bool noAdapter = port.adapterName.trimmed().isEmpty();
    // SERIAL gives the plain description. BT, checked after it, wins when a name holds both. An
    // adapter name replaces either, and an adapter name containing the friendly name (case
    // ignored) gets the fixed word that FillPortList searches for.
    if (device.contains(QLatin1String("SERIAL")) && noAdapter)
        description = QStringLiteral("Serial port");
    if (device.contains(QLatin1String("BT")) && noAdapter)
        description = QStringLiteral("Bluetooth port ");
    if (!noAdapter) {
        description = port.adapterName;
        if (port.adapterName.toUpper().contains(friendlyName.toUpper()))
            description = QStringLiteral("Kolvex");
    }
    return description;
}

// The fixed list offered when there is nothing to scan or scanning is off:
// COM1 to COM16 on Windows. Elsewhere device names are not numbered, so the
// list holds every serial device there is (USB and ACM adapters, Bluetooth,
// a device named in the settings, a running simulator) and then ttyS0 to
// ttyS15, each once.
QStringList fallbackEntries(const PortLookup &lookup)
{
    QStringList entries;
    if (lookup.naming() == PortNaming::ComNumber) {
        for (int n = 1; n <= kHighestPort; ++n)
            entries.append(QStringLiteral("COM%1").arg(n));
        return entries;
    }
    // Devices come in lookup order, skipping blank and repeated names, followed by each ttyS entry
    // not already present. ttyUSB0 and ttyS0 give ttyUSB0, ttyS0, ttyS1 ... ttyS15.
    if (const std::optional<QList<SerialDevice>> devices = lookup.serialDevices()) {
        for (const SerialDevice &device : *devices) {
            const QString name = device.portName.trimmed();
            if (!name.isEmpty() && !entries.contains(name))
                entries.append(name);
        }
    }
    for (int n = 0; n < kHighestPort; ++n) {
        const QString name = QStringLiteral("ttyS%1").arg(n);
        if (!entries.contains(name))
            entries.append(name);
    }
    return entries;
}

bool entryMatchesPort(const QString &entry, const QString &port, PortNaming naming)
{
    // On Windows the numbers are compared: "COM3 - Serial port" gives 3 through PortNumberOf,
    // checked against the setting read by readWholeNumber. Elsewhere the entry's name before " - "
    // is compared with the trimmed setting.
    if (naming == PortNaming::ComNumber)
        return PortNumberOf(entry) == readWholeNumber(port);
    return portSettingOf(entry, naming) == port.trimmed();
}

} // namespace

PortScan ScanSerialPorts(const PortLookup &lookup, const QString &friendlyName)
{
    PortScan scan;
    const std::optional<QList<SerialDevice>> devices = lookup.serialDevices();
    // An unreadable device list gives an empty scan, which FillPortList treats like finding no
    // ports.
    if (!devices)
        return scan;
    for (const SerialDevice &device : *devices) {
        if (keepPort(device, lookup.naming()))
            scan.ports.append({device.deviceName, device.portName, QString()});
    }
    if (scan.ports.isEmpty())
        return scan;
    // The FTDI names are applied after the USB names, so for a port in both lists the FTDI name
    // wins.
    applyAdapterNames(scan.ports, lookup.usbAdapters());
    applyAdapterNames(scan.ports, lookup.ftdiAdapters());
    // Each entry is the port name, " - ", and the description; a port without a description ends
    // in " - ".
    for (const SerialPortInfo &port : scan.ports)
        scan.entries.append(port.portName + QStringLiteral(" - ") + describe(port, friendlyName));
    return scan;
}

PortList FillPortList(const PortLookup &lookup, Settings &settings)
{
    const PortNaming naming = lookup.naming();
    PortList list;
    list.entries = ScanSerialPorts(lookup, settings.friendlyname).entries;
    int selected = 0;

    const QString port = settings.port.trimmed();
    // The fixed list is used when no port is set ("" or "0"), when autoscan is "0", or when the
    // scan found nothing. An unset port becomes "1": on Windows that selects COM1, elsewhere it
    // matches no entry and the first entry stays selected.
    if (port.isEmpty() || port == QLatin1String("0") || settings.autoscan == QLatin1String("0")
        || list.entries.isEmpty()) {
        list.entries.clear();
        if (port.isEmpty() || port == QLatin1String("0"))
            settings.port = QStringLiteral("1");
        list.entries = fallbackEntries(lookup);
        for (int i = 0; i < list.entries.size(); ++i) {
            if (entryMatchesPort(list.entries[i], settings.port, naming))
                selected = i;
        }
    }

    // With autoscan "1", an entry carrying the cable's word wins over the setting. Failing that
    // the set port wins, and failing both the earlier choice stays. Any other autoscan value skips
    // this step.
    if (!list.entries.isEmpty() && settings.autoscan == QLatin1String("1")) {
        int found = -1;
        for (int i = 0; i < list.entries.size() && found < 0; ++i) {
            if (list.entries[i].toUpper().contains(QLatin1String("KOLVEX")))
                found = i;
        }
        for (int i = 0; i < list.entries.size() && found < 0; ++i) {
            if (entryMatchesPort(list.entries[i], settings.port, naming))
                found = i;
        }
        if (found >= 0)
            selected = found;
    }

    list.selected = selected;
    // Entries cannot be empty here, since the fixed list always has entries. The setting is
    // rewritten from the chosen entry: "COM3 - Serial port" stores "3" on Windows, and "ttyUSB0 -
    // Serial port" stores "ttyUSB0" elsewhere.
    settings.port = portSettingOf(list.entries[selected], naming);
    return list;
}

qint16 PortNumberOf(const QString &entry)
{
    bool ok = false;
    // Two characters from the fourth on are read: "COM12 - x" gives 12 and "COM3 - x" gives "3 ",
    // trimmed to 3. "ttyS0" gives "S0", which is not a number, so 1.
    const int number = entry.mid(3, 2).trimmed().toInt(&ok);
    return ok ? static_cast<qint16>(number) : qint16(1);
}

QString portSettingOf(const QString &entry, PortNaming naming)
{
    if (naming == PortNaming::ComNumber)
        return QString::number(PortNumberOf(entry));
    // Only the text before the first " - " is stored, and an entry without one, such as a bare
    // device path, is stored whole.
    return entry.section(QStringLiteral(" - "), 0, 0).trimmed();
}

QString serialPortNameFor(const QString &portSetting, PortNaming naming)
{
    // On Windows the setting "3" opens COM3.
    if (naming == PortNaming::ComNumber)
        return QStringLiteral("COM%1").arg(readWholeNumber(portSetting));
    return portSetting.trimmed();
}

} // namespace tablovane
