// frmCubic: the cubing coefficient table, one coefficient per diameter
// class (rows "10" to "70" cm) and form of cubing (columns 1 to 6), kept in
// cubic.val. Its owner keeps it alive between showings after "Ok" so that
// unsaved edits survive a cancelled cubing.
#pragma once

#include "core/calc/cubingcoefficients.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tablovane {

class AppContext;
class Prompter;

class CubingTableWindow : public QDialog
{
    Q_OBJECT
public:
    CubingTableWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);

    // Fills the grid from cubic.val in the writable folder, which starts as
    // a copy of the shipped table. "Error al abrir archivo!" when the file
    // cannot be read; the grid keeps what was read.
    void loadCoefficientFile();

    // Shows the window modally. Returns the CubicAccepted value of this
    // showing: -1 when it was left with "Ok", 0 otherwise ("Atras", the
    // window's close button, Escape).
    qint16 ask();

    // The grid's coefficient texts as shown.
    CubingCoefficients coefficients() const;
    QString coefficientText(int diameterClass, int form) const;
    // Puts a value into a coefficient cell as if it had been typed; false
    // (cell unchanged) when it is not a number from 0 to 9999.99.
    bool setCoefficientText(int diameterClass, int form, const QString &text);

    QTableWidget *grid() const { return m_grid; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *saveButton() const { return m_save; }

    // The buttons' commands.
    void goBack(); // "Atras"
    void acceptTable(); // "Ok"
    void saveTable(); // "Guardar"

    // The cell text for a typed value: the number with two decimals in the
    // user's locale, "" for an empty entry; empty optional when refused.
    static std::optional<QString> coefficientCellText(const QString &typed);

private:
    QString coefficientFile() const;

    AppContext &m_context;
    Prompter &m_prompter;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_save = nullptr;
    qint16 m_accepted = 0;
};

} // namespace tablovane
