// Builds a menu bar from its table.
#include "gui/editor/menutable.h"

#include "core/app/appcontext.h"
#include "gui/editor/menutext.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace tablovane {

void buildMenuBar(QMenuBar *bar, const QList<MenuRow> &rows, const AppContext &context)
{
    // The open menus from the bar down, each with the accelerator letters
    // its level has used; the bar is level 0.
    struct Level
    {
        QMenu *menu;
        AcceleratorPicker picker;
    };
    // The stack starts with the bar's own level, whose menu is null.
    std::vector<Level> levels(1, Level{nullptr, {}});
    for (const MenuRow &row : rows) {
        Q_ASSERT(row.depth >= 0 && row.depth < int(levels.size()));
        // Trimming to depth + 1 entries leaves the row's parent at the back. For example, after a
        // depth-1 submenu the stack holds 3 levels, and a following depth-0 row cuts it back to
        // the bar.
        levels.resize(size_t(row.depth) + 1);
        Level &parent = levels.back();
        if (row.kind == MenuRow::Kind::Separator) {
            // A separator at bar level is dropped, because the bar has no menu to take it.
            if (parent.menu)
                parent.menu->addSeparator();
            continue;
        }
        const QString text = row.caption.fixedText ? QString::fromLatin1(row.caption.fixedText)
                                                   : context.loadText(row.caption.id);
        // The parent level's picker is used, so entries of the same menu get distinct letters.
        const QString caption = parent.picker.caption(text);
        if (row.kind == MenuRow::Kind::Menu) {
            QMenu *menu = parent.menu ? parent.menu->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(QLatin1String(row.name));
            // A new submenu opens a level with a fresh picker, so its entries may reuse letters
            // taken by the level above.
            levels.push_back(Level{menu, {}});
            continue;
        }
        Q_ASSERT(parent.menu);
        QAction *action = parent.menu->addAction(caption);
        action->setObjectName(QLatin1String(row.name));
        if (!row.shortcuts.isEmpty())
            action->setShortcuts(row.shortcuts);
        if (row.run)
            QObject::connect(action, &QAction::triggered, action, [run = row.run] { run(); });
    }
}

} // namespace tablovane
