// Windows answers to port discovery's lookups: the machine registry's serial
// device map and the USB and FTDI device instances, read only.
#include "core/link/portdiscovery.h"

#include <windows.h>

namespace tablovane {

namespace {

constexpr REGSAM kPortAccess = READ_CONTROL | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

LPCWSTR wide(const QString &text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

QString fromRegistryText(const wchar_t *data, DWORD bytes)
{
    QString text = QString::fromWCharArray(data, static_cast<int>(bytes / sizeof(wchar_t)));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// One key opened for reading; closed when the object goes.
class RegistryKey
{
public:
    RegistryKey(HKEY root, const QString &path)
    {
        m_open = RegOpenKeyExW(root, wide(path), 0, kPortAccess, &m_key) == ERROR_SUCCESS;
    }
    ~RegistryKey()
    {
        if (m_open)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    bool isOpen() const { return m_open; }

    // Names and texts of the string values, in the registry's order. A value
    // whose name is longer than 239 characters or whose data is longer than
    // 240 bytes cannot be read into the buffers and is skipped; the values
    // after it are still listed.
    QList<SerialDevice> stringValues() const
    {
        QList<SerialDevice> values;
        if (!m_open)
            return values;
        for (DWORD i = 0;; ++i) {
            wchar_t name[240];
            DWORD nameLength = 240;
            wchar_t data[121] = {};
            DWORD dataBytes = 240;
            DWORD type = 0;
            const LONG r = RegEnumValueW(m_key, i, name, &nameLength, nullptr, &type,
                                         reinterpret_cast<LPBYTE>(data), &dataBytes);
            if (r == ERROR_MORE_DATA)
                continue;
            if (r != ERROR_SUCCESS)
                break;
            if (type != REG_SZ && type != REG_EXPAND_SZ)
                continue;
            values.append({QString::fromWCharArray(name, static_cast<int>(nameLength)),
                           fromRegistryText(data, dataBytes)});
        }
        return values;
    }

    // A string value; false when it does not exist or cannot be read.
    bool stringValue(const QString &name, QString *text) const
    {
        if (!m_open)
            return false;
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueExW(m_key, wide(name), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS
            || (type != REG_SZ && type != REG_EXPAND_SZ))
            return false;
        QByteArray buffer(static_cast<int>(bytes) + 2, '\0');
        if (RegQueryValueExW(m_key, wide(name), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes)
            != ERROR_SUCCESS)
            return false;
        *text = fromRegistryText(reinterpret_cast<const wchar_t *>(buffer.constData()), bytes);
        return true;
    }

    QStringList subKeys() const
    {
        QStringList keys;
        if (!m_open)
            return keys;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(m_key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            keys.append(QString::fromWCharArray(name, static_cast<int>(length)));
        }
        return keys;
    }

private:
    HKEY m_key = nullptr;
    bool m_open = false;
};

// Device instances under an Enum key: the port each provides and its
// friendly name. Instances that cannot be read are skipped.
QList<AdapterName> adaptersUnder(const QString &enumPath)
{
    QList<AdapterName> adapters;
    const RegistryKey bus(HKEY_LOCAL_MACHINE, enumPath);
    if (!bus.isOpen())
        return adapters;
    for (const QString &device : bus.subKeys()) {
        const QString devicePath = enumPath + QLatin1Char('\\') + device;
        const RegistryKey deviceKey(HKEY_LOCAL_MACHINE, devicePath);
        for (const QString &instance : deviceKey.subKeys()) {
            const QString instancePath = devicePath + QLatin1Char('\\') + instance;
            QString portName;
            {
                const RegistryKey parameters(HKEY_LOCAL_MACHINE, instancePath + QStringLiteral("\\Device Parameters"));
                if (!parameters.stringValue(QStringLiteral("PortName"), &portName) || portName.trimmed().isEmpty())
                    continue;
            }
            const RegistryKey instanceKey(HKEY_LOCAL_MACHINE, instancePath);
            QString friendly;
            if (instanceKey.stringValue(QStringLiteral("FriendlyName"), &friendly))
                adapters.append({portName, friendly});
        }
    }
    return adapters;
}

class WindowsPortLookup : public PortLookup
{
public:
    PortNaming naming() const override { return PortNaming::ComNumber; }

    std::optional<QList<SerialDevice>> serialDevices() const override
    {
        const RegistryKey map(HKEY_LOCAL_MACHINE, QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
        if (!map.isOpen())
            return std::nullopt;
        return map.stringValues();
    }
    QList<AdapterName> usbAdapters() const override
    {
        return adaptersUnder(QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\USB"));
    }
    QList<AdapterName> ftdiAdapters() const override
    {
        return adaptersUnder(QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS"));
    }
};

} // namespace

std::unique_ptr<PortLookup> platformPortLookup(const QString &)
{
    return std::make_unique<WindowsPortLookup>();
}

} // namespace tablovane
