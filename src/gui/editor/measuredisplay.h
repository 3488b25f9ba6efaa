// The measure display: previews one measure field at a time as the caliper
// shows it (name, value pattern, unit); ">" walks through the named fields.
#pragma once

#include "core/model/caliperprogram.h"

#include <QGroupBox>

class QLabel;

namespace tablovane {

class MeasureDisplay : public QGroupBox
{
    Q_OBJECT
public:
    MeasureDisplay(const CaliperProgram &program, const QString &title, QWidget *parent = nullptr);

    // Shows the next named field, or field 1 after the last one.
    void Label2_Click();
    // Shows field `field` as a click on one of its cells does.
    void showField(int field);
    // The page counter: the shown field's number, 0 before the first.
    int page() const { return m_page; }
    void setPage(int page);
    // Empties name, value and unit (a new program).
    void clear();

    QString nameText() const;
    QString valueText() const;
    QString unitText() const;
    QLabel *nextButton() const { return m_next; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const CaliperProgram &m_program;
    QLabel *m_name = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_unit = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_next = nullptr;
    int m_page = 0;
};

} // namespace tablovane
