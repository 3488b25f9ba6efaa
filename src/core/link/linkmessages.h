// What the user is told when an upload or a reception ends: one message per
// outcome, the same in the windows and the command-line tool.
#pragma once

#include "common/failure.h"
#include "link/receptionprotocol.h"
#include "link/uploadprotocol.h"

namespace tablovane {

struct OutcomeMessage
{
    Message text;          // empty when nothing is said (a cancelled exchange)
    bool success = false;  // the exchange did what was asked
    bool alarming = false; // a window shows it with the error icon
};

OutcomeMessage uploadMessage(UploadProtocol::Outcome outcome, const UploadProtocol::Timing &timing);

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
