// Header and lot rows and their displays.
#include "gui/editor/headereditor.h"

#include "core/app/appcontext.h"
#include "core/common/fields.h"
#include "core/editor/previews.h"
#include "core/i18n/stringids.h"
#include "gui/editor/captionfit.h"
#include "gui/editor/twips.h"
#include "gui/editor/typingvalidator.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace tablovane {

namespace {

constexpr int kRowTops[10] = {480, 720, 960, 1200, 1440, 1800, 2040, 2280, 2520, 2760};
constexpr int kRowHeight = 240;
// Set on a box that got the focus from a mouse click, until that click arrives.
constexpr const char *kSelectOnClick = "selectOnClick";

} // namespace

HeaderEditor::HeaderEditor(AppContext &context, CaliperProgram &program, QWidget *area)
    : QObject(area), m_context(context), m_program(program)
{
    const QString batch = context.loadText(Msg::BatchFields);
    auto frame = [area](const char *name, const QString &title, const QRect &rect) {
        auto *box = new QGroupBox(title, area);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(rect);
        return box;
    };
    // The header frames end where the lot frame begins (3120 rather than 3135
    // twips high, so that they do not overlap it).
    buildFrame(frame("fraHeader1", batch + QStringLiteral(" 1 && 2"), twipsRect(0, 600, 4695, 3120)), 0, 10);
    buildFrame(frame("fraHeader2", batch + QStringLiteral(" 3 && 4"), twipsRect(4800, 600, 4695, 3120)), 10, 10);
    m_headerDisplay = frame("fraHeaderDisplay", QString(), twipsRect(9600, 600, 3615, 1845));
    buildDisplay(m_headerDisplay, 0);
    buildFrame(frame("fraLot", context.loadText(Msg::LotFields), twipsRect(0, 3720, 4695, 1815)), kFirstLotRow, 5);
    m_lotDisplay = frame("fraLotDisplay", context.loadText(Msg::LotDisplay), twipsRect(4800, 3720, 4695, 1845));
    buildDisplay(m_lotDisplay, 5);
    showGroup(1);
}

void HeaderEditor::buildFrame(QGroupBox *frame, int firstRow, int rowCount)
{
    // Column titles. The length title ends over the right edge of its box
    // and may reach left over the type list, so that a long translation
    // does not run into the decimals title; that one may use the value
    // button column, which has no title.
    const struct { StringId id; int left; int width; Qt::Alignment align; } titles[] = {
        {Msg::FieldName, 120, 1215, Qt::AlignLeft}, {Msg::FieldType, 1440, 540, Qt::AlignLeft},
        {Msg::FieldLength, 1980, 915, Qt::AlignRight}, {Msg::FieldDecimals, 3000, 1600, Qt::AlignLeft}};
    for (const auto &t : titles) {
        auto *title = new QLabel(m_context.loadText(t.id), frame);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(t.align | Qt::AlignVCenter);
        title->setGeometry(twipsRect(t.left, 240, t.width, kRowHeight));
    }
    for (int i = 0; i < rowCount; ++i) {
        const int r = firstRow + i;
        const int top = kRowTops[i];
        Row &row = m_rows[r];

        row.name = new QLineEdit(frame);
        row.name->setObjectName(QStringLiteral("txtHeader_%1").arg(r));
        row.name->setGeometry(twipsRect(120, top, 1215, kRowHeight));
        new TypingValidator(row.name, TypingValidator::programText(kValueSlotWidth));

        row.type = new QComboBox(frame);
        row.type->setObjectName(QStringLiteral("cboHType_%1").arg(r));
        row.type->setGeometry(twipsRect(1440, top, 900, kRowHeight));
        for (int t = 0; t < headerTypeCount(r); ++t)
            row.type->addItem(headerTypeName(r, t));
        row.type->setCurrentIndex(-1);
        // The wheel does not take the focus; over a list without the focus
        // it changes nothing (see eventFilter).
        row.type->setFocusPolicy(Qt::StrongFocus);

        row.length = new QLineEdit(frame);
        row.length->setObjectName(QStringLiteral("txtHlen_%1").arg(r));
        row.length->setGeometry(twipsRect(2400, top, 495, kRowHeight));
        new TypingValidator(row.length, TypingValidator::digits(2));

        row.decimals = new QLineEdit(frame);
        row.decimals->setObjectName(QStringLiteral("txtHdes_%1").arg(r));
        row.decimals->setGeometry(twipsRect(3000, top, 375, kRowHeight));
        new TypingValidator(row.decimals, TypingValidator::digits());

        row.values = new QPushButton(m_context.loadText(Msg::Values), frame);
        row.values->setObjectName(QStringLiteral("cmdValues_%1").arg(r));
        // From the decimals box to the frame's edge, in the lot rows as in
        // the header rows, for the longer translations of "Gps-data".
        row.values->setGeometry(twipsRect(3405, top, 1260, kRowHeight));
        row.values->setAutoDefault(false);

        for (QWidget *w : {static_cast<QWidget *>(row.name), static_cast<QWidget *>(row.type),
                           static_cast<QWidget *>(row.length), static_cast<QWidget *>(row.decimals)})
            w->installEventFilter(this);

        connect(row.name, &QLineEdit::textChanged, this, [this, r](const QString &text) {
            m_program.headers[r].name = cleanProgramText(text);
            renderLine(r);
            emit rowEdited(QStringLiteral("name%1").arg(r));
        });
        connect(row.length, &QLineEdit::textChanged, this, [this, r](const QString &text) {
            m_program.headers[r].length = text;
            emit lastFocusChanged(m_rows[r].length);
            renderLine(r);
            emit rowEdited(QStringLiteral("length%1").arg(r));
        });
        connect(row.decimals, &QLineEdit::textChanged, this, [this, r](const QString &text) {
            m_program.headers[r].decimals = text;
            emit lastFocusChanged(m_rows[r].decimals);
            showGroupOfRow(r);
            renderLine(r);
            emit rowEdited(QStringLiteral("decimals%1").arg(r));
        });
        connect(row.type, &QComboBox::activated, this, [this, r](int index) { typeChosen(r, index); });
        connect(row.values, &QPushButton::clicked, this, [this, r] { emit valueButtonClicked(r); });
    }
}

void HeaderEditor::buildDisplay(QGroupBox *frame, int firstLine)
{
    constexpr int kTops[5] = {480, 720, 960, 1200, 1440};
    for (int i = 0; i < 5; ++i) {
        const int line = firstLine + i;
        auto *name = new QLabel(frame);
        name->setObjectName(QStringLiteral("lblMname_%1").arg(line));
        name->setTextFormat(Qt::PlainText);
        // Up to the format label, wide enough for the GPS kind names.
        name->setGeometry(twipsRect(120, kTops[i], 1770, kRowHeight));
        auto *format = new QLabel(frame);
        format->setObjectName(QStringLiteral("lblHformat_%1").arg(line));
        format->setTextFormat(Qt::PlainText);
        format->setGeometry(twipsRect(1920, kTops[i], 1215, kRowHeight));
        m_lineNames[line] = name;
        m_lineFormats[line] = format;
    }
}

void HeaderEditor::typeChosen(int row, int typeIndex)
{
    emit lastFocusChanged(m_rows[row].type);
    chooseHeaderType(m_program, row, typeIndex);
    refreshRow(row);
    emit rowEdited(QString());
}

void HeaderEditor::showGroup(int group)
{
    m_group = group;
    m_headerDisplay->setTitle(m_context.loadText(Msg::BatchDisplay) + u' ' + QString::number(group));
    for (int r = 5 * (group - 1); r < 5 * group; ++r)
        renderLine(r);
}

void HeaderEditor::showGroupOfRow(int row)
{
    if (!isLotRow(row))
        showGroup(row / 5 + 1);
}

void HeaderEditor::renderLine(int row)
{
    if (!isLotRow(row) && row / 5 + 1 != m_group)
        return;
    const int line = row % 5 + (isLotRow(row) ? 5 : 0);
    m_lineNames[line]->setText(m_program.headers[row].name);
    m_lineFormats[line]->setText(FormatHeader(m_program, row));
}

void HeaderEditor::refreshRow(int row)
{
    const HeaderField &h = m_program.headers[row];
    Row &w = m_rows[row];
    {
        const QSignalBlocker b1(w.name), b2(w.length), b3(w.decimals), b4(w.type);
        if (w.name->text() != h.name) {
            w.name->setText(h.name);
            w.name->setCursorPosition(0); // a long GPS kind name shows its beginning
        }
        if (w.length->text() != h.length)
            w.length->setText(h.length);
        if (w.decimals->text() != h.decimals)
            w.decimals->setText(h.decimals);
        w.type->setCurrentIndex(h.type);
    }
    const bool gps = headerBoxesReadOnly(m_program, row);
    w.name->setEnabled(!gps);
    w.length->setEnabled(!gps);
    w.decimals->setEnabled(!gps);
    w.values->setText(m_context.loadText(gps ? Msg::GpsData : Msg::Values));
    fitButtonCaption(w.values);
    QPalette palette = w.values->parentWidget()->palette();
    if (firstSlotFilled(m_program.headerList(row)))
        palette.setColor(QPalette::Button, highlightColour());
    w.values->setPalette(palette);
    renderLine(row);
}

void HeaderEditor::refreshAll()
{
    for (int r = 0; r < kHeaderRowCount; ++r)
        refreshRow(r);
}

QString HeaderEditor::displayName(int line) const
{
    return m_lineNames[line]->text();
}

QString HeaderEditor::displayFormat(int line) const
{
    return m_lineFormats[line]->text();
}

int HeaderEditor::rowOf(QObject *control) const
{
    for (int r = 0; r < kHeaderRowCount; ++r) {
        const Row &w = m_rows[r];
        if (control == w.name || control == w.type || control == w.length || control == w.decimals ||
            control == w.values)
            return r;
    }
    return -1;
}

bool HeaderEditor::eventFilter(QObject *watched, QEvent *event)
{
    const int r = rowOf(watched);
    if (r < 0)
        return QObject::eventFilter(watched, event);
    Row &w = m_rows[r];
    if (event->type() == QEvent::Wheel && watched == w.type && !w.type->hasFocus()) {
        // One notch over a list the user is not working in would choose a
        // type (and empty the row's list) without a word.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        // A click into a box selects its text as Tab does: the click itself
        // (which would place the cursor) is taken by the filter below.
        const bool byMouse = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        if (watched == w.name) {
            emit lastFocusChanged(w.name);
            w.name->selectAll();
            showGroupOfRow(r);
        } else if (watched == w.type) {
            showGroupOfRow(r);
        } else if (watched == w.length) {
            w.length->selectAll();
            showGroupOfRow(r);
        } else if (watched == w.decimals) {
            w.decimals->selectAll();
        }
        if (byMouse && watched != w.type)
            watched->setProperty(kSelectOnClick, true);
    } else if (event->type() == QEvent::MouseButtonPress && watched->property(kSelectOnClick).toBool()) {
        watched->setProperty(kSelectOnClick, false);
        return true;
    } else if (event->type() == QEvent::FocusOut) {
        watched->setProperty(kSelectOnClick, false);
    } else if (event->type() == QEvent::KeyPress && watched == w.type &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        // Backspace on the type list empties the row.
        emit lastFocusChanged(w.type);
        clearHeaderRow(m_program, r);
        refreshRow(r);
        emit rowEdited(QString());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWidget *HeaderEditor::focusTarget(const ValidationFocus &focus) const
{
    if (focus.row < 0 || focus.row >= kHeaderRowCount)
        return nullptr;
    const Row &w = m_rows[focus.row];
    QWidget *target = nullptr;
    switch (focus.target) {
    case ValidationFocus::Target::HeaderType: target = w.type; break;
    case ValidationFocus::Target::HeaderValues: target = w.values; break;
    case ValidationFocus::Target::HeaderLength: target = w.length; break;
    case ValidationFocus::Target::HeaderDecimals: target = w.decimals; break;
    default: return nullptr;
    }
    // The boxes of a GPS row take their values from the GPS kind; the value
    // button, which chooses the kind, takes the focus in their place.
    if (!target->isEnabled())
        target = w.values;
    return target;
}

QList<QWidget *> HeaderEditor::tabOrder() const
{
    QList<QWidget *> order;
    for (const Row &w : m_rows)
        order << w.name << w.type << w.length << w.decimals << w.values;
    return order;
}

} // namespace tablovane
