// Settings > Archive: the local archive, or a team's PostgreSQL database
// (host, port, database, user, or a libpq service). The password is never
// asked for nor kept: libpq reads it from its own password or service file.
#pragma once

#include "core/archive/archivelocation.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tablovane {

class AppContext;
class Prompter;

// The archive dialogs' OK and Cancel buttons, accepting and rejecting `dialog`.
QDialogButtonBox *okCancelButtons(QDialog *dialog, const AppContext &context);

class ArchiveSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    ArchiveSettingsWindow(AppContext &context, Prompter &prompter, const ArchiveSettings &settings,
                          const QString &localPath, QWidget *parent = nullptr);

    // What the window shows now.
    ArchiveSettings settings() const;
    void setSettings(const ArchiveSettings &settings);
    // Tries the team database with the values shown and says how it went.
    bool testConnection();

private:
    void updateEnabled();

    AppContext &m_context;
    Prompter &m_prompter;
    QRadioButton *m_local = nullptr;
    QRadioButton *m_team = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_service = nullptr;
    QWidget *m_teamFields = nullptr;
};

} // namespace tablovane
