// frmMain: the program editor, the one main window of the program. It shows
// the program document (the program, its file and undo history) in its
// rows, grid and displays, and wires its menus to the document and to the
// other windows.
#pragma once

#include "core/i18n/stringids.h"
#include "core/model/caliperprogram.h"
#include "core/model/validation.h"
#include "gui/common/desktop.h"
#include "gui/editor/valueswindow.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QUndoStack;

namespace tablovane {

class AppContext;
class Prompter;
class HeaderEditor;
class MeasureDisplay;
class MeasureGrid;
class MeasureGridModel;
class ProgramDocument;
struct MenuRow;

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
        std::function<void()> chart;       // Report > Chart...
        std::function<void()> stand;       // Report > Stand summary...
        std::function<void()> gpsSettings; // Settings > GPS...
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
    // How a manual is handed to the desktop (openWithDesktop by default).
    void setDocumentOpener(DocumentOpener opener);

    // The program, its file and undo history; the window shows it.
    ProgramDocument &document() const { return *m_document; }
    const CaliperProgram &program() const;
    // The file shown in the title: "Noname.prg" or the chosen path.
    QString currentFile() const;
    // Replaces the program in memory (as a file read does) and shows it.
    void setProgram(const CaliperProgram &program);

    // The menu commands. New and Open first ask whether to save unsaved
    // changes; they return false when the user cancelled there.
    bool newProgram();
    bool openProgram();
    // Opens `path` as Open does after its dialog (recent files, the command line).
    bool openProgramFile(const QString &path);
    // True when the program was written. Rows and fields that hold
    // something but have no name are not stored; Save lists them and asks
    // first (No puts the focus on the first of them).
    bool saveProgram();
    // A recent entry: opens the file, or, when it is gone, says so and
    // offers to take it off the list.
    bool openRecentProgram(const QString &path);
    void sendProgram();
    void receiveData();
    void chooseLanguage();
    void showAbout();

    // Runs the validation as Save and Send do; on failure the user is told
    // and the failing control gets the focus.
    bool validateProgram();

    // Unsaved changes: true when the program differs from its file (the
    // undo stack is not at its clean state). `maybeSave` asks "Save changes
    // to ...?" when there are any; false means the user chose Cancel or the
    // Save did not succeed, and the caller must not go on.
    bool hasUnsavedChanges() const;
    bool maybeSave();
    QUndoStack *undoStack() const;
    // Records a change the window's controls made to the program as one
    // step of the document's undo stack; steps with the same non-empty key
    // merge (typing into one box).
    void recordEdit(const QString &mergeKey = QString());
    // The recent programs menu, newest first.
    QMenu *recentMenu() const { return m_recentMenu; }

    // Parts of the window, for the screenshot tool and the tests.
    HeaderEditor *headerEditor() const { return m_header; }
    MeasureGrid *measureGrid() const { return m_grid; }
    MeasureGridModel *measureGridModel() const { return m_gridModel; }
    MeasureDisplay *measureDisplay() const { return m_measureDisplay; }
    QLineEdit *programNameBox() const { return m_programName; }
    QLineEdit *programDescriptionBox() const { return m_programDescription; }
    QString maxMeasurementsText() const;
    QWidget *lastFocus() const { return m_lastFocus; }
    // The control the last failed validation marked, or none.
    QWidget *markedControl() const { return m_marked; }
    // Puts the focus back on the last recorded control (after a modal window).
    void restoreLastFocus();

    // The value button of header row `row` and the List button of measure field `field`.
    void headerValueButton(int row);
    void measureListButton(int field);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<MenuRow> menuTable();
    void connectEditMenu();
    void rebuildRecentMenu();
    void showRestoredProgram();
    void showGroupOfFilledRows();
    void markControl(QWidget *control);
    void clearMark();
    void buildProgramStrip(QWidget *area);
    void buildMeasureArea(QWidget *area);
    void setTabOrderByRows();
    void showProgram();
    void updateTitle();
    QString programBoxText() const;
    void updateMaxMeasurements(bool withNumber = true);
    void measureColumnChanged(int field);
    void focusValidationTarget(const ValidationFocus &focus);
    bool confirmNamelessLeftOut();
    void recordFocus(QWidget *control);
    // Runs one of the commands set from outside, or says it is not available.
    void runCommand(const std::function<void()> &command);
    void notAvailable();
    QString text(StringId id) const;

    AppContext &m_context;
    Prompter &m_prompter;
    ProgramDocument *m_document = nullptr;
    // The document's program, which the controls edit in place.
    CaliperProgram &m_program;
    Commands m_commands;
    Dialogs m_dialogs;
    DocumentOpener m_openDocument;

    HeaderEditor *m_header = nullptr;
    MeasureGridModel *m_gridModel = nullptr;
    MeasureGrid *m_grid = nullptr;
    MeasureDisplay *m_measureDisplay = nullptr;
    QLineEdit *m_programName = nullptr;
    QLineEdit *m_programDescription = nullptr;
    QLabel *m_maxMeasurements = nullptr;
    QPointer<QWidget> m_lastFocus;
    QMenu *m_recentMenu = nullptr;
    QPointer<QWidget> m_marked;
    QPalette m_markedPalette;
    bool m_markedAutoFill = false;
};

} // namespace tablovane
