// A manual written in Markdown laid out as a printed book: A4 pages with
// page numbers, a table of contents with the page of every chapter and
// section, headings that never stay alone at the bottom of a page, table
// headers repeated on every page a table runs over, and bookmarks.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <memory>

class QPdfWriter;
class QTextBlock;
class QTextTable;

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
    // The link target of contents line `index` (the index of its heading).
    static QString contentsLink(int index) { return QStringLiteral("#contents-%1").arg(index); }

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
    bool keepTogether();
    void breakBefore(const QTextBlock &block);
    qreal lineTop(const QTextBlock &block, int line) const;
    QPair<int, int> rowPages(QTextTable *table, int row, qreal *firstLine, qreal *bottom) const;
    bool updateContents();
    void collectHeadings();
    qreal blockTop(const QTextBlock &block) const;

    QPdfWriter &m_writer;
    QTextDocument m_doc;
    QList<ManualHeading> m_headings;
    QList<int> m_headingBlocks;  // block numbers of the listed headings
    QList<int> m_contentsBlocks; // block numbers of the contents lines
    QSet<int> m_brokenBlocks;        // blocks given a page break to keep them with what follows
    QSet<QTextTable *> m_brokenTables; // tables given a page break to keep their first row whole
    qreal m_footer = 0;
    qreal m_shortestLine = 0;
    QString m_title;
};

// Builds the PDF book `pdfPath` from the Markdown file `markdownPath` (its
// pictures relative to it): laid out, printed and bookmarked, its contents
// lines linked to their headings. An empty `title` takes the book's own;
// `language` (a tag such as "de") is stated in the PDF so that readers and
// screen readers treat the text as that language. False, with `error` set,
// on failure.
bool makeManual(const QString &markdownPath, const QString &pdfPath, const QString &title, const QString &language,
                QString *error);

} // namespace manualmaker
