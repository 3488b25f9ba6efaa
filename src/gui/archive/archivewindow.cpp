// The archive window.
#include "gui/archive/archivewindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/archive/archiveimport.h"
#include "core/archive/archiveservice.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferoutput.h"
#include "core/transfer/transferwriters.h"
#include "gui/archive/archivemodel.h"
#include "gui/archive/archivesettingswindow.h"
#include "gui/calc/calculationcommands.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/chart/chartcommands.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/map/mapcommands.h"
#include "gui/results/resultswindow.h"
#include "gui/stand/standwindow.h"
#include "gui/transfer/storetransfer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace tablovane {

namespace {
// Pairs of label and patterns separated by "|", both letter cases of each extension listed, handed
// to Prompter::openFileNames.
const QString kTransferFilter = QStringLiteral("Transfer files|*.raw *.RAW *.dat *.DAT|All files|*");
} // namespace

ArchiveWindow::ArchiveWindow(AppContext &context, Prompter &prompter, ArchiveService &archive, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter), m_archive(archive)
{
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(context.loadText(Msg::ArchiveWindowTitle));
    // Files dropped on the window are imported; dragEnterEvent decides whether a drop is taken.
    setAcceptDrops(true);

    m_model = new ArchiveModel(context.language(), this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("tblTransfers"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows make one stand; the other commands take one transfer.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(true);
    // With sorting on, setting the indicator sorts the model, so the query starts newest first and
    // the archive set below is read in that order.
    m_view->horizontalHeader()->setSortIndicator(ArchiveModel::Received, Qt::DescendingOrder);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Rows one text line plus 6 pixels high.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setAlternatingRowColors(true);

    auto *filterLabel = new QLabel(context.loadText(Msg::Filter), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("txtFilter"));
    m_filter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filter);
    m_showDeleted = new QCheckBox(context.loadText(Msg::ShowDeleted), this);
    m_showDeleted->setObjectName(QStringLiteral("chkShowDeleted"));
    m_location = new QLabel(this);
    m_location->setObjectName(QStringLiteral("lblLocation"));
    m_location->setWordWrap(true);

    // Buttons are not auto-default, so Enter in the filter field presses none of them.
    auto button = [this](StringId text, const char *name) {
        auto *b = new QPushButton(m_context.loadText(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_import = button(Msg::ImportFiles, "cmdImport");
    m_storeAs = button(Msg::StoreAs, "cmdStoreAs");
    m_showResults = button(Msg::ShowResults, "cmdShowResults");
    m_stock = button(Msg::Stock, "cmdStock");
    m_trozal = button(Msg::Trozal, "cmdTrozal");
    m_chart = button(Msg::Chart, "cmdChart");        // the results window's texts
    m_mapData = button(Msg::SaveAsMapData, "cmdMapData");
    m_stand = button(Msg::StandSummaryMenu, "cmdStand");
    m_exportRaw = button(Msg::ExportRaw, "cmdExportRaw");
    m_standNote = button(Msg::StandAndNote, "cmdStandNote");
    m_delete = button(Msg::Delete, "cmdDelete");
    m_emptyDeleted = button(Msg::EmptyDeleted, "cmdEmptyDeleted");
    m_close = button(Msg::ArchiveClose, "cmdClose");

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_showDeleted);
    auto *buttons = new QVBoxLayout;
    // Close stays out of this list; the stretch after the list pushes it to the bottom.
    for (QPushButton *b : {m_import, m_storeAs, m_showResults, m_stock, m_trozal, m_chart, m_stand, m_mapData,
                           m_exportRaw, m_standNote, m_delete, m_emptyDeleted})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *body = new QHBoxLayout;
    body->addWidget(m_view, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addLayout(body, 1);
    layout->addWidget(m_location);
    resize(1000, 560);

    // A team database that went away since the start is tried once more.
    TransferArchive *open = archive.reach();
    QString where;
    if (open) {
        where = open->isReadOnly() ? open->readOnlyReason().text(context.language())
                                   : open->location().displayName();
    } else {
        where = context.loadText(Msg::ArchiveNotAvailable).arg(archive.openMessage().text(context.language()));
        // When the archive cannot be reached, the waiting room is shown if there is one;
        // m_waitingRoom then makes shown() return it and canWrite() false.
        if (TransferArchive *local = archive.waitingRoom()) {
            open = local;
            m_waitingRoom = true;
            where += u'\n' + context.loadText(Msg::ShowingLocal).arg(local->location().displayName());
        }
    }
    m_location->setText(where);
    // open may still be null: the model then stays empty and every command that needs shown()
    // stays off.
    m_model->setArchive(open);
    // Widths come from the first page only.
    m_view->resizeColumnsToContents();

    connect(m_filter, &QLineEdit::textChanged, this, &ArchiveWindow::setFilter);
    // Toggling the deleted view turns Delete into Restore; deleteOrRestore reads the same mode to
    // choose what it does.
    connect(m_showDeleted, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setShowDeleted(on);
        m_delete->setText(m_context.loadText(on ? Msg::Restore : Msg::Delete));
        updateButtons();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ArchiveWindow::updateButtons);
    // A reset clears the selection, so the buttons are updated after it too.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ArchiveWindow::updateButtons);
    // A double click does what Show results does.
    connect(m_view, &QTableView::doubleClicked, this, &ArchiveWindow::showResults);
    connect(m_import, &QPushButton::clicked, this, &ArchiveWindow::importByDialog);
    connect(m_storeAs, &QPushButton::clicked, this, &ArchiveWindow::storeAs);
    connect(m_showResults, &QPushButton::clicked, this, &ArchiveWindow::showResults);
    connect(m_stock, &QPushButton::clicked, this, &ArchiveWindow::runStock);
    connect(m_trozal, &QPushButton::clicked, this, &ArchiveWindow::runTrozal);
    connect(m_chart, &QPushButton::clicked, this, &ArchiveWindow::showChart);
    connect(m_stand, &QPushButton::clicked, this, &ArchiveWindow::showStand);
    connect(m_mapData, &QPushButton::clicked, this, &ArchiveWindow::saveMapData);
    connect(m_exportRaw, &QPushButton::clicked, this, &ArchiveWindow::exportRaw);
    connect(m_standNote, &QPushButton::clicked, this, &ArchiveWindow::editStandAndNote);
    connect(m_delete, &QPushButton::clicked, this, &ArchiveWindow::deleteOrRestore);
    connect(m_emptyDeleted, &QPushButton::clicked, this, &ArchiveWindow::emptyDeleted);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    updateButtons();
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::setCalculations(CalculationCommands *calculations)
{
    m_calculations = calculations;
    // Stock and Trozal stay off until calculations are given.
    updateButtons();
}

void ArchiveWindow::setFilter(const QString &text)
{
    // Lets a caller set the filter while keeping the line edit in step: the model gets the text
    // once, from the second call with equal texts.
    if (m_filter->text() != text)
        m_filter->setText(text); // comes back here through textChanged
    else
        m_model->setFilter(text);
}

bool ArchiveWindow::selectTransfer(qint64 id)
{
    // Only rows already fetched can be selected; an id on a page not yet read gives false.
    const int row = m_model->rowOf(id);
    if (row < 0)
        return false;
    m_view->selectRow(row);
    m_view->scrollTo(m_model->index(row, 0));
    return true;
}

TransferArchive *ArchiveWindow::shown()
{
    // m_waitingRoom is settled in the constructor, so the window keeps to the archive it opened
    // with.
    return m_waitingRoom ? m_archive.waitingRoom() : m_archive.archive();
}

bool ArchiveWindow::canWrite()
{
    const TransferArchive *archive = shown();
    // The waiting room counts as not writable: import, delete and emptying stay off, though stand
    // and note may still be edited.
    return archive && !archive->isReadOnly() && !m_waitingRoom;
}

const ArchivedTransfer *ArchiveWindow::selected() const
{
    // The commands of one transfer are there for exactly one selected row.
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // No row or several rows give null.
    return rows.size() != 1 ? nullptr : m_model->transferAt(rows.first().row());
}

std::optional<QByteArray> ArchiveWindow::selectedBytes()
{
    const ArchivedTransfer *t = selected();
    TransferArchive *archive = shown();
    if (!t || !archive)
        return std::nullopt;
    // The bytes are read from the archive for each command; a failed read is reported here, so
    // callers only stop.
    std::optional<QByteArray> bytes = archive->rawBytes(t->id);
    if (!bytes)
        showFailure(archive->lastFailure());
    return bytes;
}

void ArchiveWindow::updateButtons()
{
    const bool writable = canWrite();
    const bool one = selected() != nullptr;
    m_import->setEnabled(writable);
    // The commands of one transfer.
    for (QPushButton *b : {m_storeAs, m_showResults, m_chart, m_mapData, m_exportRaw})
        b->setEnabled(one);
    // Stand and note travel with a waiting transfer to the team archive.
    m_standNote->setEnabled(one && shown() && !shown()->isReadOnly());
    m_delete->setEnabled(one && writable);
    m_stock->setEnabled(one && m_calculations);
    m_trozal->setEnabled(one && m_calculations);
    m_emptyDeleted->setEnabled(writable);
    // The stand takes any selection, one row or many.
    m_stand->setEnabled(shown() != nullptr && m_view->selectionModel()->hasSelection());
}

void ArchiveWindow::showFailure(const Failure &failure)
{
    m_prompter.message(this, applicationTitle(), failure.text(m_context.language()), Prompter::Icon::Critical);
}

void ArchiveWindow::reloadKeeping(qint64 id)
{
    // reload reads only the first page, so further pages are fetched until the id appears or the
    // query runs out; an id outside the query reads every page and selects nothing.
    m_model->reload();
    while (m_model->rowOf(id) < 0 && m_model->canFetchMore({}))
        m_model->fetchMore({});
    selectTransfer(id);
}

void ArchiveWindow::importFiles(const QStringList &paths)
{
    TransferArchive *archive = shown();
    if (!archive || !canWrite() || paths.isEmpty())
        return;
    // Duplicates are counted apart as known or restored, as each result's restored flag says.
    int stored = 0, known = 0, restored = 0;
    QStringList failures;
    qint64 last = 0;
    for (const QString &path : paths) {
        const ArchiveStoreResult result = importTransferFile(*archive, path);
        if (result.status == ArchiveStoreResult::Status::Stored)
            ++stored;
        else if (result.status == ArchiveStoreResult::Status::Duplicate)
            ++(result.restored ? restored : known);
        else
            failures << result.failure.text(m_context.language());
        // The last path whose result is ok() gives the row selected afterwards; with none, last
        // stays 0.
        if (result.ok())
            last = result.id;
    }
    reloadKeeping(last);
    // Known and restored duplicates are reported together, restored ones named again after; each
    // failure text follows on its own line.
    QString report = m_context.loadText(Msg::ImportReport).arg(stored).arg(known + restored).arg(failures.size());
    if (restored > 0)
        report += u' ' + m_context.loadText(Msg::ImportRestored).arg(restored);
    if (!failures.isEmpty())
        report += u'\n' + failures.join(u'\n');
    m_prompter.message(this, applicationTitle(), report,
                       failures.isEmpty() ? Prompter::Icon::Information : Prompter::Icon::Warning);
}

void ArchiveWindow::importByDialog()
{
    // The dialog starts at the work file pattern "*.RAW"; cancelling gives an empty list, which
    // importFiles ignores.
    importFiles(m_prompter.openFileNames(this, m_context.loadText(Msg::ImportFiles),
                                         m_context.workFile(QStringLiteral("*.RAW")), kTransferFilter));
}

void ArchiveWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken only when the archive can be written and the drag carries URLs; otherwise no drop
    // arrives.
    if (canWrite() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ArchiveWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    // Only local files are imported; a drop with none of them is left unaccepted.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    importFiles(paths);
}

// The reception's save chain: every ticked form, the name chosen in one
// dialog proposed in the next, the text report shown in the results window.
void ArchiveWindow::storeAs()
{
    const std::optional<QByteArray> bytes = selectedBytes();
    if (!bytes)
        return;
    // One decimal digit of storingtype per form, ones digit for form 0 up to thousands for form 3,
    // the sign ignored: 1010 stores forms 1 and 3.
    const int storing = std::abs(int(m_context.settings().storingtype));
    QString baseName;
    bool any = false;
    for (int t = 0, digits = storing; t < 4; ++t, digits /= 10) {
        if (digits % 10 == 0)
            continue;
        any = true;
        storeTransfer(m_context, m_prompter, this, *bytes, t, baseName);
    }
    // No non-zero digit: nothing is stored and the user is told a storing type is needed.
    if (!any)
        m_prompter.message(this, applicationTitle(), m_context.loadText(Msg::StoringTypeRequired),
                           Prompter::Icon::Critical);
}

void ArchiveWindow::showResults()
{
    const std::optional<QByteArray> bytes = selectedBytes();
    if (!bytes)
        return;
    TextRows rows;
    // The report layout with the system's short date format, laid out before the results window
    // opens.
    const TransferConversion conversion = layOutTransfer(*bytes, TransferLayout::Report, m_context.language(),
                                                         QLocale::system().dateFormat(QLocale::ShortFormat), rows);
    if (!conversion.ok()) {
        // A version mismatch is critical; any other failure is shown as information.
        m_prompter.message(this, applicationTitle(), conversion.failure.text(m_context.language()),
                           conversion.outcome == TransferConversion::Outcome::VersionMismatch
                               ? Prompter::Icon::Critical
                               : Prompter::Icon::Information);
        return;
    }
    ResultsWindow results(m_context, m_prompter, this);
    results.setWindowTitle(m_context.loadText(Msg::Results));
    results.setTransfer(*bytes); // its chart and map data
    results.setRows(std::move(rows));
    m_prompter.showModal(results);
}

void ArchiveWindow::runStock()
{
    runCalculation(&CalculationCommands::runStockOn);
}

void ArchiveWindow::runTrozal()
{
    runCalculation(&CalculationCommands::runCubingOn);
}

// Pointer to the command, taking the bytes and a name, so that Stock and Trozal share the same
// checks.
void ArchiveWindow::runCalculation(void (CalculationCommands::*run)(const QByteArray &, const QString &))
{
    if (!m_calculations)
        return;
    const ArchivedTransfer *t = selected();
    if (!t)
        return;
    // Copied while t is still valid: it points into the model's rows, which a reload replaces.
    const QString name = t->source;
    if (const std::optional<QByteArray> bytes = selectedBytes())
        (m_calculations->*run)(*bytes, name);
}

// The chart and the map data of the selected transfer, as the results
// window gives them for a reception.
void ArchiveWindow::showChart()
{
    if (const std::optional<QByteArray> bytes = selectedBytes())
        showStandChart(m_context, m_prompter, this, *bytes);
}

void ArchiveWindow::showStand()
{
    TransferArchive *archive = shown();
    if (!archive)
        return;
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // Rows sorted by position before the ids are sorted below.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<const ArchivedTransfer *> chosen;
    for (const QModelIndex &row : rows)
        if (const ArchivedTransfer *t = m_model->transferAt(row.row()))
            chosen.append(t);
    // In the order they were archived, as the tool takes the ids it is given.
    std::sort(chosen.begin(), chosen.end(), [](const ArchivedTransfer *a, const ArchivedTransfer *b) { return a->id < b->id; });
    QList<StandTransfer> transfers;
    for (const ArchivedTransfer *t : chosen) {
        // A single failed read stops the whole stand; nothing is shown.
        const std::optional<QByteArray> bytes = archive->rawBytes(t->id);
        if (!bytes) {
            showFailure(archive->lastFailure());
            return;
        }
        // Each transfer goes to the stand under its id as text.
        transfers.append({QString::number(t->id), *bytes});
    }
    if (!transfers.isEmpty())
        showStandWindow(m_context, m_prompter, this, transfers);
}

void ArchiveWindow::saveMapData()
{
    if (const std::optional<QByteArray> bytes = selectedBytes())
        tablovane::saveMapData(m_context, m_prompter, this, *bytes);
}

void ArchiveWindow::exportRaw()
{
    const ArchivedTransfer *t = selected();
    if (!t)
        return;
    // Copied before anything else runs, since t points into rows that a reload replaces; the id
    // also gives the proposed name, e.g. "transfer-42".
    const qint64 id = t->id;
    const std::optional<QByteArray> bytes = selectedBytes();
    if (!bytes)
        return;
    // The shared save dialog: it asks before an existing file is replaced.
    const QString path = chooseSaveFile(m_context, m_prompter, this, QString(), filekind::rawTransfer(),
                                        QStringLiteral("transfer-%1").arg(id));
    if (path.isEmpty())
        return;
    // The file is replaced only once it is completely written.
    const Result<void> written = writeRawTransfer(*bytes, path);
    if (!written)
        showFailure(written.failure());
}

void ArchiveWindow::editStandAndNote()
{
    const ArchivedTransfer *t = selected();
    TransferArchive *archive = shown();
    if (!t || !archive)
        return;
    // Copied before the modal dialog, which runs events while t points into the model's rows.
    const qint64 id = t->id;
    StandNoteDialog dialog(m_context, t->stand, t->note, this);
    m_prompter.showModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    // The stand is written first; if it fails the note is not tried. Either way the list is read
    // again with the transfer kept selected.
    if (!archive->setStand(id, dialog.stand()) || !archive->setNote(id, dialog.note()))
        showFailure(archive->lastFailure());
    reloadKeeping(id);
}

void ArchiveWindow::deleteOrRestore()
{
    const ArchivedTransfer *t = selected();
    TransferArchive *archive = shown();
    if (!t || !archive)
        return;
    const qint64 id = t->id;
    // In the deleted view the button restores without asking; otherwise it asks before deleting.
    const bool restoring = m_model->showsDeleted();
    if (!restoring
        && m_prompter.message(this, applicationTitle(), m_context.loadText(Msg::AskDelete).arg(id),
                              Prompter::Icon::Question, Prompter::Buttons::YesNo)
               != Prompter::Answer::Yes)
        return;
    if (!archive->setDeleted(id, !restoring))
        showFailure(archive->lastFailure());
    // A plain reload: the row has left this view either way, so there is nothing to keep selected.
    m_model->reload();
}

void ArchiveWindow::emptyDeleted()
{
    TransferArchive *archive = shown();
    if (!archive || !canWrite())
        return;
    TransferArchive::ListQuery deleted;
    deleted.deleted = TransferArchive::Deleted::Only;
    // Counted first so that nothing is asked when there are none, and so the question can give the
    // number.
    const Result<qint64> count = archive->count(deleted);
    if (!count) {
        showFailure(count.failure());
        return;
    }
    if (count.value() <= 0)
        return;
    if (m_prompter.message(this, applicationTitle(), m_context.loadText(Msg::AskEmptyDeleted).arg(count.value()),
                           Prompter::Icon::Question, Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    // A negative count means the emptying failed.
    if (archive->emptyDeleted() < 0)
        showFailure(archive->lastFailure());
    m_model->reload();
}

StandNoteDialog::StandNoteDialog(AppContext &context, const QString &stand, const QString &note, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStandNote"));
    // The menu text without its "...".
    setWindowTitle(context.loadText(Msg::StandAndNote).remove(QStringLiteral("...")));
    // The fields start with the transfer's current stand and note; their texts are returned
    // untrimmed.
    m_stand = new QLineEdit(stand, this);
    m_stand->setObjectName(QStringLiteral("txtStand"));
    m_note = new QLineEdit(note, this);
    m_note->setObjectName(QStringLiteral("txtNote"));
    m_note->setMinimumWidth(360);
    auto *form = new QFormLayout;
    form->addRow(context.loadText(Msg::ColumnStand), m_stand);
    form->addRow(context.loadText(Msg::ColumnNote), m_note);
    QDialogButtonBox *buttons = okCancelButtons(this, context);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString StandNoteDialog::stand() const
{
    return m_stand->text();
}

QString StandNoteDialog::note() const
{
    return m_note->text();
}

} // namespace tablovane
