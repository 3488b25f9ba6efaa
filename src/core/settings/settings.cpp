// Settings store over QSettings.
#include "core/settings/settings.h"

#include "core/common/fields.h"
#include "core/i18n/stringtable.h"

#include <QSettings>
#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>

namespace tablovane {

namespace {

// An empty path selects the platform's per-user store; any other path is an INI file. A fresh
// object is opened for each call and flushed when it goes out of scope.
std::unique_ptr<QSettings> openStore(const QString &filePath)
{
    if (filePath.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Kolvex"), QStringLiteral("Tablovane2"));
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

// Accepts any text that reads as a finite double, rounds it half to even, and refuses what falls
// outside qint16. "9600.5" gives 9600, while "40000" is refused and leaves the output untouched.
bool readInt16(const QString &text, qint16 *out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double r = roundHalfEven(v);
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return false;
    *out = static_cast<qint16>(r);
    return true;
}

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const QString &filePath) : m_filePath(filePath) {}

QString SettingsStore::location() const
{
    return openStore(m_filePath)->fileName();
}

SettingsStore::LoadResult SettingsStore::LoadSettings() const
{
    const Settings defaults;
    // Every value starts at its default, so a name missing from the store, or a number readInt16
    // refuses, keeps its default.
    Settings record = defaults;
    {
        auto store = openStore(m_filePath);
        // Only top-level keys are read. Unknown names are ignored, and so are the extra values
        // kept under "group/name", so they cannot disturb the seven.
        const QStringList names = store->childKeys();
        for (const QString &name : names) {
            const QString value = store->value(name).toString();
            if (name == QLatin1String("language"))
                record.language = value;
            else if (name == QLatin1String("port"))
                record.port = value;
            else if (name == QLatin1String("autoscan"))
                record.autoscan = value;
            else if (name == QLatin1String("friendlyname"))
                record.friendlyname = value;
            else if (name == QLatin1String("defaultSettings"))
                record.defaultSettings = value;
            else if (name == QLatin1String("storingtype"))
                readInt16(value, &record.storingtype);
            else if (name == QLatin1String("receivespeed"))
                readInt16(value, &record.receivespeed);
        }
    }
    // A stored "1" resets the store, and so does an empty store, because the default of
    // defaultSettings is itself "1". The stored values are then discarded and the defaults are
    // written and returned.
    if (record.defaultSettings.trimmed() == QLatin1String("1")) {
        LoadResult result{defaults, false};
        // SaveSettings stores defaultSettings as "0", so the reset happens once. When the write
        // fails, the defaults are still returned, with saveFailed set.
        result.saveFailed = !SaveSettings(defaults, savemask::All);
        return result;
    }
    return {record, false};
}

bool SettingsStore::SaveSettings(const Settings &s, int mask) const
{
    auto store = openStore(m_filePath);
    // A store that cannot be written is reported before any value is set.
    if (!store->isWritable())
        return false;
    // Mask 0 (savemask::All) selects every value; otherwise each bit selects one. For example, 1 |
    // 2 writes only the language and the port.
    auto wanted = [mask](int bit) { return mask == 0 || (mask & bit) != 0; };
    if (wanted(savemask::Language))
        store->setValue(QStringLiteral("language"), s.language);
    if (wanted(savemask::Port))
        store->setValue(QStringLiteral("port"), s.port);
    if (wanted(savemask::StoringType))
        store->setValue(QStringLiteral("storingtype"), QString::number(s.storingtype));
    if (wanted(savemask::ReceiveSpeed))
        store->setValue(QStringLiteral("receivespeed"), QString::number(s.receivespeed));
    if (wanted(savemask::AutoScan))
        store->setValue(QStringLiteral("autoscan"), s.autoscan);
    if (wanted(savemask::FriendlyName))
        store->setValue(QStringLiteral("friendlyname"), s.friendlyname);
    if (wanted(savemask::DefaultSettings))
        store->setValue(QStringLiteral("defaultSettings"), QStringLiteral("0"));
    // sync flushes at once, so status reflects the write to disk instead of a later implicit
    // flush.
    store->sync();
    return store->status() == QSettings::NoError;
}

QString SettingsStore::extraValue(const QString &name) const
{
    return openStore(m_filePath)->value(name).toString();
}

bool SettingsStore::setExtraValue(const QString &name, const QString &value) const
{
    auto store = openStore(m_filePath);
    if (!store->isWritable())
        return false;
    store->setValue(name, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

Language languageFromSettings(const Settings &settings)
{
    bool ok = false;
    // A language text that is not an integer, or an offset that no language has, falls back to
    // English.
    const int offset = settings.language.trimmed().toInt(&ok);
    return ok ? languageFromOffset(offset).value_or(Language::English) : Language::English;
}

} // namespace tablovane
