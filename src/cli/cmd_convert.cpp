// tablovane-cli convert: store a transfer file as the reception stores it,
// as a text report, workbook, raw copy or tab-separated text.
#include "command.h"

#include "common/readfile.h"
#include "i18n/stringtable.h"
#include "transfer/transferoutput.h"

#include <QDir>
#include <QLocale>

namespace tablovane::cli {

namespace {

constexpr char kConvertUsage[] = "convert TRANSFER --format txt|csv|xlsx|raw --output PATH [--language OFFSET]";
constexpr char kDC3 = 0x13; // the caliper's end-of-transfer mark

int runConvert(const QStringList &argList)
{
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    const bool parsed = parseArgs(argList,
                                  {QStringLiteral("format"), QStringLiteral("output"), QStringLiteral("language")},
                                  &args, &error);
    const OutputKind *kind = outputKindNamed(args.options.value(QStringLiteral("format")));
    if (!parsed || args.positional.size() != 1 || !kind
        || args.options.value(QStringLiteral("output")).isEmpty() || !languageOption(args, &language)) {
        printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli %1").arg(QLatin1String(kConvertUsage))
                                 : error);
        return kExitUsage;
    }

    const QString input = args.positional.first();
    ReadOutcome read = readWholeFile(input);
    if (!read) {
        printErr(StringTable::builtIn().text(language, 343).arg(QDir::toNativeSeparators(input)));
        return kExitFailure;
    }
    QByteArray transfer = std::move(read.bytes);
    // As the reception keeps it: up to the first DC3, if there is one.
    const qsizetype end = transfer.indexOf(kDC3);
    if (end >= 0)
        transfer.truncate(end);

    const Result<void> written = storeOutput(transfer, kind->storingType, args.options.value(QStringLiteral("output")),
                                             language, QLocale::system().dateFormat(QLocale::ShortFormat));
    if (!written) {
        printErr(written.failure().text(language));
        return kExitFailure;
    }
    return kExitOk;
}

const Registration registration({"convert", kConvertUsage, runConvert});

} // namespace

} // namespace tablovane::cli
