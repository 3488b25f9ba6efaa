// The stand window's controls, tables, charts and commands.
#include "gui/stand/standwindow.h"

#include "core/app/appcontext.h"
#include "core/archive/transfersummary.h"
#include "core/chart/standchart.h"
#include "core/common/atomicfile.h"
#include "core/i18n/stringids.h"
#include "core/map/mapfiles.h"
#include "core/map/mapsettings.h"
#include "core/stand/standmap.h"
#include "core/transfer/transferfile.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/map/mapcommands.h"
#include "gui/results/resultswindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace tablovane {

namespace {

constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 780;
// Each curve is drawn as 41 points, from i = 0 to i = 40 inclusive.
constexpr int kCurvePoints = 40;

// The summary table's columns.
enum SummaryColumn { ColSpecies, ColPlots, ColStems, ColBasalArea, ColDg, ColLorey, ColVolume, ColRelError,
                     // SummaryColumns is last, so it equals the number of columns before it (9)
                     // and sets the summary table's column count.
                     ColPlotsNeeded, SummaryColumns };

// A number typed with a dot or a comma; nothing when it is not one.
std::optional<double> typedNumber(const QString &text)
{
    // A comma is read as a decimal point: "1,5" gives 1.5 and " 2 " gives 2. "1,000.5" becomes
    // "1.000.5" and fails. Infinity and NaN are refused, like text that is not a number.
    QString clean = text.trimmed();
    clean.replace(u',', u'.');
    bool ok = false;
    const double value = clean.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool sizeDesign(int design)
{
    // True for the designs whose plot size is typed into m_size (fixed area, fixed radius, angle
    // count). False for the two designs that take each plot's size from a lot field. The argument
    // is a combo index, so the combo's items must stay in the order of PlotDesign's values.
    return design != int(PlotDesign::RadiusField) && design != int(PlotDesign::AreaField);
}

void selectData(QComboBox *box, const QString &value)
{
    // A value not in the box keeps its current item, for example a stored field these transfers do
    // not have.
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// The figure with its interval: "33.33 ± 75.89", the mean alone when
// there is no spread (one plot).
QString withInterval(const SamplingStatistics &s, int decimals)
{
    // The mean alone when hasSpread is false. Otherwise the absolute error is appended, with the
    // same number of decimals.
    QString cell = QString::number(s.mean, 'f', decimals);
    if (s.hasSpread)
        cell += QStringLiteral(" ± ") + QString::number(s.absoluteError, 'f', decimals);
    return cell;
}

// The view owns its chart; the one it showed before is not deleted by it.
void replaceChart(QChartView *view, QChart *chart)
{
    // The view lets go of the old chart before it is deleted, so it never shows a freed chart.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
}

} // namespace

// Builds the controls, fills the field lists, restores the choices, connects the handlers and only
// then computes. The handlers therefore never see a half-built window.
StandWindow::StandWindow(AppContext &context, Prompter &prompter, QList<StandSource> sources, const QString &program,
                         QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter), m_sources(std::move(sources)), m_program(program)
{
    setObjectName(QStringLiteral("frmStand"));
    setWindowTitle(text(Msg::StandSummary));
    // Adds a maximize button, which a dialog's title bar lacks by default.
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    auto edit = [this](const char *name) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QLatin1String(name));
        line->setMaximumWidth(90);
        return line;
    };
    m_design = combo("cmbDesign");
    // The items' order sets the index that readOptions casts to PlotDesign, so it must follow that
    // enum.
    for (StringId id : {Msg::StandDesignFixedArea, Msg::StandDesignFixedRadius, Msg::StandDesignRadiusField,
                   Msg::StandDesignAreaField, Msg::StandDesignAngleCount})
        m_design->addItem(text(id));
    m_size = edit("txtPlotSize");
    m_plotField = combo("cmbPlotField");
    m_standArea = edit("txtStandArea");
    m_diameter = combo("cmbDiameter");
    m_species = combo("cmbSpecies");
    m_height = combo("cmbHeight");
    m_formFactor = edit("txtFormFactor");
    m_confidence = combo("cmbConfidence");
    for (const char *level : {"90", "95", "99"})
        m_confidence->addItem(QLatin1String(level), QLatin1String(level));
    m_targetError = edit("txtTargetError");
    // One row with a column per species, filled by fillSpeciesFactors. Any edit trigger opens the
    // cell for typing. Vertical scrolling is off because the single row always fits.
    m_speciesFactors = new QTableWidget(1, 0, this);
    m_speciesFactors->setObjectName(QStringLiteral("grdFormFactors"));
    m_speciesFactors->verticalHeader()->setVisible(false);
    m_speciesFactors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_speciesFactors->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_speciesFactors->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_speciesFactors->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_speciesFactors->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // The fields of every transfer, each name once, in the order first met.
    QStringList measureNames, lotNames;
    // The diameter, species and height boxes offer the measure fields of every source. The plot
    // field box offers their lot fields.
    for (const StandSource &source : m_sources) {
        for (const TreeFieldDef &def : source.trees.measureFields)
            if (!measureNames.contains(def.name))
                measureNames.append(def.name);
        for (const TreeFieldDef &def : source.trees.lotFields)
            if (!lotNames.contains(def.name))
                lotNames.append(def.name);
    }
    const QString none = text(Msg::NoField);
    // Defaults come from the first source only. With no source at all, an empty StandDefaultFields
    // is used.
    const StandDefaultFields defaults = m_sources.isEmpty() ? StandDefaultFields{}
                                                            : standDefaultFields(m_sources.first().trees);
    // The species box offers "none" only when the core proposes no species field. The height box
    // always offers it, with empty data. The diameter box never does, so a diameter field is
    // always chosen when any field exists.
    if (defaults.species.isEmpty())
        m_species->addItem(none, QString());
    m_height->addItem(none, QString());
    for (const QString &name : measureNames) {
        m_diameter->addItem(name, name);
        m_species->addItem(name, name);
        m_height->addItem(name, name);
    }
    for (const QString &name : lotNames)
        m_plotField->addItem(name, name);

    // Its text and buddy follow the design and are set in showDesignControls.
    m_sizeLabel = new QLabel(this);
    auto *choices = new QGridLayout;
    // Label and control share a row: label column c goes to grid column 2c, the control to 2c + 1.
    auto put = [&](int row, int column, StringId textId, QWidget *control) {
        auto *label = new QLabel(text(textId), this);
        label->setBuddy(control);
        choices->addWidget(label, row, column * 2);
        choices->addWidget(control, row, column * 2 + 1);
    };
    put(0, 0, Msg::StandDesign, m_design);
    // The size label and the size box go where put(0, 1, ...) would place them. The box holds both
    // the edit and the field combo, and only one is visible at a time.
    choices->addWidget(m_sizeLabel, 0, 2);
    auto *sizeBox = new QHBoxLayout;
    sizeBox->addWidget(m_size);
    sizeBox->addWidget(m_plotField);
    choices->addLayout(sizeBox, 0, 3);
    put(0, 2, Msg::StandAreaHa, m_standArea);
    put(0, 3, Msg::StandConfidence, m_confidence);
    put(1, 0, Msg::Diameter, m_diameter);
    put(1, 1, Msg::StandSpecies, m_species);
    put(1, 2, Msg::StandHeight, m_height);
    put(1, 3, Msg::StandTargetError, m_targetError);
    put(2, 0, Msg::StandFormFactor, m_formFactor);
    auto *factorsLabel = new QLabel(text(Msg::StandFormFactorsBySpecies), this);
    factorsLabel->setBuddy(m_speciesFactors);
    // The species' row takes the rest of the window's width, Compute at its end.
    auto *factorsBox = new QHBoxLayout;
    factorsBox->addWidget(factorsLabel);
    factorsBox->addWidget(m_speciesFactors, 1);
    // Starts at grid column 2 and spans up to column 8, which alone stretches, so the factors
    // table takes the width left over.
    choices->addLayout(factorsBox, 2, 2, 1, 7);
    choices->setColumnStretch(8, 1);

    auto button = [this](const char *name, StringId textId) {
        auto *b = new QPushButton(text(textId), this);
        b->setObjectName(QLatin1String(name));
        // Without auto-default on the buttons, Enter in an edit presses only the default button,
        // Compute.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *computeButton = button("cmdCompute", Msg::StandCompute);
    computeButton->setDefault(true);
    factorsBox->addWidget(computeButton);

    m_summary = new QTableWidget(this);
    m_summary->setObjectName(QStringLiteral("grdSummary"));
    m_plots = new QTableWidget(this);
    m_plots->setObjectName(QStringLiteral("grdPlots"));
    for (QTableWidget *table : {m_summary, m_plots}) {
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->setVisible(false);
        // Contiguous selection lets a block of cells be copied.
        table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    }
    // The plots numbered as the points of the plots layer are named.
    m_plots->verticalHeader()->setVisible(true);
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("lblNotes"));
    m_notes->setWordWrap(true);
    // Notes can be selected and copied, but not edited.
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_chartView = new QChartView(this);
    m_chartView->setObjectName(QStringLiteral("chtFigures"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_curveView = new QChartView(this);
    m_curveView->setObjectName(QStringLiteral("chtCurves"));
    m_curveView->setRenderHint(QPainter::Antialiasing);
    m_curveNote = new QLabel(this);
    m_curveNote->setObjectName(QStringLiteral("lblCurveNote"));
    m_curveNote->setWordWrap(true);

    auto *summaryPage = new QWidget(this);
    auto *summaryLayout = new QVBoxLayout(summaryPage);
    summaryLayout->addWidget(m_summary, 2);
    summaryLayout->addWidget(m_notes, 1);
    auto *curvePage = new QWidget(this);
    m_curveTable = new QTableWidget(this);
    m_curveTable->setObjectName(QStringLiteral("grdCurves"));
    m_curveTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_curveTable->verticalHeader()->setVisible(false);
    m_curveTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    auto *formula = new QLabel(text(Msg::StandNaslundFormula), this);
    formula->setObjectName(QStringLiteral("lblCurveFormula"));
    auto *curveLayout = new QVBoxLayout(curvePage);
    curveLayout->addWidget(m_curveView, 1);
    curveLayout->addWidget(m_curveNote);
    curveLayout->addWidget(formula);
    curveLayout->addWidget(m_curveTable);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabStand"));
    m_tabs->addTab(summaryPage, text(Msg::StandSheetSummary));
    // The tab uses the menu's Chart text without its "...".
    m_tabs->addTab(m_chartView, text(Msg::Chart).remove(QStringLiteral("...")));
    m_tabs->addTab(curvePage, text(Msg::StandSheetCurves));
    m_tabs->addTab(m_plots, text(Msg::StandSheetPlots));

    QPushButton *workbookButton = button("cmdSaveWorkbook", Msg::StandSaveWorkbook);
    QPushButton *textButton = button("cmdSaveText", Msg::StandSaveText);
    QPushButton *mapButton = button("cmdSaveMap", Msg::SaveAsMapData);
    m_plotsLayer = new QCheckBox(text(Msg::StandPlotsLayer), this);
    m_plotsLayer->setObjectName(QStringLiteral("chkPlotsLayer"));
    m_plotsLayer->setChecked(true);
    // The trees of several transfers have no common set of fields to
    // write; their plots do.
    if (m_sources.size() != 1) {
        // With no source or several sources, the box stays checked (from above) but disabled, so
        // saveMap always writes the plots layer.
        m_plotsLayer->setEnabled(false);
        m_plotsLayer->setToolTip(text(Msg::StandPlotsLayerOnly));
    }
    QPushButton *printButton = button("cmdPrint", Msg::PrintChart);
    QPushButton *closeButton = button("cmdClose", Msg::Close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(workbookButton);
    buttons->addWidget(textButton);
    buttons->addWidget(mapButton);
    buttons->addWidget(m_plotsLayer);
    buttons->addWidget(printButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(kWindowWidth, kWindowHeight);

    // What was chosen last for this program; the core's own choices otherwise.
    QVariantMap kept = m_context.desktopState().standChoices(m_program);
    // The first opening for a program: diameter and species come from the core, 95 % confidence,
    // 10 % target error. Other keys stay missing and show as empty.
    if (!kept.contains(QStringLiteral("diameter")))
        kept.insert(QStringLiteral("diameter"), defaults.diameter);
    if (!kept.contains(QStringLiteral("species")))
        kept.insert(QStringLiteral("species"), defaults.species);
    if (!kept.contains(QStringLiteral("confidence")))
        kept.insert(QStringLiteral("confidence"), QStringLiteral("95"));
    if (!kept.contains(QStringLiteral("targetError")))
        kept.insert(QStringLiteral("targetError"), QStringLiteral("10"));
    // Choices are restored before the handlers below are connected, so restoring starts no
    // computation; the first one comes at the end of the constructor.
    showChoices(kept);

    // The design change shows the matching size controls. It computes when the new design needs no
    // typed size or a size is already typed, and otherwise asks for the design's figures.
    connect(m_design, &QComboBox::currentIndexChanged, this, [this] {
        showDesignControls();
        if (!m_updating && (!sizeDesign(m_design->currentIndex()) || !m_size->text().trimmed().isEmpty()))
            compute();
        else if (!m_updating)
            clearResults(text(Msg::StandGiveDesign));
    });
    // These boxes recompute only when an estimate is already shown. After a failed Compute, a
    // change waits for the button.
    for (QComboBox *box : {m_plotField, m_diameter, m_species, m_height, m_confidence})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_updating && m_estimate)
                compute();
        });
    // A typed factor only updates m_factorTexts, under the raw species from the header's UserRole
    // rather than its label. An empty cell removes the entry. Nothing is computed until Compute.
    connect(m_speciesFactors, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Set while fillSpeciesFactors fills the table, so the table's own filling is not stored
        // as typing.
        if (m_updating)
            return;
        const QString species = m_speciesFactors->horizontalHeaderItem(item->column())->data(Qt::UserRole).toString();
        if (item->text().trimmed().isEmpty())
            m_factorTexts.remove(species);
        else
            m_factorTexts.insert(species, item->text().trimmed());
    });
    connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
    connect(workbookButton, &QPushButton::clicked, this, [this] { saveWorkbook(); });
    connect(textButton, &QPushButton::clicked, this, [this] { saveText(); });
    connect(mapButton, &QPushButton::clicked, this, [this] { saveMap(); });
    connect(printButton, &QPushButton::clicked, this, &StandWindow::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // A size design opened without a size shows a prompt instead of a warning box about a missing
    // number.
    if (sizeDesign(m_design->currentIndex()) && m_size->text().trimmed().isEmpty())
        clearResults(text(Msg::StandGiveDesign));
    else
        compute();
}

QString StandWindow::text(StringId id) const
{
    return m_context.loadText(id);
}

QString StandWindow::speciesLabel(const QString &species) const
{
    // The core's kNoSpecies marker is shown as the "no field" text, in tables, charts, notes and
    // print.
    return species == QStringView(kNoSpecies) ? text(Msg::NoField) : species;
}

QVariantMap StandWindow::choices() const
{
    // The keys are exactly those showChoices reads. done() stores the map per program.
    return {{QStringLiteral("design"), m_design->currentIndex()},
            {QStringLiteral("size"), m_size->text()},
            {QStringLiteral("plotField"), m_plotField->currentData().toString()},
            {QStringLiteral("standArea"), m_standArea->text()},
            {QStringLiteral("diameter"), m_diameter->currentData().toString()},
            {QStringLiteral("species"), m_species->currentData().toString()},
            {QStringLiteral("height"), m_height->currentData().toString()},
            {QStringLiteral("formFactor"), m_formFactor->text()},
            {QStringLiteral("confidence"), m_confidence->currentData().toString()},
            {QStringLiteral("targetError"), m_targetError->text()},
            {QStringLiteral("plotsLayer"), m_plotsLayer->isChecked()},
            {QStringLiteral("formFactors"), m_factorTexts}};
}

void StandWindow::showChoices(const QVariantMap &choices)
{
    m_updating = true;
    const auto value = [&](const char *key) { return choices.value(QLatin1String(key)).toString(); };
    // A stored design out of range is clamped, so 7 with five items selects item 4. A missing key
    // reads as 0, the first design.
    m_design->setCurrentIndex(std::clamp(choices.value(QStringLiteral("design")).toInt(), 0, m_design->count() - 1));
    m_size->setText(value("size"));
    selectData(m_plotField, value("plotField"));
    m_standArea->setText(value("standArea"));
    selectData(m_diameter, value("diameter"));
    selectData(m_species, value("species"));
    selectData(m_height, value("height"));
    m_formFactor->setText(value("formFactor"));
    selectData(m_confidence, value("confidence"));
    m_targetError->setText(value("targetError"));
    // A disabled box is left checked. A missing key reads as checked.
    if (m_plotsLayer->isEnabled())
        m_plotsLayer->setChecked(choices.value(QStringLiteral("plotsLayer"), true).toBool());
    m_factorTexts = choices.value(QStringLiteral("formFactors")).toMap();
    showDesignControls();
    // The flag is cleared first; fillSpeciesFactors sets and restores it itself.
    m_updating = false;
    fillSpeciesFactors();
}

void StandWindow::showDesignControls()
{
    const int design = m_design->currentIndex();
    const bool size = sizeDesign(design);
    m_size->setVisible(size);
    m_plotField->setVisible(!size);
    m_sizeLabel->setText(m_design->currentText());
    // The cast gives both branches of the conditional one type, since the edit and the combo are
    // different classes.
    m_sizeLabel->setBuddy(size ? static_cast<QWidget *>(m_size) : m_plotField);
}

std::optional<StandOptions> StandWindow::readOptions()
{
    StandOptions options;
    QString problem;
    // Returns 0 for an empty optional field. Otherwise the text must be a number above 0. Only the
    // first problem is kept: "-2" stores a message and gives nothing.
    const auto positive = [&](QLineEdit *line, const QString &label, bool optional) -> std::optional<double> {
        if (optional && line->text().trimmed().isEmpty())
            return 0.0;
        const std::optional<double> value = typedNumber(line->text());
        if (!value || !(*value > 0)) {
            if (problem.isEmpty())
                problem = text(Msg::StandBadNumber).arg(label, line->text().trimmed());
            return std::nullopt;
        }
        return value;
    };
    options.design = PlotDesign(m_design->currentIndex());
    if (sizeDesign(m_design->currentIndex())) {
        // A bad size becomes 0, but the recorded problem stops the options from being returned.
        const double size = positive(m_size, m_design->currentText(), false).value_or(0);
        // Only the field of the chosen design gets the size: angle count with 2 sets baf to 2 and
        // leaves area and radius at 0.
        options.plotAreaM2 = options.design == PlotDesign::FixedArea ? size : 0;
        options.plotRadiusM = options.design == PlotDesign::FixedRadius ? size : 0;
        options.baf = options.design == PlotDesign::AngleCount ? size : 0;
    } else {
        options.plotField = m_plotField->currentData().toString();
    }
    // An empty stand area gives 0. printedSummary prints the area only when it is above 0.
    options.standAreaHa = positive(m_standArea, text(Msg::StandAreaHa), true).value_or(0);
    options.diameterField = m_diameter->currentData().toString();
    options.speciesField = m_species->currentData().toString();
    options.heightField = m_height->currentData().toString();
    // An empty edit leaves formFactor unset; the estimate then has no common factor.
    if (!m_formFactor->text().trimmed().isEmpty()) {
        if (const std::optional<double> f = positive(m_formFactor, text(Msg::StandFormFactor), false))
            options.formFactor = *f;
    }
    // Every species' factor typed, also of species another field shows:
    // the estimate takes those of its own species.
    for (auto it = m_factorTexts.cbegin(); it != m_factorTexts.cend(); ++it) {
        // Empty entries are skipped. A bad entry is left out and only recorded as a problem when
        // it is the first one.
        const QString typed = it.value().toString().trimmed();
        if (typed.isEmpty())
            continue;
        const std::optional<double> f = typedNumber(typed);
        if (!f || !(*f > 0)) {
            if (problem.isEmpty())
                problem = text(Msg::StandBadNumber).arg(text(Msg::StandSpeciesFormFactor).arg(speciesLabel(it.key())), typed);
            continue;
        }
        options.speciesFormFactors.insert(it.key(), *f);
    }
    options.confidencePct = m_confidence->currentData().toString().toDouble();
    const std::optional<double> target = typedNumber(m_targetError->text());
    // The target must lie strictly between 0 and 100: "0.5" passes, while "100" and "0" are
    // refused.
    if (!target || !(*target > 0) || !(*target < 100)) {
        if (problem.isEmpty())
            problem = text(Msg::StandBadTargetError).arg(text(Msg::StandTargetError), m_targetError->text().trimmed());
    } else {
        options.targetErrorPct = *target;
    }
    // Every field is read before anything is reported, so the message names the first bad field.
    // The results are cleared, and the problem shows both in the notes and in a message box.
    if (!problem.isEmpty()) {
        clearResults(problem);
        m_prompter.message(this, windowTitle(), problem, Prompter::Icon::Warning);
        return std::nullopt;
    }
    return options;
}

// True only when an estimate is stored and shown. On any failure clearResults leaves m_estimate
// empty.
bool StandWindow::compute()
{
    const std::optional<StandOptions> options = readOptions();
    if (!options)
        return false;
    Result<StandEstimate> estimate = estimateStand(m_sources, *options);
    if (!estimate) {
        const QString message = estimate.failure().text(m_context.language());
        clearResults(message);
        m_prompter.message(this, windowTitle(), message, Prompter::Icon::Warning);
        return false;
    }
    // Stored before showEstimate, because every fill and draw method reads it through *m_estimate.
    m_estimate = std::move(estimate).value();
    showEstimate();
    return true;
}

void StandWindow::clearResults(const QString &why)
{
    // With no estimate, the combo handlers stop recomputing, and saves and print compute first.
    m_estimate.reset();
    m_summary->clear();
    m_summary->setRowCount(0);
    m_summary->setColumnCount(0);
    m_plots->clear();
    m_plots->setRowCount(0);
    m_plots->setColumnCount(0);
    // Fresh empty charts, because a view must always own some chart.
    replaceChart(m_chartView, new QChart);
    replaceChart(m_curveView, new QChart);
    m_notes->setText(why);
    m_curveNote->clear();
    m_curveTable->clear();
    m_curveTable->setRowCount(0);
    m_curveTable->setColumnCount(0);
}

void StandWindow::showEstimate()
{
    // fillSpeciesFactors comes after the estimate is stored, so factorSpecies offers the
    // estimate's species.
    fillSummary();
    fillPlots();
    drawFiguresChart();
    drawCurves();
    fillCurveTable();
    fillSpeciesFactors();
    const Language language = m_context.language();
    QStringList lines;
    // The placeholders are filled in order: plots, trees with a usable diameter, trees left out.
    lines.append(text(Msg::StandTreeCount)
                     .arg(m_estimate->plots.size())
                     .arg(m_estimate->trees.size())
                     .arg(m_estimate->leftOut.size()));
    if (m_estimate->trees.isEmpty())
        lines.append(text(Msg::StandNoUsableTree));
    for (const Message &note : m_estimate->notes)
        lines.append(note.text(language));
    for (const LeftOutTree &tree : m_estimate->leftOut)
        lines.append(leftOutMessage(*m_estimate, tree).text(language));
    m_notes->setText(lines.join(u'\n'));
}

// The species the form factor table offers: those of the stand shown,
// else (before a first estimate) the value list of the species field.
QStringList StandWindow::factorSpecies() const
{
    // The estimate's species list takes precedence, so the factors table matches the summary rows.
    if (m_estimate)
        return m_estimate->species;
    QStringList labels;
    const QString field = m_species->currentData().toString();
    if (field.isEmpty())
        return labels;
    for (const StandSource &source : m_sources) {
        const int f = findMeasureField(source.trees, field);
        if (f == kNoField)
            continue;
        // Entries are trimmed, and each one appears once across every source that has the field.
        for (const QString &entry : source.trees.measureFields[f].valueList)
            if (!labels.contains(entry.trimmed()))
                labels.append(entry.trimmed());
    }
    return labels;
}

void StandWindow::fillSpeciesFactors()
{
    const QStringList species = factorSpecies();
    // The caller's flag is restored rather than cleared. While it is set, the itemChanged handler
    // ignores the items created here.
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_speciesFactors->clear();
    m_speciesFactors->setRowCount(1);
    m_speciesFactors->setColumnCount(int(species.size()));
    for (int c = 0; c < species.size(); ++c) {
        auto *header = new QTableWidgetItem(speciesLabel(species[c]));
        header->setData(Qt::UserRole, species[c]);
        m_speciesFactors->setHorizontalHeaderItem(c, header);
        // Cells are refilled from m_factorTexts, so typed factors survive a refill. Entries for
        // species not shown stay there and still reach readOptions.
        auto *cell = new QTableWidgetItem(m_factorTexts.value(species[c]).toString());
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_speciesFactors->setItem(0, c, cell);
    }
    m_speciesFactors->resizeColumnsToContents();
    for (int c = 0; c < species.size(); ++c)
        m_speciesFactors->setColumnWidth(c, std::max(m_speciesFactors->columnWidth(c), 60));
    // Header, one row, frame and scrollbar: the single row stays visible when the horizontal
    // scrollbar appears.
    m_speciesFactors->setFixedHeight(m_speciesFactors->horizontalHeader()->sizeHint().height()
                                     + m_speciesFactors->rowHeight(0) + 2 * m_speciesFactors->frameWidth()
                                     + m_speciesFactors->horizontalScrollBar()->sizeHint().height());
    m_updating = wasUpdating;
}

// One row per species of the estimate, then a row for all species. The UserRole data holds the raw
// figures.
void StandWindow::fillCurveTable()
{
    const StandEstimate &e = *m_estimate;
    enum { CurveSpecies, CurveHeights, CurveA, CurveB, CurveWhose, CurveColumns };
    m_curveTable->clear();
    m_curveTable->setColumnCount(CurveColumns);
    m_curveTable->setRowCount(int(e.species.size()) + 1);
    m_curveTable->setHorizontalHeaderLabels({text(Msg::StandSpecies), text(Msg::StandColHeights),
                                             text(Msg::StandColCurveA), text(Msg::StandColCurveB),
                                             text(Msg::StandColCurve)});
    const auto put = [this](int row, int column, const QString &cell, const QVariant &value) {
        auto *item = new QTableWidgetItem(cell);
        item->setTextAlignment(column == CurveSpecies || column == CurveWhose ? Qt::AlignLeft | Qt::AlignVCenter
                                                                              : Qt::AlignRight | Qt::AlignVCenter);
        item->setData(Qt::UserRole, value);
        m_curveTable->setItem(row, column, item);
    };
    const auto line = [&](int row, const QString &label, int heights, const HeightCurve *curve, StringId whose) {
        put(row, CurveSpecies, label, label);
        put(row, CurveHeights, QString::number(heights), heights);
        put(row, CurveA, curve ? QString::number(curve->a, 'f', 4) : QString(), curve ? QVariant(curve->a) : QVariant());
        put(row, CurveB, curve ? QString::number(curve->b, 'f', 4) : QString(), curve ? QVariant(curve->b) : QVariant());
        // The last column keeps the message's number as data, so tests can tell own, overall and
        // missing curves apart without comparing text.
        put(row, CurveWhose, text(whose), stringIdNumber(whose));
    };
    int allHeights = 0;
    for (int s = 0; s < e.species.size(); ++s) {
        // value() gives 0 for a species without an entry.
        const int heights = int(e.speciesHeights.value(s));
        allHeights += heights;
        // The first curve of this species. Without one, a and b stay empty and the row says there
        // is no curve.
        const auto curve = std::find_if(e.curves.cbegin(), e.curves.cend(),
                                        [&](const HeightCurve &c) { return c.species == e.species[s]; });
        if (curve == e.curves.cend())
            line(s, speciesLabel(e.species[s]), heights, nullptr, Msg::StandNoCurveRow);
        else
            line(s, speciesLabel(e.species[s]), heights, &*curve, curve->ownFit ? Msg::StandOwnFit : Msg::StandOverallFit);
    }
    // The total row sums the species' height counts. The overall curve, when there is one, is
    // marked as its own fit.
    line(int(e.species.size()), text(Msg::StandAllSpecies), allHeights, e.overallCurve ? &*e.overallCurve : nullptr,
         e.overallCurve ? Msg::StandOwnFit : Msg::StandNoCurveRow);
    m_curveTable->resizeColumnsToContents();
    int height = m_curveTable->horizontalHeader()->sizeHint().height() + 2 * m_curveTable->frameWidth();
    // Room for at most 6 rows: 3 species (4 rows) show whole, 8 species (9 rows) scroll after the
    // sixth.
    for (int r = 0; r < m_curveTable->rowCount() && r < 6; ++r)
        height += m_curveTable->rowHeight(r);
    m_curveTable->setFixedHeight(height);
}

// One row per summary row of the estimate, then the total in bold. Cells show rounded text, and
// UserRole holds the figure.
void StandWindow::fillSummary()
{
    const StandEstimate &e = *m_estimate;
    m_summary->clear();
    m_summary->setColumnCount(SummaryColumns);
    m_summary->setRowCount(int(e.rows.size()) + 1);
    const QString interval = QStringLiteral(" ± ");
    // " ± " marks the headers of the columns that show an interval.
    m_summary->setHorizontalHeaderLabels(
        {text(Msg::StandSpecies), text(Msg::StandColPlots), text(Msg::StandColStems) + interval,
         text(Msg::StandColBasalArea) + interval, text(Msg::StandColDg), text(Msg::StandColLorey),
         text(Msg::StandColVolume) + interval, text(Msg::StandColRelError), text(Msg::StandColPlotsNeeded)});
    const auto put = [this](int row, int column, const QString &cell, const QVariant &value, bool bold) {
        auto *item = new QTableWidgetItem(cell);
        item->setTextAlignment(column == ColSpecies ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
        // The figure itself, unrounded, for copying and for the tests.
        item->setData(Qt::UserRole, value);
        if (bold) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        m_summary->setItem(row, column, item);
    };
    const auto line = [&](int row, const StandSummaryRow &r, const QString &label, bool bold) {
        put(row, ColSpecies, label, label, bold);
        put(row, ColPlots, QString::number(r.stems.plots), r.stems.plots, bold);
        put(row, ColStems, withInterval(r.stems, 1), r.stems.mean, bold);
        put(row, ColBasalArea, withInterval(r.basalArea, 2), r.basalArea.mean, bold);
        put(row, ColDg, r.dgCm ? QString::number(*r.dgCm, 'f', 1) : QString(), r.dgCm ? QVariant(*r.dgCm) : QVariant(),
            bold);
        put(row, ColLorey, r.loreyHeightM ? QString::number(*r.loreyHeightM, 'f', 1) : QString(),
            r.loreyHeightM ? QVariant(*r.loreyHeightM) : QVariant(), bold);
        put(row, ColVolume, r.hasVolume ? withInterval(r.volume, 1) : QString(),
            r.hasVolume ? QVariant(r.volume.mean) : QVariant(), bold);
        // The row chooses which figure its relative error and plots needed come from. Both cells
        // stay empty when that figure has no relative error.
        const SamplingStatistics &error = r.errorFigure();
        put(row, ColRelError, error.hasRelative ? QString::number(error.relErrorPct, 'f', 1) : QString(),
            error.hasRelative ? QVariant(error.relErrorPct) : QVariant(), bold);
        put(row, ColPlotsNeeded, error.hasRelative ? QString::number(error.plotsNeeded) : QString(),
            error.hasRelative ? QVariant(error.plotsNeeded) : QVariant(), bold);
    };
    for (int i = 0; i < e.rows.size(); ++i)
        line(i, e.rows[i], speciesLabel(e.rows[i].species), false);
    line(int(e.rows.size()), e.total, text(Msg::Total), true);
    m_summary->resizeColumnsToContents();
}

// One row per plot of the estimate, in eight columns, with the header numbering matching the plots
// layer's point names.
void StandWindow::fillPlots()
{
    const StandEstimate &e = *m_estimate;
    m_plots->clear();
    m_plots->setColumnCount(8);
    m_plots->setRowCount(int(e.plots.size()));
    m_plots->setHorizontalHeaderLabels({text(Msg::StandColTransfer), text(Msg::Batch), text(Msg::Lot),
                                        text(Msg::StandColArea), text(Msg::Trees), text(Msg::StandColStems),
                                        text(Msg::StandColBasalArea), text(Msg::StandColVolume)});
    for (int p = 0; p < e.plots.size(); ++p) {
        // value() gives an empty name for a source index out of range.
        const StandPlot &plot = e.plots[p];
        // A file by its name; an archived transfer by its id.
        const QStringList cells{QFileInfo(e.sourceNames.value(plot.source)).fileName(),
                                plot.batch,
                                plot.lot,
                                plot.areaM2 > 0 ? QString::number(plot.areaM2, 'f', 1) : QString(),
                                QString::number(plot.trees),
                                QString::number(plot.total.stemsHa, 'f', 1),
                                QString::number(plot.total.basalAreaHa, 'f', 2),
                                e.total.hasVolume ? QString::number(plot.total.volumeHa, 'f', 1) : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The first three columns (transfer, batch, lot) are text and align left; the figures
            // align right.
            item->setTextAlignment(c < 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            m_plots->setItem(p, c, item);
        }
    }
    m_plots->resizeColumnsToContents();
}

// Shows volume when the total has one, otherwise basal area, with a bar per species and its
// confidence interval.
void StandWindow::drawFiguresChart()
{
    const StandEstimate &e = *m_estimate;
    const bool volume = e.total.hasVolume;
    auto *chart = new QChart;
    chart->setTitle(text(volume ? Msg::StandChartVolume : Msg::StandChartBasalArea)
                        .arg(QString::number(e.options.confidencePct)));
    auto *bars = new QBarSeries;
    auto *set = new QBarSet(text(volume ? Msg::StandColVolume : Msg::StandColBasalArea));
    QStringList categories;
    double top = 0;
    QList<QLineSeries *> intervals;
    for (int i = 0; i < e.rows.size(); ++i) {
        const StandSummaryRow &row = e.rows[i];
        const SamplingStatistics &s = volume ? row.volume : row.basalArea;
        categories.append(speciesLabel(row.species));
        // Bar i stands over category i, which is also the x value the interval lines use below.
        set->append(s.mean);
        top = std::max(top, s.mean);
        // A single plot gives no spread, so only the bar is drawn.
        if (!s.hasSpread)
            continue;
        // The interval as an error bar: a vertical line with a cap at each end.
        auto *bar = new QLineSeries;
        const double cap = 0.12;
        // The lower end is cut at 0, where the axis starts.
        const double low = std::max(0.0, s.ciLow);
        // The line passes through the points in order: across the lower cap, back to its middle,
        // up the stem, then across the upper cap. A 0.12 half-width gives caps about a quarter of
        // a category wide.
        bar->append(i - cap, low);
        bar->append(i + cap, low);
        bar->append(i, low);
        bar->append(i, s.ciHigh);
        bar->append(i - cap, s.ciHigh);
        bar->append(i + cap, s.ciHigh);
        QPen pen(Qt::black);
        pen.setWidthF(2);
        bar->setPen(pen);
        bar->setName(text(Msg::StandConfidenceInterval));
        intervals.append(bar);
        // The axis must reach the interval's top as well as the bar's.
        top = std::max(top, s.ciHigh);
    }
    bars->append(set);
    chart->addSeries(bars);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    auto *y = new QValueAxis;
    // 8 % headroom above the highest value. Without data the axis is 0 to 1.
    y->setRange(0, top > 0 ? top * 1.08 : 1);
    y->applyNiceNumbers();
    y->setTitleText(text(volume ? Msg::StandColVolume : Msg::StandColBasalArea));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    for (QLineSeries *bar : intervals) {
        // Added after the bars and on the same two axes, so the lines are drawn over them at the
        // category positions.
        chart->addSeries(bar);
        bar->attachAxis(x);
        bar->attachAxis(y);
    }
    // One legend entry for all the intervals.
    for (int i = 1; i < intervals.size(); ++i)
        for (QLegendMarker *marker : chart->legend()->markers(intervals[i]))
            marker->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    replaceChart(m_chartView, chart);
}

void StandWindow::drawCurves()
{
    const StandEstimate &e = *m_estimate;
    auto *chart = new QChart;
    chart->setTitle(text(Msg::StandCurvesTitle));
    auto *x = new QValueAxis;
    x->setTitleText(text(Msg::StandDiameterCm));
    auto *y = new QValueAxis;
    y->setTitleText(text(Msg::StandHeightM));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double dMax = 0, hMax = 0;
    const auto add = [&](QXYSeries *series) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };
    // Each species' largest diameter in cm (from mm over 10) ends its own curve. Trees of species
    // not in the list count only in dMax.
    QList<double> speciesMaxD(e.species.size(), 0.0);
    for (const StandTree &tree : e.trees) {
        const int s = int(e.species.indexOf(tree.species));
        if (s >= 0)
            speciesMaxD[s] = std::max(speciesMaxD[s], tree.diameterMm / 10.0);
        dMax = std::max(dMax, tree.diameterMm / 10.0);
    }
    // Each species in a colour of its own, its heights drawn over the curves.
    static const QColor palette[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                     QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                     QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
                                     QColor(0x17, 0xbe, 0xcf)};
    QList<QScatterSeries *> heights;
    bool overallUsed = false;
    for (int s = 0; s < e.species.size(); ++s) {
        // Colours repeat after the palette's ten: species 10 takes the first colour again.
        const QColor colour = palette[s % std::size(palette)];
        auto *measured = new QScatterSeries;
        measured->setName(text(Msg::StandMeasured).arg(speciesLabel(e.species[s])));
        measured->setMarkerSize(11);
        measured->setColor(colour);
        measured->setBorderColor(colour.darker(150));
        // Only trees with a measured height are plotted, in cm against m.
        for (const StandTree &tree : e.trees)
            if (tree.species == e.species[s] && tree.measuredHeightM) {
                measured->append(tree.diameterMm / 10.0, *tree.measuredHeightM);
                hMax = std::max(hMax, *tree.measuredHeightM);
            }
        // An empty series is deleted, because only series added to the chart are owned by it.
        if (measured->count() > 0)
            heights.append(measured);
        else
            delete measured;
        const auto curve = std::find_if(e.curves.cbegin(), e.curves.cend(),
                                        [&](const HeightCurve &c) { return c.species == e.species[s]; });
        // A species' own curve is drawn only when an overall curve exists and the species fits its
        // own. A species whose curve falls back to the overall one marks that curve as used.
        if (!e.overallCurve || curve == e.curves.cend() || !curve->ownFit) {
            overallUsed = overallUsed || (e.overallCurve && curve != e.curves.cend());
            continue;
        }
        auto *line = new QLineSeries;
        line->setName(text(Msg::StandCurve).arg(speciesLabel(e.species[s])));
        for (int i = 0; i <= kCurvePoints; ++i) {
            // Runs from 1 cm to 5 % past the species' largest tree. With 30 cm this is 1 to 31.5
            // in 40 steps of 0.7625.
            const double d = 1.0 + (speciesMaxD[s] * 1.05 - 1.0) * i / kCurvePoints;
            line->append(d, curve->heightAt(d));
            hMax = std::max(hMax, curve->heightAt(d));
        }
        QPen pen(colour);
        pen.setWidthF(2.5);
        line->setPen(pen);
        add(line);
    }
    // The dashed overall curve is drawn only when some species relies on it, and it spans all
    // trees' diameters.
    if (e.overallCurve && overallUsed) {
        auto *line = new QLineSeries;
        line->setName(text(Msg::StandCurve).arg(text(Msg::StandAllSpecies)));
        for (int i = 0; i <= kCurvePoints; ++i) {
            const double d = 1.0 + (dMax * 1.05 - 1.0) * i / kCurvePoints;
            line->append(d, e.overallCurve->heightAt(d));
            hMax = std::max(hMax, e.overallCurve->heightAt(d));
        }
        QPen pen(Qt::black);
        pen.setWidthF(2.5);
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        add(line);
    }
    // Measured heights are added last, so they are drawn over the curves.
    for (QScatterSeries *measured : heights)
        add(measured);
    x->setRange(0, dMax > 0 ? dMax * 1.08 : 1);
    x->applyNiceNumbers();
    // 10 % headroom above the highest measured or drawn height.
    y->setRange(0, hMax > 0 ? hMax * 1.1 : 1);
    y->applyNiceNumbers();
    chart->legend()->setAlignment(Qt::AlignRight);
    replaceChart(m_curveView, chart);

    QStringList note;
    // Notes under the chart: no curve at all, species that borrow the overall curve, and the
    // estimate's notes on missing height curves or a missing height field.
    if (!e.overallCurve)
        note.append(text(Msg::StandNoCurveToDraw));
    for (const HeightCurve &curve : e.curves)
        if (e.overallCurve && !curve.ownFit)
            note.append(text(Msg::StandUsesOverallCurve).arg(speciesLabel(curve.species)));
    for (const Message &m : e.notes)
        if (m.id() == Msg::StandNoHeightCurve || m.id() == Msg::StandNoHeightField)
            note.append(m.text(m_context.language()));
    m_curveNote->setText(note.join(u'\n'));
}

// Computes first when nothing is shown. A failed compute has already shown its message, so no
// dialog opens.
bool StandWindow::saveWorkbook()
{
    if (!m_estimate && !compute())
        return false;
    const QString path = chooseSaveFile(m_context, m_prompter, this, text(Msg::StandSaveWorkbook).remove(QStringLiteral("...")),
                                        filekind::calculationWorkbook(), QStringLiteral("stand"));
    if (path.isEmpty())
        return false;
    const Result<void> written = writeStandWorkbook(*m_estimate, path, m_context.language());
    if (!written) {
        m_prompter.message(this, windowTitle(), written.failure().text(m_context.language()),
                           Prompter::Icon::Critical);
        return false;
    }
    return true;
}

bool StandWindow::saveText()
{
    if (!m_estimate && !compute())
        return false;
    // The file kind's key, extension and filter pattern for the dialog.
    const FileKind kind{QStringLiteral("standtext"), QStringLiteral(".txt"), QStringLiteral("*.txt"),
                        text(Msg::StandTextFilter)};
    const QString path = chooseSaveFile(m_context, m_prompter, this, text(Msg::StandSaveText).remove(QStringLiteral("...")),
                                        kind, QStringLiteral("stand"));
    if (path.isEmpty())
        return false;
    // The summary text as UTF-8. A failure is reported by path and error.
    const SaveOutcome saved = saveFileAtomically(path, standSummaryText(*m_estimate).toUtf8());
    if (!saved) {
        m_prompter.message(this, windowTitle(),
                           fileSaveFailure(path, saved.error).text(m_context.language()),
                           Prompter::Icon::Critical);
        return false;
    }
    return true;
}

// With the plots layer unchecked and a single transfer, the trees are written as saveMapData
// writes them. Otherwise the plot centres are written, each plot one point.
bool StandWindow::saveMap()
{
    if (!m_estimate && !compute())
        return false;
    if (!m_plotsLayer->isChecked() && m_sources.size() == 1)
        return saveMapData(m_context, m_prompter, this, m_sources.first().bytes);
    const Language language = m_context.language();
    const QString title = text(Msg::SaveAsMapData).remove(QStringLiteral("..."));
    // Plot positions use the stored hemisphere, as the trees' positions do.
    const StandPlotLayer layer = standPlotLayer(m_sources, *m_estimate, loadHemisphere(m_context.settingsStore()));
    const QString report = describeStandPlotLayer(layer, language).join(u'\n');
    // With no plot position there is no file dialog, only the report and the reason.
    if (layer.points.pointCount == 0) {
        m_prompter.message(this, title, report + u'\n' + noPlotPositionMessage(layer, language),
                           Prompter::Icon::Information);
        return false;
    }
    QString path = chooseSaveFile(m_context, m_prompter, this, title,
                                  filekind::mapData(text(Msg::MapFileFilter)), QStringLiteral("plots"));
    if (path.isEmpty())
        return false;
    MapFormat format = MapFormat::GeoJson;
    // As for trees, an unknown extension gets ".geojson" added and is written as GeoJSON.
    if (!mapFormatOfPath(path, &format))
        path += QStringLiteral(".geojson");
    const Result<void> written = writeMapFile(layer.points, format, path);
    if (!written) {
        m_prompter.message(this, title, written.failure().text(language), Prompter::Icon::Critical);
        return false;
    }
    m_prompter.message(this, title, report,
                       layer.points.problems.isEmpty() ? Prompter::Icon::Information : Prompter::Icon::Warning);
    return true;
}

// Builds the HTML of the printed pages: a heading, the summary table as the window shows it, the
// notes, and the curve table when a height field is chosen. It needs m_estimate.
QString StandWindow::printedSummary() const
{
    const StandEstimate &e = *m_estimate;
    // The shortest text that reads back as the same number: 95 gives "95" and 0.45 gives "0.45".
    const auto number = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    const auto pair = [](const QString &label, const QString &value) { return label + QStringLiteral(": ") + value; };
    QStringList names;
    for (const QString &name : e.sourceNames)
        names.append(QFileInfo(name).fileName());
    // Size designs show the size as typed; field designs show the plot field the estimate used.
    QStringList design{pair(m_design->currentText(), sizeDesign(m_design->currentIndex()) ? m_size->text().trimmed()
                                                                                         : e.options.plotField)};
    if (e.options.standAreaHa > 0)
        design.append(pair(text(Msg::StandAreaHa), number(e.options.standAreaHa)));
    design.append(pair(text(Msg::StandConfidence), number(e.options.confidencePct)));
    design.append(pair(text(Msg::StandTargetError), number(e.options.targetErrorPct)));
    if (e.options.formFactor)
        design.append(pair(text(Msg::StandFormFactor), number(*e.options.formFactor)));
    // Only factors of species in the estimate are printed, in its species order.
    for (const QString &species : e.species)
        if (e.options.speciesFormFactors.contains(species))
            design.append(pair(text(Msg::StandSpeciesFormFactor).arg(speciesLabel(species)),
                               number(e.options.speciesFormFactors.value(species))));
    const QString none = text(Msg::NoField);
    const QStringList fields{pair(text(Msg::Diameter), e.diameterName),
                             pair(text(Msg::StandSpecies), e.speciesName.isEmpty() ? none : e.speciesName),
                             pair(text(Msg::StandHeight), e.heightName.isEmpty() ? none : e.heightName)};
    const QStringList heading{
        text(Msg::StandPrintTransfers).arg(names.join(QStringLiteral(", "))),
        text(Msg::StandPrintDesign).arg(design.join(QStringLiteral("; "))),
        text(Msg::StandPrintFields).arg(fields.join(QStringLiteral("; "))),
        text(Msg::StandPrintDate).arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
    QString html = QStringLiteral("<h2>%1</h2><p>").arg(windowTitle().toHtmlEscaped());
    for (const QString &line : heading)
        html += line.toHtmlEscaped() + QStringLiteral("<br>");
    // The table as the window shows it; its header row comes again on
    // every page the table runs onto.
    html += QStringLiteral("</p><table border='1' cellspacing='0' cellpadding='3' width='100%'><thead><tr>");
    for (int c = 0; c < m_summary->columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>").arg(m_summary->horizontalHeaderItem(c)->text().toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < m_summary->rowCount(); ++r) {
        // The last row is the total and is printed in bold, as in the window.
        const bool total = r == m_summary->rowCount() - 1;
        html += QStringLiteral("<tr>");
        for (int c = 0; c < m_summary->columnCount(); ++c) {
            const QTableWidgetItem *item = m_summary->item(r, c);
            const QString cell = item ? item->text().toHtmlEscaped() : QString();
            html += QStringLiteral("<td align='%1'>%2</td>")
                        .arg(c == 0 ? QStringLiteral("left") : QStringLiteral("right"),
                             total ? QStringLiteral("<b>%1</b>").arg(cell) : cell);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>%1</p>").arg(m_notes->text().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    // The height curves' figures, as under the curves in the window (no
    // table of empty curves when no height field was chosen).
    if (e.heightName.isEmpty())
        return html;
    html += QStringLiteral("<h3>%1</h3><p>%2</p><table border='1' cellspacing='0' cellpadding='3'><thead><tr>")
                .arg(text(Msg::StandSheetCurves).toHtmlEscaped(), text(Msg::StandNaslundFormula).toHtmlEscaped());
    for (int c = 0; c < m_curveTable->columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>").arg(m_curveTable->horizontalHeaderItem(c)->text().toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < m_curveTable->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < m_curveTable->columnCount(); ++c) {
            const QTableWidgetItem *item = m_curveTable->item(r, c);
            // Each cell keeps the alignment its item has in the window.
            html += QStringLiteral("<td align='%1'>%2</td>")
                        .arg(item && (item->textAlignment() & Qt::AlignRight) ? QStringLiteral("right")
                                                                              : QStringLiteral("left"),
                             item ? item->text().toHtmlEscaped() : QString());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

// Prints the summary over as many pages as it needs, then the figures chart and the curves chart
// on a page each, with a page number on every page.
void StandWindow::print()
{
    if (!m_estimate && !compute())
        return;
    QPrinter &printer = ResultsWindow::sessionPrinter();
    // Set on the shared printer before the dialog, so it also stays set for later prints from a
    // results window.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!m_prompter.print(this, printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Drawn in units of a 96 dpi screen, scaled to the printer's resolution.
    const double scale = printer.resolution() / 96.0;
    // The page in 96-dpi units: at 600 dpi the scale is 6.25, and everything drawn is enlarged by
    // that much.
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size() / scale;
    QFont font = this->font();
    font.setPointSizeF(9);
    // Two lines of the 9-point font at the bottom of each page are kept for the footer.
    const double footer = QFontMetricsF(font).height() * 2;
    const QSizeF body(page.width(), page.height() - footer);

    // The summary over as many pages as it takes, never cut at the page's edge.
    QTextDocument document;
    document.setDefaultFont(font);
    // Pages of the body's size, so pageCount gives the summary's page count.
    document.setPageSize(body);
    document.setHtml(printedSummary());
    const int summaryPages = document.pageCount();
    // Two more pages for the charts, so the footer can say "page n of m".
    const int pages = summaryPages + 2;
    int pageNumber = 0;
    const auto drawFooter = [&] {
        ++pageNumber;
        painter.setFont(font);
        // Drawn after painter.restore, in page units at the page's foot, outside the body's
        // translation.
        painter.drawText(QRectF(0, page.height() - footer, page.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                         text(Msg::StandPrintPage).arg(pageNumber).arg(pages));
    };
    painter.scale(scale, scale);
    for (int p = 0; p < summaryPages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.save();
        // Moves page p's slice of the document to the top. The clip rectangle keeps the other
        // slices off the page.
        painter.translate(0, -p * body.height());
        document.drawContents(&painter, QRectF(QPointF(0, p * body.height()), body));
        painter.restore();
        drawFooter();
    }
    // The charts, each on a page of its own, drawn at the size of the page.
    for (QChartView *view : {m_chartView, m_curveView}) {
        printer.newPage();
        QChart *chart = view->chart();
        const QSizeF old = chart->size();
        // Drawn at the body's size, then resized back, so the chart in the window keeps its size.
        chart->resize(body);
        // The scene's part under the chart is drawn into the body.
        view->scene()->render(&painter, QRectF(QPointF(0, 0), body), chart->sceneBoundingRect());
        chart->resize(old);
        drawFooter();
    }
    painter.end();
}

void StandWindow::done(int result)
{
    // However the window ends (Close, Esc, its close box) the choices stay.
    m_context.desktopState().setStandChoices(m_program, choices());
    // QDialog::done then sets the result and closes the window.
    QDialog::done(result);
}

// Reading the sources may fail; then only a message is shown and no window opens. The first
// transfer's program names the stored choices.
void showStandWindow(AppContext &context, Prompter &prompter, QWidget *parent, const QList<StandTransfer> &transfers)
{
    const Language language = context.language();
    const Result<QList<StandSource>> sources = loadStandSources(transfers, language);
    if (!sources) {
        prompter.message(parent, context.loadText(Msg::StandSummary), sources.failure().text(language),
                         Prompter::Icon::Critical);
        return;
    }
    // No transfer gives an empty program name, under which the choices are kept as well.
    const QString program = transfers.isEmpty() ? QString() : summarizeTransfer(transfers.first().bytes, language).program;
    StandWindow window(context, prompter, sources.value(), program, parent);
    prompter.showModal(window);
}

void standOfStoredTransfers(AppContext &context, Prompter &prompter, QWidget *parent)
{
    const QString title = context.loadText(Msg::StandSummary);
    const QStringList paths = prompter.openFileNames(
        parent, title, QDir(startFolder(context, filekind::rawTransfer())).filePath(QStringLiteral("*.RAW")),
        context.loadText(Msg::TransferFileFilter));
    if (paths.isEmpty())
        return;
    // The folder of the first chosen file becomes the next starting folder for transfer files.
    context.desktopState().setLastFolder(filekind::rawTransfer().folderKey, QFileInfo(paths.first()).absolutePath());
    QList<StandTransfer> transfers;
    for (const QString &path : paths) {
        Result<QByteArray> read = readTransferFile(path);
        // One unreadable file stops the whole summary; the rest are not shown either.
        if (!read) {
            prompter.message(parent, title, read.failure().text(context.language()), Prompter::Icon::Critical);
            return;
        }
        // The path names the source in the plots table and the printed heading.
        transfers.append({path, std::move(read).value()});
    }
    showStandWindow(context, prompter, parent, transfers);
}

} // namespace tablovane
