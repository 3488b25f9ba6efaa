// The results window: grid, print, save as, close.
#include "gui/results/resultswindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferwriters.h"
#include "gui/chart/chartcommands.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/map/mapcommands.h"
#include "gui/results/resultsmodel.h"
#include "gui/stand/standwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tablovane {

namespace {

// Shared by fixedWidthCells and printTable, so the printed columns line up with those of the
// fixed-width text.
constexpr int kCellWidth = 12; // characters per cell in the text and the print
constexpr double kPrintPointSize = 9;
// 12120 x 8115 twips at 15 twips per pixel.
constexpr int kWindowWidth = 808;
constexpr int kWindowHeight = 541;

// Cuts or pads each cell from firstColumn to lastColumn (1-based, inclusive) to exactly kCellWidth
// characters. With a width of 12, "Pine" gets 8 spaces and a 15-character text loses its last 3,
// so in a fixed-pitch font every column starts at a multiple of 12.
QString fixedWidthCells(const TransferRow &row, int firstColumn, int lastColumn)
{
    QString line;
    // Each cell adds exactly kCellWidth characters, so the final length is known in advance.
    line.reserve((lastColumn - firstColumn + 1) * kCellWidth);
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const QStringView text = row.cell(c);
        line += text.left(kCellWidth);
        if (text.size() < kCellWidth)
            line += QString(kCellWidth - text.size(), u' ');
    }
    return line;
}

} // namespace

ResultsWindow::ResultsWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmTulokset"));
    setWindowTitle(context.loadText(Msg::Results));

    m_model = new ResultsModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("vaSpread1"));
    m_grid->setModel(m_model);
    // The table is only shown. Cells change through setCell and setRows, never by typing.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per row, as in a spreadsheet; every row equally high, so
    // that a season's rows are never measured one by one.
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows: the font's line height plus 6 pixels of room.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    auto *printButton = new QPushButton(context.loadText(Msg::Print), this);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    auto *saveButton = new QPushButton(context.loadText(Msg::SaveAs), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    auto *closeButton = new QPushButton(context.loadText(Msg::Close), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));

    // Shown once the window knows the transfer its table came from.
    m_chartButton = new QPushButton(context.loadText(Msg::Chart), this);
    // Each command reads m_transfer, so the three buttons stay hidden until setTransfer gives them
    // one.
    m_chartButton->setObjectName(QStringLiteral("cmdChart"));
    m_chartButton->setVisible(false);
    m_mapButton = new QPushButton(context.loadText(Msg::SaveAsMapData), this);
    m_mapButton->setObjectName(QStringLiteral("cmdMapData"));
    m_mapButton->setVisible(false);
    m_standButton = new QPushButton(context.loadText(Msg::StandSummaryMenu), this);
    m_standButton->setObjectName(QStringLiteral("cmdStand"));
    m_standButton->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(m_chartButton);
    buttons->addWidget(m_mapButton);
    buttons->addWidget(m_standButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(kWindowWidth, kWindowHeight);

    connect(printButton, &QPushButton::clicked, this, &ResultsWindow::print);
    connect(saveButton, &QPushButton::clicked, this, &ResultsWindow::saveAs);
    // Close accepts the dialog, so an exec() caller sees Accepted whichever way it closed.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_chartButton, &QPushButton::clicked, this, &ResultsWindow::showChart);
    connect(m_mapButton, &QPushButton::clicked, this, &ResultsWindow::saveMapData);
    connect(m_standButton, &QPushButton::clicked, this, &ResultsWindow::showStand);
}

// Keeps its own copy of the bytes. Once shown, the three buttons stay visible for the window's
// life.
void ResultsWindow::setTransfer(const QByteArray &transfer)
{
    m_transfer = transfer;
    m_chartButton->setVisible(true);
    m_mapButton->setVisible(true);
    m_standButton->setVisible(true);
}

void ResultsWindow::showStand()
{
    // The buttons are hidden without a transfer. The check also covers direct calls and an empty
    // transfer.
    if (!m_transfer.isEmpty())
        showStandWindow(m_context, m_prompter, this, {{windowTitle(), m_transfer}});
}

void ResultsWindow::showChart()
{
    if (!m_transfer.isEmpty())
        showStandChart(m_context, m_prompter, this, m_transfer);
}

void ResultsWindow::saveMapData()
{
    if (!m_transfer.isEmpty())
        tablovane::saveMapData(m_context, m_prompter, this, m_transfer);
}

// The grid is converted into TextRows once. table() rebuilds a TextGrid from the rows on every
// call.
void ResultsWindow::setTable(const TextGrid &table)
{
    m_model->setRows(TextRows(table));
}

void ResultsWindow::setRows(TextRows rows)
{
    m_model->setRows(std::move(rows));
}

const TextRows &ResultsWindow::rows() const
{
    return m_model->rows();
}

TextGrid ResultsWindow::table() const
{
    return m_model->rows().toGrid();
}

void ResultsWindow::setSize(int rows, int columns)
{
    m_model->resize(rows, columns);
}

int ResultsWindow::rowCount() const
{
    return m_model->rows().rowCount();
}

int ResultsWindow::columnCount() const
{
    return m_model->rows().columnCount();
}

void ResultsWindow::setCell(int column, int row, const QString &text)
{
    m_model->setCell(column, row, text);
}

QString ResultsWindow::cell(int column, int row) const
{
    return m_model->rows().cell(column, row);
}

// Empties the model; the grid then shows no rows and no columns.
void ResultsWindow::clearTable()
{
    m_model->setRows(TextRows());
}

namespace {

// Created on the first Print and never replaced, so StandWindow::print shares it as well.
QPrinter *g_sessionPrinter = nullptr;

void deleteSessionPrinter()
{
    delete g_sessionPrinter;
    g_sessionPrinter = nullptr;
}

} // namespace

QPrinter &ResultsWindow::sessionPrinter()
{
    // One printer for the whole run: the printer and settings chosen in the
    // print dialog are offered again at the next Print, also in the next
    // results window.
    if (!g_sessionPrinter) {
        g_sessionPrinter = new QPrinter;
        // Deletes the printer when QCoreApplication is destroyed, and only once, because the
        // routine is registered only when the printer is created.
        qAddPostRoutine(deleteSessionPrinter);
    }
    return *g_sessionPrinter;
}

void ResultsWindow::print()
{
    QPrinter &printer = sessionPrinter();
    // Returns when the print dialog is cancelled. The choices made in it stay on the shared
    // printer.
    if (!m_prompter.print(this, printer))
        return;
    printTable(printer, rows());
}

void ResultsWindow::printTable(QPrinter &printer, const TextRows &table)
{
    // A fixed-pitch font gives every character the same advance, which the page arithmetic below
    // relies on.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(kPrintPointSize);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    // The page and the metrics are both in the printer's device pixels, since the metrics are
    // built on the printer.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Twelve of a wide letter measure one cell, so that no 12-character cell runs into the next.
    const double cellWidth = metrics.horizontalAdvance(QString(kCellWidth, u'M'));
    // At least one column and one row per page. Example: a page 3000 pixels wide and cells 700
    // wide give 4 columns per page, so a 10-column table prints columns 1–4, 5–8 and 9–10 on
    // separate pages.
    const int columnsPerPage = std::max(1, static_cast<int>(page.width() / cellWidth));
    const int rowsPerPage = std::max(1, static_cast<int>(page.height() / metrics.lineSpacing()));
    // When the printer makes the copies itself, the layout is drawn once; otherwise it is drawn
    // copyCount times.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    TextRows::Reader reader(table);

    bool firstPage = true;
    for (int copy = 0; copy < copies; ++copy) {
        // Column bands are the outer loop: every row of columns 1–4 is printed before columns 5–8
        // begin.
        for (int firstColumn = 1; firstColumn <= table.columnCount(); firstColumn += columnsPerPage) {
            const int lastColumn = std::min(table.columnCount(), firstColumn + columnsPerPage - 1);
            for (int firstRow = 1; firstRow <= table.rowCount(); firstRow += rowsPerPage) {
                // Every page except the first starts with newPage. Printing stops when the printer
                // cannot start one.
                if (!firstPage && !printer.newPage())
                    return;
                firstPage = false;
                const int lastRow = std::min(table.rowCount(), firstRow + rowsPerPage - 1);
                // The first baseline sits one ascent down, so the top of the first line touches
                // the top of the printable area.
                double y = metrics.ascent();
                for (int r = firstRow; r <= lastRow; ++r) {
                    // The reader gives row r without copying the table, and each row becomes one
                    // line of padded cells.
                    painter.drawText(QPointF(0, y), fixedWidthCells(reader.row(r), firstColumn, lastColumn));
                    y += metrics.lineSpacing();
                }
            }
        }
    }
    // An empty table runs no loop, so it ends the painter without drawing a page.
    painter.end();
}

void ResultsWindow::saveAs()
{
    // An empty path means the dialog was cancelled, and nothing is written.
    const QString path = chooseSaveFile(m_context, m_prompter, this, QString(), filekind::resultsText());
    if (path.isEmpty())
        return;
    // The same fixed-width text as the text report, written row by row.
    const Result<void> saved = writeTextReport(rows(), path, m_context.language());
    // A failed write is reported in the program's language, and the window stays open.
    if (!saved)
        m_prompter.message(this, applicationTitle(), saved.failure().text(m_context.language()),
                           Prompter::Icon::Critical);
}

} // namespace tablovane
