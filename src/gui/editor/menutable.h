// A menu bar declared as one table: each row names an entry (its object
// name, caption, shortcuts and command), a submenu or a separator, nested
// by depth under the menu above it.
#pragma once

#include "core/i18n/stringids.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QMenuBar;

namespace tablovane {

class AppContext;

// A caption: a string of the table, or a fixed text that is the same in
// every language.
struct MenuCaption
{
    MenuCaption(StringId stringId) : id(stringId) {}
    MenuCaption(const char *fixed) : fixedText(fixed) {}

    StringId id = StringId::None;
    const char *fixedText = nullptr;
};

struct MenuRow
{
    enum class Kind { Menu, Entry, Separator };

    Kind kind;
    // 0: a menu of the bar; 1: an entry or submenu of it; 2: an entry of a submenu.
    int depth;
    const char *name = nullptr; // the object name
    MenuCaption caption = 0;
    QList<QKeySequence> shortcuts = {};
    // What the entry does; an entry without one is only shown.
    std::function<void()> run = {};
};

// Fills `bar` from `rows`, which start at depth 0 and go at most one level
// deeper from row to row. Each menu level gets its own accelerator letters.
// The menus and entries are found again by their object names.
void buildMenuBar(QMenuBar *bar, const QList<MenuRow> &rows, const AppContext &context);

} // namespace tablovane
