// The transfer archive on Qt SQL. What differs between SQLite and
// PostgreSQL is the dialect's; the tables and their versions are the
// schema's; every query binds its values and rows are read by column name.
#include "core/archive/transferarchive.h"

#include "core/archive/archivedialect.h"
#include "core/archive/archiveschema.h"
#include "core/archive/archivetransaction.h"
#include "core/archive/storedmessage.h"
#include "core/i18n/stringids.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <cerrno>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tablovane {

namespace {

// These are the first 16 bytes of every SQLite database file: the 15 characters plus the
// terminating zero, which sizeof includes.
constexpr char kSqliteHeader[] = "SQLite format 3";

// The select list for a whole transfer row is kept in one place, so transfer() and list() select
// the same columns that TransferColumns looks up.
const char *const kColumns =
    "id, sha256, received_utc, source, complete, size, version_line, program, batches, lots, trees, "
    "field_names, first_date, last_date, laid_out, layout_failure, layout_message, stand, note, deleted, "
    "not_yet_sent";

// Where each column of a transfer's row is in a query's result, looked up
// by name once per query.
class TransferColumns
{
public:
    // A column absent from the result gets index -1. QSqlQuery::value(-1) gives an invalid
    // QVariant, so that field reads as empty or zero.
    explicit TransferColumns(const QSqlRecord &record)
        : id(record.indexOf(QStringLiteral("id"))), sha256(record.indexOf(QStringLiteral("sha256"))),
          receivedUtc(record.indexOf(QStringLiteral("received_utc"))),
          source(record.indexOf(QStringLiteral("source"))), complete(record.indexOf(QStringLiteral("complete"))),
          size(record.indexOf(QStringLiteral("size"))), versionLine(record.indexOf(QStringLiteral("version_line"))),
          program(record.indexOf(QStringLiteral("program"))), batches(record.indexOf(QStringLiteral("batches"))),
          lots(record.indexOf(QStringLiteral("lots"))), trees(record.indexOf(QStringLiteral("trees"))),
          fieldNames(record.indexOf(QStringLiteral("field_names"))),
          firstDate(record.indexOf(QStringLiteral("first_date"))),
          lastDate(record.indexOf(QStringLiteral("last_date"))), laidOut(record.indexOf(QStringLiteral("laid_out"))),
          layoutFailure(record.indexOf(QStringLiteral("layout_failure"))),
          layoutMessage(record.indexOf(QStringLiteral("layout_message"))),
          stand(record.indexOf(QStringLiteral("stand"))), note(record.indexOf(QStringLiteral("note"))),
          deleted(record.indexOf(QStringLiteral("deleted"))), notYetSent(record.indexOf(QStringLiteral("not_yet_sent")))
    {
    }

    // The transfer on the query's current row.
    ArchivedTransfer read(const QSqlQuery &q) const
    {
        ArchivedTransfer t;
        t.id = q.value(id).toLongLong();
        t.sha256 = q.value(sha256).toString();
        // received_utc is stored as ISO text with milliseconds; a value that cannot be parsed
        // gives an invalid QDateTime.
        t.receivedUtc = QDateTime::fromString(q.value(receivedUtc).toString(), Qt::ISODateWithMs).toUTC();
        t.source = q.value(source).toString();
        // Flags are kept as integers, and any non-zero value counts as true.
        t.complete = q.value(complete).toInt() != 0;
        t.size = q.value(size).toLongLong();
        t.summary.versionLine = q.value(versionLine).toString();
        t.summary.program = q.value(program).toString();
        t.summary.batches = q.value(batches).toInt();
        t.summary.lots = q.value(lots).toInt();
        t.summary.trees = q.value(trees).toInt();
        const QString names = q.value(fieldNames).toString();
        // Splitting an empty text would give one empty name, so an empty text is taken as no
        // names.
        t.summary.fieldNames = names.isEmpty() ? QStringList() : names.split(QLatin1Char(','));
        t.summary.firstDate = QDate::fromString(q.value(firstDate).toString(), Qt::ISODate);
        t.summary.lastDate = QDate::fromString(q.value(lastDate).toString(), Qt::ISODate);
        t.summary.laidOut = q.value(laidOut).toInt() != 0;
        // layout_failure holds the encoded message. Only when it holds none is the plain text in
        // layout_message used, as a literal in whatever language it was written.
        if (const std::optional<Message> failure = decodeStoredMessage(q.value(layoutFailure).toString()))
            t.summary.failure = *failure;
        else if (const QString kept = q.value(layoutMessage).toString(); !kept.isEmpty())
            t.summary.failure = Message::literal(kept);
        t.stand = q.value(stand).toString();
        t.note = q.value(note).toString();
        t.deleted = q.value(deleted).toInt() != 0;
        t.notYetSent = q.value(notYetSent).toInt() != 0;
        return t;
    }

private:
    // These are column positions taken from each query's own record, since two queries may put the
    // same column at different places.
    int id, sha256, receivedUtc, source, complete, size, versionLine, program, batches, lots, trees, fieldNames,
        firstDate, lastDate, laidOut, layoutFailure, layoutMessage, stand, note, deleted, notYetSent;
};

// The sort choice is mapped to a fixed column name, so only these names ever reach the ORDER BY
// text.
QString columnName(TransferArchive::Column column)
{
    switch (column) {
    case TransferArchive::Column::Id: return QStringLiteral("id");
    case TransferArchive::Column::Received: return QStringLiteral("received_utc");
    case TransferArchive::Column::Source: return QStringLiteral("source");
    case TransferArchive::Column::Program: return QStringLiteral("program");
    case TransferArchive::Column::Batches: return QStringLiteral("batches");
    case TransferArchive::Column::Lots: return QStringLiteral("lots");
    case TransferArchive::Column::Trees: return QStringLiteral("trees");
    case TransferArchive::Column::Complete: return QStringLiteral("complete");
    case TransferArchive::Column::Stand: return QStringLiteral("stand");
    case TransferArchive::Column::Note: return QStringLiteral("note");
    }
    // This is reached only for a value outside the enum, and the list is then sorted by id.
    return QStringLiteral("id");
}

// A LIKE pattern that finds `text` anywhere, its own % and _ taken literally.
QString containsPattern(const QString &text)
{
    // The text is lowercased to match the LOWER(...) in whereClause. '!' is the ESCAPE character,
    // so '!', '%' and '_' are each prefixed with it: "50%_a" becomes "%50!%!_a%".
    QString escaped;
    for (QChar c : text.toLower()) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// Each connectDatabase() call takes a new, process-wide unique number for its connection name, so
// two archives, or one archive reopened, never share Qt's named connection.
std::atomic<int> g_connectionCounter{0};

// A text for a NOT NULL column: Qt binds a null QString as NULL.
QVariant text(const QString &value)
{
    // NOT NULL text columns must not receive NULL, so a null QString is replaced by an empty
    // string; any other value passes through unchanged.
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

} // namespace

// m_location here still holds its default, so the dialect starts as that kind's. open() replaces
// both together.
TransferArchive::TransferArchive(Language language)
    : m_language(language), m_dialect(ArchiveDialect::forKind(m_location.kind))
{
}

TransferArchive::~TransferArchive()
{
    close();
}

int TransferArchive::currentSchemaVersion()
{
    return ArchiveSchema::currentVersion();
}

QSqlDatabase TransferArchive::database() const
{
    // Passing false looks the named connection up without opening it. After close() the name is
    // empty and this gives an invalid database.
    return QSqlDatabase::database(m_connection, false);
}

bool TransferArchive::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

void TransferArchive::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

bool TransferArchive::fail(const Failure &failure)
{
    // Callers can return fail(...) as their false result, with the reason left in m_lastFailure
    // for whoever asks next.
    m_lastFailure = failure;
    return false;
}

Failure TransferArchive::writeBlocker(const QString &path)
{
    const QFileInfo info(path);
    // The file, and its folder where SQLite creates its log files. A check by
    // the system, not by permission bits: a read-only file system stops even
    // the administrator.
    for (const QString &target : {info.absoluteFilePath(), info.absolutePath()}) {
        if (!QFileInfo::exists(target))
            continue;
#ifdef Q_OS_WIN
        // On Windows the file's writable attribute is consulted instead.
        if (!QFileInfo(target).isWritable())
            return Failure(Msg::NoWritePermission);
#else
        // access() asks the system itself, and errno is read at once, before another call can
        // change it. A read-only file system and a permission error each get their own message;
        // any other error gets its system text.
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0) {
            const int error = errno;
            if (error == EROFS)
                return Failure(Msg::ReadOnlyFileSystem);
            if (error == EACCES || error == EPERM)
                return Failure(Msg::NoWritePermission);
            return Message::literal(qt_error_string(error));
        }
#endif
    }
    // An empty Failure means nothing stops writing. A path that does not exist yet is skipped and
    // not checked.
    return Failure();
}

bool TransferArchive::connectDatabase(bool readOnly, bool immutable)
{
    const QString name = m_location.displayName();
    // The counter is incremented before use, so the first name ends in 1.
    m_connection = QStringLiteral("tablovane-archive-%1").arg(++g_connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driver(), m_connection);
    // The database is invalid when Qt cannot load the dialect's driver. The handle is dropped
    // before close() removes the connection.
    if (!db.isValid()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        close();
        return fail(Failure(Msg::CannotOpenArchive, {name, reason}));
    }
    using Access = ArchiveDialect::Access;
    // A writable open uses Write. A read-only open uses immutable to choose between SQLite's
    // lock-free read (Unlocked) and the locked read (ReadOnly).
    m_dialect->configure(db, m_location, !readOnly ? Access::Write : immutable ? Access::Unlocked : Access::ReadOnly);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        close();
        return fail(Failure(Msg::CannotOpenArchive, {name, reason}));
    }
    return true;
}

// This inspects a SQLite file that was opened for reading, without changing it. It tells a sound
// or empty archive apart from a damaged one, another program's database, or an archive of a newer
// version.
TransferArchive::Soundness TransferArchive::damage(bool *empty, Failure *reason)
{
    *empty = false;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    auto damaged = [&](Failure why) {
        *reason = std::move(why);
        return Soundness::Damaged;
    };
    auto queryFailed = [&]() { return damaged(Message::literal(q.lastError().text())); };
    // quick_check(5) stops after five faults. A sound file answers exactly one row, "ok".
    if (!q.exec(QStringLiteral("PRAGMA quick_check(5)")))
        return queryFailed();
    QStringList report;
    while (q.next())
        report << q.value(QStringLiteral("quick_check")).toString();
    // An error while stepping through the rows also ends the check as damage.
    if (q.lastError().isValid())
        return queryFailed();
    if (report != QStringList{QStringLiteral("ok")}) {
        // The first fault is enough for the message; archive check lists them all.
        QString first = report.value(0);
        // A row can hold several lines, so all rows are split into lines, and the first line not
        // starting with "***" becomes the message.
        const QStringList lines = report.join(u'\n').split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            if (!line.startsWith(QLatin1String("***"))) {
                first = line;
                break;
            }
        return damaged(Failure(Msg::IntegrityFault, {first}));
    }

    QStringList tables;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return queryFailed();
    while (q.next())
        tables << q.value(QStringLiteral("name")).toString();
    // A file with no tables at all counts as sound and empty. The schema is created later, but
    // only if the file can be written.
    if (tables.isEmpty()) {
        *empty = true;
        return Soundness::Sound;
    }
    // Another program's database: no detail, it is simply not ours.
    if (!tables.contains(QStringLiteral("schema_version")))
        return Soundness::Foreign;
    QList<int> versions;
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")))
        return queryFailed();
    while (q.next())
        versions << q.value(QStringLiteral("version")).toInt();
    // Anything other than exactly one version row reads as version 0, which the check below
    // rejects.
    const int version = versions.size() == 1 ? versions.first() : 0;
    const int current = ArchiveSchema::currentVersion();
    // A version newer than the current one is left sound here, so the caller can report it by its
    // version number instead of as damage.
    if (version > current)
        return Soundness::Sound; // open() says the archive is too new
    // Versions from 1 up to the current one need both tables. For example, two version rows give
    // 0, which is reported against the current version.
    if (version < 1
        || !(tables.contains(QStringLiteral("transfers")) && tables.contains(QStringLiteral("transfer_bytes"))))
        return damaged(Failure(Msg::SchemaMismatch, {QString::number(version), QString::number(current)}));
    return Soundness::Sound;
}

bool TransferArchive::failReadOnly()
{
    // m_readOnly holds why this archive cannot be written; openExistingSqlite sets it.
    return fail(m_readOnly);
}

bool TransferArchive::open(const ArchiveLocation &location, Purpose purpose)
{
    // Reopening first drops any connection, then clears the last failure and the read-only reason
    // left from the previous location.
    close();
    m_location = location;
    // The dialect must follow the new kind before any connection is made.
    m_dialect = ArchiveDialect::forKind(location.kind);
    m_lastFailure = Failure();
    m_readOnly = Failure();
    const QString name = location.displayName();
    const bool sqlite = location.kind == ArchiveLocation::Kind::SQLite;

    if (sqlite) {
        // A file that is not a SQLite database is never handed to SQLite,
        // which could otherwise start writing into it.
        const QFileInfo info(location.path);
        if (info.exists()) {
            if (!info.isFile())
                return fail(Failure(Msg::NotAnArchive, {name}));
            // A zero-length file is treated like a missing one: it goes straight to the writing
            // path, where SQLite makes a new database in it.
            if (info.size() > 0) {
                QFile file(location.path);
                if (!file.open(QIODevice::ReadOnly))
                    return fail(Failure(Msg::CannotOpenArchive, {name, file.errorString()}));
                const QByteArray header = file.read(16);
                // The whole 16-byte header is compared, zero included. A shorter file returns
                // fewer bytes and fails the comparison as well.
                if (header != QByteArray(kSqliteHeader, sizeof kSqliteHeader))
                    return fail(Failure(Msg::NotAnArchive, {name}));
                file.close();
                return openExistingSqlite(purpose);
            }
        } else if (!QDir().mkpath(info.absolutePath())) {
            return fail(Failure(Msg::CannotOpenArchive, {name})
                            .addArg(Failure(Msg::FolderNotCreated, {QDir::toNativeSeparators(info.absolutePath())})));
        }
    }
    // This line is reached for a new or empty SQLite file and for every PostgreSQL location.
    // migrate() then creates or updates the schema.
    return connectForWriting();
}

bool TransferArchive::connectForWriting()
{
    // A connection whose schema cannot be brought up to date is closed, so isOpen() is false after
    // any failure here.
    if (!connectDatabase(false, false))
        return false;
    if (!migrate()) {
        close();
        return false;
    }
    return true;
}

bool TransferArchive::openExistingSqlite(Purpose purpose)
{
    const QString name = m_location.displayName();
    // Write access is checked first. It decides below between reopening the file for writing and
    // keeping it open read-only.
    const Failure blocker = writeBlocker(m_location.path);
    // Looked at without a lock or a log file of its own unless another
    // connection has changes in the write-ahead log that the file itself
    // does not hold yet.
    const QFileInfo wal(m_location.path + QStringLiteral("-wal"));
    // A missing or empty -wal file means the main file holds every change, so the file can be
    // opened immutable.
    const bool immutable = !(wal.exists() && wal.size() > 0);
    if (!connectDatabase(true, immutable))
        return false;
    // For a check, the file is only opened read-only and is never inspected for damage or
    // migrated, so even a damaged or outdated archive can be examined.
    if (purpose == Purpose::Check) {
        // A file SQLite cannot read at all has nothing to check.
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
            const QString reason = q.lastError().text();
            // The query is released before close(), so no statement is still using the connection
            // being removed.
            q = QSqlQuery();
            close();
            return fail(Failure(Msg::NotAnArchive, {name}).addDetail(Message::literal(reason)));
        }
        // Setting m_readOnly makes store(), the column updates and emptyDeleted() refuse to write
        // while the archive is open for a check.
        m_readOnly = Failure(Msg::ArchiveReadOnly, {name}).addArg(Failure(Msg::OpenForCheck));
        return true;
    }
    bool empty = false;
    Failure fault;
    const Soundness soundness = damage(&empty, &fault);
    // Damaged and foreign files both fail as NotAnArchive; only damage adds its reason as a
    // detail.
    if (soundness != Soundness::Sound) {
        close();
        Failure notAnArchive(Msg::NotAnArchive, {name});
        if (soundness == Soundness::Damaged)
            notAnArchive.addDetail(fault);
        return fail(notAnArchive);
    }
    if (!blocker.isEmpty()) {
        // Sound, but it cannot be written: it is read as it is.
        if (empty || schemaVersion() != ArchiveSchema::currentVersion()) {
            close();
            return fail(Failure(Msg::CannotOpenArchive, {name}).addArg(blocker));
        }
        m_readOnly = Failure(Msg::ArchiveReadOnly, {name}).addArg(blocker);
        return true;
    }
    // The file is sound and writable, so the read-only inspection connection is replaced by a
    // writing one, which then migrates.
    close();
    return connectForWriting();
}

bool TransferArchive::migrate()
{
    QSqlDatabase db = database();
    // bringUpToDate creates or upgrades the tables. Each kind of outcome is turned into a failure
    // that names this archive.
    const ArchiveSchema::Outcome outcome = ArchiveSchema::bringUpToDate(db, *m_dialect);
    const QString name = m_location.displayName();
    switch (outcome.kind) {
    case ArchiveSchema::Outcome::Kind::UpToDate: return true;
    case ArchiveSchema::Outcome::Kind::NotAnArchive: {
        Failure notAnArchive(Msg::NotAnArchive, {name});
        if (!outcome.reason.isEmpty())
            notAnArchive.addDetail(Message::literal(outcome.reason));
        return fail(notAnArchive);
    }
    case ArchiveSchema::Outcome::Kind::TooNew:
        return fail(Failure(Msg::ArchiveTooNew, {name, QString::number(outcome.version),
                                                 QString::number(ArchiveSchema::currentVersion())}));
    case ArchiveSchema::Outcome::Kind::Failed: break;
    }
    // A failed migration reports the database's reason as a query failure.
    return failQuery(outcome.reason);
}

int TransferArchive::schemaVersion()
{
    QSqlDatabase db = database();
    return ArchiveSchema::storedVersion(db);
}

ArchiveStoreResult TransferArchive::store(const IncomingTransfer &transfer, bool notYetSent)
{
    // The summary is computed from the bytes, in this archive's language.
    return store(transfer, summarizeTransfer(transfer.bytes, m_language), notYetSent);
}

ArchiveStoreResult TransferArchive::store(const IncomingTransfer &transfer, const TransferSummary &summary,
                                          bool notYetSent)
{
    ArchiveStoreResult result;
    const QString name = m_location.displayName();
    // A closed archive reports the reason it last failed, nested inside the store failure.
    if (!isOpen()) {
        result.failure = Failure(Msg::ArchiveStoreFailed, {name}).addArg(m_lastFailure);
        return result;
    }
    if (isReadOnly()) {
        result.failure = m_readOnly;
        m_lastFailure = result.failure;
        return result;
    }
    // The lowercase hex SHA-256 of the bytes identifies a transfer. The conflict target below
    // relies on sha256 being unique, so a second copy of the same bytes becomes a duplicate.
    const QString sha256 =
        QString::fromLatin1(QCryptographicHash::hash(transfer.bytes, QCryptographicHash::Sha256).toHex());
    QSqlDatabase db = database();
    QSqlQuery q(db);
    // Every failure discards the partly filled result and records the reason. The transaction's
    // destructor then rolls back whatever had been written.
    auto failWith = [&](const QString &reason) {
        result = ArchiveStoreResult();
        result.failure = Failure(Msg::ArchiveStoreFailed, {name, reason});
        m_lastFailure = result.failure;
        return result;
    };

    // The insert of the row and of its bytes, or the restore of a deleted row, happen together or
    // not at all.
    ArchiveTransaction transaction(db, *m_dialect);
    if (!transaction.active())
        return failWith(transaction.error());
    // ON CONFLICT ... DO NOTHING RETURNING id yields a row only when the insert happened. A known
    // hash yields no row, which the branch below reads as a duplicate.
    q.prepare(QStringLiteral(
        "INSERT INTO transfers (sha256, received_utc, source, complete, size, version_line, program, batches,"
        " lots, trees, field_names, first_date, last_date, laid_out, layout_failure, layout_message, not_yet_sent)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (sha256) DO NOTHING RETURNING id"));
    q.addBindValue(sha256);
    // The time is stored as UTC ISO text with milliseconds, which TransferColumns::read parses
    // back.
    q.addBindValue(transfer.receivedUtc.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(text(transfer.source));
    q.addBindValue(transfer.complete ? 1 : 0);
    q.addBindValue(qint64(transfer.bytes.size()));
    q.addBindValue(text(summary.versionLine));
    q.addBindValue(text(summary.program));
    q.addBindValue(summary.batches);
    q.addBindValue(summary.lots);
    q.addBindValue(summary.trees);
    // Field names are joined with commas, and read() splits them again.
    q.addBindValue(text(summary.fieldNames.join(QLatin1Char(','))));
    q.addBindValue(text(summary.firstDate.isValid() ? summary.firstDate.toString(Qt::ISODate) : QString()));
    q.addBindValue(text(summary.lastDate.isValid() ? summary.lastDate.toString(Qt::ISODate) : QString()));
    q.addBindValue(summary.laidOut ? 1 : 0);
    // The reason as a value; a text only when an earlier version kept one
    // that could not be recognised (a transfer on its way to the team).
    const bool keptText = summary.failure.isLiteral();
    // Exactly one of the two columns is filled: layout_failure with the encoded message, or
    // layout_message with a literal's text. The other column gets an empty string.
    q.addBindValue(text(keptText ? QString() : encodeStoredMessage(summary.failure)));
    q.addBindValue(text(keptText ? summary.failure.literalText() : QString()));
    q.addBindValue(notYetSent ? 1 : 0);
    if (!q.exec())
        return failWith(q.lastError().text());
    // A returned id means a new row, and its bytes go into transfer_bytes under that id in the
    // same transaction.
    if (q.next()) {
        result.status = ArchiveStoreResult::Status::Stored;
        result.id = q.value(QStringLiteral("id")).toLongLong();
        // The RETURNING result is finished before another statement runs on the connection.
        q.finish();
        QSqlQuery bytes(db);
        bytes.prepare(QStringLiteral("INSERT INTO transfer_bytes (transfer_id, bytes) VALUES (?, ?)"));
        bytes.addBindValue(result.id);
        // A null byte array would bind as NULL, so it is stored as an empty blob instead.
        bytes.addBindValue(transfer.bytes.isNull() ? QByteArray("") : transfer.bytes);
        if (!bytes.exec())
            return failWith(bytes.lastError().text());
    } else {
        q.finish();
        QSqlQuery known(db);
        known.prepare(QStringLiteral("SELECT id, deleted FROM transfers WHERE sha256 = ?"));
        known.addBindValue(sha256);
        // The row that caused the conflict must exist; if it is not found, that is a failure
        // carrying whatever error the query has.
        if (!known.exec() || !known.next())
            return failWith(known.lastError().text());
        result.status = ArchiveStoreResult::Status::Duplicate;
        result.id = known.value(QStringLiteral("id")).toLongLong();
        const bool wasDeleted = known.value(QStringLiteral("deleted")).toInt() != 0;
        known.finish();
        // The same bytes came in again: a deleted copy is wanted after all,
        // and must not be emptied away with the deleted ones.
        if (wasDeleted) {
            QSqlQuery restore(db);
            restore.prepare(QStringLiteral("UPDATE transfers SET deleted = 0 WHERE id = ?"));
            restore.addBindValue(result.id);
            if (!restore.exec())
                return failWith(restore.lastError().text());
            result.restored = true;
        }
    }
    // A failed commit has already rolled back, so nothing from this call remains in the archive.
    if (!transaction.commit())
        return failWith(transaction.error());
    return result;
}

std::optional<ArchivedTransfer> TransferArchive::transfer(qint64 id)
{
    QSqlQuery q(database());
    // selectById leaves the query positioned on the row, or records why it could not.
    if (!selectById(q, QStringLiteral("SELECT %1 FROM transfers WHERE id = ?").arg(QLatin1String(kColumns)), id))
        return std::nullopt;
    return TransferColumns(q.record()).read(q);
}

bool TransferArchive::selectById(QSqlQuery &q, const QString &sql, qint64 id)
{
    q.prepare(sql);
    q.addBindValue(id);
    if (!q.exec())
        return failQuery(q.lastError().text());
    // No row at all is reported as NoSuchTransfer, which is distinct from a query that failed.
    if (!q.next())
        return fail(Failure(Msg::NoSuchTransfer, {QString::number(id)}));
    return true;
}

std::optional<QByteArray> TransferArchive::rawBytes(qint64 id)
{
    QSqlQuery q(database());
    if (!selectById(q,
                    QStringLiteral("SELECT b.bytes, t.sha256 FROM transfer_bytes b"
                                   " JOIN transfers t ON t.id = b.transfer_id WHERE b.transfer_id = ?"),
                    id))
        return std::nullopt;
    QByteArray bytes = q.value(QStringLiteral("bytes")).toByteArray();
    // A NULL or empty blob becomes a non-null empty array, so its hash is computed and compared
    // like any other.
    if (bytes.isNull())
        bytes = QByteArray("");
    // Changed bytes are never handed on as the transfer that came in.
    const QString sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // Bytes whose hash no longer matches the hash stored when they came in are refused as damaged,
    // naming the transfer and the archive.
    if (sha256 != q.value(QStringLiteral("sha256")).toString()) {
        fail(Failure(Msg::TransferDamaged, {QString::number(id), m_location.displayName()}));
        return std::nullopt;
    }
    return bytes;
}

namespace {
// The WHERE clause of a list query and the values it binds.
QString whereClause(const TransferArchive::ListQuery &query, QVariantList *binds)
{
    QStringList conditions;
    // Hide keeps only transfers that are not deleted, Only keeps just the deleted ones, and
    // Include keeps both.
    switch (query.deleted) {
    case TransferArchive::Deleted::Hide: conditions << QStringLiteral("deleted = 0"); break;
    case TransferArchive::Deleted::Only: conditions << QStringLiteral("deleted <> 0"); break;
    case TransferArchive::Deleted::Include: break;
    }
    // A filter made only of spaces filters nothing.
    const QString filter = query.filter.trimmed();
    if (!filter.isEmpty()) {
        // One pattern is searched for in stand, note, program and source, so the same pattern is
        // bound four times.
        conditions << QStringLiteral("(LOWER(stand) LIKE ? ESCAPE '!' OR LOWER(note) LIKE ? ESCAPE '!'"
                                     " OR LOWER(program) LIKE ? ESCAPE '!' OR LOWER(source) LIKE ? ESCAPE '!')");
        const QString pattern = containsPattern(filter);
        for (int i = 0; i < 4; ++i)
            binds->append(pattern);
    }
    // The conditions are joined with AND; with no conditions there is no WHERE at all.
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}
} // namespace

QList<ArchivedTransfer> TransferArchive::list(const ListQuery &query)
{
    QList<ArchivedTransfer> rows;
    QVariantList binds;
    // id is the second sort key, in the same direction, so rows with equal values keep one fixed
    // order across pages.
    const QString direction = query.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    QString sql = QStringLiteral("SELECT %1 FROM transfers%2 ORDER BY %3 %4, id %4")
                      .arg(QLatin1String(kColumns), whereClause(query, &binds), columnName(query.sortColumn),
                           direction);
    // A negative limit returns all rows, and a negative offset is taken as 0. These values are
    // bound after the WHERE values, matching the order of the placeholders.
    if (query.limit >= 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        binds << query.limit << qMax(0, query.offset);
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &value : binds)
        q.addBindValue(value);
    // A failed query returns an empty list; m_lastFailure tells it apart from a query that found
    // no matches.
    if (!q.exec()) {
        failQuery(q.lastError().text());
        return rows;
    }
    // Column positions are looked up once for the whole result.
    const TransferColumns columns(q.record());
    while (q.next())
        rows.append(columns.read(q));
    return rows;
}

Result<qint64> TransferArchive::count(const ListQuery &query)
{
    QVariantList binds;
    QSqlQuery q(database());
    // This uses the same WHERE as list() but no ORDER BY or LIMIT, so it counts every match.
    q.prepare(QStringLiteral("SELECT COUNT(*) AS found FROM transfers%1").arg(whereClause(query, &binds)));
    for (const QVariant &value : binds)
        q.addBindValue(value);
    if (!q.exec() || !q.next()) {
        // On failure the Result carries the failure itself, taken from m_lastFailure.
        fail(queryFailure(q.lastError().text()));
        return m_lastFailure;
    }
    return q.value(QStringLiteral("found")).toLongLong();
}

Failure TransferArchive::queryFailure(const QString &reason) const
{
    return Failure(Msg::ArchiveQueryFailed, {m_location.displayName(), reason});
}

bool TransferArchive::failQuery(const QString &reason)
{
    return fail(queryFailure(reason));
}

int TransferArchive::updateColumn(qint64 id, const char *column, const QVariant &value)
{
    // The update is refused while the archive is read-only. The result is -1 on failure, otherwise
    // the number of rows changed, which is 0 when no transfer has that id.
    if (isReadOnly()) {
        failReadOnly();
        return -1;
    }
    QSqlQuery q(database());
    // column comes only from the fixed names the setters pass, while the value itself is bound.
    q.prepare(QStringLiteral("UPDATE transfers SET %1 = ? WHERE id = ?").arg(QLatin1String(column)));
    q.addBindValue(value);
    q.addBindValue(id);
    if (!q.exec()) {
        failQuery(q.lastError().text());
        return -1;
    }
    return q.numRowsAffected();
}

bool TransferArchive::updateExisting(qint64 id, const char *column, const QVariant &value)
{
    const int rows = updateColumn(id, column, value);
    if (rows < 0)
        return false;
    // Zero rows changed means the id is unknown, which is reported as NoSuchTransfer.
    if (rows < 1)
        return fail(Failure(Msg::NoSuchTransfer, {QString::number(id)}));
    return true;
}

bool TransferArchive::setStand(qint64 id, const QString &stand)
{
    // stand and note are stored as text through text(), so a null text is stored as an empty
    // string.
    return updateExisting(id, "stand", text(stand));
}

bool TransferArchive::setNote(qint64 id, const QString &note)
{
    return updateExisting(id, "note", text(note));
}

bool TransferArchive::setDeleted(qint64 id, bool deleted)
{
    return updateExisting(id, "deleted", deleted ? 1 : 0);
}

bool TransferArchive::setNotYetSent(qint64 id, bool notYetSent)
{
    // A transfer gone meanwhile is no failure worth a message here.
    return updateColumn(id, "not_yet_sent", notYetSent ? 1 : 0) == 1;
}

Result<QList<qint64>> TransferArchive::notYetSent()
{
    QList<qint64> ids;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // The oldest id comes first, so waiting transfers are sent in the order they were kept.
    const bool read = q.exec(QStringLiteral("SELECT id FROM transfers WHERE not_yet_sent <> 0 ORDER BY id"));
    // Rows are read only when the query ran; an error while stepping through them is checked after
    // the loop.
    while (read && q.next())
        ids.append(q.value(QStringLiteral("id")).toLongLong());
    if (!read || q.lastError().isValid()) {
        fail(queryFailure(q.lastError().text()));
        return m_lastFailure;
    }
    return ids;
}

int TransferArchive::emptyDeleted()
{
    if (isReadOnly()) {
        failReadOnly();
        return -1;
    }
    QSqlDatabase db = database();
    QSqlQuery q(db);
    ArchiveTransaction transaction(db, *m_dialect);
    if (!transaction.active()) {
        failQuery(transaction.error());
        return -1;
    }
    // The bytes are deleted first, while the transfer rows still mark which ones are deleted. Both
    // statements run in one transaction, so a failure removes neither.
    if (!q.exec(QStringLiteral(
            "DELETE FROM transfer_bytes WHERE transfer_id IN (SELECT id FROM transfers WHERE deleted <> 0)"))
        || !q.exec(QStringLiteral("DELETE FROM transfers WHERE deleted <> 0"))) {
        failQuery(q.lastError().text());
        return -1;
    }
    // The count comes from the second statement: it is the number of transfers removed, not the
    // number of byte rows.
    const int removed = q.numRowsAffected();
    if (!transaction.commit()) {
        failQuery(transaction.error());
        return -1;
    }
    return removed;
}

bool TransferArchive::answers()
{
    // A closed archive never answers. An open one answers only when a trivial query returns a row,
    // so a connection dropped by a restarted server shows as false.
    if (!isOpen())
        return false;
    QSqlQuery q(database());
    return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

ArchiveCheckResult TransferArchive::check()
{
    ArchiveCheckResult result;
    QSqlDatabase db = database();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    auto fault = [&](const Message &found) { result.faults << Failure(Msg::CheckFault).addArg(found); };
    auto queryFault = [&]() { fault(Message::literal(q.lastError().text())); };
    // The dialect's own report comes first: integrity faults are wrapped in IntegrityFault, and
    // failed check queries keep the database's text.
    for (const ArchiveDialect::IntegrityFault &found : m_dialect->checkIntegrity(db))
        fault(found.kind == ArchiveDialect::IntegrityFault::Kind::Integrity ? Message(Msg::IntegrityFault, {found.text})
                                                                            : Message::literal(found.text));
    // Exactly one version row: two would leave the version to chance.
    int version = 0;
    // COUNT and MAX are read together. version stays 0 unless there is exactly one row, and 0 is
    // then reported as a mismatch.
    if (q.exec(QStringLiteral("SELECT COUNT(*) AS versions, MAX(version) AS version FROM schema_version"))
        && q.next() && q.value(QStringLiteral("versions")).toInt() == 1)
        version = q.value(QStringLiteral("version")).toInt();
    const int current = ArchiveSchema::currentVersion();
    if (version != current)
        fault(Message(Msg::SchemaMismatch, {QString::number(version), QString::number(current)}));

    // The LEFT JOIN keeps transfers that have no bytes row. Their bytes column reads NULL, and
    // each such transfer is reported as BytesMissing.
    if (!q.exec(QStringLiteral("SELECT t.id, t.sha256, t.size, b.bytes FROM transfers t"
                               " LEFT JOIN transfer_bytes b ON b.transfer_id = t.id ORDER BY t.id"))) {
        queryFault();
    } else {
        while (q.next()) {
            ++result.transfers;
            const qint64 id = q.value(QStringLiteral("id")).toLongLong();
            const QVariant stored = q.value(QStringLiteral("bytes"));
            if (stored.isNull()) {
                fault(Message(Msg::BytesMissing, {QString::number(id)}));
                continue;
            }
            const QByteArray bytes = stored.toByteArray();
            const QString sha =
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            // Both the hash and the stored size must agree with the bytes; if either is off, the
            // transfer is reported as HashMismatch.
            if (sha != q.value(QStringLiteral("sha256")).toString()
                || bytes.size() != q.value(QStringLiteral("size")).toLongLong())
                fault(Message(Msg::HashMismatch, {QString::number(id)}));
        }
        // An error while stepping through the rows adds a fault, and the rows read until then
        // still count.
        if (q.lastError().isValid())
            queryFault();
    }
    // ok is true only when no fault of any kind was found, and transfers counts every row that was
    // read.
    result.ok = result.faults.isEmpty();
    return result;
}

} // namespace tablovane
