// Every modal prompt of the program (message boxes, file dialogs, the print
// dialog) goes through this interface, so that tests can answer them and run
// without a display.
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
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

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
    // The system print dialog for `printer`; true when the user chose to print.
    virtual bool print(QWidget *parent, QPrinter &printer) = 0;
    // Several files to open at once; by default one file through openFileName.
    virtual QStringList openFileNames(QWidget *parent, const QString &title, const QString &initialPath,
                                      const QString &filter);
    // Shows one of the program's own windows modal (the results window)
    // and returns once the user has closed it.
    virtual void showModal(QDialog &window);
};

// Turns "Calliper programs|*.prg" into the dialog filter "Calliper programs (*.prg)".
QString dialogFilter(const QString &pipeFilter);

// The real dialogs.
class WidgetPrompter : public Prompter
{
public:
    Answer message(QWidget *parent, const QString &title, const QString &text, Icon icon,
                   Buttons buttons = Buttons::Ok) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &initialPath,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                         const QString &filter) override;
    bool print(QWidget *parent, QPrinter &printer) override;
    QStringList openFileNames(QWidget *parent, const QString &title, const QString &initialPath,
                              const QString &filter) override;
};

} // namespace tablovane
