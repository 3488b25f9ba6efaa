// frmMain: the program editor, the one main window of the program. It owns
// the caliper program being designed; its rows, grid and displays show it.
#pragma once

#include "model/caliperprogram.h"
#include "model/validation.h"
#include "valueswindow.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QUrl;

namespace tablovane {

class AppContext;
class Prompter;
class HeaderEditor;
class MeasureDisplay;
class MeasureGrid;
class MeasureGridModel;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The commands of the caliper windows and the calculations. Send and
    // receive get the program in memory and the text of the upload window's
    // program box (the window title from its 18th character, "[Noname.prg]"
    // for a program never saved). Until they are set, each tells the user
    // that the function is not available.
    struct Commands
    {
        std::function<void(const CaliperProgram &, const QString &programBox)> send;
        std::function<void(const CaliperProgram &, const QString &programBox)> receive;
        std::function<void()> stock;
        std::function<void()> trozal;
        // Transfers > Archive, Transfers > Send transfers not yet sent,
        // Settings > Archive.
        std::function<void()> archive;
        std::function<void()> sendNotYetSent;
        std::function<void()> archiveSettings;
    };
    void setCommands(Commands commands);

    // The modal windows the editor opens; the defaults show the real ones.
    // `gpsKind` gets the GPS window's in-value (header row 0-24, or 100 plus
    // a measure field's kind) and returns the kind chosen or -1.
    struct Dialogs
    {
        std::function<int(int dialogValue)> gpsKind;
        std::function<std::optional<ValueList>(const ValueListRequest &)> valueList;
        std::function<void()> language;
    };
    void setDialogs(Dialogs dialogs);
    // How a manual is handed to the desktop (QDesktopServices by default).
    void setDocumentOpener(std::function<bool(const QUrl &)> opener);

    const CaliperProgram &program() const { return m_program; }
    // The file shown in the title: "Noname.prg" or the chosen path.
    QString currentFile() const { return m_currentFile; }
    // Replaces the program in memory (as a file read does) and shows it.
    void setProgram(const CaliperProgram &program);

    // The menu commands.
    void newProgram();
    void openProgram();
    void saveProgram();
    void sendProgram();
    void receiveData();
    void chooseLanguage();
    void showAbout();
    void openManual(bool caliperManual);
    // The path of a manual: the chosen language's file, else the English one.
    QString manualPath(bool caliperManual) const;

    // Runs the validation as Save and Send do; on failure the user is told
    // and the failing control gets the focus.
    bool validateProgram();

    // Parts of the window, for the screenshot tool and the tests.
    HeaderEditor *headerEditor() const { return m_header; }
    MeasureGrid *measureGrid() const { return m_grid; }
    MeasureGridModel *measureGridModel() const { return m_gridModel; }
    MeasureDisplay *measureDisplay() const { return m_measureDisplay; }
    QLineEdit *programNameBox() const { return m_programName; }
    QLineEdit *programDescriptionBox() const { return m_programDescription; }
    QString maxMeasurementsText() const;
    QWidget *lastFocus() const { return m_lastFocus; }
    // Puts the focus back on the last recorded control (after a modal window).
    void restoreLastFocus();

    // The value button of header row `row` and the List button of measure field `field`.
    void headerValueButton(int row);
    void measureListButton(int field);

private:
    void buildMenus();
    void buildProgramStrip(QWidget *area);
    void buildMeasureArea(QWidget *area);
    void setTabOrderByRows();
    void showProgram();
    void updateTitle();
    void updateMaxMeasurements(bool withNumber = true);
    void measureColumnChanged(int field);
    void focusValidationTarget(const ValidationFocus &focus);
    void recordFocus(QWidget *control);
    void notAvailable();
    QString text(int id) const;

    AppContext &m_context;
    Prompter &m_prompter;
    CaliperProgram m_program;
    QString m_currentFile;
    Commands m_commands;
    Dialogs m_dialogs;
    std::function<bool(const QUrl &)> m_openDocument;

    HeaderEditor *m_header = nullptr;
    MeasureGridModel *m_gridModel = nullptr;
    MeasureGrid *m_grid = nullptr;
    MeasureDisplay *m_measureDisplay = nullptr;
    QLineEdit *m_programName = nullptr;
    QLineEdit *m_programDescription = nullptr;
    QLabel *m_maxMeasurements = nullptr;
    QPointer<QWidget> m_lastFocus;
};

} // namespace tablovane
