// The archive window's table model.
#include "gui/archive/archivemodel.h"

#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

namespace tablovane {

namespace {
// Maps a view column to the archive's sort key. Every value outside Received to Stand falls to
// Note, Note included; sort() turns away values outside 0 to ColumnCount-1 before calling this.
TransferArchive::Column archiveColumn(int column)
{
    switch (column) {
    case ArchiveModel::Received: return TransferArchive::Column::Received;
    case ArchiveModel::Source: return TransferArchive::Column::Source;
    case ArchiveModel::Program: return TransferArchive::Column::Program;
    case ArchiveModel::Batches: return TransferArchive::Column::Batches;
    case ArchiveModel::Lots: return TransferArchive::Column::Lots;
    case ArchiveModel::Trees: return TransferArchive::Column::Trees;
    case ArchiveModel::Complete: return TransferArchive::Column::Complete;
    case ArchiveModel::Stand: return TransferArchive::Column::Stand;
    default: return TransferArchive::Column::Note;
    }
}
} // namespace

ArchiveModel::ArchiveModel(Language language, QObject *parent)
    : QAbstractTableModel(parent), m_language(language)
{
}

void ArchiveModel::setArchive(TransferArchive *archive)
{
    // Replacing the archive drops every row held and reads again; a null archive leaves the model
    // empty and complete.
    m_archive = archive;
    reload();
}

void ArchiveModel::setFilter(const QString &filter)
{
    // The same filter again keeps the rows already fetched and costs no query.
    if (filter == m_query.filter)
        return;
    m_query.filter = filter;
    reload();
}

void ArchiveModel::setShowDeleted(bool deleted)
{
    // Unticked gives Hide, so the list holds either the undeleted or the deleted transfers, never
    // both at once.
    m_query.deleted = deleted ? TransferArchive::Deleted::Only : TransferArchive::Deleted::Hide;
    reload();
}

void ArchiveModel::reload()
{
    beginResetModel();
    m_rows.clear();
    // With no archive there is nothing to fetch, so the model counts as complete; otherwise the
    // next fetchMore starts at offset 0.
    m_complete = m_archive == nullptr;
    endResetModel();
    // The first page at once, so that the window opens with its rows.
    if (canFetchMore({}))
        fetchMore({});
}

const ArchivedTransfer *ArchiveModel::transferAt(int row) const
{
    // Only rows fetched so far exist here: with 256 rows held, row 300 gives null.
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int ArchiveModel::rowOf(qint64 id) const
{
    // Searches the fetched rows only, so an id on a page not yet read gives -1; reloadKeeping in
    // the window fetches pages until it appears.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].id == id)
            return r;
    return -1;
}

int ArchiveModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArchiveModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArchiveModel::data(const QModelIndex &index, int role) const
{
    const ArchivedTransfer *t = transferAt(index.row());
    if (!t)
        return {};
    // Batches, Lots and Trees are right-aligned; the range test relies on those three enum values
    // being consecutive.
    if (role == Qt::TextAlignmentRole && index.column() >= Batches && index.column() <= Trees)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // A transfer that could not be laid out tells why in the Program cell's tooltip.
    if (role == Qt::ToolTipRole && index.column() == Program && !t->summary.laidOut)
        return t->summary.failure.text(m_language);
    if (role != Qt::DisplayRole)
        return {};
    const StringTable &strings = StringTable::builtIn();
    switch (index.column()) {
    // Kept in UTC and shown in local time.
    case Received: return t->receivedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case Source: return t->source;
    case Program: return t->summary.program;
    case Batches: return t->summary.batches;
    case Lots: return t->summary.lots;
    case Trees: return t->summary.trees;
    case Complete: {
        QString text = strings.text(m_language, t->complete ? Msg::Yes : Msg::No);
        if (t->notYetSent)
            text += QStringLiteral(", ") + strings.text(m_language, Msg::NotYetSent);
        return text;
    }
    case Stand: return t->stand;
    case Note: return t->note;
    default: return {};
    }
}

QVariant ArchiveModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical) {
        // Row headers show each transfer's archive id, not its position.
        const ArchivedTransfer *t = transferAt(section);
        return t ? QVariant(t->id) : QVariant();
    }
    if (section < 0 || section >= ColumnCount)
        return {};
    // One title per column, in the order of the Column enum.
    static constexpr StringId kTitles[ColumnCount] = {Msg::ColumnReceived, Msg::ColumnSource, Msg::ColumnProgram,
                                                      Msg::ColumnBatches,  Msg::ColumnLots,   Msg::ColumnTrees,
                                                      Msg::ColumnComplete, Msg::ColumnStand,  Msg::ColumnNote};
    return StringTable::builtIn().text(m_language, kTitles[section]);
}

bool ArchiveModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_complete && m_archive;
}

void ArchiveModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    TransferArchive::ListQuery page = m_query;
    page.limit = kPageSize;
    // The offset is the number of rows held: with 512 rows fetched, the third page starts at 512.
    page.offset = int(m_rows.size());
    const QList<ArchivedTransfer> rows = m_archive->list(page);
    // A page shorter than 256 is the last; a query with an exact multiple of 256 rows needs one
    // more, empty read to find its end.
    if (rows.size() < kPageSize)
        m_complete = true;
    if (rows.isEmpty())
        return;
    // With 256 rows held and 100 read, rows 256 to 355 are inserted.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
}

void ArchiveModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // The database sorts: the new key and direction go into the query and the rows are read again
    // from the first page.
    m_query.sortColumn = archiveColumn(column);
    m_query.descending = order == Qt::DescendingOrder;
    reload();
}

} // namespace tablovane
