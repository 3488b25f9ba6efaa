// The chart window's controls, chart, table and commands.
#include "gui/chart/chartwindow.h"

#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "gui/chart/chartview.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "render/chartrenderer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tablovane {

namespace {

// The window's starting size in pixels.
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 760;
// Upper limit of the class-width spin box; the lower limit is 1.
constexpr int kLargestClassWidth = 1000;

void selectData(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    // A value that is not among the items selects the first item: "(none)" for the field boxes and
    // "All" for batch and lot.
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// Wraps the trees in ChartTrees and hands over to the other constructor.
ChartWindow::ChartWindow(AppContext &context, Prompter &prompter, TransferTrees trees, QWidget *parent)
    : ChartWindow(context, prompter, ChartTrees(std::move(trees)), parent)
{
}

ChartWindow::ChartWindow(AppContext &context, Prompter &prompter, ChartTrees trees, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter), m_trees(std::move(trees)),
      m_options(defaultChartOptions(m_trees.definitions()))
{
    const TransferTrees &fields = m_trees.definitions();
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(context.loadText(Msg::DiameterDistribution));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    m_diameter = combo("cmbDiameter");
    m_group = combo("cmbGroup");
    m_second = combo("cmbSecond");
    m_batch = combo("cmbBatch");
    m_lot = combo("cmbLot");
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("spnClassWidth"));
    m_width->setRange(1, kLargestClassWidth);

    const QString none = context.loadText(Msg::NoField);
    // "(none)" stays the choice while the transfer has no diameter field
    // and the user has not named one: the chart then says so.
    m_diameter->addItem(none, kNoField);
    for (int field : numericMeasureFields(fields)) {
        m_diameter->addItem(fields.measureFields[field].name, field);
    }
    m_group->addItem(none, kNoField);
    m_second->addItem(none, kNoField);
    for (int field = 0; field < fields.measureFields.size(); ++field)
        m_group->addItem(fields.measureFields[field].name, field);
    for (int field : numericMeasureFields(fields))
        m_second->addItem(fields.measureFields[field].name, field);
    // "All" carries an empty string, which is also the batch and lot value that means no
    // restriction.
    m_batch->addItem(context.loadText(Msg::All), QString());
    for (const QString &key : m_trees.batches())
        m_batch->addItem(key, key);

    auto *choices = new QHBoxLayout;
    auto labelled = [&](StringId textId, QWidget *control) {
        auto *form = new QFormLayout;
        form->addRow(context.loadText(textId), control);
        choices->addLayout(form);
    };
    labelled(Msg::Diameter, m_diameter);
    labelled(Msg::GroupBy, m_group);
    labelled(Msg::SecondField, m_second);
    labelled(Msg::ClassWidth, m_width);
    labelled(Msg::Batch, m_batch);
    labelled(Msg::Lot, m_lot);
    choices->addStretch();

    m_view = createChartView(this);
    m_view->setObjectName(QStringLiteral("chtStand"));
    m_view->setMinimumHeight(380);

    m_counts = new QTableWidget(this);
    m_counts->setObjectName(QStringLiteral("grdCounts"));
    m_counts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counts->verticalHeader()->setVisible(false);
    m_counts->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_counts->setMinimumHeight(150);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("lblNotes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto button = [this](const char *name, StringId textId) {
        auto *b = new QPushButton(m_context.loadText(textId), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *exportButton = button("cmdExport", Msg::Export);
    QPushButton *printButton = button("cmdPrint", Msg::PrintChart);
    QPushButton *copyChartButton = button("cmdCopyChart", Msg::CopyChart);
    m_chartButtons = {exportButton, printButton, copyChartButton};
    QPushButton *copyTableButton = button("cmdCopyTable", Msg::CopyTable);
    QPushButton *closeButton = button("cmdClose", Msg::Close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(exportButton);
    buttons->addWidget(printButton);
    buttons->addWidget(copyChartButton);
    buttons->addWidget(copyTableButton);
    buttons->addStretch();
    buttons->addWidget(m_summary);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_view, 3);
    layout->addWidget(m_notes);
    layout->addWidget(m_counts, 1);
    layout->addLayout(buttons);
    resize(kWindowWidth, kWindowHeight);

    // The controls are filled and the first chart is drawn before any signal is connected, so
    // building the window causes just this one refresh.
    showOptions();
    refresh();

    // Every control change reads all controls back and rebuilds the table. While `m_updating` is
    // set, the signals fired by the window's own filling (showOptions, fillLots) are ignored.
    auto changed = [this] {
        if (m_updating)
            return;
        readControls();
        refresh();
    };
    for (QComboBox *box : {m_diameter, m_group, m_second, m_lot})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    // A new batch clears the lot and refills the lot list with that batch's lots; the lot box's
    // own change signals are muted meanwhile. Then one recompute runs, and it reads the lot box,
    // now on "All".
    connect(m_batch, &QComboBox::currentIndexChanged, this, [this, changed] {
        if (m_updating)
            return;
        m_updating = true;
        m_options.batch = m_batch->currentData().toString();
        m_options.lot.clear();
        fillLots();
        m_updating = false;
        changed();
    });
    // Every step of the spin box recomputes the table and the chart.
    connect(m_width, &QSpinBox::valueChanged, this, changed);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportChart(); });
    connect(printButton, &QPushButton::clicked, this, &ChartWindow::printChart);
    connect(copyChartButton, &QPushButton::clicked, this, &ChartWindow::copyChart);
    connect(copyTableButton, &QPushButton::clicked, this, &ChartWindow::copyTable);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// `m_options` keeps the values as given, even where a control falls back to its first item or the
// spin box clamps the width to 1–1000.
void ChartWindow::setOptions(const ChartOptions &options)
{
    m_options = options;
    showOptions();
    refresh();
}

void ChartWindow::readControls()
{
    // Each value comes from the selected item's data, not its text; "(none)" gives kNoField.
    m_options.diameterField = m_diameter->currentData().toInt();
    m_options.groupField = m_group->currentData().toInt();
    m_options.yField = m_second->currentData().toInt();
    m_options.classWidthMm = m_width->value();
    m_options.batch = m_batch->currentData().toString();
    m_options.lot = m_lot->currentData().toString();
}

void ChartWindow::showOptions()
{
    // The guard keeps each selection below from starting a recompute of its own; the caller
    // refreshes once afterwards.
    m_updating = true;
    selectData(m_diameter, m_options.diameterField);
    selectData(m_group, m_options.groupField);
    selectData(m_second, m_options.yField);
    m_width->setValue(m_options.classWidthMm);
    selectData(m_batch, m_options.batch);
    fillLots();
    m_updating = false;
}

void ChartWindow::fillLots()
{
    // Clearing and refilling fires the box's change signals, so callers hold `m_updating` while
    // calling this. The lot list depends on `m_options.batch`, so the batch must be set first.
    m_lot->clear();
    m_lot->addItem(m_context.loadText(Msg::All), QString());
    for (const QString &key : m_trees.lots(m_options.batch))
        m_lot->addItem(key, key);
    selectData(m_lot, m_options.lot);
}

void ChartWindow::refresh()
{
    // The table is computed again from all the trees each time, and the chart, count table,
    // summary and notes are all taken from it.
    m_table = computeChart(m_trees, m_options);
    const Language language = m_context.language();
    showChartInView(m_view, m_table, language);
    const QStringList labels = chartGroupLabels(m_table, language);
    fillCountTable(labels);
    m_summary->setText(m_context.loadText(Msg::ChartTreeCount)
                           .arg(m_table.treeCount())
                           .arg(m_table.withoutDiameter));
    const QStringList notes = chartNotes(m_table, language);
    m_notes->setText(notes.join(u'\n'));
    m_notes->setVisible(!notes.isEmpty());
    // The export, print and copy buttons work only while a diameter field is chosen; copying the
    // table is always possible.
    for (QPushButton *button : m_chartButtons)
        button->setEnabled(m_options.diameterField != kNoField);
}

void ChartWindow::fillCountTable(const QStringList &labels)
{
    // One row per class plus a total row. Columns: from, to, one per group label, total. So 3
    // classes and 2 groups give 4 rows and 5 columns.
    const int classes = int(m_table.classFromMm.size());
    const int groups = int(labels.size());
    m_counts->clear();
    m_counts->setRowCount(classes + 1);
    m_counts->setColumnCount(groups + 3);
    QStringList headers{m_context.loadText(Msg::ClassFrom), m_context.loadText(Msg::ClassTo)};
    headers += labels;
    headers.append(m_context.loadText(Msg::Total));
    m_counts->setHorizontalHeaderLabels(headers);
    auto put = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_counts->setItem(row, column, item);
    };
    for (int c = 0; c < classes; ++c) {
        put(c, 0, QString::number(m_table.classFromMm[c]));
        put(c, 1, QString::number(m_table.classToMm(c)));
        for (int g = 0; g < groups; ++g)
            put(c, 2 + g, QString::number(m_table.counts[c][g]));
        put(c, 2 + groups, QString::number(m_table.classTotals[c]));
    }
    auto *totalLabel = new QTableWidgetItem(m_context.loadText(Msg::Total));
    QFont bold = totalLabel->font();
    bold.setBold(true);
    totalLabel->setFont(bold);
    // The total row's "to" column stays empty. Columns 2 onward were filled by `put`, so `item()`
    // below finds an item to make bold.
    m_counts->setItem(classes, 0, totalLabel);
    for (int g = 0; g < groups; ++g)
        put(classes, 2 + g, QString::number(m_table.groupTotals[g]));
    put(classes, 2 + groups, QString::number(m_table.total));
    for (int column = 2; column < groups + 3; ++column)
        m_counts->item(classes, column)->setFont(bold);
    m_counts->resizeColumnsToContents();
}

bool ChartWindow::exportChart()
{
    // The file dialog offers only the formats this build can write; "chart" is the suggested name.
    const QString path
        = chooseSaveFile(m_context, m_prompter, this, m_context.loadText(Msg::Export),
                         filekind::chartImage(chartExportFilter(m_context.loadText(Msg::ImageFileFilter))),
                         QStringLiteral("chart"));
    // A cancelled dialog gives an empty path and exports nothing.
    if (path.isEmpty())
        return false;
    return exportTo(path);
}

bool ChartWindow::exportTo(const QString &path)
{
    QString target = path;
    ChartImageFormat format = ChartImageFormat::Png;
    // A path without a known suffix gets ".png" appended: "stand" becomes "stand.png" and
    // "stand.jpg" becomes "stand.jpg.png".
    if (!chartImageFormatOfPath(target, &format))
        target += QStringLiteral(".png");
    const Result<void> written = writeChartFile(m_table, target, m_context.language());
    if (!written) {
        m_prompter.message(this, windowTitle(), written.failure().text(m_context.language()), Prompter::Icon::Critical);
        return false;
    }
    return true;
}

void ChartWindow::printChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // Nothing is painted when the print dialog is cancelled.
    if (!m_prompter.print(this, printer))
        return;
    // The chart is built again from the table and scaled to the printer page.
    paintChartOnDevice(m_table, printer, m_context.language());
}

void ChartWindow::copyChart()
{
    QApplication::clipboard()->setImage(chartImage(m_table, m_context.language()));
}

void ChartWindow::copyTable()
{
    QApplication::clipboard()->setText(chartTableText(m_table, m_context.language()));
}

} // namespace tablovane
