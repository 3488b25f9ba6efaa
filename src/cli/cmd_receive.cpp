// tablovane-cli receive: receive the caliper's transfer up to DC3, as the
// reception window does, and store it in the chosen forms.
#include "cli/command.h"

#include "core/archive/archiveservice.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/link/caliperport.h"
#include "core/link/linkmessages.h"
#include "core/link/receptionprotocol.h"
#include "core/transfer/transferoutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSerialPort>

namespace tablovane::cli {

namespace {

constexpr double kDefaultTimeout = 60;

// The chosen forms, stored in the reception's order.
bool parseFormats(const QString &list, StoringTypes *formats)
{
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const OutputKind *kind = outputKindNamed(item.trimmed());
        if (!kind)
            return false;
        formats->set(kind->storingType, true);
    }
    return !formats->isEmpty();
}

// Writes BASE.<format> for every chosen form; false when one failed.
bool storeAll(const QByteArray &transfer, const StoringTypes &formats, const QString &base, Language language)
{
    bool ok = true;
    for (int type : formats.types()) {
        const QString path = base + QLatin1Char('.') + QLatin1String(outputKind(type).name);
        const Result<void> written =
            storeOutput(transfer, type, path, language, QLocale::system().dateFormat(QLocale::ShortFormat));
        if (written) {
            printOut(QDir::toNativeSeparators(path));
        } else {
            printErr(written.failure().text(language));
            ok = false;
        }
    }
    return ok;
}

// Keeps what arrived in the archive the settings choose, before any file is
// written. Only a problem is reported (on standard error): a transfer kept
// locally while the team database is away, or one that could not be kept.
void keepInArchive(const QByteArray &received, const QString &port, bool complete, Language language)
{
    ArchiveService archive(ArchiveSettings::load(), ArchiveLocation::defaultLocalPath(), language);
    archive.open();
    const ArchiveService::KeepResult kept =
        archive.keep({received, QDateTime::currentDateTimeUtc(), port, complete});
    if (!kept.message.isEmpty())
        printErr(kept.message.text(language));
}

int runReceive(Invocation &call)
{
    const Language language = call.language();
    const bool archiveIt = !call.isSet("no-archive");
    StoringTypes formats;
    if (!parseFormats(call.value("format"), &formats))
        return call.wrongValue("format", QStringLiteral("one or more of txt, csv, xlsx and raw, joined by commas"));
    double timeout = kDefaultTimeout;
    if (!call.number("timeout", 0, 86400, kDefaultTimeout, &timeout))
        return kExitUsage;
    const StringTable &strings = StringTable::builtIn();
    const QString base = call.value("output");

    QSerialPort port;
    if (!openCaliperPort(port, call.value("port"))) {
        printErr(portOpenFailureText(port, call.value("port"), language));
        return kExitFailure;
    }
    const ReceptionProtocol::Timing timing{50, static_cast<int>(timeout * 1000)};
    ReceptionProtocol reception(&port, timing);
    QObject::connect(&reception, &ReceptionProtocol::finished, [] { QCoreApplication::exit(0); });
    // Someone watching at a terminal sees the bytes arrive; a script reading
    // standard error gets only the messages.
    bool counting = false;
    if (standardErrorIsTerminal()) {
        QObject::connect(&reception, &ReceptionProtocol::dataArrived, [&] {
            printProgress(strings.text(language, Msg::BytesReceived).arg(reception.buffer().size()));
            counting = true;
        });
    }
    reception.start();
    if (reception.state() != ReceptionProtocol::State::Finished)
        QCoreApplication::exec();
    port.close();
    if (counting)
        printErr(QString());

    const QByteArray received = reception.buffer();
    const bool complete = reception.outcome() == ReceptionProtocol::Outcome::Complete;
    if (archiveIt && (complete || !received.isEmpty()))
        keepInArchive(received, call.value("port"), complete, language);
    if (complete)
        return storeAll(received, formats, base, language) ? kExitOk : kExitFailure;
    const OutcomeMessage shown =
        receptionMessage(reception.outcome(), received.size(), timing, KeptBytes::StoredAtOnce);
    if (!shown.text.isEmpty())
        printErr(shown.text.text(language));
    // A transfer cut off before its end mark is still stored: the caliper's
    // data must not be lost with the line.
    if (received.isEmpty() || storeAll(received, formats, base, language))
        printErr(partialTransferMessage(received.size()).text(language));
    return kExitFailure;
}

const Registration registration(
    {"receive",
     "Receives the caliper's transfer up to its end mark, as the reception window does, and stores it as "
     "BASE.txt, BASE.csv, BASE.xlsx and BASE.raw for the chosen forms; prints each path.",
     {},
     {{"port", "DEVICE", "the caliper's serial device, for example /dev/ttyUSB0", Required},
      {"format", "txt,csv,xlsx,raw", "the forms to store, joined by commas", Required},
      {"output", "BASE", "the path of the files without their extension", Required},
      {"timeout", "SECONDS", "the longest silence of the line (default 60; 0 waits forever)"},
      kLanguageOption,
      {"no-archive", nullptr, "do not keep the transfer in the archive the settings choose"}},
     runReceive});

} // namespace

} // namespace tablovane::cli
