// Recent programs and last folders over QSettings.
#include "core/settings/desktopstate.h"

#include "core/settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <memory>

namespace tablovane {

namespace {

// The whole recent list is kept as one string-list value under this key.
const QString kRecentKey = QStringLiteral("recent/programs");

// A fresh QSettings is made for every call, so each read sees what earlier calls wrote. Each write
// is flushed when the object is destroyed at the end of the call.
std::unique_ptr<QSettings> openState(const QString &filePath)
{
    // An empty path selects the platform's per-user store under fixed organization and application
    // names. Any other path is an INI file.
    if (filePath.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Kolvex"), QStringLiteral("Tablovane-desktop"));
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

QString folderKey(const QString &kind)
{
    return QStringLiteral("folders/") + kind;
}

// A program's name may hold any character; the key keeps it readable and
// free of the group separator.
QString standKey(const QString &program)
{
    // Percent-encoding turns "/" into "%2F", so a program named "A/B" gives "stand/program-A%2FB"
    // instead of opening a nested group.
    return QStringLiteral("stand/program-")
           + QString::fromLatin1(QUrl::toPercentEncoding(program));
}

} // namespace

DesktopState::DesktopState() = default;

DesktopState::DesktopState(const QString &filePath) : m_filePath(filePath) {}

DesktopState DesktopState::besides(const SettingsStore &settings)
{
    // A settings store without a file gets the platform's store.
    if (settings.filePath().isEmpty())
        return DesktopState();
    const QFileInfo file(settings.filePath());
    // The desktop file is named after the settings file, in the same folder: "/x/app.ini" gives
    // "/x/app-desktop.ini". completeBaseName drops only the last suffix.
    return DesktopState(file.dir().filePath(file.completeBaseName() + QStringLiteral("-desktop.ini")));
}

QString DesktopState::location() const
{
    return openState(m_filePath)->fileName();
}

QStringList DesktopState::recentPrograms() const
{
    // Empty entries are dropped and the list is cut to kRecentCount, so a store edited by hand
    // still yields at most five paths.
    QStringList paths = openState(m_filePath)->value(kRecentKey).toStringList();
    paths.removeAll(QString());
    while (paths.size() > kRecentCount)
        paths.removeLast();
    return paths;
}

void DesktopState::writeRecent(const QStringList &paths)
{
    auto store = openState(m_filePath);
    // An empty list removes the key instead of storing an empty value.
    if (paths.isEmpty())
        store->remove(kRecentKey);
    else
        store->setValue(kRecentKey, paths);
}

void DesktopState::addRecentProgram(const QString &path)
{
    // Paths are stored absolute and cleaned, so one program reached by different relative paths is
    // one entry. removeAll drops its older position before it goes to the front, and the oldest
    // entries past five fall off the end.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList paths = recentPrograms();
    paths.removeAll(clean);
    paths.prepend(clean);
    while (paths.size() > kRecentCount)
        paths.removeLast();
    writeRecent(paths);
}

void DesktopState::removeRecentProgram(const QString &path)
{
    QStringList paths = recentPrograms();
    // The path is compared exactly as given, without cleaning, so only an exact match with the
    // stored form is removed.
    paths.removeAll(path);
    writeRecent(paths);
}

void DesktopState::clearRecentPrograms()
{
    writeRecent({});
}

QString DesktopState::lastFolder(const QString &kind) const
{
    return openState(m_filePath)->value(folderKey(kind)).toString();
}

void DesktopState::setLastFolder(const QString &kind, const QString &folder)
{
    // The folder is cleaned before it is stored; lastFolder returns it in that form.
    openState(m_filePath)->setValue(folderKey(kind), QDir::cleanPath(folder));
}

QVariantMap DesktopState::standChoices(const QString &program) const
{
    return openState(m_filePath)->value(standKey(program)).toMap();
}

void DesktopState::setStandChoices(const QString &program, const QVariantMap &choices)
{
    openState(m_filePath)->setValue(standKey(program), choices);
}

} // namespace tablovane
