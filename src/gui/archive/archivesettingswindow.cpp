// Settings > Archive.
#include "gui/archive/archivesettingswindow.h"

#include "core/app/appcontext.h"
#include "core/archive/transferarchive.h"
#include "core/i18n/stringids.h"
#include "gui/common/prompter.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace tablovane {

// Labels the OK and Cancel buttons with the application's texts; accepted and rejected close
// `dialog` with the matching result, and the box is its child.
QDialogButtonBox *okCancelButtons(QDialog *dialog, const AppContext &context)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(context.loadText(Msg::ArchiveOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(context.loadText(Msg::ArchiveCancel), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

ArchiveSettingsWindow::ArchiveSettingsWindow(AppContext &context, Prompter &prompter, const ArchiveSettings &settings,
                                             const QString &localPath, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter)
{
    // Each widget gets a fixed object name by which findChild can find it.
    setObjectName(QStringLiteral("frmArchiveSettings"));
    setWindowTitle(context.loadText(Msg::ArchiveSettingsTitle));

    m_local = new QRadioButton(context.loadText(Msg::LocalArchive), this);
    m_local->setObjectName(QStringLiteral("optLocal"));
    auto *localPathLabel =
        new QLabel(context.loadText(Msg::LocalArchiveAt).arg(QDir::toNativeSeparators(localPath)), this);
    localPathLabel->setObjectName(QStringLiteral("lblLocalPath"));
    localPathLabel->setIndent(24);
    localPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_team = new QRadioButton(context.loadText(Msg::TeamArchive), this);
    m_team->setObjectName(QStringLiteral("optTeam"));

    // The team fields share one parent widget, so that updateEnabled greys all of them with one
    // call.
    m_teamFields = new QWidget(this);
    m_host = new QLineEdit(m_teamFields);
    m_host->setObjectName(QStringLiteral("txtHost"));
    m_port = new QSpinBox(m_teamFields);
    m_port->setObjectName(QStringLiteral("txtPort"));
    // A stored port outside 1 to 65535 is clamped into this range when shown.
    m_port->setRange(1, 65535);
    m_database = new QLineEdit(m_teamFields);
    m_database->setObjectName(QStringLiteral("txtDatabase"));
    m_user = new QLineEdit(m_teamFields);
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_service = new QLineEdit(m_teamFields);
    m_service->setObjectName(QStringLiteral("txtService"));
    auto *form = new QFormLayout(m_teamFields);
    // The left margin of 24 matches the path label's indent, so both sit indented under their
    // radio buttons.
    form->setContentsMargins(24, 0, 0, 0);
    form->addRow(context.loadText(Msg::Host), m_host);
    form->addRow(context.loadText(Msg::Port), m_port);
    form->addRow(context.loadText(Msg::Database), m_database);
    form->addRow(context.loadText(Msg::User), m_user);
    form->addRow(context.loadText(Msg::Service), m_service);

    auto *password = new QLabel(context.loadText(Msg::PasswordNote), this);
    password->setObjectName(QStringLiteral("lblPassword"));
    password->setWordWrap(true);
    auto *test = new QPushButton(context.loadText(Msg::TestConnection), this);
    test->setObjectName(QStringLiteral("cmdTest"));
    // Not auto-default, so Enter in a field does not start a connection test.
    test->setAutoDefault(false);

    QDialogButtonBox *buttons = okCancelButtons(this, context);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_local);
    layout->addWidget(localPathLabel);
    layout->addSpacing(8);
    layout->addWidget(m_team);
    layout->addWidget(m_teamFields);
    layout->addWidget(password);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        // A build without the PostgreSQL driver offers the local archive only.
        auto *noDriver = new QLabel(context.loadText(Msg::NoTeamDriver), this);
        noDriver->setObjectName(QStringLiteral("lblNoDriver"));
        noDriver->setWordWrap(true);
        layout->addWidget(noDriver);
        // A disabled team button also makes setSettings choose the local archive, whatever the
        // saved settings ask for.
        m_team->setEnabled(false);
        test->setEnabled(false);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(test);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    setMinimumWidth(460);

    // Runs before the toggled signal is connected, which is why setSettings calls updateEnabled
    // itself.
    setSettings(settings);
    connect(m_team, &QRadioButton::toggled, this, &ArchiveSettingsWindow::updateEnabled);
    connect(test, &QPushButton::clicked, this, &ArchiveSettingsWindow::testConnection);
}

void ArchiveSettingsWindow::setSettings(const ArchiveSettings &settings)
{
    // The saved team choice counts only while the team button is enabled, so the window never
    // opens with a disabled option checked.
    const bool team = settings.useTeamDatabase && m_team->isEnabled();
    m_team->setChecked(team);
    m_local->setChecked(!team);
    m_host->setText(settings.host);
    m_port->setValue(settings.port);
    m_database->setText(settings.database);
    m_user->setText(settings.user);
    m_service->setText(settings.service);
    updateEnabled();
}

ArchiveSettings ArchiveSettingsWindow::settings() const
{
    ArchiveSettings s;
    // The team fields are returned even when the local archive is chosen, so they survive a switch
    // back and forth.
    s.useTeamDatabase = m_team->isChecked();
    // Spaces around the typed values are trimmed and never reach the connection.
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    s.database = m_database->text().trimmed();
    s.user = m_user->text().trimmed();
    s.service = m_service->text().trimmed();
    return s;
}

void ArchiveSettingsWindow::updateEnabled()
{
    m_teamFields->setEnabled(m_team->isChecked());
}

bool ArchiveSettingsWindow::testConnection()
{
    // A separate archive object opened just for the test and dropped on return; the archive in use
    // is not touched.
    TransferArchive archive(m_context.language());
    // Uses the values shown now through settings(), so the connection can be tried before OK is
    // pressed.
    const bool ok = archive.open(settings().teamLocation());
    // Success gives an information message; a failure gives the archive's last failure text with a
    // warning icon.
    m_prompter.message(this, windowTitle(),
                       ok ? m_context.loadText(Msg::TeamReachable) : archive.lastFailure().text(m_context.language()),
                       ok ? Prompter::Icon::Information : Prompter::Icon::Warning);
    return ok;
}

} // namespace tablovane
