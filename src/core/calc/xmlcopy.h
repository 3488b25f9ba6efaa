// Copying XML parts token by token so that a part can be changed in a few
// places and otherwise left as it was: names, prefixes and namespace
// declarations are copied as written (the reader runs without namespace
// processing).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

class QXmlStreamWriter;

namespace tablovane {

struct XmlToken
{
    QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
    QString name;    // qualified name (elements), target (processing instructions)
    QXmlStreamAttributes attributes;
    QString text;    // characters, comment, DTD, instruction data
    bool cdata = false;
};

// A reader set up for copying.
void prepareCopyReader(QXmlStreamReader &reader);
XmlToken currentToken(const QXmlStreamReader &reader);
void writeToken(QXmlStreamWriter &writer, const XmlToken &token);
// Writes the reader's current token unchanged.
void copyCurrentToken(const QXmlStreamReader &reader, QXmlStreamWriter &writer);

// The attributes with `name` set to `value` (replaced in place or appended).
QXmlStreamAttributes withAttribute(const QXmlStreamAttributes &attributes, const QString &name, const QString &value);
QXmlStreamAttributes withoutAttribute(const QXmlStreamAttributes &attributes, const QString &name);
// The prefix of a qualified name with its colon ("x:" for "x:c"), or "".
QString prefixOf(QStringView qualifiedName);

} // namespace tablovane
