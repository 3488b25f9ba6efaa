// The archive in a SQLite file: write-ahead log, foreign keys, a write lock
// taken when a transaction begins.
#pragma once

#include "core/archive/archivedialect.h"

namespace tablovane {

class SqliteDialect final : public ArchiveDialect
{
public:
    QString driver() const override;
    void configure(QSqlDatabase &db, const ArchiveLocation &location, Access access) const override;
    QString prepareForWriting(QSqlDatabase &db) const override;
    QString idColumnType() const override;
    QString referenceType() const override;
    QString blobType() const override;
    QString tableListQuery() const override;
    bool sharesDatabase() const override { return false; }
    QString begin(QSqlDatabase &db) const override;
    QString commit(QSqlDatabase &db) const override;
    void rollback(QSqlDatabase &db) const override;
    QString lockSchema(QSqlDatabase &db) const override;
    QList<IntegrityFault> checkIntegrity(QSqlDatabase &db) const override;
};

} // namespace tablovane
