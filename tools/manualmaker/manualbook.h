// A manual written in Markdown laid out as a printed book: A4 pages with
// page numbers, a table of contents with the page of every chapter and
// section, headings that never stay alone at the bottom of a page, table
// headers repeated on every page a table runs over, and bookmarks.
#pragma once

#include <QList>
#include <QString>
#include <QTextDocument>
#include <memory>

class QPdfWriter;

namespace manualmaker {

struct ManualHeading
{
    QString title;
    int level = 0; // 2 = chapter, 3 = section
    int page = 0;  // page index, 0 = first page
    qreal top = 0; // from the top of the page's text area, in layout pixels
};

class ManualBook
{
public:
    // The paragraph that is replaced by the table of contents; headings
    // above it (the cover) are not listed.
    static constexpr const char *kContentsMarker = "[[contents]]";

    // Lays the book out for `writer`'s page size, margins and resolution.
    explicit ManualBook(QPdfWriter &writer);
    ~ManualBook();

    // Reads the Markdown (pictures relative to `baseDirectory`) and paginates.
    void load(const QString &markdown, const QString &baseDirectory);

    // The listed headings, in order, with their pages.
    QList<ManualHeading> headings() const { return m_headings; }
    // The table of contents as laid out: title and page number as printed.
    QList<QPair<QString, int>> contents() const;
    int pageCount() const;
    // The book's title: its first heading and the subtitle below it.
    QString title() const { return m_title; }
    QTextDocument &document() { return m_doc; }
    // The text area of one page in layout pixels, page number line excluded.
    QSizeF pageSize() const { return m_doc.pageSize(); }

    // Paints every page with its number onto the writer (which must still be
    // unused) and ends the document.
    void print();

    // Page index of a layout position measured from the top of the document.
    int pageAt(qreal y) const;

private:
    void styleDocument();
    void insertContents();
    bool keepHeadingsWithText();
    bool updateContents();
    void collectHeadings();
    qreal blockTop(const class QTextBlock &block) const;

    QPdfWriter &m_writer;
    QTextDocument m_doc;
    QList<ManualHeading> m_headings;
    QList<int> m_headingBlocks;  // block numbers of the listed headings
    QList<int> m_contentsBlocks; // block numbers of the contents lines
    qreal m_footer = 0;
    qreal m_shortestLine = 0;
    QString m_title;
};

// Builds the PDF book `pdfPath` from the Markdown file `markdownPath` (its
// pictures relative to it): laid out, printed and bookmarked. An empty
// `title` takes the book's own. False, with `error` set, on failure.
bool makeManual(const QString &markdownPath, const QString &pdfPath, const QString &title, QString *error);

} // namespace manualmaker
