// The archive window's table: the transfers of the archive, fetched a page
// at a time as the view needs them, sorted and filtered by the database.
#pragma once

#include "core/archive/transferarchive.h"
#include "core/i18n/language.h"

#include <QAbstractTableModel>

namespace tablovane {

class ArchiveModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;
    enum Column { Received, Source, Program, Batches, Lots, Trees, Complete, Stand, Note, ColumnCount };

    ArchiveModel(Language language, QObject *parent = nullptr);

    // The archive shown; null shows nothing.
    void setArchive(TransferArchive *archive);
    void setFilter(const QString &filter);
    void setShowDeleted(bool deleted);
    bool showsDeleted() const { return m_query.deleted == TransferArchive::Deleted::Only; }
    // Reads the first page again (after a change to the archive).
    void reload();

    // The transfer of a row; null outside the rows fetched.
    const ArchivedTransfer *transferAt(int row) const;
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    Language m_language;
    TransferArchive *m_archive = nullptr;
    TransferArchive::ListQuery m_query;
    QList<ArchivedTransfer> m_rows;
    bool m_complete = true; // every row of the query has been fetched
};

} // namespace tablovane
