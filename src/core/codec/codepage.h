// The single-byte code pages of the program's text files and the caliper's
// letter mapping. Every text file the program reads or writes goes through
// this module.
#pragma once

#include "core/i18n/language.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace tablovane {

enum class CodePage { Windows1250, Windows1251, Windows1252 };

// Windows-1250 for Czech (4000) and Polish (9000), Windows-1251 for
// Russian (5000), Windows-1252 for every other language.
CodePage codePageForLanguage(Language language);

// The caliper letter mapping is not applied for Czech and Russian.
bool caliperMappingApplies(Language language);

QString decodeText(QByteArrayView bytes, CodePage codePage);
// Characters the code page cannot hold are written as "?".
QByteArray encodeText(QStringView text, CodePage codePage);

// encodeText for writers of many small texts: the code page's table is
// looked up once, and the bytes go straight to the writer's buffer.
class TextEncoder
{
public:
    explicit TextEncoder(CodePage codePage);
    // Writes the text.size() bytes of `text` at `out`; returns the end.
    char *encode(QStringView text, char *out) const
    {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            *out++ = u < 0x80 ? static_cast<char>(u) : encodeWide(u);
        }
        return out;
    }

private:
    char encodeWide(char16_t ch) const;
    const void *m_table;
};

// Encodes text for the caliper: Ä Ö Å ä ö å become the bytes 0x8E 0x99 0x8F
// 0x84 0x94 0x86 (unless the language is Czech or Russian), everything else
// the bytes of the language's code page.
QByteArray ToCaliperChars(QStringView text, Language language);

// Decodes bytes from the caliper: the six caliper codes become the letters
// (unless the language is Czech or Russian), every other byte the
// character of the language's code page.
QString FromCaliperChars(QByteArrayView bytes, Language language);

// FromCaliperChars for many lines: the table is made once and each line is
// decoded into a text that keeps its memory from line to line.
class CaliperDecoder
{
public:
    explicit CaliperDecoder(Language language);
    void decode(QByteArrayView bytes, QString &out) const;

private:
    std::array<char16_t, 256> m_table{};
};

// Codec bound to one language, for readers and writers of one run.
class TextCodec
{
public:
    explicit TextCodec(Language language);

    Language language() const { return m_language; }
    CodePage codePage() const { return m_codePage; }

    QString decode(QByteArrayView bytes) const { return decodeText(bytes, m_codePage); }
    QByteArray encode(QStringView text) const { return encodeText(text, m_codePage); }
    QByteArray encodeForCaliper(QStringView text) const { return ToCaliperChars(text, m_language); }
    QString decodeFromCaliper(QByteArrayView bytes) const { return FromCaliperChars(bytes, m_language); }

private:
    Language m_language;
    CodePage m_codePage;
};

} // namespace tablovane
