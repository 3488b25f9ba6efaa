// frmLataus: the upload window.
#include "gui/link/uploadwindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/link/uploadfile.h"
#include "core/settings/settings.h"
#include "gui/common/prompter.h"
#include "gui/link/portcombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tablovane {

// Only the port setting is saved when this window closes.
UploadWindow::UploadWindow(AppContext &context, Prompter &prompter, const CaliperProgram &program,
                           const QString &programBoxText, QWidget *parent)
    : CaliperWindow(context, prompter, savemask::Port, parent),
      m_program(program)
{
    setObjectName(QStringLiteral("frmLataus"));
    setWindowTitle(context.loadText(Msg::LoadTable));

    auto *programLabel = new QLabel(context.loadText(Msg::TableLabel), this);
    programLabel->setObjectName(QStringLiteral("Label3"));
    m_programBox = new QLineEdit(programBoxText, this);
    m_programBox->setObjectName(QStringLiteral("txtOhjelma"));
    // Shows the text the caller passed; it cannot be edited here.
    m_programBox->setReadOnly(true);

    m_instructions = new QPlainTextEdit(this);
    m_instructions->setObjectName(QStringLiteral("txtOhje"));
    m_instructions->setReadOnly(true);
    QString instructions;
    for (StringId id : {Msg::StepSelectPort, Msg::StepConnectCable, Msg::StepChooseLoad, Msg::StepBeginTransfer,
                        Msg::StepStartLoading, Msg::StepLoadingFinished, Msg::StepReadyToUse})
        instructions += context.loadText(id) + QLatin1Char('\n');
    m_instructions->setPlainText(instructions);
    m_instructions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_instructions->setMinimumWidth(380);
    // Eight line heights plus a margin fit the seven steps.
    m_instructions->setFixedHeight(m_instructions->fontMetrics().lineSpacing() * 8 + 12);

    createPortList();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_load = new QPushButton(context.loadText(Msg::Load), this);
    m_load->setObjectName(QStringLiteral("cmdAsenna"));
    m_cancel = new QPushButton(context.loadText(Msg::Cancel), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_close = new QPushButton(context.loadText(Msg::Close), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));

    auto *top = new QGridLayout;
    top->addWidget(programLabel, 0, 0);
    top->addWidget(m_programBox, 0, 1);
    top->addWidget(portLabel(), 1, 0);
    top->addWidget(portList(), 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_load);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_instructions);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setButtons(m_load, m_cancel, m_close);

    connect(m_load, &QPushButton::clicked, this, &UploadWindow::load);
    connect(m_cancel, &QPushButton::clicked, this, &UploadWindow::cancel);
    // Close rejects the dialog, which goes through done(), so the settings are stored.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The window is placed at the top-left of the primary screen's usable area when there is one.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
}

UploadWindow::~UploadWindow()
{
    // The upload goes first, so that closing the port tells nobody.
    delete m_upload;
    m_upload = nullptr;
}

bool UploadWindow::isUploading() const
{
    return m_upload != nullptr;
}

void UploadWindow::load()
{
    // A second press while uploading does nothing.
    if (isUploading())
        return;
    const Language language = m_context.language();
    // The program is written to output.prg in the work directory, and the bytes to send come back
    // in `file`.
    const UploadFile file = prepareUploadFile(m_program, language, m_context.programDirectory(),
                                              m_context.workFile(QStringLiteral("output.prg")));
    switch (file.status) {
    case UploadFile::Status::Ready:
        break;
    case UploadFile::Status::WriteFailed:
    // The window stays open so that the user can try again.
    case UploadFile::Status::Unreadable:
        // Sending an older output.prg would load the wrong program.
        m_prompter.message(this, applicationTitle(), file.failure.text(language), Prompter::Icon::Critical);
        return;
    case UploadFile::Status::Empty:
        // An empty program closes the window first; the message is then parented to the caller,
        // since this window has closed.
        done(QDialog::Rejected);
        m_prompter.message(parentWidget(), applicationTitle(), file.failure.text(language),
                           Prompter::Icon::Critical);
        return;
    }

    // The bar is reset before the port is opened, so a failed open leaves it at 0.
    m_progress->setValue(0);
    if (!openPort())
        return;
    // The upload is owned by the window. Its signals are connected and the buttons switched to
    // busy before start(), so no signal is missed.
    m_upload = new UploadProtocol(&port(), file.content, language, m_timing, this);
    connect(m_upload, &UploadProtocol::progressChanged, this, &UploadWindow::onProgress);
    connect(m_upload, &UploadProtocol::finished, this, &UploadWindow::onFinished);
    enableButtons(false);
    m_upload->start();
}

void UploadWindow::cancel()
{
    if (m_upload)
        m_upload->cancel();
}

void UploadWindow::onProgress(int percent)
{
    m_progress->setValue(percent);
}

void UploadWindow::onFinished(UploadProtocol::Outcome outcome)
{
    // A default answer is used when no upload object is left.
    UploadProtocol::Answer answer;
    if (m_upload) {
        // The acknowledgement answer is read before the object is scheduled for deletion;
        // deleteLater is used because this runs from its own signal.
        answer = m_upload->ackAnswer();
        m_upload->deleteLater();
        m_upload = nullptr;
    }
    closePort();
    enableButtons(true);
    // When done() ended the upload, no outcome is shown.
    if (!isClosing())
        showOutcome(uploadMessage(outcome, m_timing, answer,
                                  caliperLoadWord(m_context.programDirectory(), m_context.language())));
}

} // namespace tablovane
