// What the archive's two databases do differently: how a connection is
// made and set up, how a write transaction starts and ends, how schema
// changes of several desktops are kept apart, how the tables are listed and
// what checks the database itself can run. TransferArchive, the schema and
// the transaction speak to a database only through this interface.
#pragma once

#include "core/archive/archivelocation.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace tablovane {

class ArchiveDialect
{
public:
    // Write: the archive as the program works with it. ReadOnly: an existing
    // file looked at without writing. Unlocked: the same without any lock
    // or log file of the database's own.
    enum class Access { Write, ReadOnly, Unlocked };

    // A fault the database's own check found, or the reason the check
    // query itself failed.
    struct IntegrityFault
    {
        enum class Kind { QueryFailed, Integrity };
        Kind kind = Kind::Integrity;
        QString text;
    };

    virtual ~ArchiveDialect() = default;

    static std::unique_ptr<ArchiveDialect> forKind(ArchiveLocation::Kind kind);

    // The Qt SQL driver.
    virtual QString driver() const = 0;
    // Names the database and the connection's options (before open()).
    virtual void configure(QSqlDatabase &db, const ArchiveLocation &location, Access access) const = 0;
    // Settings of a connection that writes, made once after it opened:
    // the reason when one could not be made.
    virtual QString prepareForWriting(QSqlDatabase &db) const = 0;

    // Column types of the schema.
    virtual QString idColumnType() const = 0;
    virtual QString referenceType() const = 0;
    virtual QString blobType() const = 0;

    // The query that lists the tables of the archive's database (a column
    // "name").
    virtual QString tableListQuery() const = 0;
    // Whether the database may hold tables of other programs beside the
    // archive's (a team's database may; a file of the archive's own may not).
    virtual bool sharesDatabase() const = 0;

    // A write transaction: begin, commit and rollback. Begin and commit
    // return the reason when they fail, empty otherwise.
    virtual QString begin(QSqlDatabase &db) const = 0;
    virtual QString commit(QSqlDatabase &db) const = 0;
    virtual void rollback(QSqlDatabase &db) const = 0;
    // Inside a transaction: waits until no other desktop changes the
    // schema (the reason when it fails).
    virtual QString lockSchema(QSqlDatabase &db) const = 0;

    // The database's own checks of its pages and references.
    virtual QList<IntegrityFault> checkIntegrity(QSqlDatabase &db) const = 0;
};

} // namespace tablovane
