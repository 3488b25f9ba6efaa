// What the two caliper windows (upload and reception) share: the serial
// port list, opening and closing the port, the button states, the outcome
// message and the closing of the window, which ends a running exchange and
// stores the settings.
#pragma once

#include "core/link/linkmessages.h"
#include "core/link/portdiscovery.h"

#include <QDialog>
#include <QSerialPort>

class QComboBox;
class QLabel;
class QPushButton;

namespace tablovane {

class AppContext;
class Prompter;

class CaliperWindow : public QDialog
{
    Q_OBJECT
public:
    ~CaliperWindow() override;

    // Ends a running exchange without a message, closes the port and
    // stores the settings of `settingsMask` (and what storeSettings adds).
    void done(int result) override;

protected:
    CaliperWindow(AppContext &context, Prompter &prompter, int settingsMask, QWidget *parent);

    // Creates the port list (Combo1) and its label (Label1), filled and
    // selected; choosing an entry updates the port setting.
    void createPortList();
    QLabel *portLabel() const { return m_portLabel; }
    QComboBox *portList() const { return m_ports; }

    // The buttons that enableButtons switches: `start` and `close` while
    // idle, `cancel` while busy.
    void setButtons(QPushButton *start, QPushButton *cancel, QPushButton *close);
    void enableButtons(bool idle);

    // Opens the chosen port; on failure says why (the system's reason, or how to get access) and returns false.
    bool openPort();
    void closePort();
    // The system's name of the chosen port.
    QString portName() const;
    QSerialPort &port() { return m_port; }

    // True while done() ends a running exchange: its outcome is not shown.
    bool isClosing() const { return m_closing; }

    // Shows the message of an outcome, if it has one.
    void showOutcome(const OutcomeMessage &outcome);

    // Cancels the running exchange, if any.
    virtual void cancelExchange() = 0;
    // Puts the window's own settings into the context before they are stored.
    virtual void storeSettings() {}

    AppContext &m_context;
    Prompter &m_prompter;

private:
    void onPortChosen(int index);

    int m_settingsMask;
    PortNaming m_naming = PortNaming::DeviceName;
    QSerialPort m_port;
    bool m_closing = false;
    QLabel *m_portLabel = nullptr;
    QComboBox *m_ports = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace tablovane
