// frmReceive: the reception window.
#include "gui/link/receivewindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/archive/archiveservice.h"
#include "core/common/atomicfile.h"
#include "core/i18n/stringids.h"
#include "core/model/validation.h"
#include "core/settings/settings.h"
#include "gui/common/prompter.h"
#include "gui/link/portcombo.h"
#include "gui/link/uploadwindow.h"
#include "gui/transfer/storetransfer.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tablovane {

ReceiveWindow::ReceiveWindow(AppContext &context, Prompter &prompter, const CaliperProgram &program,
                             const QString &programBoxText, QWidget *parent)
    : CaliperWindow(context, prompter, savemask::Port | savemask::StoringType, parent),
      m_program(program),
      m_programBoxText(programBoxText),
      m_store([this](const QByteArray &received, int storingType, QString &baseName) {
          // The default storer runs the storing pipeline with this window as its dialogs' parent;
          // setStorer replaces it.
          return storeTransfer(m_context, m_prompter, this, received, storingType, baseName);
      })
{
    setObjectName(QStringLiteral("frmReceive"));
    setWindowTitle(context.loadText(Msg::ReceiveDataFromCaliper));

    auto *menuBar = new QMenuBar(this);
    QAction *send = menuBar->addAction(QStringLiteral("Send Program to Calliper"));
    send->setObjectName(QStringLiteral("mnuSendProgramReceive"));

    auto *instructions = new QPlainTextEdit(this);
    instructions->setObjectName(QStringLiteral("Text1"));
    QStringList lines;
    for (StringId id : {Msg::StepSelectPort, Msg::StepSelectDataType, Msg::StepPressReceive, Msg::StepStartSending,
                   Msg::StepWaitForData})
        lines << context.loadText(id);
    instructions->setPlainText(lines.join(QLatin1Char('\n')));
    instructions->setReadOnly(true);
    // The steps are only shown: read-only, disabled and without scroll bars.
    instructions->setEnabled(false);
    instructions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    instructions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    instructions->setMinimumWidth(340);
    // Six line heights plus a margin hold the five steps without scrolling.
    instructions->setFixedHeight(instructions->fontMetrics().lineSpacing() * 6 + 12);

    m_status = new QLabel(context.loadText(Msg::Idle), this);
    m_status->setObjectName(QStringLiteral("lblstatus"));
    m_archiveStatus = new QLabel(this);
    m_archiveStatus->setObjectName(QStringLiteral("lblArchive"));
    m_archiveStatus->setWordWrap(true);
    // Hidden until a transfer has been kept in the archive.
    m_archiveStatus->hide();

    m_receive = new QPushButton(context.loadText(Msg::Receive), this);
    m_receive->setObjectName(QStringLiteral("cmdReceive"));
    m_cancel = new QPushButton(context.loadText(Msg::Cancel), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_close = new QPushButton(context.loadText(Msg::Close), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));

    createPortList();

    auto *frame = new QGroupBox(context.loadText(Msg::StoredAs), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *frameLayout = new QVBoxLayout(frame);
    // Each box sits at the index of its storing type. storingTypesFromBoxes reads every index
    // below storingtype::Count, so outputKinds must give a box for each of them.
    const StoringTypes chosen = StoringTypes::fromSetting(context.settings().storingtype);
    for (const OutputKind &kind : outputKinds()) {
        const int t = kind.storingType;
        m_boxes[t] = new QCheckBox(context.loadText(kind.captionId), frame);
        m_boxes[t]->setObjectName(QStringLiteral("Check1_%1").arg(t));
        m_boxes[t]->setChecked(chosen.contains(t));
        frameLayout->addWidget(m_boxes[t]);
    }

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);

    auto *portRow = new QHBoxLayout;
    portRow->addWidget(portLabel());
    portRow->addWidget(portList(), 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_receive);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *grid = new QGridLayout;
    grid->addWidget(instructions, 0, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->addWidget(frame, 1, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(grid);
    layout->addLayout(portRow);
    layout->addWidget(m_status);
    layout->addWidget(m_archiveStatus);
    layout->addWidget(m_gauge);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setButtons(m_receive, m_cancel, m_close);

    connect(m_receive, &QPushButton::clicked, this, &ReceiveWindow::receive);
    connect(m_cancel, &QPushButton::clicked, this, &ReceiveWindow::cancel);
    // Close stores the ticked forms before closing; Esc and the close box go straight to done(),
    // which stores only the settings.
    connect(m_close, &QPushButton::clicked, this, &ReceiveWindow::closeAndStore);
    connect(send, &QAction::triggered, this, &ReceiveWindow::sendProgram);
}

ReceiveWindow::~ReceiveWindow()
{
    // The reception goes first, so that closing the port tells nobody.
    delete m_reception;
    m_reception = nullptr;
}

bool ReceiveWindow::isReceiving() const
{
    // Set in receive() and cleared in onFinished(), so the pointer itself marks a running
    // reception.
    return m_reception != nullptr;
}

void ReceiveWindow::receive()
{
    // A second press while receiving does nothing.
    if (isReceiving())
        return;
    // At least one form must be ticked; this is checked before the port is opened.
    if (storingTypesFromBoxes().isEmpty()) {
        m_prompter.message(this, applicationTitle(), m_context.loadText(Msg::StoringTypeRequired),
                           Prompter::Icon::Critical);
        return;
    }
    // openPort has already told the user why it failed.
    if (!openPort())
        return;
    enableButtons(false);
    // Each reception starts clean: empty buffer, no archived id, hidden archive line, gauge at 0.
    m_buffer.clear();
    m_archivedId = 0;
    m_archiveStatus->clear();
    m_archiveStatus->hide();
    m_gauge->setValue(0);
    m_status->setText(m_context.loadText(Msg::Waiting));
    // The protocol reads the opened port with the set timings and is owned by the window.
    m_reception = new ReceptionProtocol(&port(), m_timing, this);
    connect(m_reception, &ReceptionProtocol::dataArrived, this, &ReceiveWindow::onDataArrived);
    connect(m_reception, &ReceptionProtocol::finished, this, &ReceiveWindow::onFinished);
    m_reception->start();
}

void ReceiveWindow::cancel()
{
    // Only asks the protocol to stop; the result still comes through onFinished with its outcome.
    if (m_reception)
        m_reception->cancel();
}

void ReceiveWindow::onDataArrived(int activity)
{
    m_status->setText(m_context.loadText(Msg::Receiving));
    // The protocol's activity value goes straight onto the 0 to 100 gauge.
    m_gauge->setValue(activity);
}

void ReceiveWindow::onFinished(ReceptionProtocol::Outcome outcome)
{
    // The buffer is copied out first; deleteLater is used because this handler runs from the
    // protocol's own signal.
    if (m_reception) {
        m_buffer = m_reception->buffer();
        m_reception->deleteLater();
        m_reception = nullptr;
    }
    // The port is closed on every outcome.
    closePort();
    if (isClosing()) {
        // The window goes (Esc, the close box, the program quitting) while
        // the caliper was sending: what came goes with it unless it is kept
        // here. No save dialog opens now; the user is told where it is.
        keepWhenClosed();
        return;
    }
    // Kept before any save dialog opens: cancelling them loses nothing.
    if (outcome == ReceptionProtocol::Outcome::Complete || !m_buffer.isEmpty())
        keepInArchive(outcome == ReceptionProtocol::Outcome::Complete);
    switch (outcome) {
    case ReceptionProtocol::Outcome::Complete:
        // The gauge stands at 95 while the save dialogs run and reaches 100 only after them.
        m_gauge->setValue(95);
        m_status->setText(QString());
        // The name chosen in the first save dialog is proposed in the next.
        storeTicked(true);
        m_status->setText(m_context.loadText(Msg::TransferReady));
        m_gauge->setValue(100);
        QApplication::beep();
        enableButtons(true);
        break;
    case ReceptionProtocol::Outcome::Cancelled:
        enableButtons(true);
        m_status->setText(m_context.loadText(Msg::Canceled));
        break;
    case ReceptionProtocol::Outcome::DeviceLost:
    case ReceptionProtocol::Outcome::TimedOut:
    case ReceptionProtocol::Outcome::Overflow: {
        enableButtons(true);
        // Only a lost device gets its own status; a timeout or overflow reads as Canceled, and the
        // message then gives the byte count received.
        m_status->setText(m_context.loadText(outcome == ReceptionProtocol::Outcome::DeviceLost
                                                 ? Msg::StatusConnectionLost
                                                 : Msg::Canceled));
        showOutcome(receptionMessage(outcome, m_buffer.size(), m_timing, KeptBytes::StoredOnClose));
        break;
    }
    }
}

// One storing run per ticked form, in the order text report, workbook, raw
// transfer, tab-separated text. After a reception the name chosen in one
// save dialog is proposed in the next.
void ReceiveWindow::storeTicked(bool carryBaseName)
{
    // One name is shared across the runs. With `carryBaseName` false it is cleared before each
    // run, so every dialog starts with no proposal. Each run's result is not checked, so every
    // ticked form gets its run.
    QString baseName;
    for (int t : storingTypesFromBoxes().types()) {
        if (!carryBaseName)
            baseName.clear();
        m_store(m_buffer, t, baseName);
    }
}

void ReceiveWindow::keepInArchive(bool complete)
{
    // Without an archive nothing is kept and no message is shown.
    if (!m_archive)
        return;
    // Each record holds the bytes, the UTC time, the port name and whether the end mark came.
    const ArchiveService::KeepResult kept = m_archive->keep(
        {m_buffer, QDateTime::currentDateTimeUtc(), portName(), complete});
    if (!kept.kept) {
        // The transfer stays in memory and goes to input.dat, the save chain runs.
        // On a full disk input.dat may fail too; the message says so.
        QFile input(m_context.workFile(QStringLiteral("input.dat")));
        // input.dat counts as written only if it opens, the whole buffer is written and the flush
        // succeeds.
        const bool inputWritten = input.open(QIODevice::WriteOnly) && input.write(m_buffer) == m_buffer.size()
                                  && input.flush();
        input.close();
        m_prompter.message(this, applicationTitle(),
                           kept.message.text(m_context.language()) + u'\n'
                               + m_context.loadText(inputWritten ? Msg::StaysInMemory
                                                                 : Msg::StaysInMemoryOnly),
                           Prompter::Icon::Warning);
        return;
    }
    // The archive's number of this transfer, read back by archivedId().
    m_archivedId = kept.id;
    // A restored record wins over a duplicate, which wins over a new one; the chosen text carries
    // the id.
    QString text = m_context.loadText(kept.restored    ? Msg::RestoredInArchive
                                      : kept.duplicate ? Msg::AlreadyKept
                                                       : Msg::KeptAsTransfer)
                       .arg(kept.id);
    if (kept.notYetSent)
        text += QStringLiteral(" (%1)").arg(m_context.loadText(Msg::NotYetSent));
    m_archiveStatus->setText(text);
    m_archiveStatus->show();
    // A transfer kept but not yet sent also gets a warning box with the archive's message.
    if (kept.notYetSent)
        m_prompter.message(this, applicationTitle(), kept.message.text(m_context.language()), Prompter::Icon::Warning);
}

void ReceiveWindow::keepWhenClosed()
{
    // When nothing arrived the window closes without a message.
    if (m_buffer.isEmpty())
        return;
    const Language language = m_context.language();
    const QString bytes = QString::number(m_buffer.size());
    // input.dat is written first, whether or not an archive is set.
    const bool inputWritten = bool(saveFileAtomically(m_context.workFile(QStringLiteral("input.dat")), m_buffer));
    QStringList lines{
        Message(inputWritten ? Msg::ReceptionClosedKept : Msg::ReceptionClosedInputFailed, {bytes}).text(language)};
    // Failing to write input.dat is enough to show the warning icon.
    bool alarming = !inputWritten;
    if (m_archive) {
        const ArchiveService::KeepResult kept =
            m_archive->keep({m_buffer, QDateTime::currentDateTimeUtc(), portName(), false});
        if (kept.kept) {
            m_archivedId = kept.id;
            QString line = m_context.loadText(kept.duplicate ? Msg::AlreadyKept : Msg::KeptAsTransfer).arg(kept.id);
            if (kept.notYetSent)
                line += QStringLiteral(" (%1)").arg(m_context.loadText(Msg::NotYetSent));
            lines << line;
        }
        // The archive's own message is added when keeping failed or the transfer is not yet sent.
        if (!kept.kept || kept.notYetSent) {
            lines << kept.message.text(language);
            alarming = true;
        }
    }
    m_prompter.message(this, applicationTitle(), lines.join(u'\n'),
                       alarming ? Prompter::Icon::Warning : Prompter::Icon::Information);
}

void ReceiveWindow::closeAndStore()
{
    // Ignored while receiving; Close is also disabled then.
    if (isReceiving())
        return;
    // Each storing run starts with no proposed name.
    storeTicked(false);
    done(QDialog::Accepted);
}

void ReceiveWindow::sendProgram()
{
    // Validation runs on a copy, and that copy goes to the upload window; m_program stays as
    // given.
    CaliperProgram program = m_program;
    const ValidationResult valid = ValidateProgram(program);
    if (!valid) {
        m_prompter.message(this, applicationTitle(), valid.failure.text(m_context.language()), Prompter::Icon::Warning);
        return;
    }
    // The upload window runs modally over this one with its own port handling.
    UploadWindow upload(m_context, m_prompter, program, m_programBoxText, this);
    upload.exec();
}

StoringTypes ReceiveWindow::storingTypesFromBoxes() const
{
    StoringTypes chosen;
    // Every index below storingtype::Count is read, so each must hold a box.
    for (int t = 0; t < storingtype::Count; ++t)
        chosen.set(t, m_boxes[t]->isChecked());
    return chosen;
}

void ReceiveWindow::storeSettings()
{
    // Called from done() before the settings are saved.
    m_context.settings().storingtype = storingTypesFromBoxes().toSetting();
}

} // namespace tablovane
