// sprMeasure: the grid in which the measure fields are designed, one field
// per column and one property per line.
#pragma once

#include "core/model/caliperprogram.h"

#include <QTableView>

namespace tablovane {

class MeasureGridModel;
class MeasureGridDelegate;

class MeasureGrid : public QTableView
{
    Q_OBJECT
public:
    MeasureGrid(MeasureGridModel *model, QWidget *parent = nullptr);
    using QTableView::edit;

    MeasureGridModel *gridModel() const { return m_model; }
    // Makes the cell of `field` on `line` the active cell.
    void setActiveCell(int field, MeasureLine line);
    int activeField() const;
    // Hands an open cell editor's text to the program, as leaving the cell
    // does (the menu commands read the program while a cell may be open).
    void commitEditing();
    MeasureLine activeLine() const;
    // Every cell editor is also watched by `filter` (the main window's undo keys).
    void setEditorFilter(QObject *filter);
    // Marks the cell a failed check points at; field 0 removes the mark.
    void markCell(int field, MeasureLine line);

signals:
    void listButtonClicked(int field);
    // A cell of the field was clicked or became the active cell.
    void columnEntered(int field);
    void gotFocus();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void cellPressed(const QModelIndex &index);
    void cellClicked(const QModelIndex &index);

    MeasureGridModel *m_model;
    MeasureGridDelegate *m_delegate;
};

} // namespace tablovane
