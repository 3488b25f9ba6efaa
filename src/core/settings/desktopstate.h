// What the desktop program remembers between runs beyond its seven stored
// settings: the recently used programs and the folder last used for each
// kind of file. It is kept in a store of its own beside the settings
// (Kolvex/Tablovane-desktop), so the settings store holds only its seven
// values.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tablovane {

class SettingsStore;

class DesktopState
{
public:
    static constexpr int kRecentCount = 5;

    // The platform's per-user store, or a file at `filePath`.
    DesktopState();
    explicit DesktopState(const QString &filePath);
    // The store that goes with a settings store: beside its file when it
    // has one, the platform's per-user store otherwise.
    static DesktopState besides(const SettingsStore &settings);

    // Recently used programs, newest first, at most five.
    QStringList recentPrograms() const;
    // Puts `path` first in the list (removing an older entry of it).
    void addRecentProgram(const QString &path);
    void removeRecentProgram(const QString &path);
    void clearRecentPrograms();

    // The folder last used for a kind of file ("program", "valuelist",
    // "transfer", ...); empty when none was used yet.
    QString lastFolder(const QString &kind) const;
    void setLastFolder(const QString &kind, const QString &folder);

    // The stand window's choices (plot design, fields, confidence ...) for
    // the transfers of one caliper program; empty when none were kept yet.
    QVariantMap standChoices(const QString &program) const;
    void setStandChoices(const QString &program, const QVariantMap &choices);

    QString location() const;

private:
    void writeRecent(const QStringList &paths);

    QString m_filePath;
};

} // namespace tablovane
