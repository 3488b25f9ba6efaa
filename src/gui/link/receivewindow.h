// frmReceive: receives the caliper's transfer into the reception buffer and
// stores it in every ticked form once the caliper's end mark has come.
#pragma once

#include "link/portdiscovery.h"
#include "link/receptionprotocol.h"
#include "model/caliperprogram.h"

#include <QDialog>
#include <QSerialPort>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tablovane {

class AppContext;
class ArchiveService;
class Prompter;

class ReceiveWindow : public QDialog
{
    Q_OBJECT
public:
    // `program` and `programBoxText` are what the Send Program entry sends,
    // as the main window's send command would.
    ReceiveWindow(AppContext &context, Prompter &prompter, const CaliperProgram &program,
                  const QString &programBoxText, QWidget *parent = nullptr);
    ~ReceiveWindow() override;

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

    void done(int result) override;

private:
    void enableButtons(bool idle);
    void onPortChosen(int index);
    void onDataArrived(int activity);
    void onFinished(ReceptionProtocol::Outcome outcome);
    void storeTicked(bool carryBaseName);
    void keepInArchive(bool complete);
    int storingTypeFromBoxes() const;
    void closePort();

    AppContext &m_context;
    Prompter &m_prompter;
    CaliperProgram m_program;
    QString m_programBoxText;
    PortNaming m_naming = PortNaming::DeviceName;
    ReceptionProtocol::Timing m_timing;
    QSerialPort m_port;
    ReceptionProtocol *m_reception = nullptr;
    QByteArray m_buffer;
    bool m_closing = false;
    ArchiveService *m_archive = nullptr;
    qint64 m_archivedId = 0;

    QLabel *m_status = nullptr;
    QLabel *m_archiveStatus = nullptr;
    QPushButton *m_receive = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QComboBox *m_ports = nullptr;
    std::array<QCheckBox *, 4> m_boxes{};
    QProgressBar *m_gauge = nullptr;
};

} // namespace tablovane
