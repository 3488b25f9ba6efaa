// Writing the positioned trees as GeoJSON, GPX and KML, point by point.
#include "core/map/mapfiles.h"

#include "core/app/applicationtitle.h"
#include "core/common/atomicfile.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <cmath>

namespace tablovane {

namespace {

constexpr char kGpxNamespace[] = "http://www.topografix.com/GPX/1/1";
constexpr char kGpxSchema[] = "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr char kKmlNamespace[] = "http://www.opengis.net/kml/2.2";
// The namespace of the tree attributes in a GPX waypoint's extensions.
constexpr char kAttributeNamespace[] = "urn:kolvex:tablovane:attributes:1";
constexpr char kAttributePrefix[] = "tablovane";
// The id of the KML schema of the tree attributes.
constexpr char kKmlSchemaId[] = "tablovane";
constexpr int kAltitudeKind = 5, kSatelliteKind = 3, kHdopKind = 4;
constexpr qint64 kHalfTurn7 = 1'800'000'000; // 180 degrees in units of 1e-7

QString isoTime(const QDateTime &time)
{
    return isoDateTimeText(time);
}

// Numbers without a needless exponent or trailing zeros.
QString numberText(double value)
{
    return mapNumberText(value);
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return numberText(value.toDouble());
    return value.toString();
}

// Text as XML 1.0 allows it anywhere: a control character other than tab,
// line feed and carriage return (a byte a transfer can hold, which no XML
// parser accepts even as a reference) becomes U+FFFD.
QString xmlText(QString text)
{
    for (QChar &ch : text) {
        const char16_t u = ch.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            ch = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

// Characters an XML element name may hold in every parser in use: the
// letters XML 1.0 has named since its first edition (which expat, and so
// GDAL, still applies) in the scripts of the caliper's code pages, ASCII
// digits, "_", "-" and ".". Later editions allow more, older parsers do not.
bool isPortableNameChar(char16_t ch)
{
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
        || ch == u'-' || ch == u'.')
        return true;
    struct Range
    {
        char16_t first, last;
    };
    static constexpr Range kLetters[] = {
        {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x0131}, {0x0134, 0x013E}, {0x0141, 0x0148},
        {0x014A, 0x017E}, {0x0180, 0x01C3}, {0x01CD, 0x01F0}, {0x01F4, 0x01F5}, {0x01FA, 0x0217},
        {0x0250, 0x02A8}, {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1},
        {0x03A3, 0x03CE}, {0x03D0, 0x03D6}, {0x0401, 0x040C}, {0x040E, 0x044F}, {0x0451, 0x045C},
        {0x045E, 0x0481}, {0x0490, 0x04C4},
    };
    for (const Range &range : kLetters)
        if (ch >= range.first && ch <= range.last)
            return true;
    return false;
}

// An XML element name made of an attribute's name: the characters above
// kept, any other "_", and never a digit, "-" or "." first.
QString xmlName(const QString &name)
{
    QString out;
    out.reserve(name.size() + 1);
    for (QChar ch : name)
        out += isPortableNameChar(ch.unicode()) ? ch : QChar(u'_');
    if (out.isEmpty() || out[0].isDigit() || out[0] == u'-' || out[0] == u'.')
        out.prepend(u'_');
    return out;
}

// Element names for all attributes, unique also when GIS programs ignore
// case ("Nº" and "N²" both become "N_": the second is "N__2").
QStringList xmlNames(const QStringList &attributeNames)
{
    QStringList names;
    QSet<QString> used;
    for (const QString &attribute : attributeNames) {
        const QString base = xmlName(attribute);
        QString name = base;
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        used.insert(name.toLower());
        names.append(name);
    }
    return names;
}

// The first value among the attributes of a GPS kind, the tree's own
// fields (the last ones) first.
QVariant gpsValue(const QList<int> &gpsKinds, const MapPoint &point, int kind)
{
    for (qsizetype i = gpsKinds.size() - 1; i >= 0; --i) {
        if (gpsKinds[i] != kind || i >= point.attributes.size())
            continue;
        const QVariant &value = point.attributes[i];
        if (value.typeId() == QMetaType::Double)
            return value;
    }
    return {};
}

// The bytes handed to a file in large pieces: the file is unbuffered, so
// that a failing write says why, and the writers produce many small pieces.
class ChunkedDevice : public QIODevice
{
public:
    explicit ChunkedDevice(QFileDevice &file) : m_file(file)
    {
        m_buffer.reserve(kChunk + (1 << 16));
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    // Everything written so far, also what has not reached the file yet.
    qint64 total() const { return m_total; }
    bool flushAll(QString *error)
    {
        if (!m_failed && !m_buffer.isEmpty()) {
            m_failed = !writeWhole(m_file, m_buffer, &m_error);
            m_buffer.truncate(0); // the allocation stays for the next piece
        }
        if (m_failed && error)
            *error = m_error;
        return !m_failed;
    }
    // Bytes made elsewhere, in order with the rest.
    void put(QByteArrayView bytes) { writeData(bytes.data(), bytes.size()); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_failed)
            return length; // the failure is told once, at the end
        m_buffer.append(data, length);
        m_total += length;
        if (m_buffer.size() >= kChunk)
            flushAll(nullptr);
        return length;
    }

private:
    static constexpr qsizetype kChunk = 1 << 18;
    QFileDevice &m_file;
    QByteArray m_buffer;
    qint64 m_total = 0;
    bool m_failed = false;
    QString m_error;
};

// Text and attribute values escaped as QXmlStreamWriter escapes them: the
// rare text that needs it goes through a QXmlStreamWriter of its own.
bool needsEscape(QStringView text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == u'"' || u >= 0xFFFE)
            return true;
    }
    return false;
}

void appendEscaped(QString &out, const QString &text, bool attribute)
{
    if (!needsEscape(text)) {
        out += text;
        return;
    }
    QString scratch;
    QXmlStreamWriter xml(&scratch);
    xml.writeStartElement(QStringLiteral("a"));
    if (attribute) {
        xml.writeAttribute(QStringLiteral("v"), text);
        xml.writeEndElement();
        // <a v="..."/>
        out += QStringView(scratch).sliced(6, scratch.size() - 6 - 3);
    } else {
        xml.writeCharacters(text);
        xml.writeEndElement();
        // <a>...</a>
        out += QStringView(scratch).sliced(3, scratch.size() - 3 - 4);
    }
}

// An XML writer for the map files, writing what QXmlStreamWriter with
// auto-formatting writes for the same calls (the files stay as they were)
// at a fraction of its cost: names are given as qualified names, the
// namespaces are declared as attributes of the root. The text is collected
// in a string and handed to a device in UTF-8 at each drain().
class XmlText
{
public:
    void startDocument() { m_text += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); }
    void startElement(QStringView name)
    {
        closeStartTag();
        m_text += u'\n';
        indent();
        m_text += u'<';
        m_text += name;
        m_open.append(name);
        m_inStartTag = true;
    }
    void attribute(QStringView name, const QString &value)
    {
        m_text += u' ';
        m_text += name;
        m_text += QLatin1String("=\"");
        appendEscaped(m_text, value, true);
        m_text += u'"';
    }
    void textElement(QStringView name, const QString &text)
    {
        startElement(name);
        characters(text);
        endElement();
    }
    void characters(const QString &text)
    {
        closeStartTag();
        appendEscaped(m_text, text, false);
        m_hasText = true;
    }
    void endElement()
    {
        const QStringView name = m_open.takeLast();
        if (m_inStartTag) {
            m_text += QLatin1String("/>");
            m_inStartTag = false;
            m_hasText = false;
            return;
        }
        if (!m_hasText) {
            m_text += u'\n';
            indent();
        }
        m_hasText = false;
        m_text += QLatin1String("</");
        m_text += name;
        m_text += u'>';
    }
    void endDocument()
    {
        while (!m_open.isEmpty())
            endElement();
        m_text += u'\n';
    }
    // The text for elements that are not written here but copied in: the
    // writer stands as after the end of an element at the current depth.
    void drain(QIODevice &device)
    {
        closeStartTag();
        if (m_text.isEmpty())
            return;
        // Encoded into the same bytes every time: no allocation per point.
        m_bytes.resize(m_encoder.requiredSpace(m_text.size()));
        const char *end = m_encoder.appendToBuffer(m_bytes.data(), m_text);
        device.write(m_bytes.constData(), end - m_bytes.constData());
        m_text.truncate(0);
    }

private:
    void closeStartTag()
    {
        if (m_inStartTag) {
            m_text += u'>';
            m_inStartTag = false;
        }
    }
    void indent()
    {
        static const QString kSpaces(64, u' ');
        for (qsizetype left = 4 * m_open.size(); left > 0; left -= kSpaces.size())
            m_text += QStringView(kSpaces).first(qMin(left, kSpaces.size()));
    }

    QString m_text;
    QByteArray m_bytes;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    // The names of the open elements: literals, or names the writer keeps
    // unchanged while it writes.
    QList<QStringView> m_open;
    bool m_inStartTag = false;
    bool m_hasText = false;
};

// JSON text as QJsonDocument writes it, so that the files stay what they
// were when the whole document was built in memory.
void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    qsizetype runStart = -1; // start of a run of characters from U+0080 on
    auto flushRun = [&](qsizetype end) {
        if (runStart >= 0)
            out += text.sliced(runStart, end - runStart).toUtf8();
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        flushRun(i);
        if (u >= 0x20 && u != u'"' && u != u'\\') {
            out += char(u);
            continue;
        }
        out += '\\';
        switch (u) {
        case u'"': out += '"'; break;
        case u'\\': out += '\\'; break;
        case 0x8: out += 'b'; break;
        case 0xc: out += 'f'; break;
        case 0xa: out += 'n'; break;
        case 0xd: out += 'r'; break;
        case 0x9: out += 't'; break;
        default:
            out += "u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    flushRun(text.size());
    out += '"';
}

// A whole number below 2^53 as an integer, any other as the shortest text
// that reads back as the same double.
void appendJsonNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (value == std::trunc(value) && std::fabs(value) < kExact) {
        out += QByteArray::number(qint64(value));
        return;
    }
    out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void appendJsonValue(QByteArray &out, const QVariant &value)
{
    if (value.isNull())
        out += "null";
    else if (value.typeId() == QMetaType::Double)
        appendJsonNumber(out, value.toDouble());
    else
        appendJsonString(out, value.toString());
}

class GeoJsonWriter : public MapFileWriter
{
public:
    explicit GeoJsonWriter(QIODevice &device) : m_device(device) {}

    void begin(const MapPoints &layout) override
    {
        // Each property's name as it opens its line, made once.
        for (const QString &name : layout.attributeNames + QStringList{QStringLiteral("time")}) {
            QByteArray key("                ");
            appendJsonString(key, name);
            key += ": ";
            m_keys.append(key);
        }
        m_device.write("{\n    \"features\": [\n");
    }

    void addPoint(const MapPoint &point) override
    {
        QByteArray &out = m_text;
        out.clear();
        if (m_count++ > 0)
            out += ",\n";
        // RFC 7946: longitude first.
        out += "        {\n"
               "            \"geometry\": {\n"
               "                \"coordinates\": [\n"
               "                    ";
        appendJsonNumber(out, point.longitude());
        out += ",\n                    ";
        appendJsonNumber(out, point.latitude());
        out += "\n"
               "                ],\n"
               "                \"type\": \"Point\"\n"
               "            },\n"
               "            \"properties\": {\n";
        // The attributes in the order of the fields, the time last.
        const qsizetype count = qMin(m_keys.size() - 1, point.attributes.size());
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                out += ",\n";
            out += m_keys[i];
            appendJsonValue(out, point.attributes[i]);
        }
        if (point.time.isValid()) {
            if (count > 0)
                out += ",\n";
            out += m_keys.last();
            appendJsonString(out, isoTime(point.time));
        }
        out += "\n"
               "            },\n"
               "            \"type\": \"Feature\"\n"
               "        }";
        m_device.write(out);
    }

    bool finish(QString *) override
    {
        m_device.write(m_count > 0 ? "\n    ],\n" : "    ],\n");
        m_device.write("    \"type\": \"FeatureCollection\"\n}\n");
        return true;
    }

private:
    QIODevice &m_device;
    QList<QByteArray> m_keys;
    QByteArray m_text;
    qsizetype m_count = 0;
};

class GpxWriter : public MapFileWriter
{
public:
    explicit GpxWriter(QIODevice &device) : m_device(device) {}

    void begin(const MapPoints &layout) override
    {
        m_names = layout.attributeNames;
        m_kinds = layout.attributeGpsKinds;
        for (const QString &element : xmlNames(m_names))
            m_elementNames.append(QLatin1String(kAttributePrefix) + u':' + element);
        m_renamed.clear();
        for (qsizetype i = 0; i < m_names.size(); ++i)
            m_renamed.append(QStringView(m_elementNames[i]).mid(qsizetype(sizeof kAttributePrefix)) != m_names[i]);
        m_out.startDocument();
        m_out.startElement(u"gpx");
        m_out.attribute(u"xmlns", QLatin1String(kGpxNamespace));
        m_out.attribute(u"xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
        m_out.attribute(u"xmlns:tablovane", QLatin1String(kAttributeNamespace));
        m_out.attribute(u"version", QStringLiteral("1.1"));
        m_out.attribute(u"creator", QLatin1String(kApplicationTitle));
        m_out.attribute(u"xsi:schemaLocation", QLatin1String(kGpxSchema));
    }

    void addPoint(const MapPoint &point) override
    {
        XmlText &xml = m_out;
        xml.startElement(u"wpt");
        xml.attribute(u"lat", formatDegrees(point.latitude7));
        // The schema's longitudes run from -180 up to, not including, 180.
        xml.attribute(u"lon", formatDegrees(point.longitude7 == kHalfTurn7 ? -kHalfTurn7 : point.longitude7));
        // The order of a waypoint's elements is fixed by the GPX schema.
        const QVariant altitude = gpsValue(m_kinds, point, kAltitudeKind);
        if (altitude.isValid())
            xml.textElement(u"ele", valueText(altitude));
        if (point.time.isValid())
            xml.textElement(u"time", isoTime(point.time));
        xml.textElement(u"name", QString::number(point.treeNumber));
        const QVariant satellites = gpsValue(m_kinds, point, kSatelliteKind);
        if (satellites.isValid() && satellites.toDouble() >= 0 && satellites.toDouble() == int(satellites.toDouble()))
            xml.textElement(u"sat", valueText(satellites));
        const QVariant hdop = gpsValue(m_kinds, point, kHdopKind);
        if (hdop.isValid())
            xml.textElement(u"hdop", valueText(hdop));
        xml.startElement(u"extensions");
        for (qsizetype i = 0; i < m_elementNames.size() && i < point.attributes.size(); ++i) {
            if (point.attributes[i].isNull())
                continue;
            xml.startElement(m_elementNames[i]);
            if (m_renamed[i])
                xml.attribute(u"name", xmlText(m_names[i]));
            xml.characters(xmlText(valueText(point.attributes[i])));
            xml.endElement();
        }
        xml.endElement(); // extensions
        xml.endElement(); // wpt
        xml.drain(m_device);
    }

    bool finish(QString *) override
    {
        m_out.endDocument();
        m_out.drain(m_device);
        return true;
    }

private:
    QIODevice &m_device;
    XmlText m_out;
    QStringList m_names;
    QList<int> m_kinds;
    QStringList m_elementNames; // qualified
    QList<bool> m_renamed;
};

// KML: a Schema of typed fields, then the placemarks batch by batch. The
// types are known and a batch's trees may be scattered over the transfer
// only once every point has been seen, so the placemarks go to a temporary
// file as they come and are copied from there batch by batch at the end.
class KmlWriter : public MapFileWriter
{
public:
    explicit KmlWriter(QIODevice &device) : m_device(device) {}

    void begin(const MapPoints &layout) override
    {
        m_names = layout.attributeNames;
        m_wholeNumbers = layout.wholeNumberAttributes;
        for (const QString &name : m_names)
            m_xmlNames.append(xmlText(name));
        m_numeric = QList<bool>(m_names.size(), true);
        m_seen = QList<bool>(m_names.size(), false);
        if (!m_spill.open()) {
            m_failure = m_spill.errorString();
            return;
        }
        // The same nesting as in the file, so that the placemarks come out
        // with the same namespaces and indentation as if written there.
        m_spillOut.startElement(u"kml");
        m_spillOut.startElement(u"Document");
        m_spillOut.startElement(u"Folder");
        m_spillOut.textElement(u"name", QStringLiteral("-"));
        m_spillOut.drain(m_spill);
    }

    void addPoint(const MapPoint &point) override
    {
        if (!m_failure.isEmpty())
            return;
        for (qsizetype i = 0; i < point.attributes.size() && i < m_numeric.size(); ++i) {
            const QVariant &value = point.attributes[i];
            if (value.isNull())
                continue;
            m_seen[i] = true;
            if (value.typeId() != QMetaType::Double)
                m_numeric[i] = false;
        }
        int batch = m_batchIndex.value(point.batchKey, -1);
        if (batch < 0) {
            batch = int(m_batches.size());
            m_batchIndex.insert(point.batchKey, batch);
            m_batches.append({point.batchTitle.isEmpty() ? point.batchKey : point.batchTitle, {}});
        }
        const qint64 start = m_spill.pos();
        writePlacemark(m_spillOut, point);
        m_spillOut.drain(m_spill);
        QList<Run> &runs = m_batches[batch].runs;
        if (!runs.isEmpty() && runs.last().end == start)
            runs.last().end = m_spill.pos();
        else
            runs.append({start, m_spill.pos()});
    }

    bool finish(QString *error) override
    {
        if (m_failure.isEmpty() && !m_spill.flush())
            m_failure = m_spill.errorString();
        if (!m_failure.isEmpty()) {
            *error = m_failure;
            return false;
        }
        XmlText &xml = m_out;
        xml.startDocument();
        xml.startElement(u"kml");
        xml.attribute(u"xmlns", QLatin1String(kKmlNamespace));
        xml.startElement(u"Document");
        xml.textElement(u"name", QLatin1String(kApplicationTitle));
        xml.startElement(u"Schema");
        xml.attribute(u"name", QLatin1String(kKmlSchemaId));
        xml.attribute(u"id", QLatin1String(kKmlSchemaId));
        const qsizetype treeNumber = m_names.indexOf(QString::fromUtf16(kTreeNumberAttribute));
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            // A number wherever it has a value; the tree number (and what
            // the layout counts) a whole one.
            const bool numeric = m_seen[i] && m_numeric[i];
            const bool whole = i == treeNumber || m_wholeNumbers.contains(m_names[i]);
            xml.startElement(u"SimpleField");
            xml.attribute(u"name", m_xmlNames[i]);
            xml.attribute(u"type", !numeric ? QStringLiteral("string")
                                   : whole  ? QStringLiteral("int")
                                            : QStringLiteral("double"));
            xml.endElement();
        }
        xml.endElement(); // Schema
        for (const Batch &batch : std::as_const(m_batches)) {
            xml.startElement(u"Folder");
            xml.textElement(u"name", xmlText(batch.title));
            m_out.drain(m_device);
            for (const Run &run : batch.runs) {
                if (!copySpill(run)) {
                    *error = m_failure;
                    return false;
                }
            }
            xml.endElement(); // Folder
        }
        xml.endDocument();
        m_out.drain(m_device);
        return true;
    }

private:
    struct Run
    {
        qint64 start = 0;
        qint64 end = 0;
    };
    struct Batch
    {
        QString title;
        QList<Run> runs; // where its placemarks lie in the temporary file
    };

    void writePlacemark(XmlText &xml, const MapPoint &point)
    {
        xml.startElement(u"Placemark");
        xml.textElement(u"name", QString::number(point.treeNumber));
        if (point.time.isValid()) {
            xml.startElement(u"TimeStamp");
            xml.textElement(u"when", isoTime(point.time));
            xml.endElement();
        }
        xml.startElement(u"ExtendedData");
        xml.startElement(u"SchemaData");
        xml.attribute(u"schemaUrl", m_schemaUrl);
        // An empty value is left out: a GIS reads it as no value, not as
        // an empty text or a zero.
        for (qsizetype i = 0; i < m_xmlNames.size() && i < point.attributes.size(); ++i) {
            if (point.attributes[i].isNull())
                continue;
            xml.startElement(u"SimpleData");
            xml.attribute(u"name", m_xmlNames[i]);
            xml.characters(xmlText(valueText(point.attributes[i])));
            xml.endElement();
        }
        xml.endElement(); // SchemaData
        xml.endElement(); // ExtendedData
        xml.startElement(u"Point");
        xml.textElement(u"coordinates", formatDegrees(point.longitude7) + u',' + formatDegrees(point.latitude7));
        xml.endElement(); // Point
        xml.endElement(); // Placemark
    }

    // The placemarks of a run, put between the writer's own elements: each
    // begins with the line break and indentation the writer would write.
    bool copySpill(const Run &run)
    {
        if (!m_spill.seek(run.start)) {
            m_failure = m_spill.errorString();
            return false;
        }
        for (qint64 left = run.end - run.start; left > 0;) {
            const QByteArray piece = m_spill.read(qMin<qint64>(left, 1 << 20));
            if (piece.isEmpty()) {
                m_failure = m_spill.errorString();
                return false;
            }
            m_device.write(piece);
            left -= piece.size();
        }
        return true;
    }

    QIODevice &m_device;
    XmlText m_out;
    QStringList m_names;
    QStringList m_wholeNumbers;
    QStringList m_xmlNames;
    // Whether each attribute is a number wherever it has a value.
    QList<bool> m_numeric;
    QList<bool> m_seen;
    QList<Batch> m_batches;
    QHash<QString, int> m_batchIndex;
    const QString m_schemaUrl = QStringLiteral("#") + QLatin1String(kKmlSchemaId);
    QTemporaryFile m_spill;
    XmlText m_spillOut;
    QString m_failure;
};

// Writes an in-memory collection through the same writer as the files.
QByteArray documentOf(const MapPoints &points, MapFormat format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<MapFileWriter> writer = MapFileWriter::create(format, buffer);
    writer->begin(points);
    for (const MapPoint &point : points.points)
        writer->addPoint(point);
    QString error;
    writer->finish(&error);
    return out;
}

} // namespace

bool parseMapFormat(QStringView text, MapFormat *out)
{
    const QString t = text.trimmed().toString().toLower();
    if (t == QLatin1String("geojson"))
        *out = MapFormat::GeoJson;
    else if (t == QLatin1String("gpx"))
        *out = MapFormat::Gpx;
    else if (t == QLatin1String("kml"))
        *out = MapFormat::Kml;
    else
        return false;
    return true;
}

bool mapFormatOfPath(const QString &path, MapFormat *out)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("json")) {
        *out = MapFormat::GeoJson;
        return true;
    }
    return parseMapFormat(suffix, out);
}

QString mapFormatExtension(MapFormat format)
{
    switch (format) {
    case MapFormat::GeoJson: return QStringLiteral("geojson");
    case MapFormat::Gpx: return QStringLiteral("gpx");
    case MapFormat::Kml: return QStringLiteral("kml");
    }
    return {};
}



std::unique_ptr<MapFileWriter> MapFileWriter::create(MapFormat format, QIODevice &device)
{
    switch (format) {
    case MapFormat::GeoJson: return std::make_unique<GeoJsonWriter>(device);
    case MapFormat::Gpx: return std::make_unique<GpxWriter>(device);
    case MapFormat::Kml: return std::make_unique<KmlWriter>(device);
    }
    return std::make_unique<GeoJsonWriter>(device);
}

QByteArray geoJsonDocument(const MapPoints &points)
{
    return documentOf(points, MapFormat::GeoJson);
}

QByteArray gpxDocument(const MapPoints &points)
{
    return documentOf(points, MapFormat::Gpx);
}

QByteArray kmlDocument(const MapPoints &points)
{
    return documentOf(points, MapFormat::Kml);
}

QByteArray mapDocument(const MapPoints &points, MapFormat format)
{
    return documentOf(points, format);
}

Result<void> writeMapFile(const MapPoints &points, MapFormat format, const QString &path)
{
    const SaveOutcome saved = saveFileAtomically(path, mapDocument(points, format));
    if (!saved)
        return Failure(Msg::MapFileNotWritten, {QDir::toNativeSeparators(path), saved.error});
    return {};
}

MapExport exportMapFile(QByteArrayView transfer, Hemisphere hemisphere, MapFormat format, const QString &path,
                        Language language)
{
    MapExport result;
    bool wanted = false; // whether a file is to be written at all
    bool opened = false;
    const SaveOutcome saved = saveFileAtomically(path, [&](QFileDevice &file, QString *error) {
        opened = true;
        ChunkedDevice device(file);
        const std::unique_ptr<MapFileWriter> writer = MapFileWriter::create(format, device);
        result.points = collectMapPoints(transfer, language, hemisphere, *writer);
        if (!result.points.ok || result.points.pointCount == 0)
            return false;
        wanted = true;
        return writer->finish(error) && device.flushAll(error);
    });
    result.written = saved.ok;
    if (!opened) {
        // The file could not even be made: the transfer is read all the
        // same (its points counted, not kept), so that a refused transfer
        // or one without a position says so, and any other that its file
        // could not be written.
        class Counter : public MapPointSink
        {
        public:
            void begin(const MapPoints &) override {}
            void addPoint(const MapPoint &) override {}
        } counter;
        result.points = collectMapPoints(transfer, language, hemisphere, counter);
        wanted = result.points.ok && result.points.pointCount > 0;
    }
    if (wanted && !saved.ok)
        result.failure = Failure(Msg::MapFileNotWritten, {QDir::toNativeSeparators(path), saved.error});
    return result;
}

} // namespace tablovane
