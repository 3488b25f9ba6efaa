// Choosing the archive, and the local archive as the waiting room of the
// team archive.
#include "core/archive/archiveservice.h"

#include "core/i18n/stringids.h"

#include <QDateTime>
#include <QFileInfo>

namespace tablovane {

// Nothing is opened here; open(), reach() and keep() open the archives when first needed.
ArchiveService::ArchiveService(const ArchiveSettings &settings, const QString &localPath, Language language)
    : m_settings(settings), m_localPath(localPath), m_language(language)
{
}

ArchiveService::~ArchiveService() = default;

// A working connection is reused only when it still answers a query. Otherwise a new archive
// replaces the old one, and a failure leaves its reason in m_openMessage.
bool ArchiveService::openTeam()
{
    // A connection outlives a server that restarted; it never works again.
    if (m_team && m_team->isOpen() && m_team->answers())
        return true;
    m_team = std::make_unique<TransferArchive>(m_language);
    if (m_team->open(m_settings.teamLocation()))
        return true;
    m_openMessage = m_team->lastFailure();
    return false;
}

TransferArchive *ArchiveService::localArchive()
{
    // An open local archive is reused without looking at the file.
    if (m_local && m_local->isOpen())
        return m_local.get();
    // A file that failed is looked at again only once it changed: the check
    // reads all of it.
    const QFileInfo file(m_localPath);
    // The stamp is the file's size and its change time in milliseconds, joined by a space. A
    // missing file gives an empty stamp, so one that failed while missing is tried again once it
    // appears.
    const QString stamp = file.exists()
                              ? QStringLiteral("%1 %2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch())
                              : QString();
    // An empty m_localError means no failure is recorded, so opening is tried.
    if (m_localError.isEmpty() || stamp != m_localFailedStamp) {
        m_local = std::make_unique<TransferArchive>(m_language);
        if (m_local->open(ArchiveLocation::sqlite(m_localPath))) {
            m_localError = Failure();
            return m_local.get();
        }
        m_localError = m_local->lastFailure();
        m_localFailedStamp = stamp;
    }
    // In team mode a team reason already recorded takes precedence over the local failure.
    if (m_openMessage.isEmpty() || !m_settings.useTeamDatabase)
        m_openMessage = m_localError;
    return nullptr;
}

bool ArchiveService::open()
{
    // Each open() starts with no message and nothing sent.
    m_openMessage = Message();
    m_sentAtOpen = 0;
    if (!m_settings.useTeamDatabase) {
        TransferArchive *local = localArchive();
        // A read-only local archive still counts as open; its reason becomes the message.
        if (local && local->isReadOnly())
            m_openMessage = local->readOnlyReason();
        return local != nullptr;
    }
    if (!openTeam())
        return false;
    // Transfers that arrived while the team database was away go now.
    const Result<int> waiting = waitingCount();
    if (!waiting)
        m_openMessage = waiting.failure();
    else if (waiting.value() > 0)
        m_sentAtOpen = sendNotYetSent().sent;
    return true;
}

TransferArchive *ArchiveService::archive()
{
    // Never opens the team database; only open(), reach() and keep() do.
    if (m_settings.useTeamDatabase)
        return m_team && m_team->isOpen() ? m_team.get() : nullptr;
    return localArchive();
}

TransferArchive *ArchiveService::reach()
{
    if (!m_settings.useTeamDatabase)
        return localArchive();
    return openTeam() ? m_team.get() : nullptr;
}

TransferArchive *ArchiveService::waitingRoom()
{
    // A local archive serves as waiting room only in team mode while the team archive is closed.
    if (!m_settings.useTeamDatabase || (m_team && m_team->isOpen()))
        return nullptr;
    // localArchive() may overwrite m_openMessage, so the team's message is saved here and put back
    // afterwards.
    const Message teamMessage = m_openMessage;
    TransferArchive *local = localArchive();
    m_openMessage = teamMessage; // the team database's reason stays the one to tell
    return local;
}

ArchiveService::KeepResult ArchiveService::keep(const IncomingTransfer &transfer)
{
    KeepResult kept;
    // The summary is made once and used for whichever archive keeps the transfer.
    const TransferSummary summary = summarizeTransfer(transfer.bytes, m_language);
    Failure teamReason;
    if (m_settings.useTeamDatabase) {
        if (openTeam()) {
            const ArchiveStoreResult stored = m_team->store(transfer, summary, false);
            if (stored.ok()) {
                kept.kept = true;
                kept.id = stored.id;
                kept.duplicate = stored.status == ArchiveStoreResult::Status::Duplicate;
                kept.restored = stored.restored;
                return kept;
            }
            teamReason = stored.failure;
            m_openMessage = teamReason; // the archive window tells it
            // The connection may be gone; the next attempt opens it anew.
            m_team->close();
        } else {
            teamReason = m_openMessage;
        }
    }
    TransferArchive *local = localArchive();
    if (!local) {
        kept.message = m_openMessage;
        return kept;
    }
    // The third argument is true only in team mode, that is, only when the transfer falls back
    // here from the team archive.
    const ArchiveStoreResult stored = local->store(transfer, summary, m_settings.useTeamDatabase);
    if (!stored.ok()) {
        kept.message = stored.failure;
        return kept;
    }
    kept.kept = true;
    kept.id = stored.id;
    kept.duplicate = stored.status == ArchiveStoreResult::Status::Duplicate;
    kept.restored = stored.restored;
    if (m_settings.useTeamDatabase) {
        // A transfer already kept locally (and perhaps already sent) waits again.
        local->setNotYetSent(stored.id, true);
        kept.notYetSent = true;
        // The message names the team location, the team's reason and the local id the transfer
        // waits under.
        kept.message = Message(Msg::TeamUnreachable, {m_settings.teamLocation().displayName()})
                           .addArg(teamReason)
                           .addArg(QString::number(stored.id));
    }
    return kept;
}

Result<int> ArchiveService::waitingCount()
{
    // Outside team mode nothing waits, and a local archive that cannot be opened also counts as
    // nothing waiting.
    if (!m_settings.useTeamDatabase)
        return 0;
    TransferArchive *local = localArchive();
    if (!local)
        return 0;
    const Result<QList<qint64>> waiting = local->notYetSent();
    if (!waiting)
        return waiting.failure();
    return int(waiting->size());
}

ArchiveService::SendResult ArchiveService::sendNotYetSent()
{
    SendResult result;
    if (!m_settings.useTeamDatabase) {
        result.ok = true;
        return result;
    }
    TransferArchive *local = localArchive();
    if (!local) {
        result.message = m_openMessage;
        return result;
    }
    const Result<QList<qint64>> found = local->notYetSent();
    if (!found) {
        result.message = found.failure();
        return result;
    }
    const QList<qint64> &waiting = found.value();
    result.waiting = int(waiting.size());
    // Nothing waiting is a success without the team database being opened.
    if (waiting.isEmpty()) {
        result.ok = true;
        result.message = Message(Msg::NothingToSend);
        return result;
    }
    if (!openTeam()) {
        result.message = m_openMessage;
        return result;
    }
    // Transfers go one at a time, and the first failure stops the rest. Example: of 5 waiting, if
    // the third fails, sent is 2 and waiting is 3, and a later call resumes with the 3 still
    // flagged.
    for (qint64 id : waiting) {
        const std::optional<ArchivedTransfer> record = local->transfer(id);
        const std::optional<QByteArray> bytes = local->rawBytes(id);
        if (!record || !bytes) {
            result.message = local->lastFailure();
            return result;
        }
        IncomingTransfer incoming{*bytes, record->receivedUtc, record->source, record->complete};
        // The summary stored with the local record is reused, so the bytes are not summarized
        // again.
        const ArchiveStoreResult stored = m_team->store(incoming, record->summary, false);
        if (!stored.ok()) {
            result.message = stored.failure;
            m_team->close();
            return result;
        }
        // Stand and note written meanwhile travel with it.
        if (stored.status == ArchiveStoreResult::Status::Stored) {
            if (!record->stand.isEmpty())
                m_team->setStand(stored.id, record->stand);
            if (!record->note.isEmpty())
                m_team->setNote(stored.id, record->note);
        }
        // The flag is cleared only after the team archive has kept the transfer.
        local->setNotYetSent(id, false);
        ++result.sent;
        --result.waiting;
    }
    result.ok = true;
    result.message = Message(Msg::SentToTeam, {QString::number(result.sent)});
    return result;
}

} // namespace tablovane
