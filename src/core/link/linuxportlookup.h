// Port discovery's lookups answered from what Linux tells about its serial
// devices: QSerialPortInfo for the devices and their USB adapters' texts,
// sysfs for the driver names and the Bluetooth rfcomm devices. Caliper
// simulators running for the user are listed too, so that the program can
// be tried without a caliper.
#pragma once

#include "core/link/portdiscovery.h"

namespace tablovane {

// One terminal device as Linux describes it.
struct TtyDevice
{
    enum class Kind { Platform, Usb, Bluetooth, Simulator, Other };
    QString name;           // ttyUSB0, rfcomm0, or the path of a device named in the settings
    QString systemLocation; // /dev/ttyUSB0
    QString driver;         // the kernel driver's name (pl2303, ftdi_sio, serial8250 ...)
    Kind kind = Kind::Other;
    QString manufacturer;   // USB adapters: the manufacturer and product texts
    QString product;
};

// Where a running tools/caliper-sim registers its pseudo-terminal: a link
// named after its process id, pointing at the device.
QString caliperSimulatorDirectory();

class LinuxPortLookup : public PortLookup
{
public:
    explicit LinuxPortLookup(QList<TtyDevice> devices) : m_devices(std::move(devices)) {}

    // The machine's serial devices, the devices of running caliper
    // simulators, and the device `portSetting` names when it is the path of
    // a terminal device that is not among them.
    static QList<TtyDevice> systemDevices(const QString &portSetting);

    PortNaming naming() const override { return PortNaming::DeviceName; }
    std::optional<QList<SerialDevice>> serialDevices() const override;
    QList<AdapterName> usbAdapters() const override;
    QList<AdapterName> ftdiAdapters() const override;

private:
    QList<AdapterName> adapters(bool ftdi) const;
    QList<TtyDevice> m_devices;
};

} // namespace tablovane
