// Workbook packages through libzip and Qt's XML stream reader.
#include "core/calc/workbookpackage.h"

#include "core/calc/spreadsheetcell.h"
#include "core/common/readfile.h"

#include <QDir>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace tablovane {

// Drops a namespace prefix: "x:sheet" gives "sheet", and a name without a colon comes back whole.
QStringView localNameOf(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

namespace {

// One relationship of a part; the id is what workbook sheet entries refer to, and the target is
// relative to the source part's folder.
struct Relationship
{
    QString id;
    QString type;
    QString target;
};

// The relationships part of `partName` ("xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels"; the package itself has "_rels/.rels").
QString relationshipsPathOf(const QString &partName)
{
    const qsizetype slash = partName.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : partName.left(slash + 1);
    const QString file = slash < 0 ? partName : partName.mid(slash + 1);
    return folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

// A relationship target relative to the folder of `sourcePart`.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    // A leading slash means the package root; it is removed so the result matches entry names,
    // e.g. "/xl/workbook.xml" gives "xl/workbook.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    // From "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
    // cleanPath folds "../styles.xml" into "styles.xml".
    return QDir::cleanPath(folder + target);
}

// Collects every Relationship element whatever its prefix; the reader's error state is not
// checked, so a broken part yields the relationships read before the break.
QList<Relationship> readRelationships(const QByteArray &xml)
{
    QList<Relationship> relationships;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // Targets outside the package are dropped so they are never looked up as entries.
            if (attributes.value(QLatin1String("TargetMode")) != QLatin1String("External"))
                relationships.append({attributes.value(QLatin1String("Id")).toString(),
                                      attributes.value(QLatin1String("Type")).toString(),
                                      attributes.value(QLatin1String("Target")).toString()});
        }
    }
    return relationships;
}

// Matches the last segment of the relationship type URI, so the text before it does not matter.
bool typeIs(const QString &type, QLatin1String kind)
{
    return type.endsWith(QLatin1Char('/') + kind);
}

// Workbook parts are small; a larger claim means a damaged or hostile file.
constexpr zip_uint64_t kMaxEntrySize = 256u * 1024 * 1024;

// Lets a unique_ptr close a read-only archive; zip_discard frees it without writing anything.
struct ZipDeleter
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

} // namespace

bool WorkbookPackage::load(const QString &path, QString *error)
{
    // The whole file is read into memory and handed to loadBytes; on failure only the error text
    // is set.
    const ReadOutcome read = readWholeFile(path);
    if (!read) {
        *error = read.error;
        return false;
    }
    return loadBytes(read.bytes, error);
}

bool WorkbookPackage::loadBytes(const QByteArray &zipBytes, QString *error)
{
    // Earlier contents are cleared first so a second load does not mix entries of two files.
    m_entries.clear();
    m_index.clear();
    m_sheets.clear();
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The buffer source reads zipBytes in place without freeing it, which holds because the
    // archive is discarded before this function returns.
    zip_source_t *source = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &zipError);
    if (!source) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    // Once the open succeeds the archive owns the source; when it fails the source is still the
    // caller's and is freed below.
    std::unique_ptr<zip_t, ZipDeleter> archive(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        zip_source_free(source);
        return false;
    }
    zip_error_fini(&zipError);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0) {
            *error = QString::fromUtf8(zip_strerror(archive.get()));
            return false;
        }
        // The size must be known and under kMaxEntrySize before a buffer of that size is
        // allocated.
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxEntrySize) {
            *error = QStringLiteral("%1 is too large").arg(QString::fromUtf8(stat.name));
            return false;
        }
        Entry entry;
        entry.name = QString::fromUtf8(stat.name);
        // The timestamp is kept so toBytes can write it back; 0 means none is known.
        entry.modified = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
        zip_file_t *member = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!member) {
            *error = QString::fromUtf8(zip_strerror(archive.get()));
            return false;
        }
        entry.data.resize(qsizetype(stat.size));
        const zip_int64_t read = zip_fread(member, entry.data.data(), stat.size);
        zip_fclose(member);
        // A short read of the uncompressed data fails the whole load.
        if (read != zip_int64_t(stat.size)) {
            *error = QStringLiteral("%1 cannot be read").arg(entry.name);
            return false;
        }
        // Entries keep archive order, which toBytes reuses; for a duplicate name the later one
        // replaces the earlier in the index, so entry() returns the later one.
        m_index.insert(entry.name, m_entries.size());
        m_entries.append(std::move(entry));
    }
    // The structure is read only after every entry is in memory, since it follows relationships
    // across parts.
    return readStructure(error);
}

// Follows the package relationships to the workbook part, then the workbook's relationships to its
// shared strings, styles and sheet parts, then the sheet list in workbook order.
bool WorkbookPackage::readStructure(QString *error)
{
    m_workbookPath.clear();
    // A missing "_rels/.rels" reads as no relationships and ends in the error below; with several
    // officeDocument relationships the last one wins.
    for (const Relationship &rel : readRelationships(entry(QStringLiteral("_rels/.rels"))))
        if (typeIs(rel.type, QLatin1String("officeDocument")))
            m_workbookPath = resolveTarget(QString(), rel.target);
    if (m_workbookPath.isEmpty() || !contains(m_workbookPath)) {
        *error = QStringLiteral("the package has no workbook part");
        return false;
    }
    QHash<QString, Relationship> byId;
    for (const Relationship &rel : readRelationships(entry(relationshipsPathOf(m_workbookPath)))) {
        byId.insert(rel.id, rel);
        if (typeIs(rel.type, QLatin1String("sharedStrings")))
            m_sharedStringsPath = resolveTarget(m_workbookPath, rel.target);
        else if (typeIs(rel.type, QLatin1String("styles")))
            m_stylesPath = resolveTarget(m_workbookPath, rel.target);
    }
    QXmlStreamReader reader(entry(m_workbookPath));
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("sheet"))
            continue;
        Sheet sheet;
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            // Takes the namespaced id attribute whatever its prefix, so an unprefixed "id" is
            // ignored.
            if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                sheet.relationId = attribute.value().toString();
        }
        sheet.name = attributes.value(QLatin1String("name")).toString();
        sheet.state = attributes.value(QLatin1String("state")).toString();
        // An unknown or missing id gives an empty relationship, so the sheet gets no path and is
        // not a worksheet, yet stays in the list.
        const Relationship rel = byId.value(sheet.relationId);
        sheet.path = rel.target.isEmpty() ? QString() : resolveTarget(m_workbookPath, rel.target);
        sheet.isWorksheet = typeIs(rel.type, QLatin1String("worksheet")) && contains(sheet.path);
        m_sheets.append(sheet);
    }
    // XML errors are reported together with the workbook part's name.
    if (reader.hasError()) {
        *error = QStringLiteral("%1: %2").arg(m_workbookPath, reader.errorString());
        return false;
    }
    return true;
}

QStringList WorkbookPackage::entryNames() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names.append(e.name);
    return names;
}

QByteArray WorkbookPackage::entry(const QString &name) const
{
    const auto it = m_index.constFind(name);
    // A missing name gives an empty array, which readStructure relies on for optional parts.
    return it == m_index.constEnd() ? QByteArray() : m_entries[*it].data;
}

void WorkbookPackage::setEntry(const QString &name, const QByteArray &data)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd()) {
        m_entries[*it].data = data;
        return;
    }
    m_index.insert(name, m_entries.size());
    // A new entry takes the first entry's timestamp, or 0 in an empty package, in which case
    // toBytes sets no time for it.
    m_entries.append({name, data, m_entries.isEmpty() ? 0 : m_entries.constFirst().modified});
}

QByteArray WorkbookPackage::toBytes(QString *error) const
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The archive is built in a memory buffer rather than a file.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!buffer) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return {};
    }
    // Keeps the buffer alive after zip_close releases the archive, so the packed bytes can be read
    // back from it.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError);
    if (!archive) {
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    zip_error_fini(&zipError);
    for (const Entry &e : m_entries) {
        // The source reads each entry's bytes in place; they stay valid until zip_close below
        // because this method is const and changes no entry.
        zip_source_t *data = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const QByteArray name = e.name.toUtf8();
        // Names are marked as UTF-8 to match the conversion just above.
        const zip_int64_t index = data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            *error = QString::fromUtf8(zip_strerror(archive));
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            return {};
        }
        if (e.modified > 0)
            zip_file_set_mtime(archive, zip_uint64_t(index), e.modified, 0);
    }
    // zip_close is what compresses the entries and writes the archive into the buffer.
    if (zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    QByteArray bytes;
    // The finished buffer is read back by seeking to the end for its size and reading from the
    // start.
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    // An empty result is how callers see failure; the error text is set for it here.
    if (bytes.isEmpty())
        *error = QStringLiteral("the workbook could not be packed");
    return bytes;
}

QList<WorkbookPackage::Sheet> WorkbookPackage::worksheets() const
{
    QList<Sheet> result;
    // Keeps workbook order and drops sheets that are not worksheets or whose part is missing.
    for (const Sheet &sheet : m_sheets)
        if (sheet.isWorksheet)
            result.append(sheet);
    return result;
}

// Each si element gives one string at the index that cells of type "s" use; its runs are joined
// and phonetic rPh text is left out, so runs "Ab" and "c" plus a phonetic "x" give "Abc".
QStringList WorkbookPackage::sharedStrings() const
{
    QStringList strings;
    if (m_sharedStringsPath.isEmpty())
        return strings;
    QXmlStreamReader reader(entry(m_sharedStringsPath));
    QString current;
    int phoneticDepth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("si"))
                current.clear();
            else if (reader.name() == QLatin1String("rPh"))
                ++phoneticDepth;
            else if (reader.name() == QLatin1String("t") && phoneticDepth == 0)
                current += reader.readElementText();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("si"))
                strings.append(current);
            else if (reader.name() == QLatin1String("rPh"))
                --phoneticDepth;
        }
    }
    return strings;
}

// Each c element becomes one cell, in document order; a row without r follows the previous row
// (after row 3 comes 4), and a cell without r follows the previous cell (after C4 comes D4, column
// 4).
QList<WorksheetCell> readWorksheetCells(const QByteArray &sheetXml, QString *error)
{
    QList<WorksheetCell> cells;
    QXmlStreamReader reader(sheetXml);
    int row = 0;
    int column = 0;
    WorksheetCell *cell = nullptr;
    bool inInline = false;
    int phoneticDepth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == QLatin1String("row")) {
                bool ok = false;
                const int r = attributes.value(QLatin1String("r")).toInt(&ok);
                row = ok ? r : row + 1;
                column = 0;
            } else if (name == QLatin1String("c")) {
                WorksheetCell next;
                int c = 0, r = 0;
                if (parseCellName(attributes.value(QLatin1String("r")), &c, &r)) {
                    next.column = c;
                    next.row = r;
                } else {
                    next.column = column + 1;
                    next.row = row;
                }
                column = next.column;
                next.type = attributes.value(QLatin1String("t")).toString();
                // A missing s attribute reads as style 0.
                next.style = attributes.value(QLatin1String("s")).toInt();
                cells.append(next);
                // The pointer is reset at the next c start, right after that append, so it never
                // outlives a reallocation of the list.
                cell = &cells.last();
            } else if (cell && name == QLatin1String("v")) {
                cell->value = reader.readElementText();
            } else if (cell && name == QLatin1String("f")) {
                cell->hasFormula = true;
                cell->formula = reader.readElementText();
            } else if (cell && name == QLatin1String("is")) {
                inInline = true;
            } else if (inInline && name == QLatin1String("rPh")) {
                ++phoneticDepth;
            } else if (cell && inInline && phoneticDepth == 0 && name == QLatin1String("t")) {
                // Inline runs are joined and phonetic text is left out, as for shared strings.
                cell->inlineText += reader.readElementText();
            }
        } else if (reader.isEndElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("c")) {
                // A cell closed with its inline text still open ends that text too.
                cell = nullptr;
                inInline = false;
                phoneticDepth = 0;
            }
            else if (name == QLatin1String("is"))
                inInline = false;
            else if (name == QLatin1String("rPh"))
                --phoneticDepth;
        }
    }
    if (reader.hasError()) {
        // A null error pointer is allowed; on an XML error the list comes back empty rather than
        // partial.
        if (error)
            *error = reader.errorString();
        return {};
    }
    return cells;
}

// Type "s" looks up the shared string, "2" giving sharedStrings[2] and a bad index giving empty
// text; "inlineStr" gives the inline text, "b" gives TRUE or FALSE, and every other type returns
// the raw value.
QString cellText(const WorksheetCell &cell, const QStringList &sharedStrings)
{
    if (cell.type == QLatin1String("s")) {
        bool ok = false;
        const int index = cell.value.trimmed().toInt(&ok);
        return ok && index >= 0 && index < sharedStrings.size() ? sharedStrings[index] : QString();
    }
    if (cell.type == QLatin1String("inlineStr"))
        return cell.inlineText;
    if (cell.type == QLatin1String("b"))
        return cell.value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return cell.value;
}

} // namespace tablovane
