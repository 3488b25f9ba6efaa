// tablovane-cli convert: store a transfer file as the reception stores it,
// as a text report, workbook, raw copy or tab-separated text.
#include "command.h"

#include "common/readfile.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "transfer/transferoutput.h"

#include <QDir>
#include <QLocale>

namespace tablovane::cli {

namespace {

constexpr char kDC3 = 0x13; // the caliper's end-of-transfer mark

int runConvert(Invocation &call)
{
    const int language = call.language();
    const OutputKind *kind = outputKindNamed(call.value("format"));
    if (!kind)
        return call.wrongValue("format", QStringLiteral("txt, csv, xlsx or raw"));

    const QString input = call.argument(0);
    ReadOutcome read = readWholeFile(input);
    if (!read) {
        printErr(StringTable::builtIn().text(language, Msg::TransferFileUnreadable).arg(QDir::toNativeSeparators(input)));
        return kExitFailure;
    }
    QByteArray transfer = std::move(read.bytes);
    // As the reception keeps it: up to the first DC3, if there is one.
    const qsizetype end = transfer.indexOf(kDC3);
    if (end >= 0)
        transfer.truncate(end);

    const Result<void> written = storeOutput(transfer, kind->storingType, call.value("output"),
                                             language, QLocale::system().dateFormat(QLocale::ShortFormat));
    if (!written) {
        printErr(written.failure().text(language));
        return kExitFailure;
    }
    return kExitOk;
}

const Registration registration(
    {"convert",
     "Stores a received transfer as the reception window does: text report, tab-separated text, workbook or raw "
     "copy; dates use the short date format of the system locale.",
     {{"TRANSFER", "the received transfer (cut at the caliper's end mark if it holds one)"}},
     {{"format", "txt|csv|xlsx|raw", "the form to store", Required},
      {"output", "PATH", "the file to write", Required},
      kLanguageOption},
     runConvert});

} // namespace

} // namespace tablovane::cli
