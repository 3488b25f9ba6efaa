// frmMain: the program editor.
#include "gui/editor/mainwindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/app/version.h"
#include "core/common/fields.h"
#include "core/editor/programdocument.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "gui/common/desktop.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/editor/gpsdialog.h"
#include "gui/editor/headereditor.h"
#include "gui/editor/languagewindow.h"
#include "gui/editor/measuredisplay.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "gui/editor/menutable.h"
#include "gui/editor/menutext.h"
#include "gui/editor/twips.h"
#include "gui/editor/typingvalidator.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QUndoStack>

namespace tablovane {

namespace {

// A light red, painted by markControl on the Base, Button and Window roles of a control that
// failed validation.
QColor faultColour()
{
    return QColor(255, 170, 170);
}

// Ctrl+Z and Ctrl+Y go to the program's undo stack, not to a text box's
// own undo.
bool isUndoOrRedoKey(const QKeyEvent *key)
{
    // These are the same three combinations as the Edit menu's Undo and Redo shortcuts, so every
    // key this accepts has a menu entry to go to.
    const QKeyCombination combination = key->keyCombination();
    return combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
           combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
           combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

// Records the focus of the program strip's boxes.
class FocusRecorder : public QObject
{
public:
    FocusRecorder(QObject *parent, std::function<void(QWidget *)> record)
        : QObject(parent), m_record(std::move(record))
    {
    }
    // Returning false lets the focus event go on to the box as usual; the filter only observes it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_record(static_cast<QWidget *>(watched));
        return false;
    }

private:
    std::function<void(QWidget *)> m_record;
};

} // namespace

// m_program is a reference into the document's editable program, so every edit below writes
// straight into the document. The document signals are connected before anything else, so the
// first title and modified mark already follow them. The menu bar must exist before
// connectEditMenu and rebuildRecentMenu look up its actions by name. All three row parts must
// exist before setTabOrderByRows. newProgram runs last because it refreshes the header, grid model
// and display.
MainWindow::MainWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_prompter(prompter), m_document(new ProgramDocument(context, this)),
      m_program(m_document->editableProgram()), m_openDocument(openWithDesktop)
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(editorFont());
    connect(m_document, &ProgramDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(m_document, &ProgramDocument::currentFileChanged, this, &MainWindow::updateTitle);
    connect(m_document, &ProgramDocument::recentFilesChanged, this, &MainWindow::rebuildRecentMenu);
    connect(m_document, &ProgramDocument::programRestored, this, &MainWindow::showRestoredProgram);
    connect(m_document, &ProgramDocument::editRecorded, this, &MainWindow::clearMark);

    // These are the default dialogs; setDialogs can replace each one separately.
    m_dialogs.gpsKind = [this](int dialogValue) {
        return GpsDialog::choose(m_context, m_program, dialogValue, this);
    };
    m_dialogs.valueList = [this](const ValueListRequest &request) {
        return ValuesWindow::edit(m_context, m_prompter, this, request);
    };
    m_dialogs.language = [this] { LanguageWindow::choose(m_context, m_prompter, this); };

    // The editing area: 13350 twips wide, the window's 11100 twips less its
    // caption and menu bar.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("editArea"));
    // The fixed size, together with the SetFixedSize constraint below, makes the window exactly as
    // big as this area plus its menu bar.
    area->setFixedSize(twipsSize(13350, 10410));
    setCentralWidget(area);

    buildMenuBar(menuBar(), menuTable(), m_context);
    // The submenu is found by the object name that the menu table gives it.
    m_recentMenu = findChild<QMenu *>(QStringLiteral("mnuFileRecent"));
    rebuildRecentMenu();
    connectEditMenu();
    buildProgramStrip(area);
    m_header = new HeaderEditor(context, m_program, area);
    connect(m_header, &HeaderEditor::lastFocusChanged, this, &MainWindow::recordFocus);
    connect(m_header, &HeaderEditor::valueButtonClicked, this, &MainWindow::headerValueButton);
    connect(m_header, &HeaderEditor::rowEdited, this, [this](const QString &key) { recordEdit(key); });
    m_measureDisplay = new MeasureDisplay(m_program, text(Msg::MeasureDisplay), area);
    m_measureDisplay->setObjectName(QStringLiteral("fraMeasureDisplay"));
    m_measureDisplay->setGeometry(twipsRect(9600, 3720, 3615, 1815));
    buildMeasureArea(area);
    setTabOrderByRows();

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Ctrl+Z in a text box undoes the program's last change, not the box's.
    const auto boxes = area->findChildren<QLineEdit *>();
    for (QLineEdit *box : boxes)
        box->installEventFilter(this);
    m_grid->setEditorFilter(this);
    updateTitle();
    newProgram();

    // Top edge just below the top of the screen, centred horizontally.
    if (const QScreen *s = screen()) {
        const QRect available = s->availableGeometry();
        // Horizontal centring: for example, an available width of 1920 and a hint width of 1400
        // put the left edge 260 pixels in from the screen's left.
        move(available.x() + (available.width() - sizeHint().width()) / 2, available.y() + twips(10));
    }
}

MainWindow::~MainWindow() = default;

QString MainWindow::text(StringId id) const
{
    return m_context.loadText(id);
}

QList<MenuRow> MainWindow::menuTable()
{
    using K = MenuRow::Kind;
    // The member pointer is read when the entry is clicked, not when the menu is built. This is
    // why a setCommands call after construction still takes effect for these entries.
    auto command = [this](const std::function<void()> Commands::*which) {
        return [this, which] { runCommand(m_commands.*which); };
    };
    // The calculation menu's entries keep their English names in every language.
    return {
        {K::Menu, 0, "mnuFile", Msg::FileMenu},
        {K::Entry, 1, "mnuFileClear", Msg::NewTable, {QKeySequence::New}, [this] { newProgram(); }},
        {K::Entry, 1, "mnuFileOpen", Msg::OpenTable, {QKeySequence::Open}, [this] { openProgram(); }},
        {K::Entry, 1, "mnuFileSave", Msg::SaveTable, {QKeySequence::Save}, [this] { saveProgram(); }},
        {K::Menu, 1, "mnuFileRecent", Msg::RecentTables}, // filled from the recent programs
        {K::Separator, 1},
        {K::Entry, 1, "mnuFileExit", Msg::ExitTablovane, {QKeySequence(Qt::ControlModifier | Qt::Key_Q)},
         [this] { close(); }},

        {K::Menu, 0, "mnuEdit", Msg::EditMenu},
        // A cell being edited is a change of its own, undone first.
        {K::Entry, 1, "mnuEditUndo", Msg::Undo, {QKeySequence(Qt::ControlModifier | Qt::Key_Z)},
         [this] {
             // Committing first turns a pending cell edit into a recorded step, so this Undo
             // removes exactly that step.
             m_grid->commitEditing();
             undoStack()->undo();
         }},
        {K::Entry, 1, "mnuEditRedo", Msg::Redo,
         {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z),
          QKeySequence(Qt::ControlModifier | Qt::Key_Y)},
         [this] {
             m_grid->commitEditing();
             undoStack()->redo();
         }},

        {K::Menu, 0, "mnuCalliper", Msg::TransfersMenu},
        {K::Entry, 1, "mnuCalliperSend", Msg::SendTableToCaliper, {}, [this] { sendProgram(); }},
        {K::Entry, 1, "mnuCalliperReceive", Msg::ReceiveTableFromCaliper, {}, [this] { receiveData(); }},
        {K::Separator, 1},
        {K::Entry, 1, "mnuArchive", Msg::MenuArchive, {}, command(&Commands::archive)},
        {K::Entry, 1, "mnuArchiveSend", Msg::MenuSendNotYetSent, {}, command(&Commands::sendNotYetSent)},

        {K::Menu, 0, "mnuSettings", Msg::SettingsMenu},
        {K::Entry, 1, "mnuLanguage", Msg::Language, {}, [this] { chooseLanguage(); }},
        {K::Entry, 1, "mnuGpsSettings", Msg::GpsSettings, {}, command(&Commands::gpsSettings)},
        {K::Entry, 1, "mnuArchiveSettings", Msg::MenuArchiveSettings, {}, command(&Commands::archiveSettings)},

        {K::Menu, 0, "mnuCalculation", Msg::Report},
        {K::Menu, 1, "mnuLog", "Log"},
        {K::Entry, 2, "mnuLogProg_1", "Finnish log"},
        {K::Entry, 2, "mnuLogProg_2", "Finnish log (cm classes)"},
        {K::Entry, 2, "mnuLogProg_3", "Finnish log (special birch)"},
        {K::Entry, 2, "mnuLogProg_4", "Finnish common harvest control (huber)"},
        {K::Entry, 2, "mnuLogProg_5", "Finnish common log control (cutted cone)"},
        {K::Entry, 1, "Sovel1", "Stock", {}, command(&Commands::stock)},
        {K::Menu, 1, "mnuPile", "Pile"},
        {K::Entry, 2, "mnuPileProg_1", "Finnish pile"},
        {K::Menu, 1, "mnuInventory", "Inventory"},
        {K::Entry, 2, "mnuInventoryProg_1", "Trozal", {}, command(&Commands::trozal)},
        {K::Entry, 2, "mnuInventoryProg_2", "Common inventory"},
        {K::Separator, 1},
        {K::Entry, 1, "mnuChart", Msg::Chart, {}, command(&Commands::chart)},
        {K::Entry, 1, "mnuStand", Msg::StandSummaryMenu, {}, command(&Commands::stand)},

        {K::Menu, 0, "mnuHelp", Msg::HelpMenu},
        {K::Entry, 1, "mnuHelpInfo", Msg::AboutTablovane, {}, [this] { showAbout(); }},
        {K::Entry, 1, "mnuHelpHelp", Msg::TablovaneHelp, {QKeySequence(Qt::Key_F1)},
         [this] { openManual(m_context, m_prompter, this, Manual::Pc, m_openDocument); }},
        {K::Entry, 1, "mnuHelpHelp2", Msg::UserManual, {},
         [this] { openManual(m_context, m_prompter, this, Manual::Caliper, m_openDocument); }},
    };
}

void MainWindow::connectEditMenu()
{
    // Undo and Redo are there when the undo stack has a step for them.
    QUndoStack *undo = undoStack();
    // Both actions come from the menu table by object name. Each starts in the stack's current
    // state and then follows its signal.
    auto *undoAction = findChild<QAction *>(QStringLiteral("mnuEditUndo"));
    undoAction->setEnabled(undo->canUndo());
    connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    auto *redoAction = findChild<QAction *>(QStringLiteral("mnuEditRedo"));
    redoAction->setEnabled(undo->canRedo());
    connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
}

// An empty command shows the "not available" message instead. In both cases the focus goes back to
// the last recorded control afterwards.
void MainWindow::runCommand(const std::function<void()> &command)
{
    if (command)
        command();
    else
        notAvailable();
    restoreLastFocus();
}

void MainWindow::rebuildRecentMenu()
{
    // Each entry is numbered from 1 with an & accelerator. An ampersand in the path is doubled so
    // it shows literally; for example, C:\R&D\a.prg becomes C:\R&&D\a.prg. The full path is kept
    // in the action's data and captured by the lambda. The Clear entry and the separator appear
    // only for a non-empty list, and an empty list disables the submenu.
    m_recentMenu->clear();
    const QStringList paths = m_document->recentFiles();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QString shown = QDir::toNativeSeparators(path);
        shown.replace(u'&', QStringLiteral("&&"));
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        a->setObjectName(QStringLiteral("mnuFileRecent_%1").arg(i + 1));
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { openRecentProgram(path); });
    }
    if (!paths.isEmpty()) {
        m_recentMenu->addSeparator();
        AcceleratorPicker picker;
        QAction *clear = m_recentMenu->addAction(picker.caption(text(Msg::ClearList)));
        clear->setObjectName(QStringLiteral("mnuFileRecentClear"));
        connect(clear, &QAction::triggered, m_document, &ProgramDocument::clearRecentFiles);
    }
    m_recentMenu->setEnabled(!paths.isEmpty());
}

void MainWindow::buildProgramStrip(QWidget *area)
{
    auto *strip = new QWidget(area);
    strip->setObjectName(QStringLiteral("fraProgram"));
    strip->setGeometry(twipsRect(0, 0, 13215, 600));
    // The boxes stand at 1920 and 5400 twips, or further right when a
    // translated label needs the room.
    const QFontMetrics metrics(font());
    // Each label is as wide as its caption's advance plus 2 pixels, 300 twips high at 165 twips
    // from the top.
    auto label = [&](const char *name, const QString &caption, int left) {
        auto *l = new QLabel(caption, strip);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(left, twips(165), metrics.horizontalAdvance(caption) + 2, twips(300));
        return l;
    };
    QLabel *nameLabel = label("lblProgramName", text(Msg::ProgramName), twips(120));
    m_programName = new QLineEdit(strip);
    m_programName->setObjectName(QStringLiteral("txtProgramName"));
    // The box starts at 1920 twips or 7 pixels past the label's right edge, whichever is further
    // right. For example, if twips(1920) is 128 pixels and the label ends at 150, the box starts
    // at 157. The description label and box then shift by the same rule from this box's right
    // edge.
    m_programName->setGeometry(std::max(twips(1920), nameLabel->geometry().right() + 7), twips(150), twips(1290),
                               twips(330));
    new TypingValidator(m_programName, TypingValidator::programText(10));
    QLabel *descriptionLabel = label("lblProgramDescription", text(Msg::ProgramDescription),
                                     std::max(twips(3420), m_programName->geometry().right() + 16));
    m_programDescription = new QLineEdit(strip);
    m_programDescription->setObjectName(QStringLiteral("txtProgramDescription"));
    m_programDescription->setGeometry(std::max(twips(5400), descriptionLabel->geometry().right() + 7), twips(150),
                                      twips(2430), twips(330));
    new TypingValidator(m_programDescription, TypingValidator::programText(20));

    // The recorder is owned by the window. It makes the strip's boxes the control that runCommand
    // and the dialog handlers return the focus to.
    auto *recorder = new FocusRecorder(this, [this](QWidget *w) { recordFocus(w); });
    m_programName->installEventFilter(recorder);
    m_programDescription->installEventFilter(recorder);
    // Each change writes the cleaned text into the program and records an edit under a fixed key
    // per box. Typing a word into one box is therefore one undo step. showProgram blocks these
    // signals, so loading a program records nothing.
    connect(m_programName, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_program.programName = cleanProgramText(t);
        recordEdit(QStringLiteral("programName"));
    });
    connect(m_programDescription, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_program.programDescription = cleanProgramText(t);
        recordEdit(QStringLiteral("programDescription"));
    });
}

void MainWindow::buildMeasureArea(QWidget *area)
{
    auto *frame = new QGroupBox(text(Msg::DataFields), area);
    frame->setObjectName(QStringLiteral("fraMeasure"));
    frame->setGeometry(twipsRect(120, 5640, 13215, 4650));

    QStringList titles;
    for (StringId id : {Msg::FieldName, Msg::FieldType, Msg::FieldLength, Msg::FieldDecimals, Msg::Minimum,
                   Msg::Maximum, Msg::Step, Msg::Unit, Msg::DefaultValue, Msg::List, Msg::SampleFrequency,
                   Msg::AskIf})
        titles.append(text(id));
    // The model receives the twelve line titles in this order, followed by the Values, GPS data
    // and GPS texts.
    m_gridModel =
        new MeasureGridModel(m_program, {titles, text(Msg::Values), text(Msg::GpsData), text(Msg::Gps)}, this);
    m_grid = new MeasureGrid(m_gridModel, frame);
    m_grid->setGeometry(twipsRect(120, 240, 12975, 4000));
    // fieldEdited has two connections, called in connection order: the display and the maximum
    // count update first, then the edit is recorded.
    connect(m_gridModel, &MeasureGridModel::fieldEdited, this, &MainWindow::measureColumnChanged);
    connect(m_gridModel, &MeasureGridModel::fieldEdited, this, [this] { recordEdit(); });
    connect(m_grid, &MeasureGrid::columnEntered, this, &MainWindow::measureColumnChanged);
    connect(m_grid, &MeasureGrid::listButtonClicked, this, &MainWindow::measureListButton);
    // The grid as a whole, not its cell, becomes the control that the focus returns to.
    connect(m_grid, &MeasureGrid::gotFocus, this, [this] { recordFocus(m_grid); });

    m_maxMeasurements = new QLabel(frame);
    m_maxMeasurements->setObjectName(QStringLiteral("lblMaxMeasurements"));
    m_maxMeasurements->setTextFormat(Qt::PlainText);
    m_maxMeasurements->setGeometry(twipsRect(120, 4320, 4815, 240));
}

void MainWindow::setTabOrderByRows()
{
    // The Tab chain runs name, description, the header rows in HeaderEditor's order, then the
    // grid; each pair of neighbours is linked once.
    QList<QWidget *> order{m_programName, m_programDescription};
    order += m_header->tabOrder();
    order.append(m_grid);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void MainWindow::setCommands(Commands commands)
{
    m_commands = std::move(commands);
}

void MainWindow::setDialogs(Dialogs dialogs)
{
    // Only non-empty dialogs replace the defaults, so a caller can override one and keep the other
    // two.
    if (dialogs.gpsKind)
        m_dialogs.gpsKind = std::move(dialogs.gpsKind);
    if (dialogs.valueList)
        m_dialogs.valueList = std::move(dialogs.valueList);
    if (dialogs.language)
        m_dialogs.language = std::move(dialogs.language);
}

void MainWindow::setDocumentOpener(DocumentOpener opener)
{
    m_openDocument = std::move(opener);
}

void MainWindow::recordFocus(QWidget *control)
{
    m_lastFocus = control;
}

// The recorded control gets the focus back only while it is enabled and visible; otherwise the
// focus stays where it is.
void MainWindow::restoreLastFocus()
{
    if (m_lastFocus && m_lastFocus->isEnabled() && m_lastFocus->isVisible())
        m_lastFocus->setFocus(Qt::OtherFocusReason);
}

void MainWindow::updateTitle()
{
    // The program's title, a blank and the file in brackets, the part the
    // caliper windows show as the program they send; "[*]" is Qt's place for
    // the modified mark: "Kolvex Tablovane [plot.prg]*".
    setWindowTitle(applicationTitle() + u' ' + programBoxText() + QStringLiteral("[*]"));
}

QString MainWindow::programBoxText() const
{
    // Shown to the user only (the title and the caliper windows' program
    // box), so in the platform's own form: backslashes on Windows.
    return u'[' + QDir::toNativeSeparators(currentFile()) + u']';
}

// Without the number the label ends in ": ". newProgram uses this form for an empty program.
void MainWindow::updateMaxMeasurements(bool withNumber)
{
    QString label = text(Msg::MaximumMeasurements) + QStringLiteral(": ");
    if (withNumber)
        label += QString::number(MaxMeasurements(m_program));
    m_maxMeasurements->setText(label);
}

QString MainWindow::maxMeasurementsText() const
{
    return m_maxMeasurements->text();
}

void MainWindow::showProgram()
{
    {
        // The blockers keep textChanged from writing the program back and recording an edit while
        // a program is only being shown. Their scope ends before the header and grid refresh.
        const QSignalBlocker b1(m_programName), b2(m_programDescription);
        m_programName->setText(m_program.programName);
        m_programDescription->setText(m_program.programDescription);
    }
    m_header->refreshAll();
    m_gridModel->programReplaced();
}

const CaliperProgram &MainWindow::program() const
{
    return m_document->program();
}

QString MainWindow::currentFile() const
{
    return m_document->currentFile();
}

QUndoStack *MainWindow::undoStack() const
{
    return m_document->undoStack();
}

// Replaces the document's program, then shows it from the display's first page, as openProgramFile
// does.
void MainWindow::setProgram(const CaliperProgram &program)
{
    m_document->replaceProgram(program);
    showProgram();
    m_measureDisplay->setPage(0);
    m_measureDisplay->Label2_Click();
    updateMaxMeasurements();
}

void MainWindow::measureColumnChanged(int field)
{
    m_measureDisplay->showField(field);
    updateMaxMeasurements();
}

// A Cancel in maybeSave leaves the program, file and display untouched and returns false. The mark
// is cleared before the program is replaced.
bool MainWindow::newProgram()
{
    if (!maybeSave())
        return false;
    clearMark();
    m_document->newProgram();
    showProgram();
    m_header->showGroup(1);
    m_measureDisplay->clear();
    updateMaxMeasurements(false);
    return true;
}

bool MainWindow::hasUnsavedChanges() const
{
    return m_document->isModified();
}

bool MainWindow::maybeSave()
{
    // Committing first lets a cell still being edited count as an unsaved change.
    m_grid->commitEditing();
    if (!hasUnsavedChanges())
        return true;
    const QString name = QFileInfo(currentFile()).fileName();
    // Save returns whatever saveProgram returns, so a cancelled or failed save also stops the new,
    // open or close that asked. Discard goes on, and Cancel or any other answer stops.
    switch (m_prompter.message(this, applicationTitle(), text(Msg::SaveChanges).arg(name), Prompter::Icon::Question,
                               Prompter::Buttons::SaveDiscardCancel)) {
    case Prompter::Answer::Save: return saveProgram();
    case Prompter::Answer::Discard: return true;
    default: return false;
    }
}

void MainWindow::recordEdit(const QString &mergeKey)
{
    m_document->recordEdit(mergeKey);
}

// Runs after undo or redo. The current cell is taken before showProgram, because programReplaced
// may reset the grid. It is then restored by row and column on the new model, and the display
// shows that cell's field again.
void MainWindow::showRestoredProgram()
{
    // The grid keeps its current cell, which the display goes on showing.
    clearMark();
    const QModelIndex current = m_grid->currentIndex();
    showProgram();
    if (current.isValid()) {
        m_grid->setCurrentIndex(m_gridModel->index(current.row(), current.column()));
        m_measureDisplay->showField(MeasureGridModel::fieldOf(current));
    }
    updateMaxMeasurements();
}

void MainWindow::showGroupOfFilledRows()
{
    // Shows the group of the first batch row that has a type or a name; for example, row 7 is the
    // first filled one when rows 0 to 6 are empty. With none, group 1 is shown.
    for (int r = 0; r < kFirstLotRow; ++r) {
        const HeaderField &h = m_program.headers[r];
        if (h.type != kNoType || !h.name.isEmpty()) {
            m_header->showGroupOfRow(r);
            return;
        }
    }
    m_header->showGroup(1);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the user cancels or the save fails.
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Ignoring the override stops the box from claiming the key for its own undo. Returning true
    // hides the event from the box, so the key reaches the Edit menu's shortcut.
    if (event->type() == QEvent::ShortcutOverride && isUndoOrRedoKey(static_cast<QKeyEvent *>(event))) {
        // Not accepted: the key goes on to the Edit menu's shortcut.
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::openProgram()
{
    if (!maybeSave())
        return false;
    // An empty path means the file dialog was cancelled.
    const QString path =
        chooseOpenFile(m_context, m_prompter, this, plainCaption(text(Msg::OpenTable)), filekind::program());
    if (path.isEmpty())
        return false;
    return openProgramFile(path);
}

bool MainWindow::openProgramFile(const QString &path)
{
    // A file that cannot be read, or only in part, is not opened: the
    // document keeps its program and file.
    const Result<void> opened = m_document->open(path);
    if (!opened) {
        m_prompter.message(this, applicationTitle(), opened.failure().text(m_context.language()),
                           Prompter::Icon::Warning);
        return false;
    }
    clearMark();
    showProgram();
    m_measureDisplay->setPage(0);
    m_measureDisplay->Label2_Click();
    updateMaxMeasurements();
    showGroupOfFilledRows();
    return true;
}

bool MainWindow::openRecentProgram(const QString &path)
{
    // Said before anything else: there is nothing to save changes for.
    if (ProgramDocument::isGone(path)) {
        const QString question = text(Msg::RecentFileGone).arg(QDir::toNativeSeparators(path)) + u'\n'
                                 + text(Msg::RemoveFromRecent);
        if (m_prompter.message(this, applicationTitle(), question, Prompter::Icon::Warning,
                               Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes)
            m_document->forgetRecentFile(path);
        return false;
    }
    if (!maybeSave())
        return false;
    return openProgramFile(path);
}

bool MainWindow::confirmNamelessLeftOut()
{
    // Returns true when nothing is nameless or the user says Yes. Batch rows are numbered row + 1
    // and lot rows from 1 after kFirstLotRow, so kFirstLotRow + 2 reads as lot field 3. Data
    // fields use their field number as it is.
    const UnnamedContent nameless = unnamedContent(m_program);
    if (nameless.isEmpty())
        return true;
    QStringList lines{text(Msg::NamelessNotStored)};
    for (int row : nameless.headerRows)
        lines.append(row < kFirstLotRow ? text(Msg::BatchFieldNumber).arg(row + 1)
                                        : text(Msg::LotFieldNumber).arg(row - kFirstLotRow + 1));
    for (int field : nameless.measureFields)
        lines.append(text(Msg::DataFieldNumber).arg(field));
    lines.append(QString());
    lines.append(text(Msg::SaveWithoutThem));
    if (m_prompter.message(this, applicationTitle(), lines.join(u'\n'), Prompter::Icon::Question,
                           Prompter::Buttons::YesNo)
        == Prompter::Answer::Yes)
        return true;
    // No: the first of them gets the focus on its name, to be named.
    if (!nameless.headerRows.isEmpty()) {
        const int row = nameless.headerRows.constFirst();
        if (row < kFirstLotRow)
            m_header->showGroupOfRow(row);
        QLineEdit *box = m_header->nameBox(row);
        if (box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
    } else {
        const int field = nameless.measureFields.constFirst();
        m_grid->setActiveCell(field, MeasureLine::Name);
        m_grid->scrollTo(m_gridModel->cellIndex(field, MeasureLine::Name));
        m_grid->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool MainWindow::validateProgram()
{
    // ValidateProgram may change m_program in place. The copy shows whether it did, and any change
    // is displayed and recorded as an undo step.
    m_grid->commitEditing();
    const CaliperProgram before = m_program;
    const ValidationResult result = ValidateProgram(m_program);
    // The check blanks properties a TXT field does not use; show them so.
    if (m_program != before) {
        showProgram();
        recordEdit();
    }
    if (result.ok())
        return true;
    // The field at fault is shown and marked before the message, so the
    // user sees it while reading why.
    focusValidationTarget(result.focus);
    m_prompter.message(this, applicationTitle(), result.failure.text(m_context.language()), Prompter::Icon::Warning);
    if (QWidget *focus = focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

void MainWindow::focusValidationTarget(const ValidationFocus &focus)
{
    // A data field's fault selects, scrolls to and frames the cell in the grid. A header fault
    // goes to the control HeaderEditor names; it switches the group only for batch rows and
    // selects the whole text of a line edit.
    if (focus.target == ValidationFocus::Target::MeasureCell) {
        // The cell is selected, scrolled into view and framed.
        m_grid->setActiveCell(focus.field, focus.line);
        m_grid->scrollTo(m_gridModel->cellIndex(focus.field, focus.line));
        m_grid->setFocus(Qt::OtherFocusReason);
        m_grid->markCell(focus.field, focus.line);
        return;
    }
    if (QWidget *target = m_header->focusTarget(focus)) {
        if (focus.row >= 0 && focus.row < kFirstLotRow)
            m_header->showGroupOfRow(focus.row);
        target->setFocus(Qt::OtherFocusReason);
        if (auto *box = qobject_cast<QLineEdit *>(target))
            box->selectAll();
        markControl(target);
    }
}

// A failed check paints the control at fault until the program changes.
void MainWindow::markControl(QWidget *control)
{
    // Any earlier mark is undone first. The control's own palette and autofill are kept so that
    // clearMark can put them back exactly.
    clearMark();
    m_marked = control;
    m_markedPalette = control->palette();
    m_markedAutoFill = control->autoFillBackground();
    QPalette marked = m_markedPalette;
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        marked.setColor(role, faultColour());
    control->setPalette(marked);
    control->setAutoFillBackground(true);
}

void MainWindow::clearMark()
{
    // The grid call runs on every call, before the early return. Since clearMark is connected to
    // editRecorded, any recorded edit removes both kinds of mark.
    m_grid->markCell(0, MeasureLine::Name);
    if (!m_marked)
        return;
    m_marked->setPalette(m_markedPalette);
    m_marked->setAutoFillBackground(m_markedAutoFill);
    m_marked = nullptr;
}

bool MainWindow::saveProgram()
{
    // Validation and the nameless check both run before the file dialog, so a failing program
    // never reaches it. The current file is proposed only when the document has one; an unsaved
    // program opens the dialog with no name.
    if (!validateProgram() || !confirmNamelessLeftOut())
        return false;
    // A program that has a file proposes it: Save then Enter keeps it there.
    const QString proposed = m_document->hasFile() ? QFileInfo(currentFile()).absoluteFilePath() : QString();
    const QString path = chooseSaveFile(m_context, m_prompter, this, plainCaption(text(Msg::SaveTable)),
                                        filekind::program(), proposed);
    if (path.isEmpty())
        return false;
    // On failure the user is told and the title keeps naming the file the
    // program came from.
    const Result<void> saved = m_document->save(path);
    if (!saved) {
        m_prompter.message(this, applicationTitle(), saved.failure().text(m_context.language()),
                           Prompter::Icon::Warning);
        return false;
    }
    return true;
}

void MainWindow::sendProgram()
{
    // Validation runs before sending, and the caliper side receives the program together with its
    // bracketed file name.
    if (!validateProgram())
        return;
    const QString programBox = programBoxText();
    if (m_commands.send)
        m_commands.send(m_program, programBox);
    else
        notAvailable();
    restoreLastFocus();
}

void MainWindow::receiveData()
{
    // Receiving commits a pending cell edit but does not validate the program.
    m_grid->commitEditing();
    if (m_commands.receive)
        m_commands.receive(m_program, programBoxText());
    else
        notAvailable();
    restoreLastFocus();
}

void MainWindow::notAvailable()
{
    m_prompter.message(this, applicationTitle(), text(Msg::NotAvailable), Prompter::Icon::Information);
}

void MainWindow::chooseLanguage()
{
    // The focus is restored after the dialog, even though the new language only takes effect after
    // a restart.
    m_dialogs.language();
    restoreLastFocus();
}

void MainWindow::showAbout()
{
    const QString version = QString::fromLatin1(kVersionText);
    m_prompter.message(this, applicationTitle(), applicationTitle() + u'\n' + text(Msg::Version) + u' ' + version,
                       Prompter::Icon::None);
}

void MainWindow::headerValueButton(int row)
{
    // For a GPS type, the row number is the dialog value, and a kind outside 0 to kGpsKindCount -
    // 1 changes nothing. Any other row edits list row + 1, so rows 0 to 24 use lists 1 to 25. An
    // empty optional leaves the list as it was. The refresh and recordEdit run in every case.
    if (isHeaderGpsType(row, m_program.headers[row].type)) {
        const int kind = m_dialogs.gpsKind(row);
        if (kind >= 0 && kind < kGpsKindCount)
            applyHeaderGpsKind(m_program, row, kind, text(gpsKindInfo(kind).nameStringId));
    } else {
        ValueListRequest request;
        request.listNumber = row + 1;
        request.title = m_header->nameBox(row)->text();
        request.list = m_program.headerList(row);
        request.typingLimit = kValueSlotWidth;
        if (const std::optional<ValueList> list = m_dialogs.valueList(request))
            m_program.headerList(row) = *list;
    }
    m_header->refreshRow(row);
    recordEdit();
    restoreLastFocus();
}

void MainWindow::measureListButton(int field)
{
    if (m_program.measure(field).type == measuretype::Gps) {
        const int current = m_program.gpsKind(field);
        // The dialog value is 100 for a kind below 1, and otherwise 100 plus the current kind; for
        // example, kind 2 gives 102.
        const int kind = m_dialogs.gpsKind(current < 1 ? 100 : 100 + current);
        if (kind >= 0 && kind < kGpsKindCount) {
            applyMeasureGpsKind(m_program, field, kind, text(gpsKindInfo(kind).nameStringId));
            m_gridModel->fieldChangedOutside(field);
            measureColumnChanged(field);
            recordEdit();
        }
    } else {
        ValueListRequest request;
        // Data field lists are numbered field + 25, after the header rows' lists. Unlike the
        // header branch, an edit is recorded only when a list or GPS kind is actually applied.
        request.listNumber = field + 25;
        request.title = m_program.measure(field).name;
        request.list = m_program.measureList(field);
        request.typingLimit = 8;
        if (const std::optional<ValueList> list = m_dialogs.valueList(request)) {
            m_program.measureList(field) = *list;
            m_gridModel->fieldChangedOutside(field);
            measureColumnChanged(field);
            recordEdit();
        }
    }
    restoreLastFocus();
}

} // namespace tablovane
