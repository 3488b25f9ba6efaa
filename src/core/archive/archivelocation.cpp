// Archive locations, their URLs and the archive's settings.
#include "core/archive/archivelocation.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace tablovane {

// Sets only the kind and the path; host, port, database, user and service keep their defaults, so
// two locations for the same file compare equal.
ArchiveLocation ArchiveLocation::sqlite(const QString &path)
{
    ArchiveLocation location;
    location.kind = Kind::SQLite;
    location.path = path;
    return location;
}

std::optional<ArchiveLocation> ArchiveLocation::fromUrl(const QString &url, QString *error)
{
    // The prefix is matched in any case and everything after its seven characters is taken as the
    // path, unparsed: "SQLite:/data/archive.sqlite" gives "/data/archive.sqlite".
    if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        const QString path = url.mid(7);
        // `error` is written on every refusal, so callers must pass a non-null pointer.
        if (path.isEmpty()) {
            *error = QStringLiteral("sqlite: needs the path of the archive file");
            return std::nullopt;
        }
        return sqlite(path);
    }
    // Strict mode makes a URL with characters QUrl would otherwise repair invalid, and so refused
    // below.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // Both "postgresql" and "postgres" are accepted, compared after lowercasing.
    if (!parsed.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        *error = QStringLiteral("the database must be sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
        return std::nullopt;
    }
    // Refused even when everything else is well formed, so no password ever reaches an
    // ArchiveLocation.
    if (!parsed.password().isEmpty()) {
        *error = QStringLiteral("a password does not belong in the URL; put it in the libpq password file (~/.pgpass)");
        return std::nullopt;
    }
    ArchiveLocation location;
    location.kind = Kind::PostgreSQL;
    location.host = parsed.host();
    // A URL without a port gets 5432.
    location.port = parsed.port(5432);
    location.user = parsed.userName();
    // The path keeps its leading slash, which mid(1) drops: "/tablovane" gives "tablovane", and
    // "/a/b" gives "a/b", which the slash check below refuses.
    location.database = parsed.path().mid(1);
    // An empty user is allowed; only host and database are required.
    if (location.host.isEmpty() || location.database.isEmpty() || location.database.contains(QLatin1Char('/'))) {
        *error = QStringLiteral("the database URL needs a host and a database: postgresql://USER@HOST:PORT/DATABASE");
        return std::nullopt;
    }
    return location;
}

QString ArchiveLocation::toUrl() const
{
    // The service is not part of either URL form, so a location read back from toUrl() has an
    // empty service.
    if (kind == Kind::SQLite)
        return QStringLiteral("sqlite:") + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

QString ArchiveLocation::displayName() const
{
    // A file location shows only its path; the PostgreSQL fields are not used.
    if (kind == Kind::SQLite)
        return QDir::toNativeSeparators(path);
    // A service name hides host, port and database, since those then come from the service file.
    if (!service.isEmpty())
        return QStringLiteral("service=%1").arg(service);
    // The first arg() fills both %1 and %2: user "field", host "db", port 5432 and database
    // "tablovane" give "field@db:5432/tablovane"; without a user, "db:5432/tablovane".
    return QStringLiteral("%1%2:%3/%4")
        .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), host)
        .arg(port)
        .arg(database);
}

QString ArchiveLocation::defaultLocalPath()
{
    // The fallback below is used when Qt reports no writable data location.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral(".local/share/Kolvex/Tablovane"));
    return QDir(dir).filePath(QStringLiteral("archive.sqlite"));
}

// Built whether or not useTeamDatabase is set; the caller decides whether the team location is
// used.
ArchiveLocation ArchiveSettings::teamLocation() const
{
    ArchiveLocation location;
    location.kind = ArchiveLocation::Kind::PostgreSQL;
    location.host = host;
    location.port = port;
    location.database = database;
    location.user = user;
    location.service = service;
    return location;
}

namespace {
// With no path, the platform's native per-user store under organisation "Kolvex" and application
// "Tablovane-archive" is used. With a path, an INI file at that path is used.
std::unique_ptr<QSettings> openStore(const QString &filePath)
{
    if (!filePath.isEmpty())
        return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvex"),
                                       QStringLiteral("Tablovane-archive"));
}
} // namespace

ArchiveSettings ArchiveSettings::load(const QString &filePath)
{
    const auto store = openStore(filePath);
    ArchiveSettings settings;
    // Each missing key falls back to the default of a fresh ArchiveSettings.
    settings.useTeamDatabase = store->value(QStringLiteral("teamDatabase"), false).toBool();
    settings.host = store->value(QStringLiteral("teamHost"), settings.host).toString();
    bool ok = false;
    // A port is taken only when it converts to a number from 1 to 65535; "70000" or "abc" leaves
    // 5432.
    const int port = store->value(QStringLiteral("teamPort"), settings.port).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        settings.port = port;
    settings.database = store->value(QStringLiteral("teamDatabaseName"), settings.database).toString();
    settings.user = store->value(QStringLiteral("teamUser"), settings.user).toString();
    settings.service = store->value(QStringLiteral("teamService"), settings.service).toString();
    return settings;
}

bool ArchiveSettings::save(const QString &filePath) const
{
    const auto store = openStore(filePath);
    store->setValue(QStringLiteral("teamDatabase"), useTeamDatabase);
    store->setValue(QStringLiteral("teamHost"), host);
    store->setValue(QStringLiteral("teamPort"), port);
    store->setValue(QStringLiteral("teamDatabaseName"), database);
    store->setValue(QStringLiteral("teamUser"), user);
    store->setValue(QStringLiteral("teamService"), service);
    // sync() writes at once so that status() can report a failed write.
    store->sync();
    return store->status() == QSettings::NoError;
}

} // namespace tablovane
