// tablovane-cli receive: receive the caliper's transfer up to DC3, as the
// reception window does, and store it in the chosen forms.
#include "command.h"

#include "archive/archiveservice.h"
#include "i18n/stringtable.h"
#include "link/caliperport.h"
#include "link/linktexts.h"
#include "link/receptionprotocol.h"
#include "transfer/transferoutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSerialPort>
#include <map>

namespace tablovane::cli {

namespace {

constexpr double kDefaultTimeout = 60;

// The chosen forms by storing type, so they are written in the reception's order.
bool parseFormats(const QString &list, std::map<int, QString> *formats)
{
    static const std::map<QString, int> known = {{QStringLiteral("txt"), storingtype::Text},
                                                 {QStringLiteral("xlsx"), storingtype::Workbook},
                                                 {QStringLiteral("raw"), storingtype::Raw},
                                                 {QStringLiteral("csv"), storingtype::TabSeparated}};
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString format = item.trimmed().toLower();
        const auto it = known.find(format);
        if (it == known.end())
            return false;
        (*formats)[it->second] = format;
    }
    return !formats->empty();
}

// Writes BASE.<format> for every chosen form; false when one failed.
bool storeAll(const QByteArray &transfer, const std::map<int, QString> &formats, const QString &base, int language)
{
    bool ok = true;
    for (const auto &[type, format] : formats) {
        const QString path = base + QLatin1Char('.') + format;
        const TransferOutputResult result = writeTransferOutput(transfer, type, path, language,
                                                                QLocale::system().dateFormat(QLocale::ShortFormat));
        if (result.ok) {
            printOut(QDir::toNativeSeparators(path));
        } else {
            printErr(result.message);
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

int runReceive(Invocation &call)
{
    const int language = call.language();
    const bool archiveIt = !call.isSet("no-archive");
    std::map<int, QString> formats;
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
    ReceptionProtocol reception(&port, {50, static_cast<int>(timeout * 1000)});
    QObject::connect(&reception, &ReceptionProtocol::finished, [] { QCoreApplication::exit(0); });
    // Someone watching at a terminal sees the bytes arrive; a script reading
    // standard error gets only the messages.
    bool counting = false;
    if (standardErrorIsTerminal()) {
        QObject::connect(&reception, &ReceptionProtocol::dataArrived, [&] {
            printProgress(strings.text(language, linktext::BytesReceived).arg(reception.buffer().size()));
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
    switch (reception.outcome()) {
    case ReceptionProtocol::Outcome::Complete:
        return storeAll(received, formats, base, language) ? kExitOk : kExitFailure;
    case ReceptionProtocol::Outcome::TimedOut:
        printErr(strings.text(language, linktext::ReceptionSilence).arg(timeout));
        break;
    case ReceptionProtocol::Outcome::DeviceLost:
        printErr(strings.text(language, linktext::ConnectionLost));
        break;
    case ReceptionProtocol::Outcome::Overflow:
        printErr(strings.text(language, linktext::ReceptionFloodedStopped)
                     .arg(QString::number(double(ReceptionProtocol::Timing().maxBytes) / (1024 * 1024), 'g', 3)));
        break;
    case ReceptionProtocol::Outcome::Cancelled:
        break;
    }
    // A transfer cut off before its end mark is still stored: the caliper's
    // data must not be lost with the line.
    if (received.isEmpty()) {
        printErr(strings.text(language, linktext::NothingReceived));
    } else if (storeAll(received, formats, base, language)) {
        printErr(strings.text(language, linktext::PartialTransferStored).arg(received.size()));
    }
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
