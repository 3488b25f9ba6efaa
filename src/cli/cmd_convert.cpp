// tablovane-cli convert: store a transfer file as the reception stores it,
// as a text report, workbook, raw copy or tab-separated text.
#include "cli/command.h"

#include "core/transfer/transferoutput.h"

#include <QLocale>

namespace tablovane::cli {

namespace {

// The format is checked before the transfer is read, so a wrong --format gives a usage error even
// when the file is missing.
int runConvert(Invocation &call)
{
    const Language language = call.language();
    const OutputKind *kind = outputKindNamed(call.value("format"));
    if (!kind)
        return call.wrongValue("format", QStringLiteral("txt, csv, xlsx or raw"));

    const std::optional<QByteArray> transfer = transferArgument(call);
    if (!transfer)
        return kExitFailure;

    // storeOutput is the same routine that archive export uses, so the same transfer gives the
    // same bytes either way.
    const Result<void> written = storeOutput(*transfer, kind->storingType, call.value("output"),
                                             language, QLocale::system().dateFormat(QLocale::ShortFormat));
    if (!written) {
        printErr(written.failure().text(language));
        return kExitFailure;
    }
    return kExitOk;
}

// Both --format and --output are required for convert; the transfer is its single argument.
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
