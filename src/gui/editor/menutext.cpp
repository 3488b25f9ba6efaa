// Accelerator letters for menu captions.
#include "gui/editor/menutext.h"

namespace tablovane {

namespace {

// Index of the character after a single "&", or -1 (a doubled "&&" is a literal).
qsizetype acceleratorIndex(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

} // namespace

QString AcceleratorPicker::caption(const QString &text)
{
    const qsizetype existing = acceleratorIndex(text);
    if (existing >= 0) {
        m_used += text[existing].toLower();
        return text;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            ++i; // skip the literal "&&"
            continue;
        }
        if (!c.isLetter() || m_used.contains(c.toLower()))
            continue;
        m_used += c.toLower();
        return text.left(i) + u'&' + text.mid(i);
    }
    return text;
}

QString plainCaption(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

} // namespace tablovane
