// The entries of an xlsx workbook with their contents, for comparing two
// workbooks written at different times: the document properties lose the
// time of writing, everything else is compared as written.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <zip.h>

namespace tablovane::test {

inline QMap<QString, QByteArray> workbookEntries(const QByteArray &file)
{
    QMap<QString, QByteArray> entries;
    zip_error_t error;
    zip_source_t *source = zip_source_buffer_create(file.constData(), zip_uint64_t(file.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        if (source)
            zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(entry, content.data(), stat.size);
        zip_fclose(entry);
        const QString name = QString::fromUtf8(stat.name);
        if (name == QLatin1String("docProps/core.xml"))
            content = QString::fromUtf8(content)
                          .remove(QRegularExpression(QStringLiteral("<dcterms:(created|modified)[^<]*</dcterms:\\1>")))
                          .toUtf8();
        entries.insert(name, content);
    }
    zip_close(archive);
    return entries;
}

} // namespace tablovane::test
