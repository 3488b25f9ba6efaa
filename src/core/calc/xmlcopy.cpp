// Token-by-token XML copying.
#include "core/calc/xmlcopy.h"

#include <QXmlStreamWriter>

namespace tablovane {

void prepareCopyReader(QXmlStreamReader &reader)
{
    // Without namespace processing the reader reports every element and attribute name as written,
    // prefix included, so the writer puts them back exactly as they were.
    reader.setNamespaceProcessing(false);
}

XmlToken currentToken(const QXmlStreamReader &reader)
{
    XmlToken token;
    token.type = reader.tokenType();
    switch (token.type) {
    case QXmlStreamReader::StartDocument:
        // For the document start, `name` carries the XML version and `cdata` the standalone flag;
        // writeToken reads the two fields back the same way.
        token.name = reader.documentVersion().toString();
        token.cdata = reader.isStandaloneDocument();
        break;
    case QXmlStreamReader::StartElement:
        token.name = reader.qualifiedName().toString();
        token.attributes = reader.attributes();
        break;
    case QXmlStreamReader::EndElement:
        token.name = reader.qualifiedName().toString();
        break;
    case QXmlStreamReader::Characters:
        token.text = reader.text().toString();
        // The CDATA flag lets writeToken write a CDATA section again rather than escaped
        // characters.
        token.cdata = reader.isCDATA();
        break;
    case QXmlStreamReader::ProcessingInstruction:
        token.name = reader.processingInstructionTarget().toString();
        token.text = reader.processingInstructionData().toString();
        break;
    case QXmlStreamReader::EntityReference:
        token.name = reader.name().toString();
        break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::DTD:
        token.text = reader.text().toString();
        break;
    // Other token types, such as EndDocument, NoToken and Invalid, carry only their type.
    default:
        break;
    }
    return token;
}

void writeToken(QXmlStreamWriter &writer, const XmlToken &token)
{
    switch (token.type) {
    case QXmlStreamReader::StartDocument:
        // An empty version is written as "1.0".
        if (token.cdata)
            writer.writeStartDocument(token.name.isEmpty() ? QStringLiteral("1.0") : token.name, true);
        else
            writer.writeStartDocument(token.name.isEmpty() ? QStringLiteral("1.0") : token.name);
        break;
    case QXmlStreamReader::EndDocument:
        writer.writeEndDocument();
        break;
    case QXmlStreamReader::StartElement:
        // Attributes are written by qualified name in their stored order.
        writer.writeStartElement(token.name);
        for (const QXmlStreamAttribute &attribute : token.attributes)
            writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        break;
    case QXmlStreamReader::EndElement:
        // The writer closes its innermost open element, so the token's name is not used here;
        // start and end tokens must be written in balanced pairs.
        writer.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (token.cdata)
            writer.writeCDATA(token.text);
        else
            writer.writeCharacters(token.text);
        break;
    case QXmlStreamReader::Comment:
        writer.writeComment(token.text);
        break;
    case QXmlStreamReader::DTD:
        writer.writeDTD(token.text);
        break;
    case QXmlStreamReader::ProcessingInstruction:
        writer.writeProcessingInstruction(token.name, token.text);
        break;
    case QXmlStreamReader::EntityReference:
        writer.writeEntityReference(token.name);
        break;
    // NoToken and Invalid write nothing.
    default:
        break;
    }
}

void copyCurrentToken(const QXmlStreamReader &reader, QXmlStreamWriter &writer)
{
    writeToken(writer, currentToken(reader));
}

QXmlStreamAttributes withAttribute(const QXmlStreamAttributes &attributes, const QString &name, const QString &value)
{
    QXmlStreamAttributes result;
    bool replaced = false;
    // Names are compared as qualified names, so "x:s" and "s" are different attributes. Every
    // match is replaced where it stands; for example r="A1" s="3" with s set to "5" gives r="A1"
    // s="5", while setting t appends it after s.
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.qualifiedName() == name) {
            result.append(name, value);
            replaced = true;
        } else {
            result.append(attribute);
        }
    }
    if (!replaced)
        result.append(name, value);
    return result;
}

QXmlStreamAttributes withoutAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    QXmlStreamAttributes result;
    // Every attribute with that exact qualified name is dropped; the rest keep their order.
    for (const QXmlStreamAttribute &attribute : attributes)
        if (attribute.qualifiedName() != name)
            result.append(attribute);
    return result;
}

QString prefixOf(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    // The first colon decides: "x:c" has its colon at 1, and left(2) gives "x:". A name without a
    // colon gives a null string.
    return colon < 0 ? QString() : qualifiedName.left(colon + 1).toString();
}

} // namespace tablovane
