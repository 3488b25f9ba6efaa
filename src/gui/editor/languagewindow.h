// frmLanguage: the user-interface language, which is also the language of
// the caliper's words in the programs written from now on.
#pragma once

#include "core/i18n/language.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace tablovane {

class AppContext;
class Prompter;

class LanguageWindow : public QDialog
{
    Q_OBJECT
public:
    LanguageWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);

    // Shows the window modal.
    static void choose(AppContext &context, Prompter &prompter, QWidget *parent);

    // The offset picked in the window, applied only by OK.
    int pickedOffset() const { return languageOffset(m_tempKieli); }
    // The option of the language at `offset` (0, 1000 ... 9000).
    QRadioButton *option(int offset) const;
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void SetHeaders();
    void applyChoice();

    AppContext &m_context;
    Prompter &m_prompter;
    QRadioButton *m_options[10] = {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    Language m_tempKieli = Language::Finnish;
};

} // namespace tablovane
