// The messages of the upload's and the reception's outcomes.
#include "linkmessages.h"

#include "i18n/stringids.h"


namespace tablovane {

namespace {

// A time limit in seconds as the user gave it ("30", "0.5").
QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0);
}

} // namespace

OutcomeMessage uploadMessage(UploadProtocol::Outcome outcome, const UploadProtocol::Timing &timing)
{
    switch (outcome) {
    case UploadProtocol::Outcome::Loaded:
        return {Message(Msg::ProgramIsLoaded), true, false};
    case UploadProtocol::Outcome::AckTimeout:
        return {Message(Msg::TransferFileError), false, false};
    case UploadProtocol::Outcome::WakeTimeout:
        return {Message(Msg::WakeTimeout, {seconds(timing.wakeTimeoutMs)}), false, false};
    case UploadProtocol::Outcome::DeviceLost:
        return {Message(Msg::UploadConnectionLost), false, true};
    case UploadProtocol::Outcome::Cancelled:
        break;
    }
    return {};
}

OutcomeMessage receptionMessage(ReceptionProtocol::Outcome outcome, qsizetype bytesReceived,
                                const ReceptionProtocol::Timing &timing, KeptBytes kept)
{
    // A window that keeps bytes for its Close button says so in the same
    // message; with nothing received there is nothing to keep.
    const bool onClose = kept == KeptBytes::StoredOnClose && bytesReceived > 0;
    const QString bytes = QString::number(bytesReceived);
    switch (outcome) {
    case ReceptionProtocol::Outcome::DeviceLost:
        return {onClose ? Message(Msg::ReceptionConnectionLost, {bytes}) : Message(Msg::ConnectionLost),
                false, true};
    case ReceptionProtocol::Outcome::TimedOut: {
        const QString limit = seconds(timing.silenceTimeoutMs);
        return {onClose ? Message(Msg::ReceptionSilenceKept, {limit, bytes})
                        : Message(Msg::ReceptionSilence, {limit}),
                false, true};
    }
    case ReceptionProtocol::Outcome::Overflow: {
        const QString megabytes = QString::number(double(timing.maxBytes) / (1024 * 1024), 'g', 3);
        return {onClose ? Message(Msg::ReceptionFlooded, {megabytes, bytes})
                        : Message(Msg::ReceptionFloodedStopped, {megabytes}),
                false, true};
    }
    case ReceptionProtocol::Outcome::Complete:
        return {Message(), true, false};
    case ReceptionProtocol::Outcome::Cancelled:
        break;
    }
    return {};
}

Message partialTransferMessage(qsizetype bytesStored)
{
    if (bytesStored == 0)
        return Message(Msg::NothingReceived);
    return Message(Msg::PartialTransferStored, {QString::number(bytesStored)});
}

} // namespace tablovane
