// The archive in a team's PostgreSQL database, shared by several desktops.
#pragma once

#include "core/archive/archivedialect.h"

namespace tablovane {

// This is the PostgreSQL side of the archive dialect: the statements, column types and checks the
// archive uses on a shared server, each overriding one per-database choice of ArchiveDialect.
class PostgresDialect final : public ArchiveDialect
{
public:
    QString driver() const override;
    void configure(QSqlDatabase &db, const ArchiveLocation &location, Access access) const override;
    QString prepareForWriting(QSqlDatabase &db) const override;
    QString idColumnType() const override;
    QString referenceType() const override;
    QString blobType() const override;
    QString tableListQuery() const override;
    // This returns true because several desktops write into the same database; SqliteDialect
    // answers false for its single file.
    bool sharesDatabase() const override { return true; }
    QString begin(QSqlDatabase &db) const override;
    QString commit(QSqlDatabase &db) const override;
    void rollback(QSqlDatabase &db) const override;
    QString lockSchema(QSqlDatabase &db) const override;
    QList<IntegrityFault> checkIntegrity(QSqlDatabase &db) const override;
};

} // namespace tablovane
