// frmMain: the program editor.
#include "mainwindow.h"

#include "app/appcontext.h"
#include "app/applicationtitle.h"
#include "app/version.h"
#include "common/fields.h"
#include "common/filedialogs.h"
#include "common/prompter.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "gpsdialog.h"
#include "headereditor.h"
#include "languagewindow.h"
#include "measuredisplay.h"
#include "measuregrid.h"
#include "measuregridmodel.h"
#include "menutext.h"
#include "model/programfile.h"
#include "twips.h"
#include "typingvalidator.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUndoStack>
#include <QUrl>

namespace tablovane {

namespace {

// Hands a document to the desktop. On Linux the desktop's opener starts even
// when no program is registered for the document's type and then fails
// where nobody sees it, so the registered program is asked for first.
bool openWithDesktop(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                              QMimeDatabase().mimeTypeForUrl(url).name()});
        if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
            && query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
#endif
    return QDesktopServices::openUrl(url);
}

const QString kNoname = QStringLiteral("Noname.prg");


// One change of the program: the program before and after it. The window
// has already made the change when the step is pushed, so the first redo
// does nothing.
class ProgramEdit : public QUndoCommand
{
public:
    ProgramEdit(std::function<void(const CaliperProgram &)> apply, CaliperProgram before, CaliperProgram after,
                QString mergeKey)
        : m_apply(std::move(apply)), m_before(std::move(before)), m_after(std::move(after)),
          m_key(std::move(mergeKey))
    {
    }
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const ProgramEdit *>(other);
        if (edit->m_key != m_key)
            return false;
        m_after = edit->m_after;
        // Typed and erased again: nothing left to undo.
        setObsolete(m_after == m_before);
        return true;
    }
    void undo() override { m_apply(m_before); }
    void redo() override
    {
        if (m_done)
            m_apply(m_after);
        m_done = true;
    }

private:
    std::function<void(const CaliperProgram &)> m_apply;
    CaliperProgram m_before;
    CaliperProgram m_after;
    QString m_key;
    bool m_done = false;
};

// Ctrl+Z and Ctrl+Y go to the window's undo stack, not to a text box's
// own undo.
QColor faultColour()
{
    return QColor(255, 170, 170);
}

bool isUndoOrRedoKey(const QKeyEvent *key)
{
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

MainWindow::MainWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_prompter(prompter), m_program(NewProgram()),
      m_currentFile(kNoname), m_undo(new QUndoStack(this)), m_recorded(m_program)
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(editorFont());
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });

    m_dialogs.gpsKind = [this](int dialogValue) {
        return GpsDialog::choose(m_context, m_program, dialogValue, this);
    };
    m_dialogs.valueList = [this](const ValueListRequest &request) {
        return ValuesWindow::edit(m_context, m_prompter, this, request);
    };
    m_dialogs.language = [this] { LanguageWindow::choose(m_context, m_prompter, this); };
    m_openDocument = openWithDesktop;

    // The editing area: 13350 twips wide, the window's 11100 twips less its
    // caption and menu bar.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("editArea"));
    area->setFixedSize(twipsSize(13350, 10410));
    setCentralWidget(area);

    buildMenus();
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
    newProgram();

    // Top edge just below the top of the screen, centred horizontally.
    if (const QScreen *s = screen()) {
        const QRect available = s->availableGeometry();
        move(available.x() + (available.width() - sizeHint().width()) / 2, available.y() + twips(10));
    }
}

MainWindow::~MainWindow() = default;

QString MainWindow::text(int id) const
{
    return m_context.loadText(id);
}

void MainWindow::buildMenus()
{
    AcceleratorPicker bar;
    auto menu = [](QMenu *parent, QMenuBar *menuBar, AcceleratorPicker &picker, const char *name,
                   const QString &caption) {
        QMenu *m = parent ? parent->addMenu(picker.caption(caption)) : menuBar->addMenu(picker.caption(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    auto entry = [this](QMenu *m, AcceleratorPicker &picker, const char *name, const QString &caption,
                        auto slot) {
        QAction *a = m->addAction(picker.caption(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto inert = [](QMenu *m, AcceleratorPicker &picker, const char *name, const QString &caption) {
        QAction *a = m->addAction(picker.caption(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };

    QMenu *file = menu(nullptr, menuBar(), bar, "mnuFile", text(Msg::FileMenu));
    AcceleratorPicker filePicker;
    entry(file, filePicker, "mnuFileClear", text(Msg::NewTable), [this] { newProgram(); })
        ->setShortcut(QKeySequence::New);
    entry(file, filePicker, "mnuFileOpen", text(Msg::OpenTable), [this] { openProgram(); })
        ->setShortcut(QKeySequence::Open);
    entry(file, filePicker, "mnuFileSave", text(Msg::SaveTable), [this] { saveProgram(); })
        ->setShortcut(QKeySequence::Save);
    m_recentMenu = file->addMenu(filePicker.caption(text(Msg::RecentTables)));
    m_recentMenu->setObjectName(QStringLiteral("mnuFileRecent"));
    rebuildRecentMenu();
    file->addSeparator();
    entry(file, filePicker, "mnuFileExit", text(Msg::ExitTablovane), [this] { close(); })
        ->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));

    buildEditMenu(bar);

    QMenu *caliper = menu(nullptr, menuBar(), bar, "mnuCalliper", text(Msg::TransfersMenu));
    AcceleratorPicker caliperPicker;
    entry(caliper, caliperPicker, "mnuCalliperSend", text(Msg::SendTableToCaliper), [this] { sendProgram(); });
    entry(caliper, caliperPicker, "mnuCalliperReceive", text(Msg::ReceiveTableFromCaliper), [this] { receiveData(); });
    caliper->addSeparator();
    auto optional = [this](const std::function<void()> Commands::*command) {
        return [this, command] {
            if (m_commands.*command)
                (m_commands.*command)();
            else
                notAvailable();
            restoreLastFocus();
        };
    };
    entry(caliper, caliperPicker, "mnuArchive", text(Msg::MenuArchive), optional(&Commands::archive));
    entry(caliper, caliperPicker, "mnuArchiveSend", text(Msg::MenuSendNotYetSent),
          optional(&Commands::sendNotYetSent));

    QMenu *settings = menu(nullptr, menuBar(), bar, "mnuSettings", text(Msg::SettingsMenu));
    AcceleratorPicker settingsPicker;
    entry(settings, settingsPicker, "mnuLanguage", text(Msg::Language), [this] { chooseLanguage(); });
    entry(settings, settingsPicker, "mnuGpsSettings", text(Msg::GpsSettings), [this] {
        if (m_commands.gpsSettings)
            m_commands.gpsSettings();
        else
            notAvailable();
        restoreLastFocus();
    });
    entry(settings, settingsPicker, "mnuArchiveSettings", text(Msg::MenuArchiveSettings),
          optional(&Commands::archiveSettings));

    // The calculation menu's entries keep their English names in every language.
    QMenu *calculation = menu(nullptr, menuBar(), bar, "mnuCalculation", text(Msg::Report));
    AcceleratorPicker calcPicker;
    QMenu *log = menu(calculation, nullptr, calcPicker, "mnuLog", QStringLiteral("Log"));
    AcceleratorPicker logPicker;
    const char *logEntries[] = {"Finnish log", "Finnish log (cm classes)", "Finnish log (special birch)",
                                "Finnish common harvest control (huber)",
                                "Finnish common log control (cutted cone)"};
    for (int i = 0; i < 5; ++i)
        inert(log, logPicker, QStringLiteral("mnuLogProg_%1").arg(i + 1).toLatin1().constData(),
              QString::fromLatin1(logEntries[i]));
    entry(calculation, calcPicker, "Sovel1", QStringLiteral("Stock"), [this] {
        if (m_commands.stock)
            m_commands.stock();
        else
            notAvailable();
        restoreLastFocus();
    });
    QMenu *pile = menu(calculation, nullptr, calcPicker, "mnuPile", QStringLiteral("Pile"));
    AcceleratorPicker pilePicker;
    inert(pile, pilePicker, "mnuPileProg_1", QStringLiteral("Finnish pile"));
    QMenu *inventory = menu(calculation, nullptr, calcPicker, "mnuInventory", QStringLiteral("Inventory"));
    AcceleratorPicker inventoryPicker;
    entry(inventory, inventoryPicker, "mnuInventoryProg_1", QStringLiteral("Trozal"), [this] {
        if (m_commands.trozal)
            m_commands.trozal();
        else
            notAvailable();
        restoreLastFocus();
    });
    inert(inventory, inventoryPicker, "mnuInventoryProg_2", QStringLiteral("Common inventory"));
    calculation->addSeparator();
    entry(calculation, calcPicker, "mnuChart", text(Msg::Chart), [this] {
        if (m_commands.chart)
            m_commands.chart();
        else
            notAvailable();
        restoreLastFocus();
    });
    entry(calculation, calcPicker, "mnuStand", text(Msg::StandSummaryMenu), [this] {
        if (m_commands.stand)
            m_commands.stand();
        else
            notAvailable();
        restoreLastFocus();
    });

    QMenu *help = menu(nullptr, menuBar(), bar, "mnuHelp", text(Msg::HelpMenu));
    AcceleratorPicker helpPicker;
    entry(help, helpPicker, "mnuHelpInfo", text(Msg::AboutTablovane), [this] { showAbout(); });
    QAction *manual = entry(help, helpPicker, "mnuHelpHelp", text(Msg::TablovaneHelp), [this] { openManual(false); });
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    entry(help, helpPicker, "mnuHelpHelp2", text(Msg::UserManual), [this] { openManual(true); });
}

void MainWindow::buildEditMenu(AcceleratorPicker &bar)
{
    QMenu *edit = menuBar()->addMenu(bar.caption(text(Msg::EditMenu)));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    AcceleratorPicker picker;
    QAction *undo = edit->addAction(picker.caption(text(Msg::Undo)));
    undo->setObjectName(QStringLiteral("mnuEditUndo"));
    undo->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Z));
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, this, [this] {
        // A cell being edited is a change of its own, undone first.
        m_grid->commitEditing();
        m_undo->undo();
    });
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QAction *redo = edit->addAction(picker.caption(text(Msg::Redo)));
    redo->setObjectName(QStringLiteral("mnuEditRedo"));
    redo->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z),
                        QKeySequence(Qt::ControlModifier | Qt::Key_Y)});
    redo->setEnabled(false);
    connect(redo, &QAction::triggered, this, [this] {
        m_grid->commitEditing();
        m_undo->redo();
    });
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
}

void MainWindow::rebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList paths = m_context.desktopState().recentPrograms();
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
        connect(clear, &QAction::triggered, this, [this] {
            m_context.desktopState().clearRecentPrograms();
            rebuildRecentMenu();
        });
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

    auto *recorder = new FocusRecorder(this, [this](QWidget *w) { recordFocus(w); });
    m_programName->installEventFilter(recorder);
    m_programDescription->installEventFilter(recorder);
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
    for (int id : {Msg::FieldName, Msg::FieldType, Msg::FieldLength, Msg::FieldDecimals, Msg::Minimum,
                   Msg::Maximum, Msg::Step, Msg::Unit, Msg::DefaultValue, Msg::List, Msg::SampleFrequency,
                   Msg::AskIf})
        titles.append(text(id));
    m_gridModel =
        new MeasureGridModel(m_program, {titles, text(Msg::Values), text(Msg::GpsData), text(Msg::Gps)}, this);
    m_grid = new MeasureGrid(m_gridModel, frame);
    m_grid->setGeometry(twipsRect(120, 240, 12975, 4000));
    connect(m_gridModel, &MeasureGridModel::fieldEdited, this, &MainWindow::measureColumnChanged);
    connect(m_gridModel, &MeasureGridModel::fieldEdited, this, [this] { recordEdit(); });
    connect(m_grid, &MeasureGrid::columnEntered, this, &MainWindow::measureColumnChanged);
    connect(m_grid, &MeasureGrid::listButtonClicked, this, &MainWindow::measureListButton);
    connect(m_grid, &MeasureGrid::gotFocus, this, [this] { recordFocus(m_grid); });

    m_maxMeasurements = new QLabel(frame);
    m_maxMeasurements->setObjectName(QStringLiteral("lblMaxMeasurements"));
    m_maxMeasurements->setTextFormat(Qt::PlainText);
    m_maxMeasurements->setGeometry(twipsRect(120, 4320, 4815, 240));
}

void MainWindow::setTabOrderByRows()
{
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
    if (dialogs.gpsKind)
        m_dialogs.gpsKind = std::move(dialogs.gpsKind);
    if (dialogs.valueList)
        m_dialogs.valueList = std::move(dialogs.valueList);
    if (dialogs.language)
        m_dialogs.language = std::move(dialogs.language);
}

void MainWindow::setDocumentOpener(std::function<bool(const QUrl &)> opener)
{
    m_openDocument = std::move(opener);
}

void MainWindow::recordFocus(QWidget *control)
{
    m_lastFocus = control;
}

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
    return u'[' + QDir::toNativeSeparators(m_currentFile) + u']';
}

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
        const QSignalBlocker b1(m_programName), b2(m_programDescription);
        m_programName->setText(m_program.programName);
        m_programDescription->setText(m_program.programDescription);
    }
    m_header->refreshAll();
    m_gridModel->programReplaced();
}

void MainWindow::setProgram(const CaliperProgram &program)
{
    m_program = program;
    showProgram();
    m_measureDisplay->setPage(0);
    m_measureDisplay->Label2_Click();
    updateMaxMeasurements();
    resetUndo();
}

void MainWindow::measureColumnChanged(int field)
{
    m_measureDisplay->showField(field);
    updateMaxMeasurements();
}

bool MainWindow::newProgram()
{
    if (!maybeSave())
        return false;
    clearMark();
    m_program = NewProgram();
    m_currentFile = kNoname;
    updateTitle();
    showProgram();
    m_header->showGroup(1);
    m_measureDisplay->clear();
    updateMaxMeasurements(false);
    resetUndo();
    return true;
}

void MainWindow::resetUndo()
{
    m_recorded = m_program;
    m_undo->clear();
    m_undo->setClean();
    setWindowModified(false);
}

bool MainWindow::hasUnsavedChanges() const
{
    return !m_undo->isClean();
}

bool MainWindow::maybeSave()
{
    m_grid->commitEditing();
    if (!hasUnsavedChanges())
        return true;
    const QString name = QFileInfo(m_currentFile).fileName();
    switch (m_prompter.message(this, applicationTitle(), text(Msg::SaveChanges).arg(name), Prompter::Icon::Question,
                               Prompter::Buttons::SaveDiscardCancel)) {
    case Prompter::Answer::Save: return saveProgram();
    case Prompter::Answer::Discard: return true;
    default: return false;
    }
}

void MainWindow::recordEdit(const QString &mergeKey)
{
    if (m_applyingUndo || m_program == m_recorded)
        return;
    clearMark();
    auto *edit = new ProgramEdit([this](const CaliperProgram &p) { applyProgramState(p); }, m_recorded, m_program,
                                 mergeKey);
    m_recorded = m_program;
    m_undo->push(edit);
}

void MainWindow::applyProgramState(const CaliperProgram &program)
{
    m_applyingUndo = true;
    clearMark();
    const QModelIndex current = m_grid->currentIndex();
    m_program = program;
    m_recorded = program;
    showProgram();
    if (current.isValid())
        m_grid->setCurrentIndex(m_gridModel->index(current.row(), current.column()));
    if (current.isValid())
        m_measureDisplay->showField(MeasureGridModel::fieldOf(current));
    updateMaxMeasurements();
    m_applyingUndo = false;
}

void MainWindow::showGroupOfFilledRows()
{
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
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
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
    const QString path =
        chooseOpenFile(m_context, m_prompter, this, plainCaption(text(Msg::OpenTable)), filekind::program());
    if (path.isEmpty())
        return false;
    return openProgramFile(path);
}

QString MainWindow::programFileArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a.isEmpty() || a.startsWith(u'-'))
            continue;
        const QUrl url(a);
        return url.isLocalFile() ? url.toLocalFile() : a;
    }
    return QString();
}

bool MainWindow::openProgramFile(const QString &path)
{
    const ProgramReadResult read =
        ReadProgramFile(path, m_context.languageOffset(), text(Msg::Gps), ProgramFileRole::UserProgram);
    // A file that cannot be read, or only in part, is not opened: the
    // program and the title stay, so that a later Save cannot overwrite the
    // file with what little was read.
    if (!read.ok()) {
        m_prompter.message(this, applicationTitle(), read.failure().text(m_context.languageOffset()),
                           Prompter::Icon::Warning);
        return false;
    }
    clearMark();
    m_currentFile = path;
    updateTitle();
    setProgram(read.program);
    showGroupOfFilledRows();
    resetUndo();
    m_context.desktopState().addRecentProgram(path);
    rebuildRecentMenu();
    return true;
}

bool MainWindow::openRecentProgram(const QString &path)
{
    // Said before anything else: there is nothing to save changes for.
    if (!QFileInfo::exists(path)) {
        const QString question = text(Msg::RecentFileGone).arg(QDir::toNativeSeparators(path)) + u'\n'
                                 + text(Msg::RemoveFromRecent);
        if (m_prompter.message(this, applicationTitle(), question, Prompter::Icon::Warning,
                               Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes) {
            m_context.desktopState().removeRecentProgram(path);
            rebuildRecentMenu();
        }
        return false;
    }
    if (!maybeSave())
        return false;
    return openProgramFile(path);
}

bool MainWindow::confirmNamelessLeftOut()
{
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
    m_grid->commitEditing();
    const CaliperProgram before = m_program;
    const ValidationResult result = ValidateProgram(m_program, m_context.strings(), m_context.languageOffset());
    // The check blanks properties a TXT field does not use; show them so.
    if (m_program != before) {
        showProgram();
        recordEdit();
    }
    if (result.ok)
        return true;
    // The field at fault is shown and marked before the message, so the
    // user sees it while reading why.
    focusValidationTarget(result.focus);
    m_prompter.message(this, applicationTitle(), result.message, Prompter::Icon::Warning);
    if (QWidget *focus = focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

void MainWindow::focusValidationTarget(const ValidationFocus &focus)
{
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
    m_grid->markCell(0, MeasureLine::Name);
    if (!m_marked)
        return;
    m_marked->setPalette(m_markedPalette);
    m_marked->setAutoFillBackground(m_markedAutoFill);
    m_marked = nullptr;
}

bool MainWindow::saveProgram()
{
    if (!validateProgram() || !confirmNamelessLeftOut())
        return false;
    // A program that has a file proposes it: Save then Enter keeps it there.
    const QString proposed = m_currentFile == kNoname ? QString() : QFileInfo(m_currentFile).absoluteFilePath();
    const QString path = chooseSaveFile(m_context, m_prompter, this, plainCaption(text(Msg::SaveTable)),
                                        filekind::program(), proposed);
    if (path.isEmpty())
        return false;
    const ProgramWriteResult written = WriteProgramFile(path, m_program, m_context.languageOffset(),
                                                        m_context.programDirectory(), ProgramFileRole::UserProgram);
    // The file is replaced only when everything was written; on failure the
    // user is told and the title keeps naming the file the program came from.
    if (!written.ok()) {
        m_prompter.message(this, applicationTitle(), written.failure().text(m_context.languageOffset()),
                           Prompter::Icon::Warning);
        return false;
    }
    m_currentFile = path;
    updateTitle();
    m_undo->setClean();
    m_context.desktopState().addRecentProgram(path);
    rebuildRecentMenu();
    return true;
}

void MainWindow::sendProgram()
{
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
    m_dialogs.language();
    restoreLastFocus();
}

void MainWindow::showAbout()
{
    const QString version = QString::fromLatin1(kVersionText);
    m_prompter.message(this, applicationTitle(), applicationTitle() + u'\n' + text(Msg::Version) + u' ' + version,
                       Prompter::Icon::None);
}

QString MainWindow::manualPath(bool caliperManual) const
{
    const QString base = caliperManual ? QStringLiteral("Tablovane User Manual Calipers and Data collectors ")
                                       : QStringLiteral("Tablovane User Manual PC ");
    const QDir dir(m_context.programDirectory());
    const QString chosen = dir.filePath(base + QString::number(m_context.languageOffset()) + QStringLiteral(".pdf"));
    if (QFileInfo::exists(chosen))
        return chosen;
    return dir.filePath(base + QString::number(kEnglishOffset) + QStringLiteral(".pdf"));
}

void MainWindow::openManual(bool caliperManual)
{
    const QString path = manualPath(caliperManual);
    // A missing manual is not reported.
    if (!QFileInfo::exists(path))
        return;
    // Without a PDF viewer the user is told where the file is, to open or
    // copy it some other way.
    if (!m_openDocument(QUrl::fromLocalFile(path)))
        m_prompter.message(this, applicationTitle(),
                           text(Msg::NoPdfViewer) + QStringLiteral("\n\n") + text(Msg::ManualIsFile) + u'\n'
                               + QDir::toNativeSeparators(path),
                           Prompter::Icon::Information);
}

void MainWindow::headerValueButton(int row)
{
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
        const int kind = m_dialogs.gpsKind(current < 1 ? 100 : 100 + current);
        if (kind >= 0 && kind < kGpsKindCount) {
            applyMeasureGpsKind(m_program, field, kind, text(gpsKindInfo(kind).nameStringId));
            m_gridModel->fieldChangedOutside(field);
            measureColumnChanged(field);
            recordEdit();
        }
    } else {
        ValueListRequest request;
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
