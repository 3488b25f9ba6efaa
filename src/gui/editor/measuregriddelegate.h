// Cell kinds of the measure grid: the type drop-down, the List button and
// text cells with their typing rules.
#pragma once

#include <QStyledItemDelegate>

namespace tablovane {

class MeasureGridModel;

class MeasureGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    MeasureGridDelegate(const MeasureGridModel &model, QObject *parent = nullptr);

    // The next type drop-down opens its list at once (a click on the cell).
    void openListOnNextEdit() { m_openList = true; }
    // Also watches every editor it creates (the main window's undo keys).
    void setEditorFilter(QObject *filter) { m_editorFilter = filter; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    // Backspace on an open type drop-down (or its list): empty the field.
    void clearFieldRequested(int field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const MeasureGridModel &m_model;
    mutable bool m_openList = false;
    QObject *m_editorFilter = nullptr;
};

} // namespace tablovane
