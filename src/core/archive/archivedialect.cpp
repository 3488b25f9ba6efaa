// The dialect of a location's kind of database.
#include "archivedialect.h"

#include "archive/postgresdialect.h"
#include "archive/sqlitedialect.h"

namespace tablovane {

std::unique_ptr<ArchiveDialect> ArchiveDialect::forKind(ArchiveLocation::Kind kind)
{
    switch (kind) {
    case ArchiveLocation::Kind::PostgreSQL: return std::make_unique<PostgresDialect>();
    case ArchiveLocation::Kind::SQLite: break;
    }
    return std::make_unique<SqliteDialect>();
}

} // namespace tablovane
