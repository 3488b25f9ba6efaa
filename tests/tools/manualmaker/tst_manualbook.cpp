// The manuals as books: bookmarks and the table of contents point to the
// pages the headings are printed on, no heading is left alone at the
// bottom of a page, a table's header row is printed again on the next page,
// and the built PC manual exists in every language with all its chapters.
#include "manualbook.h"
#include "pdfoutline.h"

#include "i18n/stringtable.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

using namespace manualmaker;

namespace {

const QString kDataDir = QStringLiteral(TABLOVANE_TEST_DATA "/manual");

QString filler(int paragraphs)
{
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral("Paragraph %1 of the filler text, long enough to need a second line when it "
                               "is laid out on an A4 page with the margins of the manuals.\n\n")
                    .arg(i + 1);
    return text;
}

void setUpWriter(QPdfWriter &pdf)
{
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 15, 20, 12), QPageLayout::Millimeter);
    pdf.setResolution(150);
}

qreal firstLineTop(QTextDocument &doc, const QTextBlock &block)
{
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    return rect.top() + (block.layout()->lineCount() > 0 ? block.layout()->lineAt(0).y() : 0);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestManualBook : public QObject
{
    Q_OBJECT

private slots:
    void bookmarksAndContentsPointToTheHeadings();
    void headingNeverEndsAPage_data();
    void headingNeverEndsAPage();
    void tableHeaderRepeatsOnNextPage();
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
    QVERIFY2(makeManual(kDataDir + QStringLiteral("/book.md"), pdfPath, QString(), &error), qPrintable(error));

    const QByteArray pdf = readFile(pdfPath);
    const QList<PdfOutlineEntry> outline = readPdfOutline(pdf);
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
        QCOMPARE(outline[i].page, headings[i].page);
        QCOMPARE(contents[i].first, headings[i].title);
        QCOMPARE(contents[i].second, headings[i].page + 1); // printed numbers start at 1
        pages.insert(headings[i].page);
        // The bookmark shows the heading near the top of the view.
        const qreal pageHeight = QPageSize(QPageSize::A4).size(QPageSize::Point).height();
        QVERIFY(outline[i].top > 0 && outline[i].top < pageHeight);
    }
    QVERIFY2(pages.size() >= 3, "the fixture's headings lie on several pages");
    // Contents and quick start come after the cover, each on a page of its own.
    QVERIFY(headings[0].page >= 2);
}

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
    const qreal headerHeight = doc.documentLayout()->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block()).height();
    // The first row printed on the second page leaves room above it for the
    // repeated header row.
    bool found = false;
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
    QVERIFY(found);
}

void TestManualBook::outlineNestsByLevel()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 1; page < 4; ++page) {
            painter.drawText(100, 100, QStringLiteral("page"));
            writer.newPage();
        }
    }
    const QByteArray pdf = buffer.data();
    QCOMPARE(pdfPageObjects(pdf).size(), 4);
    const QList<PdfOutlineEntry> entries = {
        {QStringLiteral("One"), 1, 0, 800},   {QStringLiteral("One.a"), 2, 1, 700},
        {QStringLiteral("One.a.i"), 3, 1, 300}, {QStringLiteral("One.b"), 2, 2, 500},
        {QStringLiteral("Två – Ω"), 1, 3, 400},
    };
    QString error;
    const QByteArray withOutline = addPdfOutline(pdf, entries, &error);
    QVERIFY2(!withOutline.isEmpty(), qPrintable(error));
    QVERIFY(withOutline.startsWith(pdf)); // an update appended, the original untouched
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
    QVERIFY(addPdfOutline(pdf, {{QStringLiteral("Chapter"), 1, page, 100}}, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestManualBook::builtManualInEveryLanguage_data()
{
    QTest::addColumn<int>("offset");
    for (const tablovane::Language &language : tablovane::kLanguages)
        QTest::newRow(language.englishName) << language.offset;
}

void TestManualBook::builtManualInEveryLanguage()
{
    // Each language's manual has the English one's chapters and sections
    // (a translation leaves nothing out) and its own titles (it is not the
    // English text, except in Latvian, which uses English).
    QFETCH(int, offset);
    const QString name = QStringLiteral(TABLOVANE_BIN_DIR "/Tablovane User Manual PC %1.pdf");
    const QList<PdfOutlineEntry> english = readPdfOutline(readFile(name.arg(1000)));
    const QList<PdfOutlineEntry> outline = readPdfOutline(readFile(name.arg(offset)));
    QVERIFY2(english.size() > 20, "the English manual is built with its bookmarks");
    QCOMPARE(outline.size(), english.size());
    int sameTitles = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        QCOMPARE(outline[i].level, english[i].level);
        QVERIFY(outline[i].page >= 0);
        sameTitles += outline[i].title == english[i].title;
    }
    if (offset == 1000 || offset == 7000)
        QCOMPARE(sameTitles, outline.size());
    else
        QVERIFY2(sameTitles < outline.size() / 4, "the chapter titles are translated");
    // The quick start comes first, before the first numbered chapter.
    QVERIFY(!outline[0].title.startsWith(QLatin1Char('1')));
    QVERIFY(outline[outline.size() - 1].title.startsWith(QStringLiteral("15")));
}

QTEST_MAIN(TestManualBook)
#include "tst_manualbook.moc"
