// The caliper windows' shared part.
#include "gui/link/caliperwindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/link/caliperport.h"
#include "core/settings/settings.h"
#include "gui/common/prompter.h"
#include "gui/link/portcombo.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tablovane {

// Protected, so only a subclass builds the window; it must call createPortList and setButtons
// itself. The flags give a title bar and close box only, and `settingsMask` is kept for done().
CaliperWindow::CaliperWindow(AppContext &context, Prompter &prompter, int settingsMask, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_context(context),
      m_prompter(prompter),
      m_settingsMask(settingsMask)
{
}

void CaliperWindow::createPortList()
{
    m_portLabel = new QLabel(m_context.loadText(Msg::SerialPort), this);
    m_portLabel->setObjectName(QStringLiteral("Label1"));
    m_ports = new QComboBox(this);
    m_ports->setObjectName(QStringLiteral("Combo1"));
    m_ports->setMinimumContentsLength(24);
    // fillPortCombo fills the list with signals blocked, so onPortChosen does not run while
    // filling; the naming it returns is kept so that later entries map back to the port setting
    // and to the system name in portName.
    m_naming = fillPortCombo(m_ports, m_context.settings());
    connect(m_ports, &QComboBox::currentIndexChanged, this, &CaliperWindow::onPortChosen);
}

CaliperWindow::~CaliperWindow()
{
    // Subclass destructors run first and delete their protocol object, so by now only the open
    // port itself is left to close.
    closePort();
}

void CaliperWindow::setButtons(QPushButton *start, QPushButton *cancel, QPushButton *close)
{
    m_start = start;
    m_cancel = cancel;
    m_close = close;
    // None of the three buttons becomes the default button when it takes focus.
    for (QPushButton *button : {start, cancel, close})
        button->setAutoDefault(false);
    // The window starts idle: start and close on, cancel off. enableButtons dereferences all three
    // pointers, so setButtons must come before any call to it.
    enableButtons(true);
}

void CaliperWindow::enableButtons(bool idle)
{
    m_start->setEnabled(idle);
    m_close->setEnabled(idle);
    m_cancel->setEnabled(!idle);
}

void CaliperWindow::onPortChosen(int index)
{
    // The index is -1 when the list is cleared or empty; the port setting is then left as it is.
    if (index >= 0)
        m_context.settings().port = portSettingOf(m_ports->itemText(index), m_naming);
}

QString CaliperWindow::portName() const
{
    return serialPortNameFor(m_context.settings().port, m_naming);
}

bool CaliperWindow::openPort()
{
    const QString name = portName();
    if (openCaliperPort(m_port, name))
        return true;
    // The port object is passed so that the text can give the error the open left on it.
    m_prompter.message(this, applicationTitle(), portOpenFailureText(m_port, name, m_context.language()),
                       Prompter::Icon::Critical);
    return false;
}

void CaliperWindow::closePort()
{
    if (m_port.isOpen())
        m_port.close();
}

void CaliperWindow::showOutcome(const OutcomeMessage &outcome)
{
    // An outcome with empty text shows no message at all.
    if (outcome.text.isEmpty())
        return;
    m_prompter.message(this, applicationTitle(), outcome.text.text(m_context.language()),
                       outcome.alarming ? Prompter::Icon::Critical : Prompter::Icon::None);
}

void CaliperWindow::done(int result)
{
    // The flag is true only across these two calls, so a finished handler that runs during them
    // sees isClosing() true and shows no outcome.
    m_closing = true;
    cancelExchange();
    closePort();
    m_closing = false;
    // storeSettings runs before the save so that a subclass's own settings are among those stored;
    // a failed save only warns, and the window still closes.
    storeSettings();
    if (!m_context.saveSettings(m_settingsMask))
        m_prompter.message(this, applicationTitle(), m_context.loadText(Msg::SettingsSaveError), Prompter::Icon::None);
    QDialog::done(result);
}

} // namespace tablovane
