// The archive's write transaction.
#include "core/archive/archivetransaction.h"

namespace tablovane {

ArchiveTransaction::ArchiveTransaction(QSqlDatabase db, const ArchiveDialect &dialect)
    : m_db(std::move(db)), m_dialect(dialect)
{
    // begin() returns an empty text on success, so the transaction counts as active only when no
    // reason came back.
    m_error = m_dialect.begin(m_db);
    m_active = m_error.isEmpty();
}

ArchiveTransaction::~ArchiveTransaction()
{
    // Only an uncommitted transaction is rolled back. After a successful commit() m_active is
    // false, and this does nothing.
    rollback();
}

bool ArchiveTransaction::commit()
{
    if (!m_active)
        return false;
    m_error = m_dialect.commit(m_db);
    if (!m_error.isEmpty()) {
        // A failed commit is still rolled back explicitly, so the connection is not left inside
        // the transaction.
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void ArchiveTransaction::rollback()
{
    if (!m_active)
        return;
    // The flag is cleared first, so a second rollback, such as the one from the destructor, sends
    // nothing.
    m_active = false;
    m_dialect.rollback(m_db);
}

} // namespace tablovane
