// Framing and checksum of the program upload.
#include "core/link/uploadframes.h"

#include "core/codec/codepage.h"
#include "core/common/atomicfile.h"

namespace tablovane {

QList<QByteArray> caliperLines(const QByteArray &programFile, Language language)
{
    // Each line is decoded with the language's code page, then mapped to the caliper's characters.
    const CodePage codePage = codePageForLanguage(language);
    QList<QByteArray> lines;
    for (const QByteArray &line : splitTextLines(programFile))
        lines.append(ToCaliperChars(decodeText(line, codePage), language));
    return lines;
}

QByteArray lineFrame(QByteArrayView line)
{
    QByteArray frame;
    // Four framing bytes: 'S', DC1, CR and LF.
    frame.reserve(line.size() + 4);
    frame.append('S');
    frame.append(line);
    frame.append(link::DC1);
    frame.append(link::CR);
    frame.append(link::LF);
    return frame;
}

int checksumAfterFrame(int checksum, QByteArrayView frame)
{
    for (char c : frame)
        checksum = (checksum + static_cast<unsigned char>(c)) % 256;
    // 'S' 83 + CR 13 + LF 10 = 106, and adding 256 first keeps the result non-negative. For the
    // line "A": 83+65+17+13+10 = 188, and 188 - 106 = 82 = 65 + 17.
    return (checksum + 256 - 106) % 256;
}

QByteArray checksumFrame(int checksum)
{
    QByteArray frame("STSUM");
    // The checksum is zero-padded to three digits, so 7 becomes "STSUM007".
    frame.append(QByteArray::number(checksum).rightJustified(3, '0'));
    frame.append(link::DC1);
    frame.append(link::DC3);
    return frame;
}

} // namespace tablovane
