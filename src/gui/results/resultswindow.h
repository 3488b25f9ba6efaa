// frmTulokset: shows a table of texts and lets the user print it, save it
// as fixed-width text or close it.
#pragma once

#include "common/textgrid.h"

#include <QDialog>

class QTableWidget;

namespace tablovane {

class AppContext;
class Prompter;

class ResultsWindow : public QDialog
{
    Q_OBJECT
public:
    ResultsWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);

    // The whole table (row and column counts and every cell text).
    void setTable(const TextGrid &table);
    TextGrid table() const;

    // The commands of the window's buttons (public for tests).
    void print();
    void saveAs();

private:
    AppContext &m_context;
    Prompter &m_prompter;
    QTableWidget *m_grid = nullptr;
};

} // namespace tablovane
