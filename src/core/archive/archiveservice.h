// The archive as the program uses it: the archive the settings choose (the
// local SQLite file, or the team's PostgreSQL database), and the local
// file as the place where a transfer waits while the team database cannot
// be reached.
#pragma once

#include "core/archive/archivelocation.h"
#include "core/archive/transferarchive.h"
#include "core/i18n/language.h"

#include <QString>
#include <memory>

namespace tablovane {

class ArchiveService
{
public:
    ArchiveService(const ArchiveSettings &settings, const QString &localPath, Language language);
    ~ArchiveService();

    // Opens the chosen archive. On failure the program goes on without it;
    // the message says why. An archive that opens for reading only opens,
    // and the message says so. Transfers waiting locally are sent when the team
    // archive opens (their count in sentAtOpen()).
    bool open();
    const Message &openMessage() const { return m_openMessage; }
    int sentAtOpen() const { return m_sentAtOpen; }

    // The archive the program shows: the chosen one when it is open, else
    // null. (While the team database is away, the local file keeps the
    // transfers; the window shows the team archive once it is back.)
    TransferArchive *archive();
    // The same, but a team database whose connection no longer answers (a
    // restarted server) is connected anew first; openMessage() says why
    // when it is not there.
    TransferArchive *reach();
    // While the team database is away: the local archive, where transfers
    // wait for it (null without a team database or when it cannot be opened).
    TransferArchive *waitingRoom();
    bool usesTeamDatabase() const { return m_settings.useTeamDatabase; }
    const ArchiveSettings &settings() const { return m_settings; }
    QString localPath() const { return m_localPath; }

    struct KeepResult
    {
        bool kept = false;
        qint64 id = 0;
        bool duplicate = false;
        bool restored = false;   // the same bytes as a deleted transfer, which is back
        bool notYetSent = false; // kept in the local archive, waiting for the team archive
        Message message;         // why it was kept locally, or why not at all
    };
    // Keeps a received transfer: in the chosen archive, or, when the team
    // database cannot be reached (a connection that fails is made anew once
    // first), in the local archive marked "not yet sent".
    KeepResult keep(const IncomingTransfer &transfer);

    struct SendResult
    {
        bool ok = false;
        int sent = 0;    // transfers now in the team archive
        int waiting = 0; // still waiting
        Message message; // how many were sent, or why not
    };
    // Sends the transfers waiting in the local archive to the team archive.
    SendResult sendNotYetSent();
    // How many transfers wait in the local archive (0 without a team archive
    // or a local archive that cannot be opened, which openMessage() tells),
    // or why the waiting ones could not be read.
    Result<int> waitingCount();

private:
    TransferArchive *localArchive();
    bool openTeam();

    ArchiveSettings m_settings;
    QString m_localPath;
    Language m_language;
    std::unique_ptr<TransferArchive> m_team;
    std::unique_ptr<TransferArchive> m_local;
    Failure m_localError;       // why the local archive did not open
    QString m_localFailedStamp; // its file's size and time then
    Message m_openMessage;
    int m_sentAtOpen = 0;
};

} // namespace tablovane
