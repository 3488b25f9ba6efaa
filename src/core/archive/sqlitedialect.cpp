// SQLite: transactions and settings are statements of their own, so that a
// write lock is taken as the transaction begins (BEGIN IMMEDIATE) instead of
// at its first write, where a busy file could no longer wait for it.
#include "core/archive/sqlitedialect.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace tablovane {

namespace {
// Runs `statement`: the reason when it fails.
QString run(QSqlDatabase &db, const QString &statement)
{
    // An empty text means the statement ran. Every dialect step that returns a QString follows
    // this rule, and a non-empty text is the database's reason.
    QSqlQuery q(db);
    return q.exec(statement) ? QString() : q.lastError().text();
}
} // namespace

QString SqliteDialect::driver() const
{
    return QStringLiteral("QSQLITE");
}

void SqliteDialect::configure(QSqlDatabase &db, const ArchiveLocation &location, Access access) const
{
    // Writing opens the file by its plain path, which lets SQLite create it when it does not
    // exist. A busy lock is waited on for up to 30000 ms, that is 30 seconds.
    if (access == Access::Write) {
        db.setDatabaseName(location.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        return;
    }
    // Read access goes through a file URI so that SQLite's query parameters apply. immutable=1
    // reads with no locking and no log file; mode=ro reads with the usual locks but never writes.
    // The path is made absolute because the URI names an absolute file.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(location.path).absoluteFilePath());
    uri.setQuery(access == Access::Unlocked ? QStringLiteral("immutable=1") : QStringLiteral("mode=ro"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=30000"));
}

QString SqliteDialect::prepareForWriting(QSqlDatabase &db) const
{
    // SQLite leaves foreign keys off unless each connection turns them on.
    QString reason = run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!reason.isEmpty())
        return reason;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return q.lastError().text();
    if (!q.next() || q.value(QStringLiteral("journal_mode")).toString().toLower() != QLatin1String("wal"))
        return q.lastError().text();
    q.finish();
    // A commit is on the disk before store() returns.
    return run(db, QStringLiteral("PRAGMA synchronous = FULL"));
}

QString SqliteDialect::idColumnType() const
{
    // AUTOINCREMENT keeps SQLite from handing out again the id of a removed row.
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::referenceType() const
{
    return QStringLiteral("INTEGER");
}

QString SqliteDialect::blobType() const
{
    return QStringLiteral("BLOB");
}

QString SqliteDialect::tableListQuery() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
}

QString SqliteDialect::begin(QSqlDatabase &db) const
{
    // IMMEDIATE takes the write lock now, waiting up to the busy timeout for it, so a later write
    // inside the transaction never meets a locked file.
    return run(db, QStringLiteral("BEGIN IMMEDIATE"));
}

QString SqliteDialect::commit(QSqlDatabase &db) const
{
    return run(db, QStringLiteral("COMMIT"));
}

void SqliteDialect::rollback(QSqlDatabase &db) const
{
    run(db, QStringLiteral("ROLLBACK"));
}

QString SqliteDialect::lockSchema(QSqlDatabase &) const
{
    // BEGIN IMMEDIATE already holds the file's only write lock.
    return QString();
}

QList<ArchiveDialect::IntegrityFault> SqliteDialect::checkIntegrity(QSqlDatabase &db) const
{
    QList<IntegrityFault> faults;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // integrity_check answers a single row "ok" when the file is sound. Any other list of rows is
    // joined, one per line, into a single fault.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        faults.append({IntegrityFault::Kind::QueryFailed, q.lastError().text()});
    } else {
        QStringList report;
        while (q.next())
            report << q.value(QStringLiteral("integrity_check")).toString();
        if (report != QStringList{QStringLiteral("ok")})
            faults.append({IntegrityFault::Kind::Integrity, report.join(u'\n')});
    }
    // foreign_key_check returns one row per violation, and only the first row's table is named.
    if (!q.exec(QStringLiteral("PRAGMA foreign_key_check")))
        faults.append({IntegrityFault::Kind::QueryFailed, q.lastError().text()});
    else if (q.next())
        faults.append({IntegrityFault::Kind::Integrity,
                       QStringLiteral("foreign_key_check: %1").arg(q.value(QStringLiteral("table")).toString())});
    return faults;
}

} // namespace tablovane
