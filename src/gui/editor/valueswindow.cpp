// The value list window.
#include "gui/editor/valueswindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/common/fields.h"
#include "core/editor/valuelistfile.h"
#include "core/i18n/stringids.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/editor/twips.h"
#include "gui/editor/typingvalidator.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <functional>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tablovane {

namespace {

// Cell editor with the window's typing limit and the comma refused.
class ValueCellDelegate : public QStyledItemDelegate
{
public:
    // The limit is held by reference, so each new editor reads ValuesWindow's m_typingLimit at
    // that moment. A setTypingLimit call after construction therefore still takes effect.
    ValueCellDelegate(const int &limit, std::function<void()> nextLine, QObject *parent)
        : QStyledItemDelegate(parent), m_limit(limit), m_nextLine(std::move(nextLine))
    {
    }

    // Enter stores the entry and goes on to the next line, so that the next
    // entry does not overwrite this one.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The text is committed before the editor closes, so the item receives it before
                // the current line moves.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_nextLine();
                // Returning true stops the base delegate from also handling this Enter.
                return true;
            }
        }
        // Escape, Tab and other keys keep the base delegate's handling.
        return QStyledItemDelegate::eventFilter(watched, event);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        // The validator is parented to the edit and goes with it. A limit of 0 leaves the length
        // free, and the comma is refused either way.
        new TypingValidator(edit, TypingValidator::programText(m_limit));
        // The QPointer becomes null once the editor is deleted, which commitOpenEditor relies on.
        m_editor = edit;
        return edit;
    }

    // Hands the line being typed to the grid, as leaving it does. OK needs
    // this: where the window manager moves the focus only after the window
    // has closed, the line would otherwise be read without its text.
    void commitOpenEditor()
    {
        // A closed editor is hidden until it is deleted; its text was
        // either stored or thrown away (Escape) already.
        if (!m_editor || m_editor->isHidden())
            return;
        QWidget *editor = m_editor;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    const int &m_limit;
    mutable QPointer<QWidget> m_editor;
    std::function<void()> m_nextLine;
};

} // namespace

ValuesWindow::ValuesWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter)
{
    // At 15 twips per pixel, 4095 by 5295 twips rounds to 273 by 353 pixels.
    setUpEditorDialog(this, QStringLiteral("frmValues"), 4095, 5295);

    m_grid = new QTableWidget(kValueSlotCount, 1, this);
    m_grid->setObjectName(QStringLiteral("sprHlist"));
    // This gives 8, 8, 155 by 337 pixels.
    m_grid->setGeometry(twipsRect(120, 120, 2325, 5055));
    m_grid->setHorizontalHeaderLabels({context.loadText(Msg::List)});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    // All 20 lines fit the grid's height, without a scroll bar.
    const int headerHeight = 17;
    // The height left after the frame and header is split evenly between the lines, with integer
    // division. With a 1-pixel frame: (337 - 2 - 17) / 20 = 15.
    const int lineHeight = (m_grid->height() - 2 * m_grid->frameWidth() - headerHeight) / kValueSlotCount;
    m_grid->horizontalHeader()->setFixedHeight(headerHeight);
    // The minimum section size is lowered as well, so the style's default minimum cannot keep the
    // lines taller than the computed height.
    m_grid->verticalHeader()->setMinimumSectionSize(lineHeight);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(lineHeight);
    m_grid->verticalHeader()->setSectionsClickable(false);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any trigger, including a click or plain typing, opens the line's editor at once.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto *delegate = new ValueCellDelegate(m_typingLimit, [this] { moveToNextLine(); }, m_grid);
    m_grid->setItemDelegate(delegate);
    // The delegate's class is local to this file, so accept reaches it through this stored call.
    m_commitOpenLine = [delegate] { delegate->commitOpenEditor(); };
    // The window watches the grid's own key presses; an open editor's keys go to the delegate
    // instead.
    m_grid->installEventFilter(this);
    // Every line gets an item up front, so item(i, 0) is never null in setList, lineTexts,
    // setLineText and editedList.
    for (int i = 0; i < kValueSlotCount; ++i)
        m_grid->setItem(i, 0, new QTableWidgetItem());

    // The buttons stand at 2520 twips, 1455 wide; a longer translated
    // caption widens them to the left and the grid gives way.
    const QFontMetrics metrics(font());
    // twips(1455) is 97 pixels. Each caption needs its text width plus 16 pixels of margin.
    int buttonWidth = twips(1455);
    for (StringId id : {Msg::Ok, Msg::Cancel, Msg::LoadList, Msg::SaveList})
        buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(context.loadText(id)) + 16);
    // The right edge stays at twips(3975) = 265. With the default width of 97 the buttons start at
    // 168, and a wider caption moves the left edge further left.
    const int buttonLeft = twips(2520 + 1455) - buttonWidth;
    auto button = [&](const char *name, StringId id, int top) {
        auto *b = new QPushButton(m_context.loadText(id), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(buttonLeft, twips(top), buttonWidth, twips(495));
        // A button that takes the focus does not become the dialog's default, so Enter is not sent
        // to it.
        b->setAutoDefault(false);
        return b;
    };
    m_ok = button("cmdOK", Msg::Ok, 120);
    m_cancel = button("cmdCancel", Msg::Cancel, 720);
    m_load = button("cmdLoad", Msg::LoadList, 4080);
    m_save = button("cmdSave", Msg::SaveList, 4680);
    // The grid ends twips(75) = 5 pixels before the buttons and never grows. With the defaults,
    // 168 - 5 - 8 = 155, which is its designed width.
    m_grid->setFixedWidth(std::min(m_grid->width(), buttonLeft - twips(75) - m_grid->x()));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_load, &QPushButton::clicked, this, &ValuesWindow::loadList);
    connect(m_save, &QPushButton::clicked, this, &ValuesWindow::saveList);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuFile"));
    QAction *load = m_menu->addAction(context.loadText(Msg::LoadList));
    load->setObjectName(QStringLiteral("mnuFileLoad"));
    QAction *save = m_menu->addAction(context.loadText(Msg::SaveList));
    save->setObjectName(QStringLiteral("mnuFileSave"));
    connect(load, &QAction::triggered, this, &ValuesWindow::loadList);
    connect(save, &QAction::triggered, this, &ValuesWindow::saveList);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's position is in viewport coordinates, so it is mapped from the viewport to
    // place the menu.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void ValuesWindow::accept()
{
    // A line still being typed is stored first, so editedList in edit() sees its text.
    m_commitOpenLine();
    QDialog::accept();
}

void ValuesWindow::moveToNextLine()
{
    const int line = m_grid->currentRow();
    // On the last line, Enter leaves the current cell where it is.
    if (line + 1 < kValueSlotCount)
        m_grid->setCurrentCell(line + 1, 0);
}

bool ValuesWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the grid itself only while no line is being edited.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter with no line open moves down, just as the delegate does after committing an
            // entry.
            moveToNextLine();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ValuesWindow::setTypingLimit(int characters)
{
    // The delegate reads this value through its reference when the next editor opens.
    m_typingLimit = characters;
}

void ValuesWindow::setList(const ValueList &list)
{
    for (int i = 0; i < kValueSlotCount; ++i)
        m_grid->item(i, 0)->setText(trimSpaces(list[i]));
}

QStringList ValuesWindow::lineTexts() const
{
    QStringList texts;
    for (int i = 0; i < kValueSlotCount; ++i)
        texts.append(m_grid->item(i, 0)->text());
    return texts;
}

void ValuesWindow::setLineText(int line, const QString &text)
{
    // Lines count from 1; a line outside 1 to kValueSlotCount is ignored.
    if (line >= 1 && line <= kValueSlotCount)
        m_grid->item(line - 1, 0)->setText(text);
}

ValueList ValuesWindow::editedList() const
{
    ValueList list{};
    for (int i = 0; i < kValueSlotCount; ++i) {
        const QString text = trimSpaces(cleanProgramText(m_grid->item(i, 0)->text()));
        // A line that is empty after cleaning and trimming becomes an empty slot; any other line
        // goes through slotText.
        list[i] = text.isEmpty() ? QString() : slotText(text);
    }
    return list;
}

void ValuesWindow::loadList()
{
    const QString path =
        chooseOpenFile(m_context, m_prompter, this, m_context.loadText(Msg::LoadList), filekind::valueList());
    // An empty path means the file dialog was cancelled, so the grid stays unchanged.
    if (path.isEmpty())
        return;
    const Result<QStringList> read = readValueListFile(path, m_context.language());
    // A read failure is reported in the language of the context, and the grid keeps its lines.
    if (!read) {
        m_prompter.message(this, applicationTitle(), read.failure().text(m_context.language()),
                           Prompter::Icon::Warning);
        return;
    }
    // A comma or a line break would end up as a field or line separator in
    // the program file, so they are dropped from loaded entries.
    int line = 0;
    const QStringList &entries = read.value();
    // Entries beyond kValueSlotCount are ignored.
    for (; line < kValueSlotCount && line < entries.size(); ++line)
        m_grid->item(line, 0)->setText(cleanProgramText(entries[line]));
    for (; line < kValueSlotCount; ++line)
        m_grid->item(line, 0)->setText(QStringLiteral(" "));
}

void ValuesWindow::saveList()
{
    const QString path =
        chooseSaveFile(m_context, m_prompter, this, m_context.loadText(Msg::SaveList), filekind::valueList());
    if (path.isEmpty())
        return;
    // The file gets the grid's raw line texts, not the cleaned and trimmed ones that editedList
    // returns.
    const Result<void> saved = writeValueListFile(path, lineTexts(), m_context.language());
    if (!saved)
        m_prompter.message(this, applicationTitle(), saved.failure().text(m_context.language()),
                           Prompter::Icon::Warning);
}

std::optional<ValueList> ValuesWindow::edit(AppContext &context, Prompter &prompter, QWidget *parent,
                                            const ValueListRequest &request)
{
    ValuesWindow window(context, prompter, parent);
    window.setTypingLimit(request.typingLimit);
    window.SetLindex(request.listNumber);
    window.setWindowTitle(request.title);
    window.setList(request.list);
    // Cancel or closing the window gives no list; editedList is built only after OK.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.editedList();
}

} // namespace tablovane
