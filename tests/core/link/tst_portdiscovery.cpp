// Port discovery: the scan's descriptions and the selection rules, run on
// fake platform lookups (Windows device map and USB instances, Linux ttys).
#include "calipersim.h"

#include "core/link/linuxportlookup.h"
#include "core/link/portdiscovery.h"
#include "core/settings/settings.h"

#include <QTemporaryFile>
#include <QTest>

using namespace tablovane;

namespace {

// Answers each PortLookup query from the fields below, so a test row can describe a whole
// platform.
struct FakeLookup : PortLookup
{
    PortNaming portNaming = PortNaming::ComNumber;
    bool deviceMapReadable = true;
    QList<SerialDevice> devices;
    QList<AdapterName> usb;
    QList<AdapterName> ftdi;

    PortNaming naming() const override { return portNaming; }
    std::optional<QList<SerialDevice>> serialDevices() const override
    {
        // An unreadable device map gives no list at all, which differs from an empty list. Both
        // lead to the fallback list in the rows below.
        if (!deviceMapReadable)
            return std::nullopt;
        return devices;
    }
    QList<AdapterName> usbAdapters() const override { return usb; }
    QList<AdapterName> ftdiAdapters() const override { return ftdi; }
};

// The answers of the Linux lookup, frozen into a fake.
FakeLookup fromLinux(const QList<TtyDevice> &ttys)
{
    const LinuxPortLookup lookup(ttys);
    FakeLookup fake;
    fake.portNaming = lookup.naming();
    fake.devices = *lookup.serialDevices();
    fake.usb = lookup.usbAdapters();
    fake.ftdi = lookup.ftdiAdapters();
    return fake;
}

// COM1 to COM16, the list shown when there is no scan.
QStringList comFallback()
{
    QStringList list;
    for (int n = 1; n <= 16; ++n)
        list << QStringLiteral("COM%1").arg(n);
    return list;
}

} // namespace

// Needed so that FakeLookup can be a QTest data column.
Q_DECLARE_METATYPE(FakeLookup)

class TestPortDiscovery : public QObject
{
    Q_OBJECT
private slots:
    void fillPortList_data();
    void fillPortList();
    void portNumberOf_data();
    void portNumberOf();
    void configuredDevicePath();
    void runningSimulatorIsListed();
};

void TestPortDiscovery::fillPortList_data()
{
    QTest::addColumn<FakeLookup>("lookup");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("autoscan");
    QTest::addColumn<QString>("friendlyname");
    QTest::addColumn<QStringList>("entries");
    // selected is the index of the entry chosen in entries; portAfter is the port setting after
    // FillPortList has rewritten it.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("portAfter");

    FakeLookup noMap;
    noMap.deviceMapReadable = false;
    // Port "5" is the fifth entry of COM1..COM16, so the index is 4; likewise "16" gives 15.
    QTest::newRow("no device map: fallback, port 5 kept") << noMap << "5" << "1" << "prolific" << comFallback() << 4 << "5";
    QTest::newRow("empty device map: fallback") << FakeLookup() << "16" << "1" << "prolific" << comFallback() << 15 << "16";

    FakeLookup plain;
    plain.devices = {{"\\Device\\Serial0", "COM1"}, {"\\Device\\Serial1", "COM3"}};
    // With autoscan "0" the fallback list is shown even though the map lists devices. Port "0" and
    // a blank port are both rewritten to "1", index 0.
    QTest::newRow("autoscan 0 shows the fallback list") << plain << "3" << "0" << "prolific" << comFallback() << 2 << "3";
    QTest::newRow("port 0 becomes 1") << plain << "0" << "1" << "prolific" << comFallback() << 0 << "1";
    QTest::newRow("blank port becomes 1") << plain << "  " << "0" << "prolific" << comFallback() << 0 << "1";
    QTest::newRow("stored port present is selected")
        << plain << "3" << "1" << "prolific" << QStringList{"COM1 - Serial port", "COM3 - Serial port"} << 1 << "3";
    // When the stored port is not found, the first entry is selected and the setting is rewritten
    // to its number.
    QTest::newRow("stored port gone: first entry")
        << plain << "9" << "1" << "prolific" << QStringList{"COM1 - Serial port", "COM3 - Serial port"} << 0 << "1";
    // An autoscan value other than "0" or "1" still scans, but it ignores the stored port 3, which
    // is present.
    QTest::newRow("autoscan neither 0 nor 1: first entry")
        << plain << "3" << "yes" << "prolific" << QStringList{"COM1 - Serial port", "COM3 - Serial port"} << 0 << "1";

    FakeLookup filtered;
    // COM17, beyond COM16, and CNCA0 are both left out of the list.
    filtered.devices = {{"\\Device\\Serial0", "COM17"}, {"\\Device\\com0com10", "CNCA0"}, {"\\Device\\Serial2", "COM4"}};
    QTest::newRow("COM17 and CNCA0 are not listed")
        << filtered << "4" << "1" << "prolific" << QStringList{"COM4 - Serial port"} << 0 << "4";

    FakeLookup described;
    described.devices = {{"\\Device\\Serial0", "COM1"},       {"\\Device\\BthModem0", "COM7"},
                         {"\\Device\\ProlificSerial0", "COM4"}, {"\\Device\\VCP0", "COM9"},
                         {"\\Device\\Other", "COM5"},          {"\\Device\\VCP1", "COM12"}};
    // A USB name containing friendlyname ("Prolific ...", matched regardless of case, per this row
    // and the two-cable row) shows as "Kolvex". Of the two blank-padded COM9 entries, "USB Serial
    // Converter" is the one shown. The entry with an empty port name appears nowhere.
    described.usb = {{"COM4", "Prolific USB-to-Serial Comm Port (COM4)"}, {"COM9 ", "Old name"},
                     {" COM9", "USB Serial Converter"}, {"", "Nobody"}};
    described.ftdi = {{"COM12", "FTDI Serial Converter"}};
    // The Kolvex adapter is selected over the stored port "1", and the setting becomes "4". An
    // unknown device map name shows an empty description.
    QTest::newRow("descriptions; the Kolvex adapter is selected")
        << described << "1" << "1" << "prolific"
        << QStringList{"COM1 - Serial port", "COM7 - Bluetooth port ", "COM4 - Kolvex", "COM9 - USB Serial Converter",
                       "COM5 - ", "COM12 - FTDI Serial Converter"}
        << 2 << "4";
    // With an empty friendlyname every adapter named by the USB or FTDI lists counts as Kolvex.
    // COM4 is still selected because it is the first.
    QTest::newRow("empty friendlyname: every adapter is Kolvex")
        << described << "1" << "1" << ""
        << QStringList{"COM1 - Serial port", "COM7 - Bluetooth port ", "COM4 - Kolvex", "COM9 - Kolvex",
                       "COM5 - ", "COM12 - Kolvex"}
        << 2 << "4";

    FakeLookup twoCables;
    twoCables.devices = {{"\\Device\\Serial0", "COM1"}, {"\\Device\\ProlificSerial0", "COM6"},
                         {"\\Device\\ProlificSerial1", "COM8"}};
    twoCables.usb = {{"COM8", "PROLIFIC cable B"}, {"COM6", "Prolific cable A"}};
    // The stored port COM8 exists, yet the first Kolvex entry, COM6, wins and the setting becomes
    // "6".
    QTest::newRow("two Kolvex cables: the first in the list")
        << twoCables << "8" << "1" << "prolific" << QStringList{"COM1 - Serial port", "COM6 - Kolvex", "COM8 - Kolvex"}
        << 1 << "6";

    // Each tty is a name, a path, a driver, a kind, a manufacturer and a product. The FTDI entry's
    // description joins its manufacturer and product, and the cdc_acm one has none.
    const QList<TtyDevice> ttys = {
        {"ttyS0", "/dev/ttyS0", "serial8250", TtyDevice::Kind::Platform, {}, {}},
        {"ttyUSB0", "/dev/ttyUSB0", "pl2303", TtyDevice::Kind::Usb, "Prolific Technology Inc.", "USB-Serial Controller"},
        {"rfcomm0", "/dev/rfcomm0", {}, TtyDevice::Kind::Bluetooth, {}, {}},
        {"ttyUSB1", "/dev/ttyUSB1", "ftdi_sio", TtyDevice::Kind::Usb, "FTDI", "FT232R USB UART"},
        {"ttyACM0", "/dev/ttyACM0", "cdc_acm", TtyDevice::Kind::Usb, {}, {}},
    };
    const QStringList linuxEntries{"ttyS0 - Serial port", "ttyUSB0 - Kolvex", "rfcomm0 - Bluetooth port ",
                                   "ttyUSB1 - FTDI FT232R USB UART", "ttyACM0 - "};
    // The Prolific adapter is selected over the stored rfcomm0.
    QTest::newRow("linux: Prolific adapter recognised")
        << fromLinux(ttys) << "rfcomm0" << "1" << "prolific" << linuxEntries << 1 << "ttyUSB0";
    // When no name matches friendlyname, the USB description shows its manufacturer and product,
    // and the stored rfcomm0 is selected at index 2.
    QTest::newRow("linux: stored device name selected")
        << fromLinux(ttys) << "rfcomm0" << "1" << "nothing-matches" << QStringList{
               "ttyS0 - Serial port", "ttyUSB0 - Prolific Technology Inc. USB-Serial Controller",
               "rfcomm0 - Bluetooth port ", "ttyUSB1 - FTDI FT232R USB UART", "ttyACM0 - "}
        << 2 << "rfcomm0";
    const QList<TtyDevice> withSimulator = {
        {"ttyS0", "/dev/ttyS0", "serial8250", TtyDevice::Kind::Platform, {}, {}},
        {"/dev/pts/3", "/dev/pts/3", {}, TtyDevice::Kind::Simulator, {}, "Caliper simulator"}};
    QStringList ttyFallback;
    for (int n = 0; n < 16; ++n)
        ttyFallback << QStringLiteral("ttyS%1").arg(n);
    // On Linux the fallback is ttyS0 to ttyS15. The default port "1" maps to the first of them,
    // ttyS0.
    QTest::newRow("linux: no devices, fallback ttyS0-15")
        << fromLinux({}) << "ttyS4" << "1" << "prolific" << ttyFallback << 4 << "ttyS4";
    QTest::newRow("linux: default port 1 takes the first fallback")
        << fromLinux({}) << "1" << "1" << "prolific" << ttyFallback << 0 << "ttyS0";
    // Scanning off: every device there is, by name, then ttyS0-15; the
    // configured device keeps its place in the setting.
    const QStringList allFallback = QStringList{"ttyS0", "ttyUSB0", "rfcomm0", "ttyUSB1", "ttyACM0"}
                                    + ttyFallback.mid(1);
    QTest::newRow("linux: scanning off lists every device")
        << fromLinux(ttys) << "ttyACM0" << "0" << "prolific" << allFallback << 4 << "ttyACM0";
    QTest::newRow("linux: scanning off keeps a configured simulator path")
        << fromLinux(withSimulator) << "/dev/pts/3" << "0" << "prolific"
        << QStringList{"ttyS0", "/dev/pts/3"} + ttyFallback.mid(1) << 1 << "/dev/pts/3";
    // A configured device that is gone selects index 0, and the setting becomes "ttyS0".
    QTest::newRow("linux: scanning off, a configured device that is gone")
        << fromLinux(ttys) << "ttyUSB7" << "0" << "prolific" << allFallback << 0 << "ttyS0";
    // A device of kind Other, named by its path in the settings, is listed with an empty
    // description.
    QTest::newRow("linux: a device named in the settings")
        << fromLinux({{"ttyS0", "/dev/ttyS0", "serial8250", TtyDevice::Kind::Platform, {}, {}},
                      {"/dev/pts/7", "/dev/pts/7", {}, TtyDevice::Kind::Other, {}, {}}})
        << "/dev/pts/7" << "1" << "prolific" << QStringList{"ttyS0 - Serial port", "/dev/pts/7 - "} << 1
        << "/dev/pts/7";
    // A simulator's product string becomes its description.
    QTest::newRow("linux: a running caliper simulator")
        << fromLinux(withSimulator) << "/dev/pts/3" << "1" << "prolific"
        << QStringList{"ttyS0 - Serial port", "/dev/pts/3 - Caliper simulator"} << 1 << "/dev/pts/3";
}

void TestPortDiscovery::fillPortList()
{
    QFETCH(FakeLookup, lookup);
    QFETCH(QString, port);
    QFETCH(QString, autoscan);
    QFETCH(QString, friendlyname);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, portAfter);

    Settings settings;
    settings.port = port;
    settings.autoscan = autoscan;
    settings.friendlyname = friendlyname;
    // FillPortList takes the settings by reference and can rewrite their port, which portAfter
    // checks.
    const PortList list = FillPortList(lookup, settings);
    QCOMPARE(list.entries, entries);
    QCOMPARE(list.selected, selected);
    QCOMPARE(settings.port, portAfter);
}

void TestPortDiscovery::portNumberOf_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("number");
    // The number is the run of digits after "COM". An entry without one, or too short to have one,
    // gives 1.
    QTest::newRow("one digit") << "COM3 - Serial port" << 3;
    QTest::newRow("two digits") << "COM12 - Kolvex" << 12;
    QTest::newRow("fallback entry") << "COM7" << 7;
    QTest::newRow("no number") << "ttyUSB0 - Kolvex" << 1;
    QTest::newRow("too short") << "COM" << 1;
}

void TestPortDiscovery::portNumberOf()
{
    QFETCH(QString, entry);
    QFETCH(int, number);
    QCOMPARE(int(PortNumberOf(entry)), number);
}

// A device path in the port setting is listed only when it names a device.
void TestPortDiscovery::configuredDevicePath()
{
    // systemDevices is given the setting itself. A bare name such as "null" must then be listed
    // under that same name.
    auto listed = [](const QString &setting) {
        for (const TtyDevice &device : LinuxPortLookup::systemDevices(setting)) {
            if (device.name == setting)
                return true;
        }
        return false;
    };
    QVERIFY(listed(QStringLiteral("/dev/null")));
    QVERIFY(listed(QStringLiteral("null"))); // a name in /dev, as a setting may hold it
    QVERIFY(!listed(QStringLiteral("no-such-caliper")));
    QVERIFY(!listed(QStringLiteral("/dev/no-such-caliper")));
    // The file is opened so that it exists; it is still a regular file, not a device.
    QTemporaryFile plainFile;
    QVERIFY(plainFile.open());
    QVERIFY(!listed(plainFile.fileName()));
    // An existing directory is not listed either.
    QVERIFY(!listed(QStringLiteral("/tmp")));
}

// A simulator is listed while it runs, whatever the port setting says.
void TestPortDiscovery::runningSimulatorIsListed()
{
    auto listed = [](const QString &device) {
        // The port setting passed is empty, so the simulator cannot be listed because of it.
        for (const TtyDevice &tty : LinuxPortLookup::systemDevices(QString())) {
            if (tty.name == device)
                return tty.kind == TtyDevice::Kind::Simulator;
        }
        return false;
    };
    CaliperSim sim;
    // The simulator is started with the single argument "load"; the test needs only a running
    // device.
    QVERIFY(sim.start({"load"}));
    QVERIFY(listed(sim.device()));
    // The name is copied while the simulator runs, so the check after stop() can look for the same
    // device.
    const QString device = sim.device();
    sim.stop();
    QVERIFY(!listed(device));
}

QTEST_GUILESS_MAIN(TestPortDiscovery)
#include "tst_portdiscovery.moc"
