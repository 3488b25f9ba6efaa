// frmMain: the program editor.
#include "mainwindow.h"

#include "app/appcontext.h"
#include "common/prompter.h"

namespace tablovane {

MainWindow::MainWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Kolvex Tablovane [Noname.prg]"));
}

} // namespace tablovane
