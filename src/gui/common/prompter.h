// Every modal prompt of the program (message boxes, file dialogs, the print
// dialog), and the opening of saved files in other programs, goes through this
// interface, so that tests can answer them and run without a display.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class QDialog;
class QPrinter;

namespace tablovane {

class Prompter
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, SaveDiscardCancel };
    enum class Answer { Ok, Cancel, Yes, No, Save, Discard };

    virtual ~Prompter() = default;

    virtual Answer message(QWidget *parent, const QString &title, const QString &text, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;
    // File dialogs. `initialPath` is the proposed file (its folder and name,
    // which may be a pattern such as "*.PRG"); `filter` is "Description|*.ext"
    // (several pairs joined by "|"). An empty result means the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &initialPath,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                                 const QString &filter) = 0;
    // Asks before a save replaces an existing file; true to replace it. By
    // default a Yes/No message box with Yes replacing (closing it is No).
    virtual bool confirmReplace(QWidget *parent, const QString &title, const QString &question);
    // The system print dialog for `printer`; true when the user chose to print.
    virtual bool print(QWidget *parent, QPrinter &printer) = 0;
    // Several files to open at once; by default one file through openFileName.
    virtual QStringList openFileNames(QWidget *parent, const QString &title, const QString &initialPath,
                                      const QString &filter);
    // Shows one of the program's own windows modal (the results window)
    // and returns once the user has closed it.
    virtual void showModal(QDialog &window);
    // Hands a file the program has just saved (a workbook) to the desktop's
    // program for its kind, as a double click would; nothing is waited for.
    virtual void openDocument(const QString &path);
};

// Turns "Calliper programs|*.prg" into the dialog filter "Calliper programs (*.prg)".
QString dialogFilter(const QString &pipeFilter);

// The real dialogs.
class WidgetPrompter : public Prompter
{
public:
    // Captions of the Save, Discard and Cancel buttons in the user's
    // language; Qt's own captions when not set.
    void setSaveButtonTexts(const QString &save, const QString &discard, const QString &cancel);

    Answer message(QWidget *parent, const QString &title, const QString &text, Icon icon,
                   Buttons buttons = Buttons::Ok) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &initialPath,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                         const QString &filter) override;
    bool print(QWidget *parent, QPrinter &printer) override;
    QStringList openFileNames(QWidget *parent, const QString &title, const QString &initialPath,
                              const QString &filter) override;

private:
    QString m_saveText, m_discardText, m_cancelText;
};

} // namespace tablovane
