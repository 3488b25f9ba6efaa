// Painting and editing the measure grid's cells.
#include "gui/editor/measuregriddelegate.h"

#include "gui/editor/measuregridmodel.h"
#include "gui/editor/typingvalidator.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace tablovane {

namespace {

// Set on a type drop-down when the user picked an entry: only a pick
// changes the type, leaving the list does not.
constexpr const char *kPickedProperty = "picked";
// The field number of a type drop-down, and the drop-down of its list.
constexpr const char *kFieldProperty = "field";
constexpr const char *kComboProperty = "typeCombo";

} // namespace

MeasureGridDelegate::MeasureGridDelegate(const MeasureGridModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void MeasureGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const MeasureLine line = MeasureGridModel::lineOf(index);
    if (line != MeasureLine::Type && line != MeasureLine::List) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const int field = MeasureGridModel::fieldOf(index);
    painter->save();
    const bool marked = index.data(Qt::BackgroundRole).value<QColor>() == MeasureGridModel::faultCell();
    painter->fillRect(option.rect, marked ? MeasureGridModel::faultCell() : MeasureGridModel::openCell());
    if (line == MeasureLine::Type) {
        QStyleOptionComboBox box;
        box.initFrom(widget);
        box.rect = option.rect.adjusted(1, 1, -1, -1);
        box.state = QStyle::State_Enabled | (option.state & QStyle::State_HasFocus);
        box.currentText = index.data(Qt::DisplayRole).toString();
        box.editable = false;
        box.frame = true;
        box.palette.setColor(QPalette::Button, marked ? MeasureGridModel::faultCell() : MeasureGridModel::openCell());
        box.palette.setColor(QPalette::ButtonText, Qt::black);
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
    } else {
        QStyleOptionButton button;
        button.initFrom(widget);
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = m_model.listCaption(field);
        const bool locked = m_model.isLocked(field, MeasureLine::List);
        button.state = locked ? QStyle::State_None : (QStyle::State_Enabled | QStyle::State_Raised);
        button.palette.setColor(QPalette::Button, marked ? MeasureGridModel::faultCell() : m_model.listColour(field));
        button.palette.setColor(QPalette::ButtonText, Qt::black);
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QWidget *MeasureGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    const MeasureLine line = MeasureGridModel::lineOf(index);
    if (line == MeasureLine::List)
        return nullptr;
    if (line == MeasureLine::Type) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("typeList"));
        for (int t = 0; t < kMeasureTypeCount; ++t)
            combo->addItem(measureTypeName(t));
        // The list drops below the cell (above it near the screen's foot),
        // 16 entries high. Styles that lay the list over the box instead,
        // with the current entry on the box, make it as tall as the screen
        // and put another type under the pointer, where a second click on
        // the cell would pick it.
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        combo->setMaxVisibleItems(16);
        combo->setProperty(kFieldProperty, MeasureGridModel::fieldOf(index));
        // The wheel over the open cell does not change the type (see eventFilter).
        combo->setFocusPolicy(Qt::StrongFocus);
        combo->view()->setProperty(kComboProperty, QVariant::fromValue<QObject *>(combo));
        combo->view()->installEventFilter(const_cast<MeasureGridDelegate *>(this));
        if (m_editorFilter)
            combo->installEventFilter(m_editorFilter);
        connect(combo, &QComboBox::activated, this, [this, combo](int) {
            combo->setProperty(kPickedProperty, true);
            auto *self = const_cast<MeasureGridDelegate *>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        if (m_openList) {
            m_openList = false;
            QTimer::singleShot(0, combo, &QComboBox::showPopup);
        }
        return combo;
    }
    const int field = MeasureGridModel::fieldOf(index);
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (m_editorFilter)
        edit->installEventFilter(m_editorFilter);
    new TypingValidator(edit, {m_model.typingLimit(field, line), false, m_model.refusedCharacters(line)});
    return edit;
}

void MeasureGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentIndex(index.data(MeasureGridModel::TypeIndexRole).toInt());
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void MeasureGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->property(kPickedProperty).toBool()) {
            combo->setProperty(kPickedProperty, false);
            model->setData(index, combo->currentIndex(), Qt::EditRole);
        }
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

bool MeasureGridDelegate::eventFilter(QObject *watched, QEvent *event)
{
    QComboBox *combo = qobject_cast<QComboBox *>(watched);
    // The open list of a type drop-down is watched for Backspace only: it is
    // not an editor of the grid, and the editors' own handling (Escape,
    // Enter, leaving) must not treat it as one.
    const bool openList = !combo && watched->property(kComboProperty).isValid();
    if (openList)
        combo = qobject_cast<QComboBox *>(watched->property(kComboProperty).value<QObject *>());
    if (combo) {
        if (event->type() == QEvent::Wheel && watched == combo && !combo->view()->isVisible()) {
            // Only a real pick changes the type.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
            // Backspace empties the field also while the list is open.
            const int field = combo->property(kFieldProperty).toInt();
            combo->hidePopup();
            emit closeEditor(combo, QAbstractItemDelegate::NoHint);
            emit clearFieldRequested(field);
            return true;
        }
    }
    if (openList)
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

void MeasureGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

} // namespace tablovane
