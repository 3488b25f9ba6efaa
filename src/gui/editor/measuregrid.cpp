// The measure field grid.
#include "gui/editor/measuregrid.h"

#include "gui/editor/measuregriddelegate.h"
#include "gui/editor/measuregridmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace tablovane {

MeasureGrid::MeasureGrid(MeasureGridModel *model, QWidget *parent)
    : QTableView(parent), m_model(model), m_delegate(new MeasureGridDelegate(*model, this))
{
    setObjectName(QStringLiteral("sprMeasure"));
    setModel(model);
    setItemDelegate(m_delegate);
    // The last line of the model is kept in the model but never shown.
    setRowHidden(MeasureGridModel::kLineCount - 1, true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a selected cell open its editor with that key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // With Tab navigation off, Tab moves the focus out of the grid instead of from cell to cell.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    verticalHeader()->setMinimumSectionSize(19);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(19);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns wide enough for the List captions and the longest type name.
    const QFontMetrics metrics(font());
    // Width starts at 68 px and grows to the widest List caption plus 12: a caption 80 px wide
    // makes every column 92.
    int column = 68;
    for (const QString &caption : model->listCaptions())
        column = std::max(column, metrics.horizontalAdvance(caption) + 12);
    // A type cell draws a drop-down, so the longest type name needs room for the arrow as well,
    // which the scroll bar extent stands in for.
    column = std::max(column, metrics.horizontalAdvance(measureTypeName(measuretype::Calc50)) +
                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12);
    horizontalHeader()->setDefaultSectionSize(column);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setFixedHeight(19);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QTableView { selection-background-color: #c8dcf5; selection-color: black; }"));
    // Backspace inside an open type editor reaches the model through this request, since the
    // delegate holds the model only as const.
    connect(m_delegate, &MeasureGridDelegate::clearFieldRequested, this,
            [this](int field) { m_model->clearField(field); });
    // pressed reports the field as soon as the button goes down; clicked opens the list or List
    // action after the release.
    connect(this, &QAbstractItemView::pressed, this, &MeasureGrid::cellPressed);
    connect(this, &QAbstractItemView::clicked, this, &MeasureGrid::cellClicked);
}

void MeasureGrid::setActiveCell(int field, MeasureLine line)
{
    setCurrentIndex(m_model->cellIndex(field, line));
}

void MeasureGrid::setEditorFilter(QObject *filter)
{
    m_delegate->setEditorFilter(filter);
}

void MeasureGrid::markCell(int field, MeasureLine line)
{
    m_model->setMarkedCell(field, line);
}

void MeasureGrid::commitEditing()
{
    // With no editor open there is nothing to hand over, and the program already holds the cell's
    // value.
    if (state() != EditingState)
        return;
    const auto editors = viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        // The open editor is the visible one; closed ones wait to be deleted.
        if (editor->isVisible()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
    }
}

int MeasureGrid::activeField() const
{
    // Without a current cell the field is 0 and the line is Name.
    return currentIndex().isValid() ? MeasureGridModel::fieldOf(currentIndex()) : 0;
}

MeasureLine MeasureGrid::activeLine() const
{
    return currentIndex().isValid() ? MeasureGridModel::lineOf(currentIndex()) : MeasureLine::Name;
}

bool MeasureGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A click on a type cell opens its list itself (cellClicked). The view's
    // own click triggers would open the drop-down a second time, once the
    // double-click time has passed, over a list the user is choosing from.
    if (index.isValid() && MeasureGridModel::lineOf(index) == MeasureLine::Type &&
        (trigger == SelectedClicked || trigger == DoubleClicked))
        return false;
    return QTableView::edit(index, trigger, event);
}

void MeasureGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // These shortcuts act only on a selected cell; while an editor is open its keys go to the
    // normal handling.
    if (current.isValid() && state() != EditingState) {
        const MeasureLine line = MeasureGridModel::lineOf(current);
        const int field = MeasureGridModel::fieldOf(current);
        if (line == MeasureLine::Type && event->key() == Qt::Key_Backspace) {
            m_model->clearField(field);
            return;
        }
        // F4, Space and Alt+Down open the type list: the delegate is told first, so the editor
        // that edit() creates pops its list up on the next event loop pass.
        if (line == MeasureLine::Type && (event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space ||
                                          (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)))) {
            m_delegate->openListOnNextEdit();
            edit(current);
            return;
        }
        if (line == MeasureLine::List &&
            (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            // The key is consumed even when the List cell is locked, so it does not start an edit
            // there.
            if (!m_model->isLocked(field, MeasureLine::List))
                emit listButtonClicked(field);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void MeasureGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    emit gotFocus();
}

void MeasureGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moving up or down within one column does not report the field again; a new column, or the
    // first current cell, does.
    if (current.isValid() && (!previous.isValid() || current.column() != previous.column()))
        emit columnEntered(MeasureGridModel::fieldOf(current));
}

void MeasureGrid::cellPressed(const QModelIndex &index)
{
    if (index.isValid())
        emit columnEntered(MeasureGridModel::fieldOf(index));
}

void MeasureGrid::cellClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const MeasureLine line = MeasureGridModel::lineOf(index);
    const int field = MeasureGridModel::fieldOf(index);
    if (line == MeasureLine::List) {
        if (!m_model->isLocked(field, MeasureLine::List))
            emit listButtonClicked(field);
    } else if (line == MeasureLine::Type && state() != EditingState) {
        m_delegate->openListOnNextEdit();
        edit(index);
    }
}

} // namespace tablovane
