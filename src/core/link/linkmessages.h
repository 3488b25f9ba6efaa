// What the user is told when an upload or a reception ends: one message per
// outcome, the same in the windows and the command-line tool.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/link/receptionprotocol.h"
#include "core/link/uploadprotocol.h"

namespace tablovane {

struct OutcomeMessage
{
    Message text;          // empty when nothing is said (a cancelled exchange)
    bool success = false;  // the exchange did what was asked
    bool alarming = false; // a window shows it with the error icon
};

// `answer`: what the caliper sent after the checksum frame (an
// acknowledgement time-out names it); `loadWord`: the caliper's own word for
// its load mode (caliperLoadWord), which the wake-up time-out names.
OutcomeMessage uploadMessage(UploadProtocol::Outcome outcome, const UploadProtocol::Timing &timing,
                             const UploadProtocol::Answer &answer, const QString &loadWord);

// The word the caliper shows for its load mode in the language
// `language`, from the word files in `programDirectory`; "LOAD", as
// the load instructions call it, when the files cannot be read.
QString caliperLoadWord(const QString &programDirectory, Language language);

// Bytes from the caliper as a user can read them: printable ASCII as it
// is, every other byte as its hexadecimal value in angle brackets ("<0D>").
QString readableBytes(const QByteArray &bytes);

// What happens to the bytes of a reception that ended before the caliper's
// end mark: a window keeps them until its Close stores them; the tool stores
// them at once and says so afterwards (partialTransferMessage).
enum class KeptBytes { StoredAtOnce, StoredOnClose };

// The message of a reception that ended with `outcome` after `bytesReceived`
// bytes. A complete reception says nothing here: its outputs speak.
OutcomeMessage receptionMessage(ReceptionProtocol::Outcome outcome, qsizetype bytesReceived,
                                const ReceptionProtocol::Timing &timing, KeptBytes kept);

// After a cut-off reception whose bytes were stored at once: how many were
// stored, or that nothing had arrived.
Message partialTransferMessage(qsizetype bytesStored);

} // namespace tablovane
