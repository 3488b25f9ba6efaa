// The schema, one step per version. A step never changes once released: a
// new version adds a step.
#include "core/archive/archiveschema.h"

#include "core/archive/archivetransaction.h"
#include "core/archive/storedmessage.h"
#include "core/i18n/stringids.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace tablovane {

namespace {

// The statements run in order, then `convert` if one is set; either failing stops the whole
// update.
struct MigrationStep
{
    QStringList statements;
    // Run after the statements: moves data into the new shape (the reason
    // when it fails, empty otherwise).
    std::function<QString(QSqlDatabase &)> convert;
};

// Versions 1 and 2 kept the conversion's message as text in the language of
// whoever stored the transfer. Version 3 keeps the message itself; a text
// that is recognised becomes the message, any other stays as it was.
QString convertLayoutTexts(QSqlDatabase &db)
{
    // Every message the conversion could refuse a transfer with.
    const QList<Message> shapes = {
        Message(Msg::VersionsIncompatible)
            .addDetail(Message(Msg::CaliperVersionLine))
            .addDetail(Message(Msg::ProgramVersionLine)),
        Message(Msg::TransferFileError),
        Message(Msg::TransferLinesChanged),
    };
    // The rows are all read first, and the result set is released before any update runs on the
    // same connection.
    struct Row
    {
        qint64 id;
        QString text;
    };
    QList<Row> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only rows with a text are read, so transfers with no layout message are never touched.
    if (!q.exec(QStringLiteral("SELECT id, layout_message FROM transfers WHERE layout_message <> ''")))
        return q.lastError().text();
    while (q.next())
        rows.append({q.value(QStringLiteral("id")).toLongLong(), q.value(QStringLiteral("layout_message")).toString()});
    // An error during iteration ends the loop like a normal end; this check tells the two apart.
    if (q.lastError().isValid())
        return q.lastError().text();
    q.finish();

    QSqlQuery update(db);
    // Prepared once and bound anew for each row, in placeholder order: the encoded message, then
    // the id.
    update.prepare(QStringLiteral("UPDATE transfers SET layout_failure = ?, layout_message = '' WHERE id = ?"));
    for (const Row &row : rows) {
        // An unrecognised text is skipped: it stays in layout_message and layout_failure keeps its
        // default ''.
        const std::optional<Message> message = recogniseMessage(row.text, shapes);
        if (!message)
            continue;
        update.addBindValue(encodeStoredMessage(*message));
        update.addBindValue(row.id);
        // The first failed update returns its reason, and bringUpToDate then returns without
        // committing.
        if (!update.exec())
            return update.lastError().text();
    }
    return QString();
}

// Fills in the dialect's column types. A version with no case gives a step with no statements and
// no conversion.
MigrationStep migrationStep(int version, const ArchiveDialect &d)
{
    switch (version) {
    case 1:
        // The UNIQUE sha256 column is what lets the same transfer stored twice be recognised.
        return {{
            QStringLiteral("CREATE TABLE transfers ("
                           " id %1,"
                           " sha256 VARCHAR(64) NOT NULL UNIQUE,"
                           " received_utc VARCHAR(32) NOT NULL,"
                           " source TEXT NOT NULL,"
                           " complete INTEGER NOT NULL,"
                           " size BIGINT NOT NULL,"
                           " version_line TEXT NOT NULL,"
                           " program TEXT NOT NULL,"
                           " batches INTEGER NOT NULL,"
                           " lots INTEGER NOT NULL,"
                           " trees INTEGER NOT NULL,"
                           " field_names TEXT NOT NULL,"
                           " first_date VARCHAR(10) NOT NULL,"
                           " last_date VARCHAR(10) NOT NULL,"
                           " laid_out INTEGER NOT NULL,"
                           " layout_message TEXT NOT NULL,"
                           " stand TEXT NOT NULL DEFAULT '',"
                           " note TEXT NOT NULL DEFAULT '',"
                           " deleted INTEGER NOT NULL DEFAULT 0)")
                .arg(d.idColumnType()),
            QStringLiteral("CREATE TABLE transfer_bytes ("
                           " transfer_id %1 PRIMARY KEY REFERENCES transfers(id) ON DELETE CASCADE,"
                           " bytes %2 NOT NULL)")
                .arg(d.referenceType(), d.blobType()),
            QStringLiteral("CREATE INDEX transfers_received ON transfers(received_utc)"),
        }, {}};
    case 2:
        // Transfers kept locally while the team archive could not be reached.
        return {{
            QStringLiteral("ALTER TABLE transfers ADD COLUMN not_yet_sent INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("CREATE INDEX transfers_not_yet_sent ON transfers(not_yet_sent)"),
        }, {}};
    case 3:
        // Why a transfer could not be laid out, as a message (string id and
        // arguments); layout_message keeps only texts of earlier versions
        // that were not recognised.
        return {{QStringLiteral("ALTER TABLE transfers ADD COLUMN layout_failure TEXT NOT NULL DEFAULT ''")},
                convertLayoutTexts};
    default:
        return {};
    }
}
// Must equal the highest version migrationStep has a case for; bringUpToDate runs every step up to
// it.
constexpr int kCurrentVersion = 3;

// A failure carries version 0; only TooNew reports a version.
ArchiveSchema::Outcome failed(const QString &reason)
{
    return {ArchiveSchema::Outcome::Kind::Failed, 0, reason};
}

} // namespace

int ArchiveSchema::currentVersion()
{
    return kCurrentVersion;
}

// Never writes. A missing table, a failed query and a table with no row all give 0.
int ArchiveSchema::storedVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next())
        return 0;
    return q.value(QStringLiteral("version")).toInt();
}

ArchiveSchema::Outcome ArchiveSchema::bringUpToDate(QSqlDatabase &db, const ArchiveDialect &dialect)
{
    QSqlQuery q(db);
    // Is this an archive of ours (or an empty database)? Read before anything is written.
    if (!q.exec(dialect.tableListQuery()))
        return dialect.sharesDatabase() ? failed(q.lastError().text())
                                        : Outcome{Outcome::Kind::NotAnArchive, 0, q.lastError().text()};
    QStringList tables;
    while (q.next())
        tables << q.value(QStringLiteral("name")).toString();
    q.finish();
    // schema_version marks the archive's own tables. Without it, "transfers" belongs to another
    // program, and so does any table in a file of the archive's own. A shared database with only
    // other programs' tables gets the archive's tables added beside them.
    const bool ours = tables.contains(QStringLiteral("schema_version"));
    if (!ours && (tables.contains(QStringLiteral("transfers")) || (!dialect.sharesDatabase() && !tables.isEmpty())))
        return {Outcome::Kind::NotAnArchive, 0, QString()};

    // Runs only after that check, so a database of another program is never changed.
    const QString unprepared = dialect.prepareForWriting(db);
    if (!unprepared.isEmpty())
        return failed(unprepared);
    ArchiveTransaction transaction(db, dialect);
    if (!transaction.active())
        return failed(transaction.error());
    // Taken before the version is read. A desktop that waited here then reads the version the
    // other desktop committed and finds nothing left to do.
    const QString unlocked = dialect.lockSchema(db);
    if (!unlocked.isEmpty())
        return failed(unlocked);

    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
        return failed(q.lastError().text());
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")))
        return failed(q.lastError().text());
    // With no row the version counts as 0 and every step from 1 runs.
    int version = 0;
    const bool hasRow = q.next();
    if (hasRow)
        version = q.value(QStringLiteral("version")).toInt();
    q.finish();
    // Returns without committing, so nothing is written to a newer archive.
    if (version > kCurrentVersion)
        return {Outcome::Kind::TooNew, version, QString()};
    if (version == kCurrentVersion)
        return transaction.commit() ? Outcome{} : failed(transaction.error());

    // Example: stored version 1 runs step 2, then step 3 with its text conversion, and records 3.
    for (int step = version + 1; step <= kCurrentVersion; ++step) {
        const MigrationStep migration = migrationStep(step, dialect);
        for (const QString &statement : migration.statements)
            if (!q.exec(statement))
                return failed(q.lastError().text());
        if (migration.convert) {
            const QString reason = migration.convert(db);
            if (!reason.isEmpty())
                return failed(reason);
        }
    }
    // UPDATE or INSERT keeps schema_version at exactly one row.
    q.prepare(hasRow ? QStringLiteral("UPDATE schema_version SET version = ?")
                     : QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
    q.addBindValue(kCurrentVersion);
    if (!q.exec())
        return failed(q.lastError().text());
    return transaction.commit() ? Outcome{} : failed(transaction.error());
}

} // namespace tablovane
