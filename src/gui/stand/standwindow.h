// The stand window: the plot design and the fields of one or several
// transfers taken as one stand, the estimate per species with its
// confidence intervals, a chart of the per-hectare figures, the height
// curves, the plots; saved as a workbook or text, printed.
#pragma once

#include "core/i18n/stringids.h"
#include "core/stand/standestimate.h"

#include <QDialog>
#include <QVariantMap>
#include <optional>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QTabWidget;
class QTableWidget;

namespace tablovane {

class AppContext;
class Prompter;

class StandWindow : public QDialog
{
    Q_OBJECT
public:
    // `program` is the caliper program the transfers were measured with:
    // the window's choices are kept per program.
    StandWindow(AppContext &context, Prompter &prompter, QList<StandSource> sources, const QString &program,
                QWidget *parent = nullptr);

    // Reads the controls and estimates the stand again; a number that is
    // not accepted, or a choice the transfers refuse, is said in a message
    // and keeps the last estimate away (false).
    bool compute();
    const std::optional<StandEstimate> &estimate() const { return m_estimate; }
    // The choices as the controls hold them (the texts typed, the fields
    // chosen), as they are kept for the program.
    QVariantMap choices() const;

    // The commands of the window's buttons (public for tests).
    bool saveWorkbook();
    bool saveText();
    // The map file: with "plots layer" ticked one point per plot with its
    // per-hectare figures, else the trees of the (one) transfer.
    bool saveMap();
    void print();

    QTableWidget *summaryTable() const { return m_summary; }
    // One column per species of the stand: its own form factor, or empty
    // for the one given for all.
    QTableWidget *formFactorTable() const { return m_speciesFactors; }
    // Per species (and all species together) the heights a curve was
    // fitted on, its a and b, and whose curve the species uses.
    QTableWidget *curveTable() const { return m_curveTable; }
    QTableWidget *plotTable() const { return m_plots; }
    QChartView *chartView() const { return m_chartView; }
    QChartView *curveView() const { return m_curveView; }
    QLabel *notesLabel() const { return m_notes; }
    QTabWidget *tabs() const { return m_tabs; }

    void done(int result) override;

private:
    void showChoices(const QVariantMap &choices);
    void showDesignControls();
    void clearResults(const QString &why);
    void showEstimate();
    void fillSummary();
    void fillPlots();
    void drawFiguresChart();
    void drawCurves();
    void fillCurveTable();
    void fillSpeciesFactors();
    QStringList factorSpecies() const;
    std::optional<StandOptions> readOptions();
    QString text(StringId id) const;
    QString speciesLabel(const QString &species) const;
    // The summary pages of the printout: the title, the transfers, the
    // design, the fields and the date, the table and the notes.
    QString printedSummary() const;

    AppContext &m_context;
    Prompter &m_prompter;
    const QList<StandSource> m_sources;
    const QString m_program;
    std::optional<StandEstimate> m_estimate;
    bool m_updating = false;

    QComboBox *m_design = nullptr;
    QLineEdit *m_size = nullptr;
    QComboBox *m_plotField = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLineEdit *m_standArea = nullptr;
    QComboBox *m_diameter = nullptr;
    QComboBox *m_species = nullptr;
    QComboBox *m_height = nullptr;
    QLineEdit *m_formFactor = nullptr;
    QComboBox *m_confidence = nullptr;
    QLineEdit *m_targetError = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_summary = nullptr;
    QTableWidget *m_plots = nullptr;
    QChartView *m_chartView = nullptr;
    QChartView *m_curveView = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_curveNote = nullptr;
    QCheckBox *m_plotsLayer = nullptr;
    QTableWidget *m_speciesFactors = nullptr;
    // The form factors typed per species, also of species the stand shown
    // has not (another species field, another stand of the program).
    QVariantMap m_factorTexts;
    QTableWidget *m_curveTable = nullptr;
};

// Opening the window: for transfers in memory (the results window, the
// archive's selected transfers, taken together as one stand) or for
// stored transfer files the user picks (Report > Stand summary...). A
// transfer the conversion refuses is reported instead.
void showStandWindow(AppContext &context, Prompter &prompter, QWidget *parent, const QList<StandTransfer> &transfers);
void standOfStoredTransfers(AppContext &context, Prompter &prompter, QWidget *parent);

} // namespace tablovane
