// The PC manual's table of the menus names every entry the main window's
// menus have, in every language, with the caption the program shows.
#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "gui/editor/mainwindow.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

namespace {

// A caption as the manual writes it: without the accelerator mark.
QString plain(QString caption)
{
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Every entry of the menu bar as "Menu > Submenu > Entry". The recent
// tables themselves are the user's files, not entries of the program.
void collect(QMenu *menu, const QString &path, QStringList &entries)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->objectName().startsWith(QLatin1String("mnuFileRecent_")))
            continue;
        const QString here = path + QStringLiteral(" > ") + plain(action->text());
        entries.append(here);
        if (action->menu())
            collect(action->menu(), here, entries);
    }
}

// The cells of the manual's menu table: the table whose first column holds
// the File menu's name. A cell may name a nested entry as "Menu > Entry".
QStringList menuTableCells(const QString &markdown, const QString &fileMenu)
{
    QStringList cells;
    bool inTable = false;
    bool isMenuTable = false;
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('|'))) {
            if (isMenuTable)
                break;
            inTable = false;
            continue;
        }
        QStringList row = line.split(QLatin1Char('|'));
        row = row.mid(1, row.size() - 2);
        for (QString &cell : row) {
            cell.remove(QLatin1String("**"));
            cell.remove(QLatin1Char('\\'));
            cell = cell.trimmed();
        }
        if (!inTable) {
            inTable = true;
            continue; // the header row
        }
        if (row.value(0) == fileMenu)
            isMenuTable = true;
        cells.append(row);
    }
    return isMenuTable ? cells : QStringList();
}

} // namespace

class TestManualMenus : public QObject
{
    Q_OBJECT
private slots:
    void menuTableNamesEveryEntry_data();
    void menuTableNamesEveryEntry();
};

void TestManualMenus::menuTableNamesEveryEntry_data()
{
    QTest::addColumn<Language>("language");
    for (const LanguageOption &language : kLanguages)
        if (language.language != Language::Latvian) // Latvian has the English manual and texts
            QTest::newRow(language.englishName) << language.language;
}

void TestManualMenus::menuTableNamesEveryEntry()
{
    QFETCH(Language, language);
    QTemporaryDir dir;
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    context.setLanguage(language);
    // With a recent table the list's own entries are there too.
    context.desktopState().addRecentProgram(dir.filePath(QStringLiteral("stand.prg")));
    ScriptedPrompter prompter;
    MainWindow window(context, prompter);

    QFile manual(QStringLiteral(TABLOVANE_TEST_DATA "/../../docs/manual/pc-%1.md").arg(languageOffset(language)));
    QVERIFY(manual.open(QIODevice::ReadOnly));
    const QString fileMenu = context.loadText(Msg::FileMenu);
    const QStringList cells = menuTableCells(QString::fromUtf8(manual.readAll()), fileMenu);
    QVERIFY2(!cells.isEmpty(), "the manual has a table of the menus");

    QStringList entries;
    for (QAction *action : window.menuBar()->actions())
        if (action->menu())
            collect(action->menu(), plain(action->text()), entries);
    QVERIFY(entries.size() > 20);
    QStringList missing;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QStringLiteral(" > "));
        // The entry's own caption, alone or as the end of a "Menu > Entry" cell.
        const QString caption = parts.last();
        bool found = false;
        for (const QString &cell : cells)
            found = found || cell == caption || cell.endsWith(QStringLiteral(" > ") + caption)
                    || cell.startsWith(caption + QStringLiteral(" > ")) || cell.startsWith(caption + QStringLiteral(" ("));
        if (!found)
            missing.append(entry);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the manual's menu table: ") + missing.join(QLatin1String("; "))));
}

QTEST_MAIN(TestManualMenus)
#include "tst_manualmenus.moc"
