// The chart window: the diameter distribution of a transfer stacked by a
// grouping field, or a scatter of a second field over the diameter, with
// the counts in a table underneath; export, print and copy.
#pragma once

#include "core/chart/standchart.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tablovane {

class AppContext;
class Prompter;

class ChartWindow : public QDialog
{
    Q_OBJECT
public:
    ChartWindow(AppContext &context, Prompter &prompter, TransferTrees trees, QWidget *parent = nullptr);
    // Trees left in the transfer's bytes are read again for each chart.
    ChartWindow(AppContext &context, Prompter &prompter, ChartTrees trees, QWidget *parent = nullptr);

    ChartOptions options() const { return m_options; }
    // Sets the choices as the window's controls would (tests, callers).
    void setOptions(const ChartOptions &options);
    const ChartTable &table() const { return m_table; }

    // The commands of the window's buttons (public for tests).
    bool exportChart();               // asks for the file
    bool exportTo(const QString &path);
    void printChart();
    void copyChart();
    void copyTable();

    QWidget *chartView() const { return m_view; } // a QChartView
    QTableWidget *countTable() const { return m_counts; }
    QLabel *notes() const { return m_notes; }

private:
    void readControls();
    void showOptions();
    void fillLots();
    void refresh();
    void fillCountTable(const QStringList &labels);

    AppContext &m_context;
    Prompter &m_prompter;
    const ChartTrees m_trees;
    ChartOptions m_options;
    ChartTable m_table;
    bool m_updating = false;

    QComboBox *m_diameter = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_second = nullptr;
    QSpinBox *m_width = nullptr;
    QComboBox *m_batch = nullptr;
    QComboBox *m_lot = nullptr;
    QWidget *m_view = nullptr;
    QTableWidget *m_counts = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_notes = nullptr; // what the chart left out or changed
    QList<QPushButton *> m_chartButtons; // export, print and copy of the chart
};

} // namespace tablovane
