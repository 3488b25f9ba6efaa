// Bookmarks (the outline a PDF viewer shows beside the pages) for a PDF
// written by QPdfWriter, which cannot write them itself: they are added as
// an incremental update at the end of the file, the original bytes untouched.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace manualmaker {

struct PdfOutlineEntry
{
    QString title;
    int level = 1;  // 1 = top level; a deeper entry belongs to the entry above it
    int page = 0;   // page index, 0 = first page
    double top = 0; // the spot to show, in PDF points from the page's bottom edge
};

// The objects of the document's page tree, in page order; empty when the
// PDF cannot be read.
QList<int> pdfPageObjects(const QByteArray &pdf);

// Returns `pdf` with an outline of `entries` (in document order) and the
// catalog set to open with the outline shown; an empty array (and `error`
// set) when the PDF cannot be read or an entry names a page it lacks.
QByteArray addPdfOutline(const QByteArray &pdf, const QList<PdfOutlineEntry> &entries,
                         QString *error = nullptr);

struct PdfUpdate
{
    QList<PdfOutlineEntry> outline;
    // Link areas the writer made for an anchor "#name" (as a web address),
    // by name: the outline entry whose place they are to open instead.
    QHash<QString, int> links;
    QString language; // the text's language tag ("de", "pt"); empty: not stated
};

// addPdfOutline with the links turned into jumps within the document and
// the language stated in the catalog.
QByteArray updatePdf(const QByteArray &pdf, const PdfUpdate &update, QString *error = nullptr);

struct PdfLink
{
    int page = -1;       // the page the link area lies on
    QString uri;         // a web address; empty for a jump within the document
    int targetPage = -1; // where a jump goes
    double targetTop = 0;
};

// Every link area of every page, in page order.
QList<PdfLink> readPdfLinks(const QByteArray &pdf);

// The language the catalog states; empty when none.
QString readPdfLanguage(const QByteArray &pdf);

// Reads the outline back: every entry in document order with its level and
// the index of the page it points to (-1 when the page is unknown).
QList<PdfOutlineEntry> readPdfOutline(const QByteArray &pdf);

} // namespace manualmaker
