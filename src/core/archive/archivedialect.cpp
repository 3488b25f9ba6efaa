// The dialect of a location's kind of database.
#include "core/archive/archivedialect.h"

#include "core/archive/postgresdialect.h"
#include "core/archive/sqlitedialect.h"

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
