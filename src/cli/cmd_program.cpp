// tablovane-cli program: read, check and optionally write a program file.
#include "cli/command.h"

#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/model/programfile.h"
#include "core/model/validation.h"

namespace tablovane::cli {

namespace {

int runProgram(Invocation &call)
{
    const Language language = call.language();
    const StringTable &strings = StringTable::builtIn();
    const QString path = call.argument(0);
    ProgramReadResult read;
    // readCheckedProgram returns false when the program cannot be read or checked. Only the exit
    // code is set here.
    if (!readCheckedProgram(path, language, &read))
        return kExitFailure;
    // The count is printed before any write. It therefore appears even when --write then fails
    // with exit 1.
    printOut(QStringLiteral("%1: %2")
                 .arg(strings.text(language, Msg::MaximumMeasurements))
                 .arg(MaxMeasurements(read.program)));
    if (call.isSet("write")) {
        const QString out = call.value("write");
        // The file is written in the given language, with programDirectory() passed along.
        const ProgramWriteResult written = WriteProgramFile(out, read.program, language, programDirectory());
        if (!written.ok()) {
            printErr(written.failure().text(language));
            return kExitFailure;
        }
    }
    return kExitOk;
}

const Registration registration({"program",
                                  "Reads a program file as Open does, checks it as Save does and prints the "
                                  "maximum number of measurements.",
                                  {{"PRG", "the program file (.prg)"}},
                                  {{"write", "OUT", "save the program as Save does, with the caliper words of the "
                                                    "language"},
                                   kLanguageOption},
                                  runProgram});

} // namespace

} // namespace tablovane::cli
