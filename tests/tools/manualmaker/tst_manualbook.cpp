// The manuals as books: bookmarks and the table of contents point to the
// pages the headings are printed on (the contents lines are links there),
// no heading or lead-in line is left alone at the bottom of a page, no
// table row is parted across two pages, a table's header row is printed
// again on the next page, the PDF states its language, and the built PC
// manual exists in every language with all its chapters.
#include "manualbook.h"
#include "pdfoutline.h"
#include "testfiles.h"

#include "core/i18n/language.h"
#include "testlanguage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>

using namespace manualmaker;
using tablovane::readFile;

namespace {

// The fixture directory for book.md. It is also passed to load as the base directory.
const QString kDataDir = QStringLiteral(TABLOVANE_TEST_DATA "/manual");

// Builds numbered paragraphs separated by blank lines, so each becomes a block of its own. Each
// one is long enough to wrap on an A4 page with these margins; filler(0) is empty.
QString filler(int paragraphs)
{
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral("Paragraph %1 of the filler text, long enough to need a second line when it "
                               "is laid out on an A4 page with the margins of the manuals.\n\n")
                    .arg(i + 1);
    return text;
}

// Sets A4 with margins of 20, 15, 20 and 12 mm (left, top, right, bottom) at 150 dpi.
// bookmarksAndContentsPointToTheHeadings compares the page count of a book laid out under this
// with the PDF from makeManual, so the two layouts must agree.
void setUpWriter(QPdfWriter &pdf)
{
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 15, 20, 12), QPageLayout::Millimeter);
    pdf.setResolution(150);
}

// Gives the document y of a block's first line: the block's bounding rect top plus the line's
// offset inside the block, or just the rect top when the block has no lines. Dividing by the page
// height gives the zero-based page; with height 1600, y 2500 is page 1.
qreal firstLineTop(QTextDocument &doc, const QTextBlock &block)
{
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    return rect.top() + (block.layout()->lineCount() > 0 ? block.layout()->lineAt(0).y() : 0);
}

// The source manuals, two levels above the test data directory.
const QString kManualDir = QStringLiteral(TABLOVANE_TEST_DATA "/../../docs/manual");

// The text of every page as poppler's pdftotext reads it from the PDF.
QStringList pageTexts(const QString &pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Returns the zero-based index of the first page containing the text, or -1 when no page contains
// it.
int pageOf(const QStringList &pages, const QString &text)
{
    for (qsizetype p = 0; p < pages.size(); ++p)
        if (pages[p].contains(text))
            return int(p);
    return -1;
}

// Unlike firstLineTop, this does not check the line count, so callers must pass a line that
// exists.
qreal lineTopOf(QTextDocument &doc, const QTextBlock &block, int line)
{
    return doc.documentLayout()->blockBoundingRect(block).top() + block.layout()->lineAt(line).y();
}

// The places where the laid-out book parts what belongs together: a table
// row whose lines lie on two pages, a heading or a paragraph ending in a
// colon whose last line is on another page than what follows it.
QStringList partedPlaces(ManualBook &book)
{
    QTextDocument &doc = book.document();
    const qreal pageHeight = book.pageSize().height();
    // Pages are stacked one page height apart in the document's coordinates, so flooring y divided
    // by the height gives the zero-based page: with a height of 1000, y 999 is page 0 and y 1000
    // is page 1.
    auto page = [pageHeight](qreal y) { return int(std::floor(y / pageHeight)); };
    QStringList parted;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        // Skips the last block, blocks inside tables (their rows are checked below) and blocks
        // with an empty layout, for which lineAt would not return a valid line.
        if (!next.isValid() || QTextCursor(block).currentTable() || block.layout()->lineCount() == 0
            || next.layout()->lineCount() == 0)
            continue;
        const bool heading = block.blockFormat().headingLevel() > 0;
        // Trimming first keeps trailing spaces from hiding the colon of a lead-in.
        if (!heading && !block.text().trimmed().endsWith(QLatin1Char(':')))
            continue;
        // The block's last line is compared with the next block's first line; the message gives
        // the page one-based.
        const int at = page(lineTopOf(doc, block, block.layout()->lineCount() - 1));
        if (at != page(lineTopOf(doc, next, 0)))
            parted.append(QStringLiteral("%1 \"%2\" ends page %3").arg(heading ? QStringLiteral("heading") : QStringLiteral("lead-in"), block.text()).arg(at + 1));
    }
    // Walks the frames breadth first from the root, appending each frame's children, so tables
    // nested inside other frames are found too.
    QList<QTextFrame *> frames = {doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames.append(frame->childFrames());
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row) {
            QSet<int> pages;
            QString text;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A cell may hold several blocks; they are followed until one starts past the
                // cell's last position.
                for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b.position() <= cell.lastPosition();
                     b = b.next()) {
                    text += b.text() + QLatin1Char(' ');
                    for (int line = 0; line < b.layout()->lineCount(); ++line)
                        pages.insert(page(lineTopOf(doc, b, line)));
                }
            }
            // Lines on more than one page mean the row is parted. The report gives the first 60
            // characters of its text and its lowest and highest pages, one-based.
            if (pages.size() > 1)
                parted.append(QStringLiteral("table row \"%1\" on pages %2 and %3")
                                  .arg(text.simplified().left(60))
                                  .arg(*std::min_element(pages.begin(), pages.end()) + 1)
                                  .arg(*std::max_element(pages.begin(), pages.end()) + 1));
        }
    }
    return parted;
}

} // namespace

// Books here are laid out through a QPdfWriter on a QBuffer, so only makeManual writes files, and
// only into temporary directories.
class TestManualBook : public QObject
{
    Q_OBJECT

private slots:
    void bookmarksAndContentsPointToTheHeadings();
    void headingNeverEndsAPage_data();
    void headingNeverEndsAPage();
    void tableHeaderRepeatsOnNextPage();
    void rowsAndLeadInsStayOnOnePage_data();
    void rowsAndLeadInsStayOnOnePage();
    void manualsPartNothing_data();
    void manualsPartNothing();
    void outlineNestsByLevel();
    void outlineRefusesWhatItCannotPlace_data();
    void outlineRefusesWhatItCannotPlace();
    void builtManualInEveryLanguage_data();
    void builtManualInEveryLanguage();
};

void TestManualBook::bookmarksAndContentsPointToTheHeadings()
{
    // The fixture: a cover, the contents marker, chapters and sections
    // spread over several pages, a picture and a table.
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("book.pdf"));
    QString error;
    // On failure, makeManual fills the error string, which becomes the failure message.
    QVERIFY2(makeManual(kDataDir + QStringLiteral("/book.md"), pdfPath, QString(), QStringLiteral("en"), &error),
             qPrintable(error));

    const QByteArray pdf = readFile(pdfPath);
    QCOMPARE(readPdfLanguage(pdf), QStringLiteral("en"));
    const QList<PdfOutlineEntry> outline = readPdfOutline(pdf);
    // The expected titles are in document order, with one non-Latin title to check that bookmark
    // text keeps its characters.
    const QStringList expectedTitles = {
        QStringLiteral("Quick start"),         QStringLiteral("Step 1: Design"),
        QStringLiteral("Step 2: Save"),        QStringLiteral("1. Первая глава"),
        QStringLiteral("1.1 A section"),       QStringLiteral("1.2 Another section"),
        QStringLiteral("2. A chapter with a table"), QStringLiteral("3. The last chapter"),
    };
    QStringList titles;
    for (const PdfOutlineEntry &entry : outline)
        titles.append(entry.title);
    QCOMPARE(titles, expectedTitles);
    // Level 1 marks top entries and level 2 the entries under them.
    const QList<int> levels = {1, 2, 2, 1, 2, 2, 1, 1};
    for (qsizetype i = 0; i < outline.size(); ++i)
        QCOMPARE(outline[i].level, levels[i]);

    // The same book laid out again gives the pages to compare with.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpWriter(writer);
    ManualBook book(writer);
    book.load(QString::fromUtf8(readFile(kDataDir + QStringLiteral("/book.md"))), kDataDir);
    QCOMPARE(book.title(), QStringLiteral("Test book - A subtitle"));
    QCOMPARE(int(pdfPageObjects(pdf).size()), book.pageCount());
    QVERIFY(book.pageCount() >= 5);
    const QList<ManualHeading> headings = book.headings();
    const QList<QPair<QString, int>> contents = book.contents();
    QCOMPARE(headings.size(), outline.size());
    QCOMPARE(contents.size(), outline.size());
    QSet<int> pages;
    for (qsizetype i = 0; i < headings.size(); ++i) {
        // The bookmark and heading pages are both zero-based; the contents print the heading page
        // plus one.
        QCOMPARE(outline[i].page, headings[i].page);
        QCOMPARE(contents[i].first, headings[i].title);
        QCOMPARE(contents[i].second, headings[i].page + 1); // printed numbers start at 1
        pages.insert(headings[i].page);
        // The bookmark shows the heading near the top of the view.
        const qreal pageHeight = QPageSize(QPageSize::A4).size(QPageSize::Point).height();
        // The bookmark top is in points, so it must lie inside A4's height of about 842 pt.
        QVERIFY(outline[i].top > 0 && outline[i].top < pageHeight);
    }
    QVERIFY2(pages.size() >= 3, "the fixture's headings lie on several pages");
    // Each contents line (its title and its page number) is a link to the
    // heading's page and place, as the bookmark is.
    const QList<PdfLink> links = readPdfLinks(pdf);
    // Links without a URI are jumps inside the document.
    QList<PdfLink> jumps;
    for (const PdfLink &link : links)
        if (link.uri.isEmpty())
            jumps.append(link);
    // There is at least one jump per heading, since a contents line's title and number may each be
    // a link.
    QVERIFY(jumps.size() >= headings.size());
    QList<int> linksPerHeading(outline.size(), 0);
    for (const PdfLink &jump : jumps) {
        // Page 1 is zero-based: the page after the cover.
        QCOMPARE(jump.page, 1); // the contents page
        qsizetype target = 0;
        // Looks for the heading whose page and top match the jump exactly.
        while (target < outline.size()
               && (outline[target].page != jump.targetPage || outline[target].top != jump.targetTop))
            ++target;
        QVERIFY2(target < outline.size(), "a contents link goes to a heading");
        ++linksPerHeading[target];
    }
    QVERIFY2(!linksPerHeading.contains(0), "every contents line is a link");
    // Contents and quick start come after the cover, each on a page of its own.
    QVERIFY(headings[0].page >= 2);
}

// The rows run 10, 12, … 40: 16 layouts.
void TestManualBook::headingNeverEndsAPage_data()
{
    QTest::addColumn<int>("paragraphs");
    // Enough positions that several put the heading at a page's foot.
    for (int n = 10; n <= 40; n += 2)
        QTest::addRow("%d paragraphs before", n) << n;
}

void TestManualBook::headingNeverEndsAPage()
{
    QFETCH(int, paragraphs);
    // The headings checked are First, Second, Section and Third; Title has level 1 and is skipped
    // by the level test below, which gives the count of 4.
    const QString markdown = QStringLiteral("# Title\n\n**Contents**\n\n[[contents]]\n\n## First\n\n") + filler(paragraphs)
                             + QStringLiteral("## Second\n\n### Section\n\n") + filler(3)
                             + QStringLiteral("## Third\n\n| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n")
                             + filler(2);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpWriter(writer);
    ManualBook book(writer);
    book.load(markdown, kDataDir);
    QTextDocument &doc = book.document();
    const qreal pageHeight = book.pageSize().height();
    int checked = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() < 2 || !block.next().isValid())
            continue;
        // Truncating to int gives the zero-based page, as the y values are not negative.
        const int headingPage = int(firstLineTop(doc, block) / pageHeight);
        const int nextPage = int(firstLineTop(doc, block.next()) / pageHeight);
        QVERIFY2(headingPage == nextPage, qPrintable(QStringLiteral("\"%1\" is on page %2, its text on page %3")
                                                         .arg(block.text()).arg(headingPage + 1).arg(nextPage + 1)));
        ++checked;
    }
    QCOMPARE(checked, 4);
    const QList<QPair<QString, int>> contents = book.contents();
    QCOMPARE(contents.size(), book.headings().size());
    for (qsizetype i = 0; i < contents.size(); ++i)
        QCOMPARE(contents[i].second, book.headings()[i].page + 1);
}

void TestManualBook::tableHeaderRepeatsOnNextPage()
{
    // 120 rows force the table past the end of the first page.
    QString markdown = QStringLiteral("# Title\n\n## Table\n\n| Code | Meaning |\n|---|---|\n");
    for (int row = 1; row <= 120; ++row)
        markdown += QStringLiteral("| %1 | row %1 of a long table |\n").arg(row);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpWriter(writer);
    ManualBook book(writer);
    book.load(markdown, kDataDir);
    QTextDocument &doc = book.document();
    QTextTable *table = nullptr;
    for (QTextFrame *frame : doc.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    QVERIFY(table);
    QVERIFY(book.pageCount() >= 2);
    const qreal pageHeight = book.pageSize().height();
    // The header row's height is the height of its first cell's first block.
    const qreal headerHeight = doc.documentLayout()->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block()).height();
    // The first row printed on the second page leaves room above it for the
    // repeated header row.
    bool found = false;
    // Row 0 is the header. The first row whose top reaches the page height is the first one on the
    // second page, and it must sit at least a header height below that page's top.
    for (int row = 1; row < table->rows(); ++row) {
        const qreal top = firstLineTop(doc, table->cellAt(row, 0).firstCursorPosition().block());
        if (top >= pageHeight) {
            QVERIFY2(top - pageHeight >= headerHeight,
                     qPrintable(QStringLiteral("row %1 starts %2 px below the page top, the header needs %3")
                                    .arg(row).arg(top - pageHeight).arg(headerHeight)));
            found = true;
            break;
        }
    }
    // This fails if the whole table fitted on one page, since then no row was checked.
    QVERIFY(found);
}

void TestManualBook::rowsAndLeadInsStayOnOnePage_data()
{
    // The rows run 0, 5, … 30: 7 layouts.
    QTest::addColumn<int>("paragraphs");
    // The table and the list start at many heights of a page, so that
    // page ends fall inside rows of three lines and after the lead-ins.
    for (int n = 0; n <= 30; n += 5)
        QTest::addRow("%d paragraphs before", n) << n;
}

void TestManualBook::rowsAndLeadInsStayOnOnePage()
{
    // Read back from the PDF itself: every row's first and last word, and
    // each lead-in and the first thing it introduces, on one page.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(int, paragraphs);
    // Each row starts with K..a and ends with K..z, numbered to two digits, e.g. K07a … K07z. The
    // lead-in stands directly before the table.
    QString markdown = QStringLiteral("# Title\n\n## Subtitle\n\n**Contents**\n\n[[contents]]\n\n## Tables\n\n")
                       + filler(paragraphs) + QStringLiteral("The rows of the table:\n\n| Key | Text |\n|---|---|\n");
    for (int row = 1; row <= 36; ++row)
        markdown += QStringLiteral("| K%1a | The text of row %1 runs on long enough to need three lines in its cell "
                                   "when the table is laid out on an A4 page of the manual, then it ends "
                                   "with K%1z |\n").arg(row, 2, 10, QLatin1Char('0'));
    // paragraphs % 7 moves the list's start separately from the table's; for 30 it adds 2
    // paragraphs.
    markdown += QStringLiteral("\n") + filler(paragraphs % 7)
                + QStringLiteral("Follow these steps:\n\n1. First step of the list.\n2. Second step.\n\n") + filler(3);
    QTemporaryDir dir;
    // makeManual reads a path, so the markdown is written to a file in the temporary directory.
    QFile source(dir.filePath(QStringLiteral("rows.md")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(markdown.toUtf8());
    source.close();
    const QString pdfPath = dir.filePath(QStringLiteral("rows.pdf"));
    QString error;
    QVERIFY2(makeManual(source.fileName(), pdfPath, QString(), QStringLiteral("en"), &error), qPrintable(error));
    const QStringList pages = pageTexts(pdfPath);
    QVERIFY2(pages.size() >= 4, "pdftotext reads the pages");
    QSet<int> tablePages;
    for (int row = 1; row <= 36; ++row) {
        const int begins = pageOf(pages, QStringLiteral("K%1a").arg(row, 2, 10, QLatin1Char('0')));
        const int ends = pageOf(pages, QStringLiteral("K%1z").arg(row, 2, 10, QLatin1Char('0')));
        QVERIFY(begins >= 0);
        QVERIFY2(begins == ends, qPrintable(QStringLiteral("row %1 begins on page %2 and ends on page %3")
                                               .arg(row).arg(begins + 1).arg(ends + 1)));
        tablePages.insert(begins);
    }
    // The row checks only prove something if a page end falls inside the table.
    QVERIFY2(tablePages.size() >= 2, "the table runs over a page end");
    QCOMPARE(pageOf(pages, QStringLiteral("The rows of the table:")), pageOf(pages, QStringLiteral("K01a")));
    QCOMPARE(pageOf(pages, QStringLiteral("Follow these steps:")), pageOf(pages, QStringLiteral("First step of the list.")));
}

void TestManualBook::manualsPartNothing_data()
{
    QTest::addColumn<QString>("file");
    // Gives one row per language but Latvian. English has offset 1000, so its file is pc-1000.md.
    for (const tablovane::LanguageOption &language : tablovane::kLanguages)
        if (language.language != tablovane::Language::Latvian) // Latvian has the English manual
            QTest::newRow(language.englishName) << QStringLiteral("pc-%1.md").arg(tablovane::languageOffset(language.language));
    QTest::newRow("caliper manual") << QStringLiteral("caliper-1000.md");
}

void TestManualBook::manualsPartNothing()
{
    QFETCH(QString, file);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpWriter(writer);
    ManualBook book(writer);
    book.load(QString::fromUtf8(readFile(kManualDir + QLatin1Char('/') + file)), kManualDir);
    // More than five pages ensures that page ends actually fall inside the manual.
    QVERIFY(book.pageCount() > 5);
    const QStringList parted = partedPlaces(book);
    // Every parted place found is joined into the failure message.
    QVERIFY2(parted.isEmpty(), qPrintable(parted.join(QLatin1String("; "))));
}

void TestManualBook::outlineNestsByLevel()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        // Three drawn pages, each followed by newPage, make four pages with a blank last one. The
        // inner scope ends the painter and the writer, so the PDF is complete before the buffer is
        // read.
        for (int page = 1; page < 4; ++page) {
            painter.drawText(100, 100, QStringLiteral("page"));
            writer.newPage();
        }
    }
    const QByteArray pdf = buffer.data();
    QCOMPARE(pdfPageObjects(pdf).size(), 4);
    // "One.a.i" at level 3 sits under "One.a". "Två – Ω" goes back to level 1 on the last page and
    // checks non-Latin characters in titles.
    const QList<PdfOutlineEntry> entries = {
        {QStringLiteral("One"), 1, 0, 800},   {QStringLiteral("One.a"), 2, 1, 700},
        {QStringLiteral("One.a.i"), 3, 1, 300}, {QStringLiteral("One.b"), 2, 2, 500},
        {QStringLiteral("Två – Ω"), 1, 3, 400},
    };
    QString error;
    const QByteArray withOutline = addPdfOutline(pdf, entries, &error);
    QVERIFY2(!withOutline.isEmpty(), qPrintable(error));
    QVERIFY(withOutline.startsWith(pdf)); // an update appended, the original untouched
    // This tells PDF viewers to open with the bookmarks panel shown.
    QVERIFY(withOutline.contains("/PageMode /UseOutlines"));
    const QList<PdfOutlineEntry> back = readPdfOutline(withOutline);
    QCOMPARE(back.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(back[i].title, entries[i].title);
        QCOMPARE(back[i].level, entries[i].level);
        QCOMPARE(back[i].page, entries[i].page);
        QCOMPARE(back[i].top, entries[i].top);
    }
    // The pages are still found through the updated catalog.
    QCOMPARE(pdfPageObjects(withOutline).size(), 4);
}

void TestManualBook::outlineRefusesWhatItCannotPlace_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<int>("page");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("one page"));
    }
    // Page 1 is past the end of a one-page PDF, as pages are zero-based.
    QTest::newRow("page beyond the end") << buffer.data() << 1;
    QTest::newRow("negative page") << buffer.data() << -1;
    QTest::newRow("not a PDF") << QByteArray("plain text, no startxref") << 0;
    QTest::newRow("cut off") << buffer.data().left(buffer.data().size() / 2) << 0;
}

void TestManualBook::outlineRefusesWhatItCannotPlace()
{
    QFETCH(QByteArray, pdf);
    QFETCH(int, page);
    QString error;
    // A refusal returns an empty PDF and sets the error text.
    QVERIFY(addPdfOutline(pdf, {{QStringLiteral("Chapter"), 1, page, 100}}, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestManualBook::builtManualInEveryLanguage_data()
{
    QTest::addColumn<int>("offset");
    // Every language has a row, Latvian included.
    for (const tablovane::LanguageOption &language : tablovane::kLanguages)
        QTest::newRow(language.englishName) << tablovane::languageOffset(language.language);
}

void TestManualBook::builtManualInEveryLanguage()
{
    // Each language's manual has the English one's chapters and sections
    // (a translation leaves nothing out) and its own titles (it is not the
    // English text, except in Latvian, which uses English).
    const tablovane::Language offset = tablovane::fetchLanguage("offset");
    // The built manuals are in the binary directory, named by language offset; 1000 is English.
    const QString name = QStringLiteral(TABLOVANE_BIN_DIR "/Tablovane User Manual PC %1.pdf");
    const QList<PdfOutlineEntry> english = readPdfOutline(readFile(name.arg(1000)));
    const QList<PdfOutlineEntry> outline = readPdfOutline(readFile(name.arg(tablovane::languageOffset(offset))));
    QVERIFY2(english.size() > 20, "the English manual is built with its bookmarks");
    QCOMPARE(outline.size(), english.size());
    int sameTitles = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        QCOMPARE(outline[i].level, english[i].level);
        QVERIFY(outline[i].page >= 0);
        // The bool adds 0 or 1 for each identical title.
        sameTitles += outline[i].title == english[i].title;
    }
    // English and Latvian must match every title; the others may share fewer than a quarter. For
    // example, with 40 entries, fewer than 10 titles may be identical (integer division).
    if (offset == tablovane::Language::English || offset == tablovane::Language::Latvian)
        QCOMPARE(sameTitles, outline.size());
    else
        QVERIFY2(sameTitles < outline.size() / 4, "the chapter titles are translated");
    // The quick start comes first, before the first numbered chapter.
    QVERIFY(!outline[0].title.startsWith(QLatin1Char('1')));
    // The last bookmark must belong to chapter 19.
    QVERIFY(outline[outline.size() - 1].title.startsWith(QStringLiteral("19")));
    // The PDF says which language its text is in (Latvian is the English text).
    const char *const codes[] = {"fi", "en", "es", "de", "cs", "ru", "fr", "en", "pt", "pl"};
    const QString code = QString::fromLatin1(codes[tablovane::languageIndex(offset)]);
    QCOMPARE(readPdfLanguage(readFile(name.arg(tablovane::languageOffset(offset)))), code);
}

QTEST_MAIN(TestManualBook)
#include "tst_manualbook.moc"
