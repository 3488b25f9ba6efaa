// The hemisphere choice: north or south, east or west.
#include "gui/map/hemispherewindow.h"

#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tablovane {

// Only reads the choice into the radio buttons; nothing is stored here, and the caller saves
// hemisphere() after the window is accepted.
HemisphereWindow::HemisphereWindow(AppContext &context, Hemisphere current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGpsSettings"));
    setWindowTitle(context.loadText(Msg::Hemisphere));
    // The context is passed in rather than captured. Each button is parented to the dialog, so it
    // is deleted with the window, and its object name lets tests find it.
    auto radio = [this](const char *name, StringId textId, AppContext &c) {
        auto *button = new QRadioButton(c.loadText(textId), this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_north = radio("optNorth", Msg::North, context);
    m_south = radio("optSouth", Msg::South, context);
    m_east = radio("optEast", Msg::East, context);
    m_west = radio("optWest", Msg::West, context);
    // Two exclusive groups keep each pair apart. In one shared group, checking East would clear
    // North.
    auto *latitude = new QButtonGroup(this);
    latitude->addButton(m_north);
    latitude->addButton(m_south);
    auto *longitude = new QButtonGroup(this);
    longitude->addButton(m_east);
    longitude->addButton(m_west);
    (current.south ? m_south : m_north)->setChecked(true);
    (current.west ? m_west : m_east)->setChecked(true);

    // The note wraps inside the fixed width set below, so a long translation grows the window's
    // height rather than its width.
    auto *explanation = new QLabel(context.loadText(Msg::HemisphereNote), this);
    explanation->setWordWrap(true);
    auto *choices = new QHBoxLayout;
    auto *northSouth = new QVBoxLayout;
    northSouth->addWidget(m_north);
    northSouth->addWidget(m_south);
    auto *eastWest = new QVBoxLayout;
    eastWest->addWidget(m_east);
    eastWest->addWidget(m_west);
    choices->addLayout(northSouth);
    choices->addLayout(eastWest);
    // The frame takes the window title's text, so the choice is labelled the same in both places.
    auto *box = new QGroupBox(context.loadText(Msg::Hemisphere), this);
    box->setLayout(choices);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(box);
    layout->addWidget(buttons);
    // Only the width is fixed; the layout decides the height from the wrapped note.
    setFixedWidth(420);
}

// Reports south and west as true when those buttons are checked. Each group always has one button
// checked from the constructor on, so the other button is the complement: North and East give
// {false, false}.
Hemisphere HemisphereWindow::hemisphere() const
{
    return Hemisphere{m_south->isChecked(), m_west->isChecked()};
}

} // namespace tablovane
