// The editor's modal windows: the value list window with its .lst files,
// the language window and the GPS data window.
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "gui/editor/gpsdialog.h"
#include "gui/editor/languagewindow.h"
#include "gui/editor/valueswindow.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

using namespace tablovane;

namespace {

// Values fill entries from index 0 in order and the rest stay value-initialised, so
// listOf({"Pine"}) equals a list with only entry 0 set.
ValueList listOf(std::initializer_list<const char *> values)
{
    ValueList list{};
    int i = 0;
    for (const char *v : values)
        list[i++] = QString::fromUtf8(v);
    return list;
}

// Types into grid line `line` of the value list window and ends with Return.
void typeIntoLine(ValuesWindow &window, int line, const QString &text)
{
    // `line` counts from 1, so grid row line-1 is made current.
    QTableWidget *grid = window.grid();
    grid->setFocus();
    grid->setCurrentCell(line - 1, 0);
    // Characters go to whatever has the focus at each step, because the first key opens the cell's
    // editor and the focus moves into it.
    for (QChar c : text)
        typeText(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets the commit that Return starts finish before the caller reads the lines.
    QCoreApplication::processEvents();
}

// QVERIFY returns only from this helper on failure, so the calling test goes on and fails at its
// own later checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each slot builds its own EditorFixture, so settings files and .lst files never carry over from
// one test or data row to the next.
class TestEditorDialogs : public QObject
{
    Q_OBJECT
private slots:
    void valuesWindowShowsTheList();
    void valuesTypingLimitAndComma_data();
    void valuesTypingLimitAndComma();
    void valuesOkKeepsGapsAndCuts();
    void valuesLineBeingTypedAtClosing_data();
    void valuesLineBeingTypedAtClosing();
    void valueListSaveAndLoadBack();
    void valueListLoadCleansLines();
    void valueListLoadKeepsTwentyLines();
    void valueListFileFailures();
    void valueListCancelledDialogs();
    void valuesPopupMenuRunsLoadAndSave();

    void languageWindowSelectsCurrent();
    void languageOkWithoutChangeWritesNothing();
    void languageCancelChangesNothing();
    void languageOkWritesOnlyTheLanguage();
    void languageSaveFailureIsReported();

    void gpsDialogInAndOut_data();
    void gpsDialogInAndOut();
    void gpsDialogTexts();
};

// The grid always has 20 rows, and leading and trailing spaces of the given values are not shown.
void TestEditorDialogs::valuesWindowShowsTheList()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setList(listOf({"  Pine ", "", "Birch"}));
    QCOMPARE(window.lineTexts().mid(0, 4), (QStringList{"Pine", "", "Birch", ""}));
    QCOMPARE(window.grid()->rowCount(), 20);
    QCOMPARE(window.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("List"));
    QCOMPARE(window.okButton()->text(), QStringLiteral("Ok"));
    QCOMPARE(window.cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(window.loadButton()->text(), QStringLiteral("Load list"));
    QCOMPARE(window.saveButton()->text(), QStringLiteral("Save list"));
    QCOMPARE(window.size(), QSize(273, 353));
    // Every line is visible without scrolling.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Row 19 is the last of the 20 lines; its cell must lie inside the viewport.
    const QRect last = window.grid()->visualRect(window.grid()->model()->index(19, 0));
    QVERIFY(window.grid()->viewport()->rect().contains(last));
}

// `limit` is passed to setTypingLimit before typing; extra keys beyond it are ignored, commas are
// dropped, and Cyrillic and Polish letters arrive through typeText's text-only events.
void TestEditorDialogs::valuesTypingLimitAndComma_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("header rows take 10") << 10 << "ABCDEFGHIJKL" << "ABCDEFGHIJ";
    QTest::newRow("measure fields take 8") << 8 << "ABCDEFGHIJKL" << "ABCDEFGH";
    QTest::newRow("comma refused") << 10 << "Pine,Oak" << "PineOak";
    QTest::newRow("letters") << 10 << QString::fromUtf8("Берёза ł") << QString::fromUtf8("Берёза ł");
}

void TestEditorDialogs::valuesTypingLimitAndComma()
{
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setTypingLimit(limit);
    QVERIFY(showActive(&window));
    typeIntoLine(window, 2, typed);
    QCOMPARE(window.lineTexts()[1], shown);
}

void TestEditorDialogs::valuesOkKeepsGapsAndCuts()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setLineText(3, QStringLiteral("  Spruce  "));
    window.setLineText(5, QStringLiteral("ABCDEFGHIJKLMN"));
    window.setLineText(7, QStringLiteral("   "));
    const ValueList list = window.editedList();
    ValueList expected{};
    expected[2] = QStringLiteral("Spruce");
    expected[4] = QStringLiteral("ABCDEFGHIJ");
    QCOMPARE(list, expected);
}

// A value typed without Enter: OK keeps it even when the focus has not left
// the line yet (a window manager moves it only after the window closed);
// every other way out keeps the list as it was.
void TestEditorDialogs::valuesLineBeingTypedAtClosing_data()
{
    // `how` names the way the window is left; `accepted` is whether the result must be
    // QDialog::Accepted.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Ok") << "ok" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape twice") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestEditorDialogs::valuesLineBeingTypedAtClosing()
{
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setList(listOf({"Pine"}));
    QVERIFY(showActive(&window));
    QTableWidget *grid = window.grid();
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    for (QChar c : QStringLiteral("Spruce")) // the first key opens the line's editor
        typeText(QApplication::focusWidget(), QString(c));
    // The focus still being in a QLineEdit shows the typed text has not been committed to the grid
    // yet.
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("Spruce"));

    // Read as the caller does, at once: no event may run in between.
    if (how == QLatin1String("ok"))
        window.okButton()->click();
    else if (how == QLatin1String("cancel"))
        window.cancelButton()->click();
    else if (how == QLatin1String("escape")) {
        QTest::keyClick(line, Qt::Key_Escape); // leaves the line, its text dropped
        QVERIFY(window.isVisible());
        // The second Escape, sent to the grid rather than to an editor, closes the window as
        // rejected.
        QTest::keyClick(grid, Qt::Key_Escape);
    } else
        window.close();
    QVERIFY(!window.isVisible());
    // Only an accepted window is checked for its list; the others only have to report a result
    // other than Accepted.
    QCOMPARE(window.result() == QDialog::Accepted, accepted);
    if (accepted)
        QCOMPARE(window.editedList(), listOf({"Pine", "Spruce"}));
}

void TestEditorDialogs::valueListSaveAndLoadBack()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setLineText(2, QStringLiteral("Pine "));
    window.setLineText(5, QString::fromUtf8("Dřevina"));
    const QString path = f.tempPath(QStringLiteral("trees.lst"));
    f.prompter.fileNames.enqueue(path);
    window.saveButton()->click();
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(f.prompter.fileRequests.last().save, true);
    // The dialog starts in the fixture's temporary folder with an upper-case "*.LST" pattern.
    QCOMPARE(f.prompter.fileRequests.last().initialPath, f.tempPath(QStringLiteral("*.LST")));
    QCOMPARE(f.prompter.fileRequests.last().filter, QStringLiteral("Value lists|*.lst"));
    // The filled lines without gaps, each as typed; Windows-1252 cannot hold ř.
    QCOMPARE(fileBytes(path), QByteArray("Pine \r\nD?evina\r\n"));

    // Starting from four filled lines shows that loading replaces every line, not just the first
    // ones read.
    ValuesWindow other(f.context, f.prompter);
    other.setList(listOf({"a", "b", "c", "d"}));
    f.prompter.fileNames.enqueue(path);
    other.loadButton()->click();
    QCOMPARE(f.prompter.fileRequests.last().save, false);
    QCOMPARE(other.lineTexts()[0], QStringLiteral("Pine "));
    QCOMPARE(other.lineTexts()[1], QStringLiteral("D?evina"));
    // Lines past the end of the file become a single space, not empty, yet editedList trims them
    // away, so only two entries remain.
    for (int line = 3; line <= 20; ++line)
        QCOMPARE(other.lineTexts()[line - 1], QStringLiteral(" "));
    QCOMPARE(other.editedList(), listOf({"Pine", "D?evina"}));

    // Czech uses its own code page, so its letters survive the file.
    EditorFixture czech(Language::Czech);
    // saveList and loadList are called directly here; the line is emptied in between, so the final
    // text can only come from the file.
    ValuesWindow cs(czech.context, czech.prompter);
    cs.setLineText(1, QString::fromUtf8("Dřevina"));
    czech.prompter.fileNames.enqueue(path);
    cs.saveList();
    czech.prompter.fileNames.enqueue(path);
    cs.setLineText(1, QString());
    cs.loadList();
    QCOMPARE(cs.lineTexts()[0], QString::fromUtf8("Dřevina"));
}

// The shown lines keep leading spaces and over-long text as read; only editedList trims them and
// cuts them to 10 characters.
void TestEditorDialogs::valueListLoadCleansLines()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("mixed.lst")));
    window.loadList();
    // A lone line feed does not end a line; commas and line feeds, which
    // would break the program file, are dropped.
    QCOMPARE(window.lineTexts().mid(0, 6),
             (QStringList{"PineOak", "   Birch", "ABCDEFGHIJKLMN", "TopLeaf", "Ash", " "}));
    QCOMPARE(window.editedList(), listOf({"PineOak", "Birch", "ABCDEFGHIJ", "TopLeaf", "Ash"}));
}

// However long the file is, lineTexts has exactly 20 entries, from Value01 to Value20.
void TestEditorDialogs::valueListLoadKeepsTwentyLines()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("long.lst")));
    window.loadList();
    const QStringList lines = window.lineTexts();
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.first(), QStringLiteral("Value01"));
    QCOMPARE(lines.last(), QStringLiteral("Value20"));
}

void TestEditorDialogs::valueListFileFailures()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setList(listOf({"Keep"}));
    const QString missing = f.tempPath(QStringLiteral("missing.lst"));
    f.prompter.fileNames.enqueue(missing);
    window.loadList();
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, QStringLiteral("The value list file %1 could not be read.").arg(QDir::toNativeSeparators(missing)));
    QCOMPARE(window.lineTexts()[0], QStringLiteral("Keep"));
    QCOMPARE(window.lineTexts()[1], QString());

    // The folder does not exist, so the write fails. The message starts with the native path and a
    // colon, followed by the error text.
    const QString unwritable = f.tempPath(QStringLiteral("no-such-folder/list.lst"));
    f.prompter.fileNames.enqueue(unwritable);
    window.saveList();
    QCOMPARE(f.prompter.messages.size(), 2);
    QVERIFY(f.prompter.messages[1].text.startsWith(
        QStringLiteral("The value list could not be saved to %1: ").arg(QDir::toNativeSeparators(unwritable))));
    QCOMPARE(f.prompter.messages[1].icon, Prompter::Icon::Warning);
}

// No file names are queued, so both dialogs come back without a name. Each is recorded as a
// request, nothing is reported and nothing is written.
void TestEditorDialogs::valueListCancelledDialogs()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    window.setList(listOf({"Keep"}));
    window.loadList();
    window.saveList();
    QCOMPARE(f.prompter.fileRequests.size(), 2);
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(window.editedList(), listOf({"Keep"}));
    // Both spellings are listed so that a file written under either case counts.
    QCOMPARE(QDir(f.temp.path()).entryList({QStringLiteral("*.lst"), QStringLiteral("*.LST")}), QStringList());
}

// The menu has two actions, Load first and Save second; saving right after loading values.lst must
// give the same bytes.
void TestEditorDialogs::valuesPopupMenuRunsLoadAndSave()
{
    EditorFixture f;
    ValuesWindow window(f.context, f.prompter);
    QMenu *menu = window.popupMenu();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Load list"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Save list"));
    f.prompter.fileNames.enqueue(editorTestData(QStringLiteral("values.lst")));
    menu->actions()[0]->trigger();
    QCOMPARE(window.lineTexts().mid(0, 3), (QStringList{"Pine", "Spruce", "Birch"}));
    const QString path = f.tempPath(QStringLiteral("copy.lst"));
    f.prompter.fileNames.enqueue(path);
    menu->actions()[1]->trigger();
    QCOMPARE(fileBytes(path), fileBytes(editorTestData(QStringLiteral("values.lst"))));
    // The menu opens on the right mouse button only.
    QCOMPARE(window.grid()->contextMenuPolicy(), Qt::CustomContextMenu);
}

// Options are keyed by language offset, e.g. 5000 is Russian here, and the one matching the
// context is checked when the window opens.
void TestEditorDialogs::languageWindowSelectsCurrent()
{
    EditorFixture f(Language::Russian);
    LanguageWindow window(f.context, f.prompter);
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Выбрать язык для программ"));
    QVERIFY(window.option(5000)->isChecked());
    QCOMPARE(window.pickedOffset(), 5000);
    // Finnish on top, English second, then the others in table order.
    QCOMPARE(window.option(0)->text(), QStringLiteral("Finnish "));
    // Finnish has offset 0 but object name Option1_1, while English at 1000 has Option1_0, and
    // Finnish is placed above English.
    QCOMPARE(window.option(0)->objectName(), QStringLiteral("Option1_1"));
    QCOMPARE(window.option(1000)->objectName(), QStringLiteral("Option1_0"));
    QVERIFY(window.option(0)->y() < window.option(1000)->y());
    // Offsets 1000 to 9000 must rise from top to bottom, each below the one before.
    for (int offset = 1000; offset < 9000; offset += 1000)
        QVERIFY(window.option(offset)->y() < window.option(offset + 1000)->y());
    QCOMPARE(window.option(9000)->text(), QStringLiteral("Polish"));
}

// OK with the current choice neither creates the settings file nor shows a message.
void TestEditorDialogs::languageOkWithoutChangeWritesNothing()
{
    EditorFixture f;
    LanguageWindow window(f.context, f.prompter);
    window.okButton()->click();
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(!QFile::exists(f.settingsFile()));
    QCOMPARE(f.context.language(), Language::English);
}

// The click changes only pickedOffset; after Cancel both the context language and the stored
// offset "1000" stay.
void TestEditorDialogs::languageCancelChangesNothing()
{
    EditorFixture f;
    LanguageWindow window(f.context, f.prompter);
    window.option(5000)->click();
    QCOMPARE(window.pickedOffset(), 5000);
    window.cancelButton()->click();
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(!QFile::exists(f.settingsFile()));
    QCOMPARE(f.context.language(), Language::English);
    QCOMPARE(f.context.settings().language, QStringLiteral("1000"));
}

void TestEditorDialogs::languageOkWritesOnlyTheLanguage()
{
    // The inner block destroys this QSettings before the window runs, so its three keys are on
    // disk first.
    EditorFixture f;
    {
        QSettings stored(f.settingsFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("language"), QStringLiteral("1000"));
        stored.setValue(QStringLiteral("port"), QStringLiteral("7"));
        stored.setValue(QStringLiteral("friendlyname"), QStringLiteral("cable"));
    }
    // Settings in memory that differ from the store must not reach it.
    f.context.settings().port = QStringLiteral("3");
    f.context.settings().friendlyname = QStringLiteral("other");

    // Option 5000 is Russian, and the restart message already appears in Russian.
    LanguageWindow window(f.context, f.prompter);
    window.option(5000)->click();
    window.okButton()->click();
    QCOMPARE(f.context.language(), Language::Russian);
    QCOMPARE(f.context.settings().language, QStringLiteral("5000"));
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, QString::fromUtf8("Перезапустить программу для замены языка"));
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Information);
    QSettings stored(f.settingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("language")).toString(), QStringLiteral("5000"));
    QCOMPARE(stored.value(QStringLiteral("port")).toString(), QStringLiteral("7"));
    QCOMPARE(stored.value(QStringLiteral("friendlyname")).toString(), QStringLiteral("cable"));
    // Three keys, and port and friendlyname keep their stored values, show that only the language
    // was written.
    QCOMPARE(stored.allKeys().size(), 3);

    // Latvian shows the English texts.
    LanguageWindow again(f.context, f.prompter);
    again.option(7000)->click();
    again.okButton()->click();
    QCOMPARE(f.prompter.messages.last().text, QStringLiteral("Restart program to change language"));
}

void TestEditorDialogs::languageSaveFailureIsReported()
{
    EditorFixture f;
    // A settings file whose folder cannot be made: a plain file is in the way.
    writeFile(f.tempPath(QStringLiteral("blocked")), "x");
    // This context puts its settings file under "blocked", which is a plain file, so saving must
    // fail.
    AppContext context(SettingsStore(f.tempPath(QStringLiteral("blocked/settings.ini"))), f.temp.path(),
                       f.temp.path());
    LanguageWindow window(context, f.prompter);
    // Offset 3000 is German; the context switches to it even though the save fails.
    window.option(3000)->click();
    window.okButton()->click();
    QCOMPARE(f.prompter.messages.size(), 2);
    // Both messages are in the newly chosen language.
    QCOMPARE(f.prompter.messages[0].text, StringTable::builtIn().text(Language::German, Msg::RestartToChangeLanguage));
    QCOMPARE(f.prompter.messages[1].text, StringTable::builtIn().text(Language::German, Msg::SettingsSaveError));
    QVERIFY(f.prompter.messages[1].text != StringTable::builtIn().text(Language::English, Msg::SettingsSaveError));
    QCOMPARE(context.language(), Language::German);
}

// In these rows the opening selection is dialogValue minus 100 for 100 and 104. For 12 it is
// header row 12's gpsKind, with "" or "-1" selecting none. OK and closing return the current
// selection, and Cancel gives -1 even after a click.
void TestEditorDialogs::gpsDialogInAndOut_data()
{
    QTest::addColumn<int>("dialogValue");
    QTest::addColumn<QString>("rowKind"); // the stored kind of header row 12
    QTest::addColumn<int>("selected");    // option selected on opening, -1 none
    QTest::addColumn<int>("click");       // option clicked, -1 none
    QTest::addColumn<QString>("leave");   // "ok", "cancel" or "close"
    QTest::addColumn<int>("result");
    QTest::newRow("measure without kind") << 100 << "" << 0 << -1 << "ok" << 0;
    QTest::newRow("measure of kind 4") << 104 << "" << 4 << -1 << "ok" << 4;
    QTest::newRow("row with kind 5") << 12 << "5" << 5 << -1 << "ok" << 5;
    QTest::newRow("row without kind") << 12 << "" << -1 << -1 << "ok" << -1;
    QTest::newRow("row without kind, click") << 12 << "" << -1 << 2 << "ok" << 2;
    QTest::newRow("row with kind -1") << 12 << "-1" << -1 << -1 << "ok" << -1;
    QTest::newRow("cancel after click") << 104 << "" << 4 << 6 << "cancel" << -1;
    QTest::newRow("closed by title bar") << 100 << "" << 0 << 3 << "close" << 3;
    QTest::newRow("closed with none") << 12 << "" << -1 << -1 << "close" << -1;
}

void TestEditorDialogs::gpsDialogInAndOut()
{
    QFETCH(int, dialogValue);
    QFETCH(QString, rowKind);
    QFETCH(int, selected);
    QFETCH(int, click);
    QFETCH(QString, leave);
    QFETCH(int, result);
    EditorFixture f;
    CaliperProgram p = NewProgram();
    // Header row 12 gets the kind under test before the dialog reads the program.
    p.headers[12].gpsKind = rowKind;
    GpsDialog dialog(f.context, p, dialogValue);
    // Every option is checked, so besides the expected one no other may start selected.
    for (int k = 0; k < kGpsKindCount; ++k)
        QCOMPARE(dialog.option(k)->isChecked(), k == selected);
    dialog.show();
    // A mouse click needs the dialog exposed on screen to reach the option.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (click >= 0)
        QTest::mouseClick(dialog.option(click), Qt::LeftButton);
    if (leave == QLatin1String("ok"))
        dialog.okButton()->click();
    else if (leave == QLatin1String("cancel"))
        dialog.cancelButton()->click();
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    // chosenKind is read after closing, e.g. 3 for "closed by title bar" because the click on
    // option 3 stands.
    QCOMPARE(dialog.chosenKind(), result);
}

// With Russian, the title and option texts come from the context's text table and differ from
// English, while the two buttons keep fixed English texts.
void TestEditorDialogs::gpsDialogTexts()
{
    EditorFixture f(Language::Russian);
    GpsDialog dialog(f.context, NewProgram(), 100);
    QCOMPARE(dialog.windowTitle(), f.context.loadText(Msg::GpsData));
    QVERIFY(dialog.windowTitle() != StringTable::builtIn().text(Language::English, Msg::GpsData));
    QCOMPARE(dialog.option(0)->text(), f.context.loadText(Msg::UtcTime));
    QCOMPARE(dialog.option(6)->text(), f.context.loadText(Msg::Date));
    QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.size(), QSize(283, 191));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot; the moc
// include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestEditorDialogs)
#include "tst_editordialogs.moc"
