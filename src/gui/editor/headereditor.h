// The header and lot rows of the main window (name, type, length, decimals
// and value button of rows 0 to 24) and their two display previews.
#pragma once

#include "core/model/caliperprogram.h"
#include "core/model/validation.h"

#include <QColor>
#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tablovane {

class AppContext;

class HeaderEditor : public QObject
{
    Q_OBJECT
public:
    // Builds the three row frames and the two displays on `area`, the main
    // window's editing area, bound to `program`.
    HeaderEditor(AppContext &context, CaliperProgram &program, QWidget *area);

    // Shows row r as the program holds it (boxes, type, value button and
    // its display line).
    void refreshRow(int row);
    void refreshAll();

    // Header display group 1-4 (rows 5(g-1) to 5(g-1)+4).
    void showGroup(int group);
    int shownGroup() const { return m_group; }
    void showGroupOfRow(int row);

    QLineEdit *nameBox(int row) const { return m_rows[row].name; }
    QComboBox *typeList(int row) const { return m_rows[row].type; }
    QLineEdit *lengthBox(int row) const { return m_rows[row].length; }
    QLineEdit *decimalsBox(int row) const { return m_rows[row].decimals; }
    QPushButton *valueButton(int row) const { return m_rows[row].values; }
    // Display line 0-9: 0-4 header display, 5-9 lot display.
    QString displayName(int line) const;
    QString displayFormat(int line) const;
    QGroupBox *headerDisplay() const { return m_headerDisplay; }
    QGroupBox *lotDisplay() const { return m_lotDisplay; }

    // The control a failed validation rule of a header row points at.
    QWidget *focusTarget(const ValidationFocus &focus) const;
    // The row controls in the order the Tab key walks them.
    QList<QWidget *> tabOrder() const;

    static QColor highlightColour() { return QColor(Qt::yellow); }

signals:
    // The control that the window returns the focus to after a modal window.
    void lastFocusChanged(QWidget *control);
    void valueButtonClicked(int row);
    // The user changed the program in a row; edits with the same key (typing
    // into one box) are one step for undo.
    void rowEdited(const QString &mergeKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QLineEdit *name = nullptr;
        QComboBox *type = nullptr;
        QLineEdit *length = nullptr;
        QLineEdit *decimals = nullptr;
        QPushButton *values = nullptr;
    };

    void buildFrame(QGroupBox *frame, int firstRow, int rowCount);
    void buildDisplay(QGroupBox *frame, int firstLine);
    void renderLine(int row);
    void typeChosen(int row, int typeIndex);
    int rowOf(QObject *control) const;

    AppContext &m_context;
    CaliperProgram &m_program;
    Row m_rows[kHeaderRowCount];
    QLabel *m_lineNames[10] = {};
    QLabel *m_lineFormats[10] = {};
    QGroupBox *m_headerDisplay = nullptr;
    QGroupBox *m_lotDisplay = nullptr;
    int m_group = 1;
};

} // namespace tablovane
