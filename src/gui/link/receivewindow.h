// frmReceive: receives the caliper's transfer into the reception buffer and
// stores it in every ticked form once the caliper's end mark has come.
#pragma once

#include "core/link/receptionprotocol.h"
#include "core/model/caliperprogram.h"
#include "core/transfer/transferoutput.h"
#include "gui/link/caliperwindow.h"

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tablovane {

class ArchiveService;

class ReceiveWindow : public CaliperWindow
{
    Q_OBJECT
public:
    // `program` and `programBoxText` are what the Send Program entry sends,
    // as the main window's send command would.
    ReceiveWindow(AppContext &context, Prompter &prompter, const CaliperProgram &program,
                  const QString &programBoxText, QWidget *parent = nullptr);
    ~ReceiveWindow() override;

    // One storing run of the received bytes for a storing type; `baseName`
    // is proposed and receives the name chosen. The window's own runs the
    // storing pipeline with its dialogs (storeTransfer).
    using Storer = std::function<bool(const QByteArray &received, int storingType, QString &baseName)>;
    void setStorer(Storer store) { m_store = std::move(store); }

    // The reception's timings; the defaults are the caliper's.
    void setTiming(const ReceptionProtocol::Timing &timing) { m_timing = timing; }

    // Where every reception that ends with data is kept before the first
    // save dialog; none when null.
    void setArchive(ArchiveService *archive) { m_archive = archive; }
    // The archive's number of the last transfer kept, 0 when none.
    qint64 archivedId() const { return m_archivedId; }

    bool isReceiving() const;
    // Everything received since the last Receive (cut before DC3 once it came).
    QByteArray receptionBuffer() const { return m_buffer; }

    // The commands of the window's buttons and menu entry.
    void receive();
    void cancel();
    void closeAndStore();
    void sendProgram();

private:
    void cancelExchange() override { cancel(); }
    void storeSettings() override;
    void onDataArrived(int activity);
    void onFinished(ReceptionProtocol::Outcome outcome);
    void storeTicked(bool carryBaseName);
    void keepInArchive(bool complete);
    // A reception ended by the window closing: what arrived is written to
    // input.dat and kept in the archive, and the user is told.
    void keepWhenClosed();
    StoringTypes storingTypesFromBoxes() const;

    CaliperProgram m_program;
    QString m_programBoxText;
    ReceptionProtocol::Timing m_timing;
    ReceptionProtocol *m_reception = nullptr;
    QByteArray m_buffer;
    Storer m_store;
    ArchiveService *m_archive = nullptr;
    qint64 m_archivedId = 0;

    QLabel *m_status = nullptr;
    QLabel *m_archiveStatus = nullptr;
    QPushButton *m_receive = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    std::array<QCheckBox *, storingtype::Count> m_boxes{};
    QProgressBar *m_gauge = nullptr;
};

} // namespace tablovane
