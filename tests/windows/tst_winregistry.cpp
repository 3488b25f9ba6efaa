// Windows only: the settings store keeps its seven values as REG_SZ under
// HKEY_CURRENT_USER\Software\Kolvex\Tablovane2, and port discovery reads the
// machine registry's serial device map and device instances. The registry
// contents are written by the test itself (run it in a Wine prefix or on a
// test machine: it replaces the serial device map while it runs and puts the
// old one back).
#include "core/link/portdiscovery.h"
#include "core/settings/settings.h"

#include <QTest>

#include <windows.h>

using namespace tablovane;

namespace {

// Returns the string's own UTF-16 buffer as a wide string with no copy, so the pointer is valid
// only while that QString lives unchanged; on Windows wchar_t is 16 bits, so the layouts match.
LPCWSTR wide(const QString &text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// Relative to HKEY_CURRENT_USER; init deletes this whole key so every test starts with no stored
// settings.
const QString kSettingsKey = QStringLiteral("Software\\Kolvex\\Tablovane2");
// Relative to HKEY_LOCAL_MACHINE; the tests delete and rewrite this key, and cleanupTestCase puts
// the saved values back.
const QString kDeviceMap = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");
// Device instance keys written by portsFromTheRegistry and deleted again in cleanupTestCase.
const QString kUsbDevice = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_067B&PID_2303");
const QString kFtdiDevice = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+A1B2C3");

// One value as the helpers report it: readValue fills text only for REG_SZ, while allTextValues
// converts the data of any type.
struct RegistryValue
{
    QString name;
    DWORD type = 0;
    QString text;
};

// Reads one value's type and text; nothing when it is missing.
std::optional<RegistryValue> readValue(HKEY root, const QString &path, const QString &name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, wide(path), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    wchar_t data[512] = {};
    // One wchar_t is kept back so the zeroed buffer stays terminated even when the stored data has
    // no terminator; a value too large for the rest fails the query and reads as missing.
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    const LONG r = RegQueryValueExW(key, wide(name), nullptr, &type, reinterpret_cast<LPBYTE>(data), &bytes);
    // The key is closed before the result is checked, so both outcomes release it.
    RegCloseKey(key);
    if (r != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value{name, type, {}};
    // Other types keep empty text but still report their type, which lets a caller compare the
    // type on its own.
    if (type == REG_SZ)
        value.text = QString::fromWCharArray(data);
    return value;
}

// HKEY_LOCAL_MACHINE\HARDWARE is volatile, as on Windows, and only holds
// volatile keys.
bool writeText(HKEY root, const QString &path, const QString &name, const QString &text)
{
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key if it exists and creates any missing keys along the path
    // otherwise.
    const DWORD options = path.startsWith(QLatin1String("HARDWARE\\")) ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
    if (RegCreateKeyExW(root, wide(path), 0, nullptr, options, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating null: "COM5" has 4 characters, giving (4 + 1) * 2 =
    // 10 bytes.
    const LONG r = RegSetValueExW(key, wide(name), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.utf16()),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

// Lists a key's values in the registry's enumeration order; a key that cannot be opened gives an
// empty list.
QList<RegistryValue> allTextValues(HKEY root, const QString &path)
{
    QList<RegistryValue> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, wide(path), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return values;
    // Enumeration ends at the first failing index. That covers running out of values, and also a
    // value whose name or data does not fit the buffers, which ends the list there.
    for (DWORD i = 0;; ++i) {
        wchar_t name[2048];
        // The length is reset on each pass because RegEnumValueW overwrites it with the length it
        // read, not counting the null.
        DWORD nameLength = 2048;
        wchar_t data[512] = {};
        DWORD bytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<LPBYTE>(data), &bytes)
            != ERROR_SUCCESS)
            break;
        values.append({QString::fromWCharArray(name, static_cast<int>(nameLength)), type,
                       QString::fromWCharArray(data)});
    }
    RegCloseKey(key);
    return values;
}

} // namespace

class TestWinRegistry : public QObject
{
    Q_OBJECT

private:
    // Captured in initTestCase before any test changes the device map.
    QList<RegistryValue> m_savedDeviceMap;

    // Deletes the key and everything under it, so the next writeText creates it again as volatile.
    void clearDeviceMap()
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide(kDeviceMap));
    }

private slots:
    void initTestCase()
    {
        m_savedDeviceMap = allTextValues(HKEY_LOCAL_MACHINE, kDeviceMap);
    }

    void cleanupTestCase()
    {
        // Each saved value is written back as REG_SZ with its text, whatever type it had before.
        clearDeviceMap();
        for (const RegistryValue &v : m_savedDeviceMap)
            writeText(HKEY_LOCAL_MACHINE, kDeviceMap, v.name, v.text);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide(kUsbDevice));
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide(kFtdiDevice));
    }

    void init()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, wide(kSettingsKey));
    }

    void settingsAreTextValuesUnderTheUserKey()
    {
        // A default-constructed store is the registry-backed one whose location is checked next.
        const SettingsStore store;
        QCOMPARE(store.location(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Kolvex\\Tablovane2"));

        Settings s;
        s.language = QStringLiteral("6000");
        s.storingtype = 1011;
        s.receivespeed = 9600;
        s.port = QStringLiteral("5");
        s.autoscan = QStringLiteral("0");
        s.friendlyname = QStringLiteral("ftdi");
        // All seven values are expected afterwards, with the numbers stored as decimal text rather
        // than DWORDs.
        QVERIFY(store.SaveSettings(s, savemask::All));

        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("language"), QStringLiteral("6000")},
            {QStringLiteral("storingtype"), QStringLiteral("1011")},
            {QStringLiteral("receivespeed"), QStringLiteral("9600")},
            {QStringLiteral("port"), QStringLiteral("5")},
            {QStringLiteral("autoscan"), QStringLiteral("0")},
            {QStringLiteral("friendlyname"), QStringLiteral("ftdi")},
            {QStringLiteral("defaultSettings"), QStringLiteral("0")},
        };
        for (const auto &[name, text] : expected) {
            const auto value = readValue(HKEY_CURRENT_USER, kSettingsKey, name);
            QVERIFY2(value.has_value(), qPrintable(name));
            // The type is compared before the text, because readValue leaves text empty for
            // non-REG_SZ values.
            QCOMPARE(value->type, DWORD(REG_SZ));
            QCOMPARE(value->text, text);
        }

        // Saving makes the stored values the user's own: defaultSettings is 0.
        Settings stored = s;
        stored.defaultSettings = QStringLiteral("0");
        const auto loaded = store.LoadSettings();
        QCOMPARE(loaded.settings, stored);
    }

    void defaultSettingsRestoresTheDefaults()
    {
        const SettingsStore store;
        Settings s;
        s.language = QStringLiteral("3000");
        s.port = QStringLiteral("9");
        QVERIFY(store.SaveSettings(s, savemask::All));
        // The flag is set directly in the registry, outside the store, so the load has to detect
        // it on its own.
        QVERIFY(writeText(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("defaultSettings"), QStringLiteral("1")));

        const auto loaded = store.LoadSettings();
        QVERIFY(!loaded.saveFailed);
        // Loading with the flag set returns default Settings and also rewrites the registry:
        // language "1000", port "1" and the flag cleared to "0".
        QCOMPARE(loaded.settings, Settings());
        QCOMPARE(readValue(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("language"))->text,
                 QStringLiteral("1000"));
        QCOMPARE(readValue(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("port"))->text, QStringLiteral("1"));
        QCOMPARE(readValue(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("defaultSettings"))->text,
                 QStringLiteral("0"));
    }

    void portsFromTheRegistry()
    {
        // Starts from an empty map so only the values written below are found.
        clearDeviceMap();
        // Names in alphabetical order, so the registry's listing order is the
        // same whether it keeps insertion order or sorts.
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\BthModem0"), QStringLiteral("COM7")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\CNCA0"), QStringLiteral("CNCA0")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\ProlificSerial0"),
                          QStringLiteral("COM5")));
        // A value name longer than the lookup reads is skipped; the ports
        // after it are still listed.
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\Q") + QString(300, QLatin1Char('q')),
                          QStringLiteral("COM9")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\Serial0"), QStringLiteral("COM1")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\VCP0"), QStringLiteral("COM17")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kDeviceMap, QStringLiteral("\\Device\\VCP1"), QStringLiteral("COM12")));

        // Each device instance ties a PortName under Device Parameters to the FriendlyName on the
        // instance key itself.
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kUsbDevice + QStringLiteral("\\5&1a2b3c&0&1\\Device Parameters"),
                          QStringLiteral("PortName"), QStringLiteral("COM5")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kUsbDevice + QStringLiteral("\\5&1a2b3c&0&1"),
                          QStringLiteral("FriendlyName"), QStringLiteral("Prolific USB-to-Serial Comm Port (COM5)")));
        // The padded PortName still matches COM12 in the expected list, so the lookup must
        // tolerate the surrounding spaces.
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kFtdiDevice + QStringLiteral("\\0000\\Device Parameters"),
                          QStringLiteral("PortName"), QStringLiteral(" COM12 ")));
        QVERIFY(writeText(HKEY_LOCAL_MACHINE, kFtdiDevice + QStringLiteral("\\0000"), QStringLiteral("FriendlyName"),
                          QStringLiteral("USB Serial Port (COM12)")));

        // With an empty argument the platform lookup reads the registry and names ports by COM
        // number.
        const auto lookup = platformPortLookup(QString());
        QCOMPARE(lookup->naming(), PortNaming::ComNumber);
        const PortScan scan = ScanSerialPorts(*lookup, QStringLiteral("prolific"));
        // Only four entries are expected, in value-name order; CNCA0, the long-named COM9 and
        // COM17 do not appear.
        QCOMPARE(scan.entries, (QStringList{QStringLiteral("COM7 - Bluetooth port "), QStringLiteral("COM5 - Kolvex"),
                                            QStringLiteral("COM1 - Serial port"),
                                            QStringLiteral("COM12 - USB Serial Port (COM12)")}));

        Settings settings;
        settings.port = QStringLiteral("1");
        // FillPortList both picks the selected entry and rewrites settings.port: starting from
        // "1", it selects COM5 and leaves the port as "5".
        const PortList list = FillPortList(*lookup, settings);
        QCOMPARE(list.entries.value(list.selected), QStringLiteral("COM5 - Kolvex"));
        QCOMPARE(settings.port, QStringLiteral("5"));
    }

    void noDeviceMapGivesTheFallbackList()
    {
        // With the device map deleted, the lookup has nothing to list.
        clearDeviceMap();
        const auto lookup = platformPortLookup(QString());
        Settings settings;
        settings.port = QStringLiteral("5");
        const PortList list = FillPortList(*lookup, settings);
        // The fallback is sixteen entries starting at COM1; the stored port "5" selects COM5 and
        // is left unchanged.
        QCOMPARE(list.entries.size(), 16);
        QCOMPARE(list.entries.first(), QStringLiteral("COM1"));
        QCOMPARE(list.entries.value(list.selected), QStringLiteral("COM5"));
        QCOMPARE(settings.port, QStringLiteral("5"));
    }
};

// The GUI-less main is enough because these tests create no widgets.
QTEST_GUILESS_MAIN(TestWinRegistry)
#include "tst_winregistry.moc"
