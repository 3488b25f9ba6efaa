// tablovane-cli receive: receive the caliper's transfer up to DC3, as the
// reception window does, and store it in the chosen forms.
#include "command.h"

#include "archive/archiveservice.h"
#include "i18n/stringtable.h"
#include "link/caliperport.h"
#include "link/linkmessages.h"
#include "link/receptionprotocol.h"
#include "transfer/transferoutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSerialPort>

namespace tablovane::cli {

namespace {

constexpr char kReceiveUsage[] =
    "receive --port DEVICE --format txt,csv,xlsx,raw --output BASE [--timeout SECONDS] [--language OFFSET] "
    "[--no-archive]";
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
bool storeAll(const QByteArray &transfer, const StoringTypes &formats, const QString &base, int language)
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
void keepInArchive(const QByteArray &received, const QString &port, bool complete, int language)
{
    ArchiveService archive(ArchiveSettings::load(), ArchiveLocation::defaultLocalPath(), language);
    archive.open();
    const ArchiveService::KeepResult kept =
        archive.keep({received, QDateTime::currentDateTimeUtc(), port, complete});
    if (!kept.message.isEmpty())
        printErr(kept.message);
}

int runReceive(const QStringList &givenArgs)
{
    QStringList argList = givenArgs;
    const bool archiveIt = argList.removeAll(QStringLiteral("--no-archive")) == 0;
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    const bool parsed = parseArgs(argList,
                                  {QStringLiteral("port"), QStringLiteral("format"), QStringLiteral("output"),
                                   QStringLiteral("timeout"), QStringLiteral("language")},
                                  &args, &error);
    StoringTypes formats;
    bool timeoutOk = true;
    const double timeout = args.options.contains(QStringLiteral("timeout"))
                               ? args.options.value(QStringLiteral("timeout")).toDouble(&timeoutOk)
                               : kDefaultTimeout;
    if (!parsed || !args.positional.isEmpty() || args.options.value(QStringLiteral("port")).isEmpty()
        || args.options.value(QStringLiteral("output")).isEmpty()
        || !parseFormats(args.options.value(QStringLiteral("format")), &formats) || !languageOption(args, &language)
        || !timeoutOk || timeout < 0 || timeout > 86400) {
        printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli %1").arg(QLatin1String(kReceiveUsage))
                                 : error);
        return kExitUsage;
    }
    const StringTable &strings = StringTable::builtIn();
    const QString base = args.options.value(QStringLiteral("output"));

    QSerialPort port;
    if (!openCaliperPort(port, args.options.value(QStringLiteral("port")))) {
        printErr(strings.text(language, 145));
        return kExitFailure;
    }
    const ReceptionProtocol::Timing timing{50, static_cast<int>(timeout * 1000)};
    ReceptionProtocol reception(&port, timing);
    QObject::connect(&reception, &ReceptionProtocol::finished, [] { QCoreApplication::exit(0); });
    reception.start();
    if (reception.state() != ReceptionProtocol::State::Finished)
        QCoreApplication::exec();
    port.close();

    const QByteArray received = reception.buffer();
    const bool complete = reception.outcome() == ReceptionProtocol::Outcome::Complete;
    if (archiveIt && (complete || !received.isEmpty()))
        keepInArchive(received, args.options.value(QStringLiteral("port")), complete, language);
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

const Registration registration({"receive", kReceiveUsage, runReceive});

} // namespace

} // namespace tablovane::cli
