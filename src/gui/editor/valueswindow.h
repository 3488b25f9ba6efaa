// frmValues: edits one value list of a header row or measure field, and
// loads and saves lists as .lst files.
#pragma once

#include "core/model/caliperprogram.h"

#include <QDialog>
#include <functional>
#include <optional>

class QMenu;
class QPushButton;
class QTableWidget;

namespace tablovane {

class AppContext;
class Prompter;

// What the caller hands to the window.
struct ValueListRequest
{
    int listNumber = 1;  // 1-25 header rows (row + 1), 26-55 measure fields (field + 25)
    QString title;       // the field's name
    ValueList list{};
    int typingLimit = kValueSlotWidth; // 10 for header rows, 8 for measure fields
};

class ValuesWindow : public QDialog
{
    Q_OBJECT
public:
    ValuesWindow(AppContext &context, Prompter &prompter, QWidget *parent = nullptr);

    // Shows the window modal for `request`; the edited list after OK,
    // nothing after Cancel.
    static std::optional<ValueList> edit(AppContext &context, Prompter &prompter, QWidget *parent,
                                         const ValueListRequest &request);

    void setTypingLimit(int characters);
    void SetLindex(int listNumber) { m_listNumber = listNumber; }
    int listNumber() const { return m_listNumber; }
    // Puts the slots, trimmed of blanks, on grid lines 1 to 20.
    void setList(const ValueList &list);
    // The texts of grid lines 1 to 20, as they stand.
    QStringList lineTexts() const;
    void setLineText(int line, const QString &text); // line 1-20
    // What OK stores: each line trimmed and cut to 10 characters, in its slot.
    ValueList editedList() const;

    // The Load list and Save list commands (buttons and pop-up menu).
    void loadList();
    void saveList();

    QTableWidget *grid() const { return m_grid; }
    QMenu *popupMenu() const { return m_menu; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *loadButton() const { return m_load; }
    QPushButton *saveButton() const { return m_save; }

public slots:
    // OK: a line still being typed counts, as if Enter had ended it.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveToNextLine();
    AppContext &m_context;
    Prompter &m_prompter;
    QTableWidget *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_save = nullptr;
    int m_listNumber = 1;
    int m_typingLimit = kValueSlotWidth;
    std::function<void()> m_commitOpenLine; // the grid's line being typed, handed to the grid
};

} // namespace tablovane
