// The transfer archive: every received or imported transfer kept exactly as
// it came, with its SHA-256, its origin and a summary, in a SQLite file or
// a PostgreSQL database reached through Qt SQL.
#pragma once

#include "core/archive/archivelocation.h"
#include "core/archive/transfersummary.h"
#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace tablovane {

class ArchiveDialect;

// A transfer on its way into the archive.
struct IncomingTransfer
{
    QByteArray bytes;        // exactly as received (up to, not including, DC3)
    QDateTime receivedUtc;   // when it arrived (or was imported)
    QString source;          // the port name, or the imported file's name
    bool complete = true;    // false: cut off, cancelled or the line was lost
};

struct ArchivedTransfer
{
    qint64 id = 0;
    QString sha256; // lower-case hex
    QDateTime receivedUtc;
    QString source;
    bool complete = true;
    qint64 size = 0;
    TransferSummary summary;
    QString stand;
    QString note;
    bool deleted = false;
    bool notYetSent = false; // kept here while the team archive could not be reached
};

struct ArchiveStoreResult
{
    enum class Status { Stored, Duplicate, Failed };
    Status status = Status::Failed;
    qint64 id = 0;   // the new transfer, or the one with the same bytes
    bool restored = false; // Duplicate of a deleted transfer, which is now back in the list
    Failure failure; // Failed: why
    bool ok() const { return status != Status::Failed; }
};

struct ArchiveCheckResult
{
    bool ok = false;
    qint64 transfers = 0;
    QList<Failure> faults; // one per fault found
};

class TransferArchive
{
public:
    // The table's columns, in the order the archive window shows them.
    enum class Column { Id, Received, Source, Program, Batches, Lots, Trees, Complete, Stand, Note };
    enum class Deleted { Hide, Only, Include };
    struct ListQuery
    {
        QString filter; // searched in stand, note, program and source
        Column sortColumn = Column::Received;
        bool descending = true;
        Deleted deleted = Deleted::Hide;
        int limit = -1;
        int offset = 0;
    };

    // The language chooses the code page a transfer's summary is read in.
    explicit TransferArchive(Language language);
    ~TransferArchive();
    TransferArchive(const TransferArchive &) = delete;
    TransferArchive &operator=(const TransferArchive &) = delete;

    // Use: the archive as the program works with it. Check: an existing
    // SQLite file opened for reading only and as it is, for check().
    enum class Purpose { Use, Check };

    // Opens (creating or bringing up to date) the archive. An existing SQLite
    // file is first looked at through a read-only connection: one that is not
    // an archive of this program, or fails SQLite's quick check, or has no
    // valid schema version, is never written. A sound archive that cannot be
    // written (a read-only file or folder) opens for reading only. False with
    // the reason in lastFailure().
    bool open(const ArchiveLocation &location, Purpose purpose = Purpose::Use);
    void close();
    bool isOpen() const;
    // Open for reading only; readOnlyReason() says so and why.
    bool isReadOnly() const { return !m_readOnly.isEmpty(); }
    const Failure &readOnlyReason() const { return m_readOnly; }
    // Why the SQLite file `path` (or its folder, which holds SQLite's log
    // files) cannot be written: none when it can.
    static Failure writeBlocker(const QString &path);
    const ArchiveLocation &location() const { return m_location; }
    // Why the last call that failed did.
    const Failure &lastFailure() const { return m_lastFailure; }

    // Stores a transfer in one transaction; a transfer whose bytes are already
    // in the archive is not stored again (Duplicate with that one's id). When
    // that one was deleted, it is restored (and `restored` says so).
    ArchiveStoreResult store(const IncomingTransfer &transfer, bool notYetSent = false);
    // The same with a summary made beforehand.
    ArchiveStoreResult store(const IncomingTransfer &transfer, const TransferSummary &summary, bool notYetSent);

    std::optional<ArchivedTransfer> transfer(qint64 id);
    // The stored bytes, checked against their SHA-256: a transfer whose bytes
    // no longer match is refused with a message naming it.
    std::optional<QByteArray> rawBytes(qint64 id);
    QList<ArchivedTransfer> list(const ListQuery &query);
    // How many transfers the query finds, or why they could not be counted.
    Result<qint64> count(const ListQuery &query);

    bool setStand(qint64 id, const QString &stand);
    bool setNote(qint64 id, const QString &note);
    bool setDeleted(qint64 id, bool deleted);
    // Removes the deleted transfers for good; the number removed, -1 on failure.
    int emptyDeleted();
    bool setNotYetSent(qint64 id, bool notYetSent);
    // The transfers waiting for the team archive, oldest first, or why they
    // could not be read.
    Result<QList<qint64>> notYetSent();

    ArchiveCheckResult check();
    // Whether the server still answers (a connection can outlive the server
    // it was made to).
    bool answers();

    int schemaVersion();
    static int currentSchemaVersion();

private:
    QSqlDatabase database() const;
    // The schema brought up to date; false (the reason kept) when it failed.
    bool migrate();
    // Opens the Qt SQL connection; for SQLite read-only (and, with
    // `immutable`, without any lock or log file) when asked.
    bool connectDatabase(bool readOnly, bool immutable);
    // A connection that writes, with the schema brought up to date.
    bool connectForWriting();
    // What makes an existing SQLite file unusable as an archive, read before
    // anything is written: none when it is sound (or still empty), an
    // unknown database without a further reason, or the reason.
    enum class Soundness { Sound, Foreign, Damaged };
    Soundness damage(bool *empty, Failure *reason);
    bool failReadOnly();
    bool openExistingSqlite(Purpose purpose);
    bool fail(const Failure &failure);
    // Runs a one-row query by transfer id; false (and the reason kept) when
    // it fails or finds no such transfer.
    bool selectById(QSqlQuery &q, const QString &sql, qint64 id);
    // "The query failed" with the archive's name and `reason`; false.
    bool failQuery(const QString &reason);
    Failure queryFailure(const QString &reason) const;
    // Sets one column of a transfer: the rows changed, -1 (the reason kept)
    // when the query failed.
    int updateColumn(qint64 id, const char *column, const QVariant &value);
    // The same for a transfer that must exist.
    bool updateExisting(qint64 id, const char *column, const QVariant &value);

    Language m_language;
    ArchiveLocation m_location;
    std::unique_ptr<ArchiveDialect> m_dialect; // of m_location's kind
    QString m_connection;
    Failure m_lastFailure;
    Failure m_readOnly;
};

} // namespace tablovane
