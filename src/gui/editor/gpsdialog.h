// frmGpsData: picks the kind of GPS data (UTC time, latitude ... date) of a
// GPS header row or measure field.
#pragma once

#include "core/model/caliperprogram.h"

#include <QDialog>

class QRadioButton;
class QPushButton;

namespace tablovane {

class AppContext;

class GpsDialog : public QDialog
{
    Q_OBJECT
public:
    // `dialogValue` tells the caller: a header or lot row 0 to 24, whose
    // current kind is taken from the row's stored kind; or 100 plus the
    // current kind of a measure field (100 when it has none).
    GpsDialog(AppContext &context, const CaliperProgram &program, int dialogValue, QWidget *parent = nullptr);

    // Shows the dialog modal; the chosen kind 0-6, or -1 when it was
    // cancelled or closed with no option selected.
    static int choose(AppContext &context, const CaliperProgram &program, int dialogValue, QWidget *parent);

    // The kind the dialog hands back: set by selecting an option, -1 by Cancel.
    int chosenKind() const { return m_value; }

    QRadioButton *option(int kind) const { return m_options[kind]; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void takeSelection();

    QRadioButton *m_options[kGpsKindCount] = {};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    int m_value = -1;
};

} // namespace tablovane
