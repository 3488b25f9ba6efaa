// The messages of the upload's and the reception's outcomes.
#include "core/link/linkmessages.h"

#include "core/i18n/stringids.h"
#include "core/model/wordlists.h"

namespace tablovane {

namespace {

// A time limit in seconds as the user gave it ("30", "0.5").
QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0);
}

// The caliper's word for its load mode is this interpreter word; the
// caliper knows its words by their place in the word files.
constexpr int kLoadWordNumber = 25;

// Of a longer answer, this many bytes are shown.
constexpr qsizetype kAnswerShown = 32;

// Why no acknowledgement came: nothing at all, or what came instead.
Message ackCause(const UploadProtocol::Answer &answer, const UploadProtocol::Timing &timing)
{
    if (answer.size == 0)
        return Message(Msg::AckNoAnswer, {seconds(timing.ackTimeoutMs)});
    const QString shown = readableBytes(answer.first.left(kAnswerShown));
    if (answer.size <= kAnswerShown)
        return Message(Msg::AckWrongAnswer, {shown, seconds(timing.ackTimeoutMs)});
    return Message(Msg::AckWrongAnswerLong, {shown, QString::number(answer.size), seconds(timing.ackTimeoutMs)});
}

} // namespace

QString readableBytes(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("<%1>").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString caliperLoadWord(const QString &programDirectory, Language language)
{
    const QString word = interpreterWord(programDirectory, language, kLoadWordNumber).trimmed();
    return word.isEmpty() ? QStringLiteral("LOAD") : word;
}

OutcomeMessage uploadMessage(UploadProtocol::Outcome outcome, const UploadProtocol::Timing &timing,
                             const UploadProtocol::Answer &answer, const QString &loadWord)
{
    switch (outcome) {
    case UploadProtocol::Outcome::Loaded:
        return {Message(Msg::ProgramIsLoaded), true, false};
    case UploadProtocol::Outcome::AckTimeout:
        return {Message(Msg::TransferFileError).addDetail(ackCause(answer, timing)), false, false};
    case UploadProtocol::Outcome::WakeTimeout:
        return {Message(Msg::WakeTimeout, {seconds(timing.wakeTimeoutMs), loadWord}), false, false};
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
