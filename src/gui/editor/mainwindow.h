// frmMain: the program editor, the one main window of the program.
#pragma once

#include <QMainWindow>

namespace tablovane {

class AppContext;
class Prompter;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);

private:
    AppContext &m_context;
    Prompter &m_prompter;
};

} // namespace tablovane
