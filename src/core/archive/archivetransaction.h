// One write transaction on the archive: begun when made, rolled back when
// it goes out of scope without a commit, so that no early return can leave
// half a change behind.
#pragma once

#include "core/archive/archivedialect.h"

#include <QSqlDatabase>
#include <QString>

namespace tablovane {

class ArchiveTransaction
{
public:
    ArchiveTransaction(QSqlDatabase db, const ArchiveDialect &dialect);
    ~ArchiveTransaction();
    ArchiveTransaction(const ArchiveTransaction &) = delete;
    ArchiveTransaction &operator=(const ArchiveTransaction &) = delete;

    // Whether the transaction began; error() says why not.
    bool active() const { return m_active; }
    // Ends the transaction with its changes kept: false with the reason in
    // error() (the changes are then rolled back).
    bool commit();
    // Ends it now without its changes.
    void rollback();
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    const ArchiveDialect &m_dialect;
    bool m_active = false;
    QString m_error;
};

} // namespace tablovane
