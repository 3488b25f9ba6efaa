// Where the transfer archive lives: a SQLite file on this computer or a
// PostgreSQL database shared by a team, and the archive's own settings.
#pragma once

#include <QString>
#include <optional>

namespace tablovane {

struct ArchiveLocation
{
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path; // SQLite: the database file
    // PostgreSQL: no password here. libpq finds it in its password file
    // (~/.pgpass, PGPASSFILE) or a service file (`service`).
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString service;

    static ArchiveLocation sqlite(const QString &path);
    // "sqlite:PATH" or "postgresql://USER@HOST:PORT/DATABASE" (user and port
    // optional). A URL with a password in it is refused: the program never
    // keeps one. Returns nothing, with the reason in `error`, when the URL
    // is not understood.
    static std::optional<ArchiveLocation> fromUrl(const QString &url, QString *error);
    QString toUrl() const;
    // For messages: the file, or user@host:port/database.
    QString displayName() const;
    bool isTeam() const { return kind == Kind::PostgreSQL; }

    // The user's local archive: archive.sqlite in the user's data folder.
    static QString defaultLocalPath();

    bool operator==(const ArchiveLocation &) const = default;
};

// The archive's settings, kept apart from the program's own settings store
// (Kolvex/Tablovane-archive): whether a team database is used and where.
struct ArchiveSettings
{
    bool useTeamDatabase = false;
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database = QStringLiteral("tablovane");
    QString user;
    QString service;

    ArchiveLocation teamLocation() const;
    bool operator==(const ArchiveSettings &) const = default;

    // The platform's per-user store, or the settings file at `filePath`.
    static ArchiveSettings load(const QString &filePath = QString());
    bool save(const QString &filePath = QString()) const;
};

} // namespace tablovane
