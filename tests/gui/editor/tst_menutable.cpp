// Menus built from their table: nesting by depth, accelerator letters per
// menu level, captions from the string table or fixed, shortcuts and
// commands.
#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "gui/editor/menutable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

class TestMenuTable : public QObject
{
    Q_OBJECT
private slots:
    void buildsTheTable();
};

void TestMenuTable::buildsTheTable()
{
    QTemporaryDir dir;
    AppContext context(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))), dir.path(), dir.path());
    context.setLanguage(Language::German); // German
    QStringList ran;
    using K = MenuRow::Kind;
    const QList<MenuRow> rows{
        {K::Menu, 0, "first", Msg::FileMenu},
        {K::Entry, 1, "save", Msg::SaveTable, {QKeySequence::Save}, [&] { ran << QStringLiteral("save"); }},
        {K::Menu, 1, "later", "Later"}, // filled while the program runs
        {K::Separator, 1},
        {K::Menu, 1, "sub", "Settings"},
        {K::Entry, 2, "one", "Sort", {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3)},
         [&] { ran << QStringLiteral("one"); }},
        {K::Entry, 2, "two", "Sort again"},
        {K::Entry, 1, "after", "Stop", {}, [&] { ran << QStringLiteral("after"); }},
        {K::Menu, 0, "second", "Datei"},
        {K::Entry, 1, "plain", "Stop"},
    };
    QMenuBar bar;
    buildMenuBar(&bar, rows, context);

    // The bar's menus, in order; the second menu's caption begins with the
    // letter the first took, so it gets the next free one.
    const QList<QAction *> menus = bar.actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu()->objectName(), QStringLiteral("first"));
    QCOMPARE(menus[0]->text(), QStringLiteral("&Datei"));
    QCOMPARE(menus[1]->menu()->objectName(), QStringLiteral("second"));
    QCOMPARE(menus[1]->text(), QStringLiteral("D&atei"));

    // The first menu's own level: the submenu and the entry after it are
    // its children again; each level picks its letters anew.
    const QList<QAction *> first = menus[0]->menu()->actions();
    QCOMPARE(first.size(), 5);
    QCOMPARE(first[0]->objectName(), QStringLiteral("save"));
    QCOMPARE(first[0]->text(), QStringLiteral("&Tabelle speichern"));
    QCOMPARE(first[0]->shortcut(), QKeySequence(QKeySequence::Save));
    QVERIFY(first[1]->menu());
    QCOMPARE(first[1]->menu()->objectName(), QStringLiteral("later"));
    QVERIFY(first[1]->menu()->actions().isEmpty());
    QVERIFY(first[2]->isSeparator());
    QCOMPARE(first[3]->menu()->objectName(), QStringLiteral("sub"));
    QCOMPARE(first[3]->text(), QStringLiteral("&Settings"));
    QCOMPARE(first[4]->objectName(), QStringLiteral("after"));
    QCOMPARE(first[4]->text(), QStringLiteral("St&op"));

    const QList<QAction *> sub = first[3]->menu()->actions();
    QCOMPARE(sub.size(), 2);
    QCOMPARE(sub[0]->text(), QStringLiteral("&Sort"));
    QCOMPARE(sub[0]->shortcuts(), QList<QKeySequence>({QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3)}));
    QCOMPARE(sub[1]->text(), QStringLiteral("S&ort again"));
    QVERIFY(sub[1]->shortcuts().isEmpty());
    QCOMPARE(menus[1]->menu()->actions().value(0)->text(), QStringLiteral("&Stop"));

    // Each entry runs its own command; one without a command does nothing.
    first[4]->trigger();
    sub[0]->trigger();
    sub[1]->trigger();
    first[0]->trigger();
    QCOMPARE(ran, QStringList({"after", "one", "save"}));
}

QTEST_MAIN(TestMenuTable)
#include "tst_menutable.moc"
