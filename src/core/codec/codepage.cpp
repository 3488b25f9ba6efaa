// Code page tables and the caliper letter mapping.
#include "core/codec/codepage.h"

#include "core/codec/codepagetables.h"

#include <algorithm>
#include <array>

namespace tablovane {

namespace {

// Gives the characters for bytes 0x80 to 0xFF of the code page, 128 entries indexed by byte minus
// 0x80. Windows1252, and any value outside the three cases, gets the 1252 table.
const char16_t *upperHalf(CodePage cp)
{
    switch (cp) {
    case CodePage::Windows1250: return codepagetables::kCP1250;
    case CodePage::Windows1251: return codepagetables::kCP1251;
    case CodePage::Windows1252: break;
    }
    return codepagetables::kCP1252;
}

struct CaliperLetter { char16_t letter; unsigned char code; };
// The six letters the caliper writes with its own byte codes. ToCaliperChars searches this list by
// letter. CaliperDecoder writes it into its table by code, so for these six bytes the caliper's
// letter replaces the code page's character.
constexpr std::array<CaliperLetter, 6> kCaliperLetters{{
    {u'\u00C4', 0x8E}, {u'\u00D6', 0x99}, {u'\u00C5', 0x8F},
    {u'\u00E4', 0x84}, {u'\u00F6', 0x94}, {u'\u00E5', 0x86},
}};

// Reverse lookup built once per code page.
struct EncodeTable
{
    // Entry i pairs the table's character with byte 0x80 + i. The entries are then sorted by
    // character so find can binary-search them. Bytes below 0x80 are not stored because encodeChar
    // passes ASCII through unchanged.
    explicit EncodeTable(CodePage cp)
    {
        const char16_t *half = upperHalf(cp);
        for (int i = 0; i < 128; ++i)
            entries[i] = {half[i], static_cast<unsigned char>(0x80 + i)};
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.ch < b.ch; });
    }
    int find(char16_t ch) const
    {
        auto it = std::lower_bound(entries.begin(), entries.end(), ch,
                                   [](const Entry &e, char16_t c) { return e.ch < c; });
        if (it != entries.end() && it->ch == ch)
            return it->byte;
        return -1;
    }
    struct Entry { char16_t ch; unsigned char byte; };
    std::array<Entry, 128> entries{};
};

// The three tables are function-local statics, built on the first call and kept until the program
// ends. TextEncoder depends on this, because it keeps a pointer to the returned table.
const EncodeTable &encodeTable(CodePage cp)
{
    static const EncodeTable t1250(CodePage::Windows1250);
    static const EncodeTable t1251(CodePage::Windows1251);
    static const EncodeTable t1252(CodePage::Windows1252);
    switch (cp) {
    case CodePage::Windows1250: return t1250;
    case CodePage::Windows1251: return t1251;
    case CodePage::Windows1252: break;
    }
    return t1252;
}

// Works on one UTF-16 unit, not one whole character. A character outside the code page becomes
// '?', and a character outside the BMP becomes two '?' bytes, one for each surrogate.
char encodeChar(char16_t ch, const EncodeTable &table)
{
    if (ch < 0x80)
        return static_cast<char>(ch);
    const int b = table.find(ch);
    return b >= 0 ? static_cast<char>(b) : '?';
}

} // namespace

CodePage codePageForLanguage(Language language)
{
    switch (language) {
    case Language::Czech:
    case Language::Polish:
        return CodePage::Windows1250;
    case Language::Russian:
        return CodePage::Windows1251;
    default:
        return CodePage::Windows1252;
    }
}

// Every language other than these two, Polish included, gets the caliper letters.
bool caliperMappingApplies(Language language)
{
    return language != Language::Czech && language != Language::Russian;
}

QString decodeText(QByteArrayView bytes, CodePage codePage)
{
    const char16_t *half = upperHalf(codePage);
    // Leaving the string uninitialized is fine because the loop writes every position.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = QChar(b < 0x80 ? char16_t(b) : half[b - 0x80]);
    }
    return out;
}

// The output has one byte per UTF-16 unit, so its size always equals text.size().
QByteArray encodeText(QStringView text, CodePage codePage)
{
    const EncodeTable &table = encodeTable(codePage);
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = encodeChar(text[i].unicode(), table);
    return out;
}

// The table is held as an opaque pointer, so the header does not need to declare EncodeTable.
TextEncoder::TextEncoder(CodePage codePage) : m_table(&encodeTable(codePage)) {}

char TextEncoder::encodeWide(char16_t ch) const
{
    return encodeChar(ch, *static_cast<const EncodeTable *>(m_table));
}

// The six caliper letters are checked before the code page, so they never get their code-page
// byte. Every other character goes through encodeChar, ASCII included.
QByteArray ToCaliperChars(QStringView text, Language language)
{
    const CodePage cp = codePageForLanguage(language);
    if (!caliperMappingApplies(language))
        return encodeText(text, cp);
    const EncodeTable &table = encodeTable(cp);
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        char b = 0;
        bool mapped = false;
        // This is a linear search over six entries for each character.
        for (const auto &m : kCaliperLetters) {
            if (m.letter == ch) {
                b = static_cast<char>(m.code);
                mapped = true;
                break;
            }
        }
        dst[i] = mapped ? b : encodeChar(ch, table);
    }
    return out;
}

// Builds a full 256-entry table on every call, so callers decoding many lines should keep a
// CaliperDecoder.
QString FromCaliperChars(QByteArrayView bytes, Language language)
{
    QString out;
    CaliperDecoder(language).decode(bytes, out);
    return out;
}

// The table maps ASCII to itself and the upper half to the code page's characters. When the
// mapping applies, the six caliper codes then overwrite their entries. Example: byte 0x84 decodes
// to 'ä' when the mapping applies, and otherwise to the code page's character for 0x84.
CaliperDecoder::CaliperDecoder(Language language)
{
    const CodePage cp = codePageForLanguage(language);
    const char16_t *half = upperHalf(cp);
    for (int i = 0; i < 256; ++i)
        m_table[i] = i < 0x80 ? char16_t(i) : half[i - 0x80];
    if (caliperMappingApplies(language)) {
        for (const auto &m : kCaliperLetters)
            m_table[m.code] = m.letter;
    }
}

void CaliperDecoder::decode(QByteArrayView bytes, QString &out) const
{
    // `out` takes exactly one character per byte, and every position is overwritten, so nothing
    // from the previous line remains.
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(m_table[static_cast<unsigned char>(bytes[i])]);
}

TextCodec::TextCodec(Language language)
    : m_language(language), m_codePage(codePageForLanguage(language))
{
}

} // namespace tablovane
