// Map files read back by GDAL: its programs run as processes, and every
// feature of a file turned into GeoJSON by GDAL's own writer.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tablovane::test {

struct GdalRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline GdalRun gdal(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    GdalRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every feature of every layer of a file as GDAL reads it, converted by
// GDAL's own GeoJSON writer.
inline QJsonArray gdalFeatures(const QString &path, const QStringList &config)
{
    const GdalRun layers = gdal(QStringLiteral("ogrinfo"), config + QStringList{QStringLiteral("-ro"),
                                                                                QStringLiteral("-q"), path});
    if (layers.exitCode != 0)
        qWarning("ogrinfo failed: %s", qPrintable(layers.err));
    QJsonArray features;
    static const QRegularExpression layerLine(QStringLiteral("^\\d+: (.+?)(?: \\([^)]*\\))?$"));
    for (const QString &line : QString::fromUtf8(layers.out).split(u'\n')) {
        const QRegularExpressionMatch m = layerLine.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const GdalRun converted = gdal(QStringLiteral("ogr2ogr"),
                                       config + QStringList{QStringLiteral("-f"), QStringLiteral("GeoJSON"),
                                                            QStringLiteral("/vsistdout/"), path, m.captured(1)});
        if (converted.exitCode != 0)
            qWarning("ogr2ogr failed: %s", qPrintable(converted.err));
        for (const QJsonValue &f : QJsonDocument::fromJson(converted.out).object().value(u"features").toArray())
            features.append(f);
    }
    return features;
}

// The value of a property whose name ends in `name` (GDAL prefixes GPX
// extension elements with their namespace prefix).
inline QJsonValue propertyOf(const QJsonObject &properties, const QString &name)
{
    if (properties.contains(name))
        return properties.value(name);
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (it.key().endsWith(u'_' + name))
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace tablovane::test
