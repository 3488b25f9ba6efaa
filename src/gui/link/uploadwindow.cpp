// frmLataus: the upload window.
#include "uploadwindow.h"

#include "app/appcontext.h"
#include "common/prompter.h"
#include "link/caliperport.h"
#include "link/linktexts.h"
#include "link/portcombo.h"
#include "link/uploadfile.h"
#include "settings/settings.h"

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

UploadWindow::UploadWindow(AppContext &context, Prompter &prompter, const CaliperProgram &program,
                           const QString &programBoxText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_context(context),
      m_prompter(prompter),
      m_program(program)
{
    setObjectName(QStringLiteral("frmLataus"));
    setWindowTitle(context.loadText(128));

    auto *programLabel = new QLabel(context.loadText(129), this);
    programLabel->setObjectName(QStringLiteral("Label3"));
    m_programBox = new QLineEdit(programBoxText, this);
    m_programBox->setObjectName(QStringLiteral("txtOhjelma"));
    m_programBox->setReadOnly(true);

    m_instructions = new QPlainTextEdit(this);
    m_instructions->setObjectName(QStringLiteral("txtOhje"));
    m_instructions->setReadOnly(true);
    QString instructions;
    for (int id = 157; id <= 163; ++id)
        instructions += context.loadText(id) + QLatin1Char('\n');
    m_instructions->setPlainText(instructions);
    m_instructions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_instructions->setMinimumWidth(380);
    m_instructions->setFixedHeight(m_instructions->fontMetrics().lineSpacing() * 8 + 12);

    auto *portLabel = new QLabel(context.loadText(133), this);
    portLabel->setObjectName(QStringLiteral("Label1"));
    m_ports = new QComboBox(this);
    m_ports->setObjectName(QStringLiteral("Combo1"));
    m_ports->setMinimumContentsLength(24);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_load = new QPushButton(context.loadText(130), this);
    m_load->setObjectName(QStringLiteral("cmdAsenna"));
    m_cancel = new QPushButton(context.loadText(131), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_close = new QPushButton(context.loadText(132), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_load->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_close->setAutoDefault(false);

    auto *top = new QGridLayout;
    top->addWidget(programLabel, 0, 0);
    top->addWidget(m_programBox, 0, 1);
    top->addWidget(portLabel, 1, 0);
    top->addWidget(m_ports, 1, 1);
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

    m_naming = fillPortCombo(m_ports, context.settings());
    enableButtons(true);

    connect(m_ports, &QComboBox::currentIndexChanged, this, &UploadWindow::onPortChosen);
    connect(m_load, &QPushButton::clicked, this, &UploadWindow::load);
    connect(m_cancel, &QPushButton::clicked, this, &UploadWindow::cancel);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
}

UploadWindow::~UploadWindow()
{
    // The upload goes first, so that closing the port tells nobody.
    delete m_upload;
    m_upload = nullptr;
    closePort();
}

bool UploadWindow::isUploading() const
{
    return m_upload != nullptr;
}

void UploadWindow::enableButtons(bool idle)
{
    m_load->setEnabled(idle);
    m_close->setEnabled(idle);
    m_cancel->setEnabled(!idle);
}

void UploadWindow::onPortChosen(int index)
{
    if (index >= 0)
        m_context.settings().port = portSettingOf(m_ports->itemText(index), m_naming);
}

void UploadWindow::load()
{
    if (isUploading())
        return;
    const int language = m_context.languageOffset();
    const UploadFile file = prepareUploadFile(m_program, language, m_context.programDirectory(),
                                              m_context.workFile(QStringLiteral("output.prg")));
    switch (file.status) {
    case UploadFile::Status::Ready:
        break;
    case UploadFile::Status::WriteFailed:
        // Sending an older output.prg would load the wrong program.
        m_prompter.message(this, applicationTitle(), file.message, Prompter::Icon::Critical);
        return;
    case UploadFile::Status::Empty:
        done(QDialog::Rejected);
        m_prompter.message(parentWidget(), applicationTitle(), file.message, Prompter::Icon::Critical);
        return;
    case UploadFile::Status::Unreadable:
        return;
    }

    m_progress->setValue(0);
    const QString portName = serialPortNameFor(m_context.settings().port, m_naming);
    if (!openCaliperPort(m_port, portName)) {
        m_prompter.message(this, applicationTitle(),
                           portOpenFailureText(m_port, portName, m_context.languageOffset()),
                           Prompter::Icon::Critical);
        return;
    }
    m_upload = new UploadProtocol(&m_port, file.content, language, m_timing, this);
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
    if (m_upload) {
        m_upload->deleteLater();
        m_upload = nullptr;
    }
    closePort();
    enableButtons(true);
    if (m_closing)
        return;
    switch (outcome) {
    case UploadProtocol::Outcome::Loaded:
        m_prompter.message(this, applicationTitle(), m_context.loadText(144), Prompter::Icon::None);
        break;
    case UploadProtocol::Outcome::AckTimeout:
        m_prompter.message(this, applicationTitle(), m_context.loadText(186), Prompter::Icon::None);
        break;
    case UploadProtocol::Outcome::WakeTimeout:
        m_prompter.message(this, applicationTitle(),
                           m_context.loadText(linktext::WakeTimeout).arg(m_timing.wakeTimeoutMs / 1000),
                           Prompter::Icon::None);
        break;
    case UploadProtocol::Outcome::DeviceLost:
        m_prompter.message(this, applicationTitle(), m_context.loadText(linktext::UploadConnectionLost),
                           Prompter::Icon::Critical);
        break;
    case UploadProtocol::Outcome::Cancelled:
        break;
    }
}

void UploadWindow::closePort()
{
    if (m_port.isOpen())
        m_port.close();
}

void UploadWindow::done(int result)
{
    // Closing the window during an upload ends it as Cancel does.
    m_closing = true;
    cancel();
    closePort();
    m_closing = false;
    if (!m_context.saveSettings(savemask::Port))
        m_prompter.message(this, applicationTitle(), m_context.loadText(170), Prompter::Icon::None);
    QDialog::done(result);
}

} // namespace tablovane
