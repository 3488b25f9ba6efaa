// The stand window: the plot design and the fields of one or several
// transfers taken as one stand, the estimate per species with its
// confidence intervals, a chart of the per-hectare figures, the height
// curves, the plots; saved as a workbook or text, printed.
#pragma once

#include "stand/standestimate.h"

#include <QDialog>
#include <QVariantMap>
#include <optional>

class QChart;
class QChartView;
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
    void print();

    QTableWidget *summaryTable() const { return m_summary; }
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
    std::optional<StandOptions> readOptions();
    QString text(int id) const;
    QString speciesLabel(const QString &species) const;
    void paintPage(QPainter &painter, const QRectF &page);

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
};

// Opening the window: for transfers in memory (the results window, the
// archive's selected transfers, taken together as one stand) or for
// stored transfer files the user picks (Report > Stand summary...). A
// transfer the conversion refuses is reported instead.
void showStandWindow(AppContext &context, Prompter &prompter, QWidget *parent, const QList<StandTransfer> &transfers);
void standOfStoredTransfers(AppContext &context, Prompter &prompter, QWidget *parent);

} // namespace tablovane
