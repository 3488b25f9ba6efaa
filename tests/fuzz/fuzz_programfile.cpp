// Fuzzes the program file reader, then writes and checks what it read. The
// first read settles the texts the reader normalises (an empty program id
// reads as 0, an empty name field as a blank); from then on a written
// program must read back as the same file.
#include "core/i18n/stringtable.h"
#include "core/model/programfile.h"
#include "core/model/validation.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tablovane;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (Language language : {Language::English, Language::Russian}) {
        ProgramReadResult read = parseProgramFile(bytes, language, QStringLiteral("Gps"));
        const QByteArray first = programFileBytes(read.program, language, {});
        const QByteArray written =
            programFileBytes(parseProgramFile(first, language, QStringLiteral("Gps")).program, language, {});
        const ProgramReadResult again = parseProgramFile(written, language, QStringLiteral("Gps"));
        if (programFileBytes(again.program, language, {}) != written)
            std::abort(); // a written program must read back as the same program
        ValidateProgram(read.program);
        MaxMeasurements(read.program);
    }
    return 0;
}
