// Writing the positioned trees as GeoJSON, GPX and KML.
#include "mapfiles.h"

#include "app/applicationtitle.h"
#include "common/atomicfile.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace tablovane {

namespace {

constexpr char kGpxNamespace[] = "http://www.topografix.com/GPX/1/1";
constexpr char kGpxSchema[] = "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr char kKmlNamespace[] = "http://www.opengis.net/kml/2.2";
// The namespace of the tree attributes in a GPX waypoint's extensions.
constexpr char kAttributeNamespace[] = "urn:kolvex:tablovane:attributes:1";
constexpr char kAttributePrefix[] = "tablovane";
constexpr int kAltitudeKind = 5, kSatelliteKind = 3, kHdopKind = 4;

QString isoTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// Numbers without a needless exponent or trailing zeros.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return numberText(value.toDouble());
    return value.toString();
}

// An XML element name made of the attribute's name: letters, digits, "_",
// "-" and "." kept, anything else "_", and never a digit, "-" or "." first.
QString xmlName(const QString &name)
{
    QString out;
    for (QChar ch : name)
        out += (ch.isLetterOrNumber() || ch == u'_' || ch == u'-' || ch == u'.') ? ch : QChar(u'_');
    if (out.isEmpty() || !(out[0].isLetter() || out[0] == u'_'))
        out.prepend(u'_');
    return out;
}

// The first value among the attributes of a GPS kind, the tree's own
// fields (the last ones) first.
QVariant gpsValue(const MapPoints &points, const MapPoint &point, int kind)
{
    for (qsizetype i = points.attributeGpsKinds.size() - 1; i >= 0; --i) {
        if (points.attributeGpsKinds[i] != kind || i >= point.attributes.size())
            continue;
        const QVariant &value = point.attributes[i];
        if (value.typeId() == QMetaType::Double)
            return value;
    }
    return {};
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

QByteArray geoJsonDocument(const MapPoints &points)
{
    QJsonArray features;
    for (const MapPoint &point : points.points) {
        QJsonObject properties;
        for (qsizetype i = 0; i < points.attributeNames.size() && i < point.attributes.size(); ++i) {
            const QVariant &value = point.attributes[i];
            if (value.isNull())
                properties.insert(points.attributeNames[i], QJsonValue(QJsonValue::Null));
            else if (value.typeId() == QMetaType::Double)
                properties.insert(points.attributeNames[i], value.toDouble());
            else
                properties.insert(points.attributeNames[i], value.toString());
        }
        if (point.time.isValid())
            properties.insert(QStringLiteral("time"), isoTime(point.time));
        // RFC 7946: longitude first.
        const QJsonObject geometry{{QStringLiteral("type"), QStringLiteral("Point")},
                                   {QStringLiteral("coordinates"),
                                    QJsonArray{point.longitude(), point.latitude()}}};
        features.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                    {QStringLiteral("geometry"), geometry},
                                    {QStringLiteral("properties"), properties}});
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};
    return QJsonDocument(collection).toJson(QJsonDocument::Indented);
}

QByteArray gpxDocument(const MapPoints &points)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QLatin1String(kGpxNamespace));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(QLatin1String(kAttributeNamespace), QLatin1String(kAttributePrefix));
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QLatin1String(kApplicationTitle));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("schemaLocation"),
                       QLatin1String(kGpxSchema));
    QStringList elementNames;
    for (const QString &name : points.attributeNames)
        elementNames.append(xmlName(name));
    for (const MapPoint &point : points.points) {
        xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("wpt"));
        xml.writeAttribute(QStringLiteral("lat"), formatDegrees(point.latitude7));
        xml.writeAttribute(QStringLiteral("lon"), formatDegrees(point.longitude7));
        // The order of a waypoint's elements is fixed by the GPX schema.
        const QVariant altitude = gpsValue(points, point, kAltitudeKind);
        if (altitude.isValid())
            xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("ele"), valueText(altitude));
        if (point.time.isValid())
            xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("time"), isoTime(point.time));
        xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("name"),
                             QString::number(point.treeNumber));
        const QVariant satellites = gpsValue(points, point, kSatelliteKind);
        if (satellites.isValid() && satellites.toDouble() >= 0 && satellites.toDouble() == int(satellites.toDouble()))
            xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("sat"), valueText(satellites));
        const QVariant hdop = gpsValue(points, point, kHdopKind);
        if (hdop.isValid())
            xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("hdop"), valueText(hdop));
        xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("extensions"));
        for (qsizetype i = 0; i < elementNames.size() && i < point.attributes.size(); ++i) {
            if (point.attributes[i].isNull())
                continue;
            xml.writeTextElement(QLatin1String(kAttributeNamespace), elementNames[i],
                                 valueText(point.attributes[i]));
        }
        xml.writeEndElement(); // extensions
        xml.writeEndElement(); // wpt
    }
    xml.writeEndElement(); // gpx
    xml.writeEndDocument();
    return out;
}

QByteArray kmlDocument(const MapPoints &points)
{
    // Batches in the order they first appear.
    QStringList batches;
    for (const MapPoint &point : points.points)
        if (!batches.contains(point.batchKey))
            batches.append(point.batchKey);

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QLatin1String(kKmlNamespace));
    xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("kml"));
    xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("Document"));
    xml.writeTextElement(QLatin1String(kKmlNamespace), QStringLiteral("name"), QLatin1String(kApplicationTitle));
    for (const QString &batch : batches) {
        xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("Folder"));
        xml.writeTextElement(QLatin1String(kKmlNamespace), QStringLiteral("name"), batch);
        for (const MapPoint &point : points.points) {
            if (point.batchKey != batch)
                continue;
            xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("Placemark"));
            xml.writeTextElement(QLatin1String(kKmlNamespace), QStringLiteral("name"),
                                 QString::number(point.treeNumber));
            if (point.time.isValid()) {
                xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("TimeStamp"));
                xml.writeTextElement(QLatin1String(kKmlNamespace), QStringLiteral("when"), isoTime(point.time));
                xml.writeEndElement();
            }
            xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("ExtendedData"));
            for (qsizetype i = 0; i < points.attributeNames.size() && i < point.attributes.size(); ++i) {
                xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("Data"));
                xml.writeAttribute(QStringLiteral("name"), points.attributeNames[i]);
                xml.writeTextElement(QLatin1String(kKmlNamespace), QStringLiteral("value"),
                                     valueText(point.attributes[i]));
                xml.writeEndElement();
            }
            xml.writeEndElement(); // ExtendedData
            xml.writeStartElement(QLatin1String(kKmlNamespace), QStringLiteral("Point"));
            xml.writeTextElement(QLatin1String(kKmlNamespace), QStringLiteral("coordinates"),
                                 formatDegrees(point.longitude7) + u',' + formatDegrees(point.latitude7));
            xml.writeEndElement(); // Point
            xml.writeEndElement(); // Placemark
        }
        xml.writeEndElement(); // Folder
    }
    xml.writeEndElement(); // Document
    xml.writeEndElement(); // kml
    xml.writeEndDocument();
    return out;
}

QByteArray mapDocument(const MapPoints &points, MapFormat format)
{
    switch (format) {
    case MapFormat::GeoJson: return geoJsonDocument(points);
    case MapFormat::Gpx: return gpxDocument(points);
    case MapFormat::Kml: return kmlDocument(points);
    }
    return {};
}

MapFileResult writeMapFile(const MapPoints &points, MapFormat format, const QString &path, int languageOffset)
{
    const SaveOutcome saved = saveFileAtomically(path, mapDocument(points, format));
    if (!saved)
        return {false,
                StringTable::builtIn()
                    .text(languageOffset, Msg::MapFileNotWritten)
                    .arg(QDir::toNativeSeparators(path), saved.error)};
    return {true, {}};
}

} // namespace tablovane
