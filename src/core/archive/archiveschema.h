// The archive's tables and their versions: the schema of each version as
// steps from the one before, and bringing a database up to date in one
// transaction.
#pragma once

#include "core/archive/archivedialect.h"

#include <QSqlDatabase>
#include <QString>

namespace tablovane {

class ArchiveSchema
{
public:
    static int currentVersion();

    struct Outcome
    {
        enum class Kind {
            UpToDate,
            NotAnArchive, // tables of another program, and none of ours
            TooNew,       // written by a newer version of the program (`version`)
            Failed,       // a query failed (`reason`)
        };
        Kind kind = Kind::UpToDate;
        int version = 0;
        QString reason; // the database's own words
        bool ok() const { return kind == Kind::UpToDate; }
    };

    // Makes the tables of an empty database, or brings those of an older
    // version up to date, in one transaction that other desktops wait for.
    // A database that holds other tables and none of the archive's is left
    // as it is.
    static Outcome bringUpToDate(QSqlDatabase &db, const ArchiveDialect &dialect);

    // The version the database says it has: 0 when it says none.
    static int storedVersion(QSqlDatabase &db);
};

} // namespace tablovane
