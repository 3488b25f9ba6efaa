// The measure display.
#include "gui/editor/measuredisplay.h"

#include "core/common/fields.h"
#include "core/editor/previews.h"
#include "gui/editor/twips.h"

#include <QLabel>
#include <QMouseEvent>

namespace tablovane {

// The display keeps a reference to `program` and reads it again on each step, so edits to the
// program show on the next click without a reload; the program must outlive the display.
MeasureDisplay::MeasureDisplay(const CaliperProgram &program, const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_program(program)
{
    QFont large = editorFont();
    large.setPixelSize(15);
    large.setBold(true);
    // Plain text format makes a name or unit that contains markup characters show literally
    // instead of being rendered.
    auto label = [this](const char *name, const QRect &rect) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(rect);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    m_name = label("lblMeasureName", twipsRect(240, 360, 2895, 375));
    m_name->setFont(large);
    m_value = label("lblMeasureValue", twipsRect(120, 840, 2895, 375));
    m_value->setFont(large);
    m_value->setAlignment(Qt::AlignCenter);
    m_unit = label("lblUnit", twipsRect(1200, 1320, 735, 375));
    m_unit->setAlignment(Qt::AlignCenter);
    m_pageLabel = label("lblPage", twipsRect(120, 1440, 255, 255));
    m_pageLabel->setText(QStringLiteral("0"));
    m_next = label("Label2", twipsRect(2640, 1320, 375, 255));
    m_next->setText(QStringLiteral(">"));
    m_next->setAlignment(Qt::AlignCenter);
    m_next->setFrameShape(QFrame::Box);
    m_next->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the ">" label's mouse releases are caught in eventFilter
    // below.
    m_next->installEventFilter(this);
}

void MeasureDisplay::setPage(int page)
{
    m_page = page;
    m_pageLabel->setText(QString::number(page));
}

// The next field is found from the current page, so each call advances one step; the value line is
// replaced only when the field has a preview pattern, while name and unit always follow the new
// field.
void MeasureDisplay::Label2_Click()
{
    m_unit->clear();
    const int p = nextMeasurePage(m_program, m_page);
    // Fields without a pattern of their own leave the value line as it was.
    if (const std::optional<QString> value = measureValuePreview(m_program, p))
        m_value->setText(*value);
    m_unit->setText(trimSpaces(m_program.measure(p).unit));
    setPage(p);
    m_name->setText(m_program.measure(p).name);
}

void MeasureDisplay::showField(int field)
{
    // The page is set one below `field` so that the step in Label2_Click moves on to `field`
    // itself: for field 3 the page becomes 2, and the step then lands on 3.
    setPage(field - 1);
    Label2_Click();
}

// The page counter and its label keep their value, so the next ">" goes on from the same page.
void MeasureDisplay::clear()
{
    m_name->clear();
    m_value->clear();
    m_unit->clear();
}

QString MeasureDisplay::nameText() const
{
    return m_name->text();
}

QString MeasureDisplay::valueText() const
{
    return m_value->text();
}

QString MeasureDisplay::unitText() const
{
    return m_unit->text();
}

bool MeasureDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts as a click, and returning true consumes it so the label
    // does nothing more with it.
    if (watched == m_next && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label2_Click();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace tablovane
