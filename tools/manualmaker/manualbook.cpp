#include "manualbook.h"
#include "pdfoutline.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QSaveFile>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace manualmaker {

namespace {

// Pictures are measured in screen pixels (96 per inch); wider ones than
// this would run past the right margin, so they are scaled down.
constexpr qreal kMaxPictureWidth = 600;
// Every pass mends one place (a heading, a lead-in or a table row that
// would be parted from what follows it); a manual has a few dozen.
constexpr int kMaxLayoutPasses = 1000;

void shrinkWideImages(QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QUrl url(format.name());
            QImage image(url.isRelative() ? doc.baseUrl().resolved(url).toLocalFile() : url.toLocalFile());
            if (image.isNull() || image.width() <= kMaxPictureWidth)
                continue;
            format.setWidth(kMaxPictureWidth);
            format.setHeight(kMaxPictureWidth * image.height() / image.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

void collectTables(QTextFrame *frame, QList<QTextTable *> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables.append(table);
        collectTables(child, tables);
    }
}

} // namespace

ManualBook::ManualBook(QPdfWriter &writer)
    : m_writer(writer)
{
    m_doc.documentLayout()->setPaintDevice(&m_writer);
    m_doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    m_doc.setDocumentMargin(0);
    m_footer = std::ceil(2.5 * QFontMetricsF(m_doc.defaultFont(), &m_writer).height());
    m_shortestLine = 0.8 * QFontMetricsF(m_doc.defaultFont(), &m_writer).height();
    m_doc.setPageSize(QSizeF(m_writer.width(), m_writer.height() - m_footer));
}

ManualBook::~ManualBook() = default;

void ManualBook::load(const QString &markdown, const QString &baseDirectory)
{
    m_doc.setBaseUrl(QUrl::fromLocalFile(QDir(baseDirectory).absolutePath() + QLatin1Char('/')));
    m_doc.setMarkdown(markdown);
    shrinkWideImages(m_doc);
    styleDocument();
    insertContents();
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        if (keepTogether())
            continue;
        if (!updateContents())
            break;
    }
    collectHeadings();
}

void ManualBook::styleDocument()
{
    QList<QTextTable *> tables;
    collectTables(m_doc.rootFrame(), tables);
    for (QTextTable *table : tables) {
        QTextTableFormat format = table->format();
        // The first row names the columns; it is printed again on every
        // page the table continues on.
        format.setHeaderRowCount(1);
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setBorder(0.6);
        format.setBorderCollapse(true);
        format.setBorderBrush(QColor(0x88, 0x88, 0x88));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat cellFormat = cell.format();
            cellFormat.setBackground(QColor(0xe8, 0xec, 0xf2));
            cell.setFormat(cellFormat);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
        }
    }
    // Headings: some room above, little below, so each sits with its text.
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 2)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(level == 2 ? 18 : 12);
        format.setBottomMargin(6);
        QTextCursor(block).setBlockFormat(format);
    }
}

void ManualBook::insertContents()
{
    // The cover's first two headings name the book.
    for (QTextBlock block = m_doc.begin(); block.isValid() && m_title.count(QStringLiteral(" - ")) < 1; block = block.next()) {
        if (block.blockFormat().headingLevel() == 1 && m_title.isEmpty())
            m_title = block.text();
        else if (block.blockFormat().headingLevel() == 2 && !m_title.isEmpty())
            m_title += QStringLiteral(" - ") + block.text();
    }
    QTextBlock marker;
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed() == QLatin1String(kContentsMarker)) {
            marker = block;
            break;
        }
    }
    if (!marker.isValid())
        return;
    // The page of contents starts on a page of its own, with its title (the
    // paragraph above the marker), and the first chapter after it does too.
    if (QTextBlock title = marker.previous(); title.isValid()) {
        QTextBlockFormat format = title.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(title).setBlockFormat(format);
    }
    QList<QPair<QString, int>> listed;
    for (QTextBlock block = marker.next(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 2 || level == 3)
            listed.append({block.text(), level});
    }
    QTextCursor cursor(marker);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Tab positions are counted in screen pixels (96 per inch) from the
    // start of the text, which an indented line moves to the right.
    const qreal width = m_doc.pageSize().width();
    const qreal screenPixels = 96.0 / m_writer.logicalDpiX();
    const int first = marker.blockNumber();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QTextBlockFormat format;
        const qreal indent = listed[i].second == 3 ? 40 : 0;
        format.setTabPositions({QTextOption::Tab((width - indent) * screenPixels - 8, QTextOption::RightTab)});
        format.setLeftMargin(indent);
        format.setTopMargin(listed[i].second == 2 ? 5 : 0);
        QTextCharFormat text;
        text.setFontWeight(listed[i].second == 2 ? QFont::Bold : QFont::Normal);
        // The whole line is a link to its heading: the PDF writer turns the
        // anchor into a link area, which makeManual points at the page.
        text.setAnchor(true);
        text.setAnchorHref(contentsLink(int(i)));
        if (i == 0) {
            cursor.setBlockFormat(format);
            cursor.setCharFormat(text);
        } else {
            cursor.insertBlock(format, text);
        }
        cursor.insertText(listed[i].first + QLatin1Char('\t'));
        m_contentsBlocks.append(first + int(i));
    }
    const QTextBlock after = m_doc.findBlockByNumber(first + int(listed.size()));
    for (QTextBlock block = after; block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 2 || level == 3) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            break;
        }
    }
    for (QTextBlock block = after; block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 2 || level == 3)
            m_headingBlocks.append(block.blockNumber());
    }
}

qreal ManualBook::blockTop(const QTextBlock &block) const
{
    const QRectF rect = m_doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (layout && layout->lineCount() > 0)
        return rect.top() + layout->lineAt(0).y();
    return rect.top();
}

int ManualBook::pageAt(qreal y) const
{
    return int(std::floor(y / m_doc.pageSize().height()));
}

int ManualBook::pageCount() const
{
    return m_doc.pageCount();
}

namespace {

bool insideTable(const QTextBlock &block)
{
    return QTextCursor(block).currentTable() != nullptr;
}

// A paragraph that ends with a colon introduces what follows it (a list, a
// table, a command); it belongs on the same page.
bool isLeadIn(const QTextBlock &block)
{
    return block.text().trimmed().endsWith(QLatin1Char(':'));
}

void addBottomPadding(QTextTable *table, int row, qreal extra)
{
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row, column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setBottomPadding(format.bottomPadding() + extra);
        cell.setFormat(format);
    }
}

} // namespace

qreal ManualBook::lineTop(const QTextBlock &block, int line) const
{
    const QRectF rect = m_doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (layout && line < layout->lineCount())
        return rect.top() + layout->lineAt(line).y();
    return rect.top();
}

// The pages the lines of one table row are printed on, first and last.
QPair<int, int> ManualBook::rowPages(QTextTable *table, int row, qreal *firstLine, qreal *bottom) const
{
    qreal lowest = 0;
    int first = std::numeric_limits<int>::max();
    int last = -1;
    qreal top = std::numeric_limits<qreal>::max();
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column)
            continue;
        for (QTextBlock block = cell.firstCursorPosition().block();
             block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            for (int line = 0; layout && line < layout->lineCount(); ++line) {
                const qreal y = lineTop(block, line);
                top = std::min(top, y);
                lowest = std::max(lowest, y + layout->lineAt(line).height());
                first = std::min(first, pageAt(y));
                last = std::max(last, pageAt(y));
            }
        }
    }
    *firstLine = top;
    *bottom = lowest;
    return {first, last};
}

// Starts a new page at `block`. A break made earlier for what follows it
// (the lead-in under a heading, the table under a lead-in) is taken back:
// that now moves along with this block, and two breaks would leave this
// block alone on a page.
void ManualBook::breakBefore(const QTextBlock &block)
{
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
    m_brokenBlocks.insert(block.blockNumber());
    const QTextBlock next = block.next();
    if (!next.isValid())
        return;
    if (QTextTable *table = QTextCursor(next).currentTable()) {
        if (m_brokenTables.remove(table)) {
            QTextTableFormat tableFormat = table->format();
            tableFormat.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            table->setFormat(tableFormat);
        }
    } else if (m_brokenBlocks.remove(next.blockNumber())) {
        QTextBlockFormat nextFormat = next.blockFormat();
        nextFormat.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor(next).setBlockFormat(nextFormat);
    }
}

bool ManualBook::keepTogether()
{
    m_doc.documentLayout()->documentSize(); // lays the document out
    const qreal pageHeight = m_doc.pageSize().height();
    // The first place in document order where something is parted from what
    // belongs with it is mended; the layout after it then changes, so the
    // rest waits for the next pass.
    int firstPosition = std::numeric_limits<int>::max();
    std::function<void()> mend;

    // A heading or a lead-in left at the foot of a page goes to the next one.
    for (QTextBlock block = m_doc.begin(); block.isValid() && block.position() < firstPosition; block = block.next()) {
        const bool heading = block.blockFormat().headingLevel() > 0;
        if (!heading && !isLeadIn(block))
            continue;
        const QTextBlock next = block.next();
        if (!next.isValid() || insideTable(block))
            continue;
        const QTextLayout *layout = block.layout();
        const int lastLine = layout && layout->lineCount() > 0 ? layout->lineCount() - 1 : 0;
        if (pageAt(lineTop(block, lastLine)) == pageAt(lineTop(next, 0)))
            continue;
        QTextBlockFormat format = block.blockFormat();
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            continue;
        // Already the first thing on its page: what follows it is too tall
        // to join it, and a page break would only leave an empty page.
        const qreal top = blockTop(block);
        if (top - pageAt(top) * pageHeight < 2 * m_shortestLine)
            continue;
        firstPosition = block.position();
        mend = [this, block] { breakBefore(block); };
        break;
    }

    // A table row is printed whole on one page: the row above it is made
    // taller down to the foot of the page, which moves the row to the next
    // page below the repeated header. When the first row after the header
    // would be parted, the whole table starts on the next page.
    QList<QTextTable *> tables;
    collectTables(m_doc.rootFrame(), tables);
    for (QTextTable *table : tables) {
        if (table->firstPosition() >= firstPosition)
            break;
        const int headerRows = std::max(1, table->format().headerRowCount());
        for (int row = headerRows; row < table->rows(); ++row) {
            qreal firstLine = 0;
            qreal rowBottom = 0;
            const QPair<int, int> pages = rowPages(table, row, &firstLine, &rowBottom);
            if (pages.first >= pages.second)
                continue;
            const int position = table->cellAt(row, 0).firstPosition();
            if (position >= firstPosition)
                break;
            if (row == headerRows) {
                if (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                    continue; // already on a page of its own: too tall to help
                firstPosition = position;
                // A heading or lead-in right above the table goes with it.
                const QTextBlock above = table->firstCursorPosition().block().previous();
                if (above.isValid() && !insideTable(above)
                    && (above.blockFormat().headingLevel() > 0 || isLeadIn(above))
                    && !(above.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
                    mend = [this, above] { breakBefore(above); };
                } else {
                    mend = [this, table] {
                        QTextTableFormat format = table->format();
                        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                        table->setFormat(format);
                        m_brokenTables.insert(table);
                    };
                }
            } else {
                // A row that fills most of a page is left to break where it must.
                if (pages.second - pages.first > 1 || rowBottom - firstLine > pageHeight / 2)
                    continue;
                const qreal pageEnd = (pages.first + 1) * pageHeight;
                firstPosition = position;
                const qreal extra = pageEnd - firstLine + 2 * m_shortestLine;
                mend = [table, row, extra] { addBottomPadding(table, row - 1, extra); };
            }
            break;
        }
    }
    if (!mend)
        return false;
    mend();
    return true;
}

bool ManualBook::updateContents()
{
    bool changed = false;
    for (qsizetype i = 0; i < m_contentsBlocks.size() && i < m_headingBlocks.size(); ++i) {
        const QTextBlock heading = m_doc.findBlockByNumber(m_headingBlocks[i]);
        const QString wanted = heading.text() + QLatin1Char('\t') + QString::number(pageAt(blockTop(heading)) + 1);
        const QTextBlock line = m_doc.findBlockByNumber(m_contentsBlocks[i]);
        if (line.text() == wanted)
            continue;
        QTextCursor cursor(line);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(wanted);
        changed = true;
    }
    return changed;
}

void ManualBook::collectHeadings()
{
    m_headings.clear();
    for (const int number : m_headingBlocks) {
        const QTextBlock block = m_doc.findBlockByNumber(number);
        const qreal top = blockTop(block);
        const int page = pageAt(top);
        m_headings.append({block.text(), block.blockFormat().headingLevel(), page,
                           top - page * m_doc.pageSize().height()});
    }
}

QList<QPair<QString, int>> ManualBook::contents() const
{
    QList<QPair<QString, int>> lines;
    for (const int number : m_contentsBlocks) {
        const QString text = m_doc.findBlockByNumber(number).text();
        const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
        lines.append({text.left(tab), text.mid(tab + 1).toInt()});
    }
    return lines;
}

void ManualBook::print()
{
    const QSizeF page = m_doc.pageSize();
    QPainter painter(&m_writer);
    painter.setFont(m_doc.defaultFont());
    const int pages = pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            m_writer.newPage();
        painter.save();
        const QRectF clip(0, p * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        // The layout draws every block whose box touches the clip. A block
        // that starts in the last few pixels of a page has no line there
        // (its first line went to the next page), but its text would be
        // written into this page's PDF anyway, invisible yet found by search
        // and text extraction; such blocks are left out of the page.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip.adjusted(0, 0, 0, -m_shortestLine);
        m_doc.documentLayout()->draw(&painter, context);
        painter.restore();
        if (p > 0) // the cover has no number
            painter.drawText(QRectF(0, page.height(), page.width(), m_footer), Qt::AlignCenter,
                             QString::number(p + 1));
    }
    painter.end();
}

bool makeManual(const QString &markdownPath, const QString &pdfPath, const QString &title, const QString &language,
                QString *error)
{
    QFile in(markdownPath);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(markdownPath, in.errorString());
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Kolvex Tablovane"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 15, 20, 12), QPageLayout::Millimeter);
    pdf.setResolution(150);

    ManualBook book(pdf);
    book.load(QString::fromUtf8(in.readAll()), QFileInfo(markdownPath).absolutePath());
    pdf.setTitle(title.isEmpty() ? book.title() : title);
    book.print();
    buffer.close();

    // Bookmarks at the headings: layout positions turned into PDF points
    // measured from the bottom of the page.
    const QPageLayout layout = pdf.pageLayout();
    const qreal pageHeight = layout.fullRect(QPageLayout::Point).height();
    const qreal marginTop = layout.margins(QPageLayout::Point).top();
    const qreal pointsPerPixel = 72.0 / pdf.resolution();
    QList<PdfOutlineEntry> entries;
    for (const ManualHeading &heading : book.headings())
        entries.append({heading.title, heading.level - 1, heading.page,
                        pageHeight - marginTop - heading.top * pointsPerPixel + 6});
    PdfUpdate update;
    update.outline = entries;
    for (qsizetype i = 0; i < book.contents().size(); ++i)
        update.links.insert(ManualBook::contentsLink(int(i)), int(i));
    update.language = language;
    QString why;
    const QByteArray withOutline = updatePdf(buffer.data(), update, &why);
    if (withOutline.isEmpty()) {
        *error = QStringLiteral("%1: cannot add bookmarks: %2").arg(pdfPath, why);
        return false;
    }
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(withOutline) != withOutline.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, out.errorString());
        return false;
    }
    return true;
}

} // namespace manualmaker
