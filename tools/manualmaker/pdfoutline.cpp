/*
 * Reads a PDF through its classic cross-reference tables and appends an incremental update,
 * leaving the earlier bytes as they are. readXrefChain starts at the last startxref and follows
 * the /Prev links, so the newest offset of each object wins; objectText then cuts an object's
 * dictionary out of the file by that offset, and collectPages walks the page tree. updatePdf
 * builds a parent tree from the entries' levels and writes outline objects numbered upward from
 * the old /Size. It then rewrites the matching link annotations and the catalog under their own
 * numbers, and adds an xref section and a trailer whose /Prev points at the table read before. The
 * read functions parse the result back with regular expressions and expect the spacing QPdfWriter
 * and this code write, such as "/Subtype /Link".
 */
#include "pdfoutline.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <QRegularExpression>

namespace manualmaker {

namespace {

// The objects of a PDF with classic cross-reference tables (as QPdfWriter
// writes them), the newest definition of each object winning.
struct PdfObjects
{
    // Object number to the byte offset of its "N 0 obj" line; only entries marked "n" are kept.
    QHash<int, qsizetype> offsets;
    QByteArray trailer;     // the newest trailer dictionary
    // Becomes the /Prev of the appended trailer, so readers still find every unchanged object.
    qsizetype lastXref = -1; // where the newest cross-reference table starts
    // The first unused object number; updatePdf numbers its new objects from here.
    int size = 0;            // the newest trailer's /Size
};

// The first integer after `key`, matched as key, spaces, digits: in "/Size 42 /Root 1 0 R",
// "/Size" gives 42; `fallback` when the key is absent.
int intAfter(const QByteArray &text, const char *key, int fallback = -1)
{
    const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(key)) + QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toInt() : fallback;
}

// The text of `key`'s value when it is a reference "N 0 R"; -1 when absent.
int refAfter(const QByteArray &text, const char *key)
{
    // In "/Root 7 0 R" the key "/Root" gives 7; the generation number is matched but ignored.
    const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(key))
                                + QStringLiteral("\\s+(\\d+)\\s+\\d+\\s+R"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Walks the tables from newest to oldest and fills `objects`. Each table has subsection headers
// "first count", each followed by `count` lines "offset generation n|f". Only the newest trailer
// supplies trailer and size. Returns false when there is no startxref or a table does not start
// with "xref" (a cross-reference stream, for instance), and also when no object or no /Size was
// found.
bool readXrefChain(const QByteArray &pdf, PdfObjects &objects)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return false;
    // The 9 skips the word "startxref"; the offset is the first line of the next 24 bytes.
    qsizetype xref = QByteArray(pdf.mid(start + 9, 24)).trimmed().split('\n').value(0).trimmed().toLongLong();
    objects.lastXref = xref;
    bool first = true;
    // At most 64 tables, so a /Prev chain that loops back cannot run forever; an offset of 0, one
    // below 0 or one past the end stops it too.
    for (int guard = 0; guard < 64 && xref > 0 && xref < pdf.size(); ++guard) {
        if (!pdf.mid(xref, 4).startsWith("xref"))
            return false;
        const qsizetype trailerAt = pdf.indexOf("trailer", xref);
        if (trailerAt < 0)
            return false;
        const QList<QByteArray> lines = pdf.mid(xref + 4, trailerAt - xref - 4).split('\n');
        int number = 0;
        int left = 0;
        for (QByteArray line : lines) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            const QList<QByteArray> parts = line.split(' ');
            // A two-part line starts a subsection: "0 6" means the next six entries are objects 0
            // to 5.
            if (left == 0 && parts.size() == 2) {
                number = parts[0].toInt();
                left = parts[1].toInt();
                continue;
            }
            if (left > 0 && parts.size() >= 3) {
                // Tables are read newest first, so an offset already known is never replaced by an
                // older one.
                if (parts[2] == "n" && !objects.offsets.contains(number))
                    objects.offsets.insert(number, parts[0].toLongLong());
                // Free entries also advance the number, keeping the following entries on their
                // right objects.
                ++number;
                --left;
            }
        }
        const qsizetype dictEnd = pdf.indexOf("startxref", trailerAt);
        // The dictionary text between "trailer" (7 characters) and the next startxref, or the end
        // of the file.
        const QByteArray trailer = pdf.mid(trailerAt + 7, (dictEnd < 0 ? pdf.size() : dictEnd) - trailerAt - 7);
        if (first) {
            objects.trailer = trailer;
            objects.size = intAfter(trailer, "/Size", 0);
            first = false;
        }
        // A missing /Prev gives -1, which ends the loop.
        xref = intAfter(trailer, "/Prev", -1);
    }
    return !objects.offsets.isEmpty() && objects.size > 0;
}

// The body of object `number`, between "obj" and "endobj".
QByteArray objectText(const QByteArray &pdf, const PdfObjects &objects, int number)
{
    // Returns an empty array for an unknown number or an offset outside the file.
    const qsizetype at = objects.offsets.value(number, -1);
    if (at < 0 || at >= pdf.size())
        return {};
    const qsizetype begin = pdf.indexOf("obj", at);
    const qsizetype end = pdf.indexOf("endobj", at);
    if (begin < 0 || end < 0 || end < begin)
        return {};
    // A stream's data is never needed here: stop at its start.
    const qsizetype stream = pdf.indexOf("stream", begin);
    // The 3 skips "obj"; a stream body is cut off so that binary data never reaches the Latin-1
    // regex matching.
    return pdf.mid(begin + 3, ((stream >= 0 && stream < end) ? stream : end) - begin - 3);
}

// Appends the leaf pages under `node` in document order, visiting /Kids left to right; nesting
// below 32 levels is ignored. "/Type /Pages" is tested first because "/Type /Page" is a prefix of
// it.
void collectPages(const QByteArray &pdf, const PdfObjects &objects, int node, QList<int> &pages, int depth)
{
    if (depth > 32)
        return;
    const QByteArray text = objectText(pdf, objects, node);
    if (text.contains("/Type /Pages") || text.contains("/Type/Pages")) {
        const qsizetype kids = text.indexOf("/Kids");
        const qsizetype open = text.indexOf('[', kids);
        const qsizetype close = text.indexOf(']', open);
        if (kids < 0 || open < 0 || close < 0)
            return;
        static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
        auto it = ref.globalMatch(QString::fromLatin1(text.mid(open + 1, close - open - 1)));
        while (it.hasNext())
            collectPages(pdf, objects, it.next().captured(1).toInt(), pages, depth + 1);
    } else if (text.contains("/Type /Page") || text.contains("/Type/Page")) {
        pages.append(node);
    }
}

// A UTF-16BE hex string with the FEFF byte-order mark, four upper-case hex digits per UTF-16 unit:
// "Ab" becomes <FEFF00410062>.
QByteArray pdfTextString(const QString &text)
{
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Reads the /Title value back. A hex string with the FEFF mark is decoded two bytes at a time; a
// hex string without it is read as Latin-1. A literal string is taken as it stands up to the first
// ')'. Anything else gives an empty string.
QString readTextString(const QByteArray &object)
{
    const qsizetype at = object.indexOf("/Title");
    if (at < 0)
        return {};
    qsizetype i = at + 6;
    while (i < object.size() && QChar::isSpace(object[i]))
        ++i;
    if (i < object.size() && object[i] == '<') {
        const QByteArray bytes = QByteArray::fromHex(object.mid(i + 1, object.indexOf('>', i) - i - 1));
        if (bytes.startsWith("\xFE\xFF")) {
            QString text;
            // Starts after the two mark bytes; a lone trailing byte is dropped.
            for (qsizetype k = 2; k + 1 < bytes.size(); k += 2)
                text += QChar(char16_t((uchar(bytes[k]) << 8) | uchar(bytes[k + 1])));
            return text;
        }
        return QString::fromLatin1(bytes);
    }
    if (i < object.size() && object[i] == '(')
        return QString::fromLatin1(object.mid(i + 1, object.indexOf(')', i) - i - 1));
    return {};
}

} // namespace

// Trailer /Root to catalog, catalog /Pages to the tree root, then the walk; empty when any step
// finds nothing.
QList<int> pdfPageObjects(const QByteArray &pdf)
{
    PdfObjects objects;
    if (!readXrefChain(pdf, objects))
        return {};
    const int root = refAfter(objects.trailer, "/Root");
    const int pagesRoot = refAfter(objectText(pdf, objects, root), "/Pages");
    QList<int> pages;
    if (pagesRoot > 0)
        collectPages(pdf, objects, pagesRoot, pages, 0);
    return pages;
}

// updatePdf with outline entries only: no links are rewritten and no language is stated.
QByteArray addPdfOutline(const QByteArray &pdf, const QList<PdfOutlineEntry> &entries, QString *error)
{
    PdfUpdate update;
    update.outline = entries;
    return updatePdf(pdf, update, error);
}

// Nothing is written until every check has passed, so a failure returns an empty array and leaves
// `pdf` unused.
QByteArray updatePdf(const QByteArray &pdf, const PdfUpdate &update, QString *error)
{
    const QList<PdfOutlineEntry> &entries = update.outline;
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    PdfObjects objects;
    if (!readXrefChain(pdf, objects))
        return fail(QStringLiteral("no cross-reference table"));
    const int root = refAfter(objects.trailer, "/Root");
    QByteArray catalog = objectText(pdf, objects, root).trimmed();
    if (root < 0 || !catalog.startsWith("<<") || !catalog.endsWith(">>"))
        return fail(QStringLiteral("no document catalog"));
    const QList<int> pages = pdfPageObjects(pdf);
    if (pages.isEmpty())
        return fail(QStringLiteral("no pages"));

    // Tree of the entries: each entry's parent is the nearest entry above it
    // with a lower level (-1: the outline root).
    const qsizetype n = entries.size();
    // Example: levels 1, 2, 2, 1, 2 give parents -1, 0, 0, -1, 3; the stack holds the chain of
    // open ancestors.
    QList<int> parent(n, -1);
    QList<int> stack;
    for (qsizetype i = 0; i < n; ++i) {
        // Every page index is checked before any output is built.
        if (entries[i].page < 0 || entries[i].page >= pages.size())
            return fail(QStringLiteral("bookmark \"%1\" points to page %2 of %3")
                            .arg(entries[i].title).arg(entries[i].page + 1).arg(pages.size()));
        // Pops the entries at the same or a deeper level; what remains on top is the nearest
        // shallower entry above.
        while (!stack.isEmpty() && entries[stack.last()].level >= entries[i].level)
            stack.removeLast();
        parent[i] = stack.isEmpty() ? -1 : stack.last();
        stack.append(int(i));
    }
    // With /Size 40 and three entries, the outline root becomes object 40 and the entries 41 to
    // 43.
    const int outlineRoot = objects.size;
    auto objectNumber = [outlineRoot](qsizetype i) { return outlineRoot + 1 + int(i); };
    auto children = [&](int p) {
        QList<int> list;
        for (qsizetype i = 0; i < n; ++i)
            if (parent[i] == p)
                list.append(int(i));
        return list;
    };

    QByteArray out = pdf;
    // The first appended object must start on a line of its own.
    if (!out.endsWith('\n'))
        out += '\n';
    // Number and byte offset of each object written, for the new xref section.
    QList<QPair<int, qsizetype>> written;
    auto write = [&](int number, const QByteArray &body) {
        written.append({number, out.size()});
        out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto ref = [](int number) { return QByteArray::number(number) + " 0 R"; };

    const QList<int> top = children(-1);
    // The root's /Count is the number of top-level entries; their children start closed, so only
    // these show.
    QByteArray rootBody = "<<\n/Type /Outlines\n/Count " + QByteArray::number(top.size());
    if (!top.isEmpty())
        rootBody += "\n/First " + ref(objectNumber(top.first())) + "\n/Last " + ref(objectNumber(top.last()));
    write(outlineRoot, rootBody + "\n>>");
    for (qsizetype i = 0; i < n; ++i) {
        const QList<int> siblings = children(parent[i]);
        const qsizetype at = siblings.indexOf(int(i));
        const QList<int> kids = children(int(i));
        QByteArray body = "<<\n/Title " + pdfTextString(entries[i].title) + "\n/Parent "
                          + ref(parent[i] < 0 ? outlineRoot : objectNumber(parent[i]));
        if (at > 0)
            body += "\n/Prev " + ref(objectNumber(siblings[at - 1]));
        if (at + 1 < siblings.size())
            body += "\n/Next " + ref(objectNumber(siblings[at + 1]));
        if (!kids.isEmpty())
            body += "\n/First " + ref(objectNumber(kids.first())) + "\n/Last " + ref(objectNumber(kids.last()))
                    + "\n/Count -" + QByteArray::number(kids.size()); // closed: chapters unfold on a click
        // /XYZ with left 0, the entry's top with one decimal (812.5 stays "812.5") and a null
        // zoom, which keeps the viewer's zoom.
        body += "\n/Dest [" + ref(pages[entries[i].page]) + " /XYZ 0 "
                + QByteArray::number(entries[i].top, 'f', 1) + " null]\n>>";
        write(objectNumber(i), body);
    }
    // The writer's link areas whose target is a place in the document
    // itself ("#name") go to that place instead of asking for a web address.
    static const QRegularExpression uriAction(QStringLiteral("/A\\s*<<[^>]*/S\\s*/URI\\s*/URI\\s*\\(([^)]*)\\)\\s*>>"));
    // Every object the tables know, in ascending number, so the rewritten annotations are appended
    // in that order.
    QList<int> annotations(objects.offsets.keyBegin(), objects.offsets.keyEnd());
    std::sort(annotations.begin(), annotations.end());
    bool linked = false;
    for (const int number : annotations) {
        if (update.links.isEmpty())
            break;
        const QByteArray body = objectText(pdf, objects, number).trimmed();
        // Only link annotations written with exactly "/Subtype /Link" are looked at.
        if (!body.contains("/Subtype /Link"))
            continue;
        const QString text = QString::fromLatin1(body);
        const QRegularExpressionMatch m = uriAction.match(text);
        // The captured address must be a key of update.links, such as "#contents-3".
        if (!m.hasMatch() || !update.links.contains(m.captured(1)))
            continue;
        const int target = update.links.value(m.captured(1));
        // An index outside the entries fails the whole update.
        if (target < 0 || target >= n)
            return fail(QStringLiteral("link %1 points to no bookmark").arg(m.captured(1)));
        QString rewritten = text;
        // Only the /A action is replaced; the rest of the annotation, its rectangle included,
        // stays. It is written again under its own number, and the new xref entry supersedes the
        // old one.
        rewritten.replace(m.capturedStart(), m.capturedLength(),
                          QStringLiteral("/Dest [%1 /XYZ 0 %2 null]")
                              .arg(QString::fromLatin1(ref(pages[entries[target].page])))
                              .arg(entries[target].top, 0, 'f', 1));
        write(number, rewritten.toLatin1());
        linked = true;
    }
    // Links were asked for but none matched an annotation.
    if (!update.links.isEmpty() && !linked)
        return fail(QStringLiteral("the PDF has no link areas for the links"));

    // The catalog again under its own number, now naming the outline and
    // the language of the text.
    catalog.chop(2);
    // Any earlier /PageMode is removed so the catalog never holds that key twice.
    catalog.replace("/PageMode /UseOutlines", "");
    QByteArray additions = "\n/Outlines " + ref(outlineRoot) + "\n/PageMode /UseOutlines";
    if (!update.language.isEmpty()) {
        static const QRegularExpression lang(QStringLiteral("/Lang\\s*\\([^)]*\\)"));
        // Any earlier /Lang is removed before the new one is added.
        catalog = QString::fromLatin1(catalog).remove(lang).toLatin1();
        additions += "\n/Lang (" + update.language.toLatin1() + ')';
    }
    // The catalog keeps its object number, so its new offset in the appended table is the one
    // readers use.
    write(root, catalog.trimmed() + additions + "\n>>");

    // The offset the final startxref names.
    const qsizetype xrefAt = out.size();
    std::sort(written.begin(), written.end());
    out += "xref\n";
    // The sorted numbers are grouped into runs of consecutive numbers, one subsection each:
    // written objects 7, 40, 41 and 42 give "7 1" and "40 3".
    for (qsizetype i = 0; i < written.size();) {
        qsizetype j = i;
        while (j + 1 < written.size() && written[j + 1].first == written[j].first + 1)
            ++j;
        out += QByteArray::number(written[i].first) + ' ' + QByteArray::number(j - i + 1) + '\n';
        for (qsizetype k = i; k <= j; ++k)
            out += QByteArray::number(written[k].second).rightJustified(10, '0') + " 00000 n \n";
        i = j + 1;
    }
    // One past the highest new object (outlineRoot + n); rewritten annotations and the catalog
    // keep numbers below it.
    QByteArray trailer = "<<\n/Size " + QByteArray::number(objectNumber(n)) + "\n/Root " + ref(root);
    const int info = refAfter(objects.trailer, "/Info");
    // The document information dictionary stays reachable from the new trailer.
    if (info > 0)
        trailer += "\n/Info " + ref(info);
    trailer += "\n/Prev " + QByteArray::number(objects.lastXref) + "\n>>";
    out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

// A depth-first walk that visits each entry's children before its /Next sibling, so the entries
// come out in document order with levels counted from 1.
QList<PdfOutlineEntry> readPdfOutline(const QByteArray &pdf)
{
    PdfObjects objects;
    if (!readXrefChain(pdf, objects))
        return {};
    const QList<int> pages = pdfPageObjects(pdf);
    const int root = refAfter(objects.trailer, "/Root");
    const int outline = refAfter(objectText(pdf, objects, root), "/Outlines");
    QList<PdfOutlineEntry> entries;
    // Depth-first walk along /First and /Next.
    std::function<void(int, int)> walk = [&](int first, int level) {
        // At most 100000 siblings per chain, and recursion stops below level 64, so a looping
        // outline still ends.
        for (int node = first, guard = 0; node > 0 && guard < 100000; ++guard) {
            const QByteArray text = objectText(pdf, objects, node);
            PdfOutlineEntry entry;
            entry.title = readTextString(text);
            entry.level = level;
            // Captures the destination page's object number and the /XYZ top; the left value is
            // skipped.
            static const QRegularExpression dest(QStringLiteral("/Dest\\s*\\[\\s*(\\d+)\\s+\\d+\\s+R\\s*/XYZ\\s+[-\\d.]+\\s+([-\\d.]+)"));
            const QRegularExpressionMatch m = dest.match(QString::fromLatin1(text));
            // The page object's position in the page tree; -1 when it is not one of the pages.
            entry.page = m.hasMatch() ? int(pages.indexOf(m.captured(1).toInt())) : -1;
            entry.top = m.hasMatch() ? m.captured(2).toDouble() : 0;
            entries.append(entry);
            if (level < 64)
                walk(refAfter(text, "/First"), level + 1);
            node = refAfter(text, "/Next");
        }
    };
    if (outline > 0)
        walk(refAfter(objectText(pdf, objects, outline), "/First"), 1);
    return entries;
}

// Visits each page's /Annots in page order and reports its link annotations.
QList<PdfLink> readPdfLinks(const QByteArray &pdf)
{
    PdfObjects objects;
    if (!readXrefChain(pdf, objects))
        return {};
    const QList<int> pages = pdfPageObjects(pdf);
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
    static const QRegularExpression dest(QStringLiteral("/Dest\\s*\\[\\s*(\\d+)\\s+\\d+\\s+R\\s*/XYZ\\s+[-\\d.]+\\s+([-\\d.]+)"));
    static const QRegularExpression uri(QStringLiteral("/URI\\s*\\(([^)]*)\\)"));
    QList<PdfLink> links;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QByteArray page = objectText(pdf, objects, pages[p]);
        const qsizetype at = page.indexOf("/Annots");
        if (at < 0)
            continue;
        // Either an array right here or a reference to one.
        QByteArray array;
        qsizetype i = at + 7;
        while (i < page.size() && QChar::isSpace(page[i]))
            ++i;
        if (i < page.size() && page[i] == '[') {
            // An inline array is taken up to its first ']'.
            array = page.mid(i + 1, page.indexOf(']', i) - i - 1);
        } else {
            const int arrayObject = refAfter(page, "/Annots");
            array = objectText(pdf, objects, arrayObject);
        }
        auto it = reference.globalMatch(QString::fromLatin1(array));
        while (it.hasNext()) {
            const QString annotation = QString::fromLatin1(objectText(pdf, objects, it.next().captured(1).toInt()));
            // Only link annotations are reported; one with neither /Dest nor /URI is still listed
            // with its default fields.
            if (!annotation.contains(QLatin1String("/Subtype /Link")))
                continue;
            PdfLink link;
            link.page = int(p);
            // A /Dest is tried first, so a rewritten link reports its target page and an empty
            // uri.
            if (const QRegularExpressionMatch m = dest.match(annotation); m.hasMatch()) {
                link.targetPage = int(pages.indexOf(m.captured(1).toInt()));
                link.targetTop = m.captured(2).toDouble();
            } else if (const QRegularExpressionMatch u = uri.match(annotation); u.hasMatch()) {
                link.uri = u.captured(1);
            }
            links.append(link);
        }
    }
    return links;
}

// The first /Lang in the catalog at its newest offset, so after updatePdf this is the language it
// stated.
QString readPdfLanguage(const QByteArray &pdf)
{
    PdfObjects objects;
    if (!readXrefChain(pdf, objects))
        return {};
    static const QRegularExpression lang(QStringLiteral("/Lang\\s*\\(([^)]*)\\)"));
    const QRegularExpressionMatch m =
        lang.match(QString::fromLatin1(objectText(pdf, objects, refAfter(objects.trailer, "/Root"))));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace manualmaker
