// Fuzzes the cubic.val reader. Whatever the file holds, the table read has
// its 61 classes by 6 forms of trimmed texts, and a table saved from it
// (with either decimal separator) reads back as what was saved.
#include "core/calc/cubingcoefficients.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tablovane;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CubingCoefficients read = parseCubicFile(bytes);
    for (int c = 1; c <= CubingCoefficients::kClasses; ++c)
        for (int f = 1; f <= CubingCoefficients::kForms; ++f) {
            const QString text = read.text(c, f);
            if (text.startsWith(u' ') || text.endsWith(u' ') || text.contains(u';') || text.contains(u'\r')
                || text.contains(u'\n'))
                std::abort(); // one value of one cell, as the grid shows it
        }
    if (read.text(0, 1) != QString() || read.text(1, 7) != QString())
        std::abort();
    for (QChar separator : {QChar(u'.'), QChar(u',')}) {
        const QByteArray saved = formatCubicFile(read, separator);
        if (saved.count("\r\n") != CubingCoefficients::kClasses)
            std::abort(); // one line per class, whatever was read
        if (formatCubicFile(parseCubicFile(saved), u'.') != saved)
            std::abort(); // a saved table reads back as what was saved
    }
    return 0;
}
