// tablovane-cli program: read, check and optionally write a program file.
#include "command.h"

#include "i18n/stringtable.h"
#include "model/programfile.h"
#include "model/validation.h"

namespace tablovane::cli {

namespace {

int runProgram(const QStringList &argList)
{
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    if (!parseArgs(argList, {QStringLiteral("write"), QStringLiteral("language")}, &args, &error)
        || args.positional.size() != 1 || !languageOption(args, &language)) {
        printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli program PRG [--write OUT] [--language OFFSET]")
                                 : error);
        return kExitUsage;
    }
    const StringTable &strings = StringTable::builtIn();
    const QString path = args.positional.first();
    ProgramReadResult read;
    if (!readCheckedProgram(path, language, &read))
        return kExitFailure;
    printOut(QStringLiteral("%1: %2").arg(strings.text(language, 245)).arg(MaxMeasurements(read.program)));
    if (args.options.contains(QStringLiteral("write"))) {
        const QString out = args.options.value(QStringLiteral("write"));
        const ProgramWriteResult written = WriteProgramFile(out, read.program, language, programDirectory());
        if (!written.ok()) {
            printErr(programWriteFailure(written, out, ProgramWriteTarget::OtherFile).text(language));
            return kExitFailure;
        }
    }
    return kExitOk;
}

const Registration registration({"program", "program PRG [--write OUT] [--language OFFSET]", runProgram});

} // namespace

} // namespace tablovane::cli
