// The GPS data kind window.
#include "gui/editor/gpsdialog.h"

#include "core/app/appcontext.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"
#include "gui/editor/twips.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace tablovane {

GpsDialog::GpsDialog(AppContext &context, const CaliperProgram &program, int dialogValue, QWidget *parent)
    : QDialog(parent)
{
    setUpEditorDialog(this, QStringLiteral("frmGpsData"), 4245, 2865);
    setWindowTitle(context.loadText(Msg::GpsData));

    auto *frame = new QGroupBox(this);
    frame->setGeometry(twipsRect(120, 0, 2415, 2775));
    auto *group = new QButtonGroup(this);
    // Each option's id in the group is its kind number k, so idToggled reports the kind directly.
    for (int k = 0; k < kGpsKindCount; ++k) {
        auto *option = new QRadioButton(context.loadText(gpsKindInfo(k).nameStringId), frame);
        option->setObjectName(QStringLiteral("Option1_%1").arg(k));
        option->setGeometry(twipsRect(120, 240 + 360 * k, 2175, 255));
        group->addButton(option, k);
        m_options[k] = option;
    }
    // Unchecking toggles are ignored, so m_value follows the option that becomes checked.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_value = id;
    });

    // Fixed English captions, as on the caliper's own GPS screens.
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setGeometry(twipsRect(2640, 120, 1455, 495));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setGeometry(twipsRect(2640, 720, 1455, 495));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // OK reads the checked option again before accepting, so m_value holds exactly what is
        // shown.
        takeSelection();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &GpsDialog::reject);

    // 0 to 24 read the row's stored kind, 25 to 99 preselect nothing, and 100 or more preselect
    // the value less 100 (102 gives kind 2).
    int preselected = -1;
    if (dialogValue >= 0 && dialogValue < 100) {
        if (dialogValue < kHeaderRowCount) {
            const QString &tag = program.headers[dialogValue].gpsKind;
            // A blank tag or a number of -1 or below leaves the dialog with no option checked.
            if (!isBlank(tag) && readNumber(tag) > -1)
                preselected = int(readWholeNumber(tag));
        }
    } else if (dialogValue >= 100) {
        preselected = dialogValue - 100;
    }
    // The range check keeps an out-of-range stored kind from indexing past m_options.
    if (preselected >= 0 && preselected < kGpsKindCount)
        m_options[preselected]->setChecked(true);
}

void GpsDialog::takeSelection()
{
    // Stays -1 when no option is checked.
    m_value = -1;
    for (int k = 0; k < kGpsKindCount; ++k)
        if (m_options[k]->isChecked())
            m_value = k;
}

void GpsDialog::reject()
{
    // Cancel hands back -1 even when an option was toggled before it.
    m_value = -1;
    QDialog::reject();
}

void GpsDialog::closeEvent(QCloseEvent *event)
{
    // Closing by the title bar counts as OK.
    takeSelection();
    // The close event is accepted and the dialog finishes as Accepted, so a checked option is
    // returned just as OK would return it.
    event->accept();
    done(Accepted);
}

int GpsDialog::choose(AppContext &context, const CaliperProgram &program, int dialogValue, QWidget *parent)
{
    GpsDialog dialog(context, program, dialogValue, parent);
    // The exec result is ignored; the chosen kind alone tells the caller whether the dialog was
    // cancelled.
    dialog.exec();
    return dialog.chosenKind();
}

} // namespace tablovane
