// Shared state of one run.
#include "core/app/appcontext.h"

#include "core/i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tablovane {

// m_desktop is built from m_store after the move, which requires m_store to be declared before
// m_desktop in the class.
AppContext::AppContext(SettingsStore store, QString programDirectory, QString writableDirectory)
    : m_store(std::move(store)),
      m_desktop(DesktopState::besides(m_store)),
      m_programDirectory(std::move(programDirectory)),
      m_writableDirectory(std::move(writableDirectory))
{
}

bool AppContext::loadSettings()
{
    const SettingsStore::LoadResult loaded = m_store.LoadSettings();
    m_settings = loaded.settings;
    m_language = languageFromSettings(m_settings);
    // Returns false only when the store reports that saving failed. The loaded settings, and the
    // language derived from them, are taken over either way.
    return !loaded.saveFailed;
}

QString AppContext::loadText(StringId id) const
{
    return StringTable::builtIn().text(m_language, id);
}

const StringTable &AppContext::strings() const
{
    return StringTable::builtIn();
}

QString AppContext::dataFile(const QString &name) const
{
    return QDir(m_programDirectory).filePath(name);
}

QString AppContext::workFile(const QString &name) const
{
    return QDir(m_writableDirectory).filePath(name);
}

QString AppContext::findProgramDirectory(const QString &executableDirectory)
{
    // An installed copy keeps its data in <prefix>/share/tablovane beside <prefix>/bin.
    const QDir exe(executableDirectory);
    // The executable's own directory is used when it holds InterpreterWords.txt. Otherwise
    // ../share/tablovane beside it is tried, e.g. /usr/bin gives /usr/share/tablovane. When
    // neither holds the file, the executable's directory is returned anyway.
    if (QFileInfo::exists(exe.filePath(QStringLiteral("InterpreterWords.txt"))))
        return exe.absolutePath();
    const QString shared = QDir::cleanPath(exe.filePath(QStringLiteral("../share/tablovane")));
    if (QFileInfo::exists(QDir(shared).filePath(QStringLiteral("InterpreterWords.txt"))))
        return shared;
    return exe.absolutePath();
}

QString AppContext::findWritableDirectory(const QString &programDirectory)
{
    // The data folder of an installed copy (<prefix>/share/tablovane) is
    // never written, not even by root: it holds what the package put there.
    const bool installedData =
        QDir::cleanPath(QDir(programDirectory).absolutePath()).endsWith(QLatin1String("/share/tablovane"));
    // The probe is opened only outside installed data, and QTemporaryFile deletes it when it goes
    // out of scope. For example, /usr/share/tablovane skips the probe and falls through to the
    // per-user location.
    QTemporaryFile probe(QDir(programDirectory).filePath(QStringLiteral(".write-test-XXXXXX")));
    if (!installedData && probe.open())
        return programDirectory;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When the platform gives no data location, a folder under the home directory is used, and it
    // is created when absent.
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral(".local/share/tablovane"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace tablovane
