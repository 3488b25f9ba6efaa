// The seven per-user settings, kept under Kolvex/Tablovane2: the Windows
// registry key HKEY_CURRENT_USER\Software\Kolvex\Tablovane2 on Windows, the
// per-user configuration file Kolvex/Tablovane2.conf elsewhere.
#pragma once

#include "core/i18n/language.h"

#include <QString>

namespace tablovane {

struct Settings
{
    QString language = QStringLiteral("1000");
    qint16 storingtype = 10;
    qint16 receivespeed = 9600;
    QString port = QStringLiteral("1");
    QString autoscan = QStringLiteral("1");
    QString friendlyname = QStringLiteral("prolific");
    QString defaultSettings = QStringLiteral("1");
    bool operator==(const Settings &) const = default;
};

// Which values SaveSettings writes; 0 writes all seven.
namespace savemask {
inline constexpr int Language = 1, Port = 2, StoringType = 4, ReceiveSpeed = 8, AutoScan = 16,
                     FriendlyName = 32, DefaultSettings = 1024, All = 0;
}

class SettingsStore
{
public:
    // The platform's per-user store, or a settings file at `filePath`
    // (used by tests and by anyone who points the program elsewhere).
    SettingsStore();
    explicit SettingsStore(const QString &filePath);

    struct LoadResult
    {
        Settings settings;
        bool saveFailed = false; // writing restored defaults failed (Msg::SettingsSaveError is due)
    };
    // Reads the settings; restores and writes the defaults when the store
    // asks for it (defaultSettings "1", or no store yet).
    LoadResult LoadSettings() const;
    // Writes the values chosen by `mask`; false when nothing could be written.
    bool SaveSettings(const Settings &settings, int mask) const;

    QString location() const;
    // The settings file given to the constructor; empty for the platform's store.
    QString filePath() const { return m_filePath; }

    // Settings the program keeps beyond the seven, each under a name of its
    // own ("group/name"); restoring the defaults leaves them alone. An empty
    // text when the value was never stored.
    QString extraValue(const QString &name) const;
    bool setExtraValue(const QString &name, const QString &value) const;

private:
    QString m_filePath;
};

// The language named by the settings: the one whose offset is the stored
// number, English when the number is none of the ten.
Language languageFromSettings(const Settings &settings);

} // namespace tablovane
