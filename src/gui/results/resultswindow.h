// frmTulokset: shows a table of texts and lets the user print it, save it
// as fixed-width text or close it.
#pragma once

#include "core/common/textgrid.h"
#include "core/transfer/textrows.h"

#include <QDialog>

class QPrinter;
class QPushButton;
class QTableView;

namespace tablovane {

class AppContext;
class Prompter;
class ResultsModel;

class ResultsWindow : public QDialog
{
    Q_OBJECT
public:
    ResultsWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);

    // The whole table (row and column counts and every cell text).
    void setTable(const TextGrid &table);
    TextGrid table() const;
    // The rows of a laid-out report, taken over as they are: the view, Print
    // and Save as read them where they are.
    void setRows(TextRows rows);
    const TextRows &rows() const;

    // Single cells for the parts that build a table in the window; writing
    // outside the table grows it.
    void setSize(int rows, int columns);
    int rowCount() const;
    int columnCount() const;
    void setCell(int column, int row, const QString &text);
    QString cell(int column, int row) const;
    void clearTable();

    // The transfer the table was made from: the window then also offers its
    // chart and its map data.
    void setTransfer(const QByteArray &transfer);

    // The commands of the window's buttons (public for tests).
    void print();
    void saveAs();
    void showChart();
    void showStand(); // the transfer's stand summary
    void saveMapData();

    // The print layout: the fixed-width text in a fixed-pitch font, as many
    // 12-character columns as fit across a page (the rest on the following
    // pages), as many rows as fit down, the whole once per copy asked for
    // when the printer does not make the copies itself.
    static void printTable(QPrinter &printer, const TextRows &table);
    // The printer every Print of this run uses, with the settings last chosen.
    static QPrinter &sessionPrinter();

private:
    AppContext &m_context;
    Prompter &m_prompter;
    ResultsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QByteArray m_transfer;
    QPushButton *m_chartButton = nullptr;
    QPushButton *m_mapButton = nullptr;
    QPushButton *m_standButton = nullptr;
};

} // namespace tablovane
