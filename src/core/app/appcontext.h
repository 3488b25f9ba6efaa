// The run's shared state: settings, the language and the program's
// directories. One instance is created at start-up and handed to every window.
#pragma once

#include "core/settings/desktopstate.h"
#include "core/i18n/language.h"
#include "core/i18n/stringids.h"
#include "core/settings/settings.h"

#include <QString>

namespace tablovane {

class StringTable;

class AppContext
{
public:
    // `programDirectory`: where the executables and their data files lie.
    // `writableDirectory`: where output.prg, input.dat, cubic.val and the
    // proposed save locations go; the program directory when it is
    // writable, else the user's data directory.
    AppContext(SettingsStore store, QString programDirectory, QString writableDirectory);

    // Start-up: reads the settings and derives the language. Returns false
    // when the restored defaults could not be written.
    bool loadSettings();

    const SettingsStore &settingsStore() const { return m_store; }
    Settings &settings() { return m_settings; }
    const Settings &settings() const { return m_settings; }
    // Writes the values chosen by the mask; false when the store cannot be written.
    bool saveSettings(int mask) const { return m_store.SaveSettings(m_settings, mask); }
    // Recent programs and last folders, kept beside the settings.
    DesktopState &desktopState() { return m_desktop; }

    Language language() const { return m_language; }
    void setLanguage(Language language) { m_language = language; }

    // Text of a string id in the current language.
    QString loadText(StringId id) const;
    const StringTable &strings() const;

    QString programDirectory() const { return m_programDirectory; }
    QString writableDirectory() const { return m_writableDirectory; }
    // A file that ships with the program (word files, templates, picture).
    QString dataFile(const QString &name) const;
    // A file the program writes (output.prg, input.dat, cubic.val).
    QString workFile(const QString &name) const;

    // Directories for a run from an executable in `executableDirectory`: the
    // program directory is the executable's own (or, for an installed copy,
    // the data folder beside it); a read-only one, and an installed data
    // folder even when it can be written, sends the writable files to the
    // user's data directory.
    static QString findProgramDirectory(const QString &executableDirectory);
    static QString findWritableDirectory(const QString &programDirectory);

private:
    SettingsStore m_store;
    DesktopState m_desktop;
    Settings m_settings;
    Language m_language = Language::English;
    QString m_programDirectory;
    QString m_writableDirectory;
};

} // namespace tablovane
