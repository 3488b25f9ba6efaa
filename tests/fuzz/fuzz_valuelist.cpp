// Fuzzes the .lst reader in the three code pages. A list written back must
// read as the same entries, and a loaded list, cleaned the way the value
// list window cleans it, must survive the program file unchanged (a comma
// or line break in an entry would shift every later field).
#include "core/common/fields.h"
#include "core/editor/valuelistfile.h"
#include "core/model/caliperprogram.h"
#include "core/model/programfile.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tablovane;

// The list the window keeps after Load and OK: the first 20 lines, cleaned,
// trimmed of blanks and cut to the slot width.
ValueList loadedList(const QStringList &lines)
{
    ValueList list{};
    for (int i = 0; i < kValueSlotCount && i < lines.size(); ++i) {
        const QString text = trimSpaces(cleanProgramText(lines[i]));
        list[size_t(i)] = text.isEmpty() ? QString() : slotText(text);
    }
    return list;
}

// The filled slots in order, as the program file stores them.
QStringList packed(const ValueList &list)
{
    QStringList entries;
    for (const QString &slot : list)
        if (!isBlank(slot))
            entries.append(trimSpaces(slot));
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (Language language : {Language::English, Language::Czech, Language::Russian}) {
        const QStringList lines = parseValueListFile(bytes, language);

        QStringList filled;
        for (const QString &line : lines)
            if (!isBlank(line))
                filled.append(line);
        if (parseValueListFile(valueListFileBytes(lines, language), language) != filled)
            std::abort(); // a saved list reads back as its filled entries

        const ValueList list = loadedList(lines);
        CaliperProgram program = NewProgram();
        program.headers[0].name = QStringLiteral("Kind");
        chooseHeaderType(program, 0, headertype::Txt);
        program.headerList(0) = list;
        program.measure(1).name = QStringLiteral("Species");
        program.measure(1).type = measuretype::Txt;
        SetupMeasureColumn(program, 1, QStringLiteral("Gps"));
        program.measureList(1) = list;
        const ProgramReadResult read =
            parseProgramFile(programFileBytes(program, language, {}), language, QStringLiteral("Gps"));
        if (!read.ok() || packed(read.program.headerList(0)) != packed(list)
            || packed(read.program.measureList(1)) != packed(list))
            std::abort(); // the loaded list survives the program file
    }
    return 0;
}
