// Transfers > Archive: every kept transfer in a sortable, filterable table,
// with the commands that use one again (store, show, calculate, chart, map
// data, export),
// stand and note, deletion, and import of transfer files by menu or drop.
#pragma once

#include "core/common/failure.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tablovane {

class AppContext;
class ArchiveModel;
class ArchiveService;
class CalculationCommands;
class Prompter;
struct ArchivedTransfer;
class TransferArchive;

class ArchiveWindow : public QDialog
{
    Q_OBJECT
public:
    ArchiveWindow(AppContext &context, Prompter &prompter, ArchiveService &archive, QWidget *parent = nullptr);
    ~ArchiveWindow() override;

    // Stock and Trozal run through these; without them the buttons are off.
    void setCalculations(CalculationCommands *calculations);

    ArchiveModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    void setFilter(const QString &text);
    // Selects the row of a transfer; false when it is not among the rows shown.
    bool selectTransfer(qint64 id);

    // The commands (public for tests).
    void importFiles(const QStringList &paths);
    void importByDialog();
    void storeAs();
    void showResults();
    void runStock();
    void runTrozal();
    void showChart();
    // The selected transfers, one or several, taken together as one stand.
    void showStand();
    void saveMapData();
    void exportRaw();
    void editStandAndNote();
    void deleteOrRestore();
    void emptyDeleted();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The archive the window shows: the chosen one, or while the team
    // database is away the local archive where transfers wait for it.
    TransferArchive *shown();
    // New transfers and changes can go into the shown archive.
    bool canWrite();
    const ArchivedTransfer *selected() const;
    std::optional<QByteArray> selectedBytes();
    // Runs a calculation on the selected transfer, named after its source.
    void runCalculation(void (CalculationCommands::*run)(const QByteArray &, const QString &));
    void updateButtons();
    void reloadKeeping(qint64 id);
    // Shows why an archive operation failed, with the error icon.
    void showFailure(const Failure &failure);

    AppContext &m_context;
    Prompter &m_prompter;
    ArchiveService &m_archive;
    CalculationCommands *m_calculations = nullptr;
    bool m_waitingRoom = false; // showing the local archive while the team database is away
    ArchiveModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_filter = nullptr;
    QCheckBox *m_showDeleted = nullptr;
    QLabel *m_location = nullptr;
    QPushButton *m_import = nullptr, *m_storeAs = nullptr, *m_showResults = nullptr, *m_stock = nullptr,
                *m_trozal = nullptr, *m_chart = nullptr, *m_mapData = nullptr, *m_exportRaw = nullptr, *m_standNote = nullptr, *m_delete = nullptr,
                *m_emptyDeleted = nullptr, *m_close = nullptr;
    QPushButton *m_stand = nullptr;
};

// The stand and note of one transfer.
class StandNoteDialog : public QDialog
{
    Q_OBJECT
public:
    StandNoteDialog(AppContext &context, const QString &stand, const QString &note, QWidget *parent = nullptr);
    QString stand() const;
    QString note() const;

private:
    QLineEdit *m_stand = nullptr;
    QLineEdit *m_note = nullptr;
};

} // namespace tablovane
