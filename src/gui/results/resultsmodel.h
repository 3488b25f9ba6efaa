// The results window's table as a model: the cells stay in the rows the
// layout kept (TextRows) and each text is made only when the view asks for
// it, so that a season's report is shown without an item per cell.
#pragma once

#include "core/transfer/textrows.h"

#include <QAbstractTableModel>

namespace tablovane {

class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultsModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Columns are named as in a spreadsheet (A, B, C ...), rows numbered from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const TextRows &rows() const { return m_rows; }
    void setRows(TextRows rows);
    // 1-based, as TextRows; writing outside the table grows it.
    void setCell(int column, int row, const QString &text);
    void resize(int rows, int columns);

private:
    TextRows m_rows;
};

} // namespace tablovane
