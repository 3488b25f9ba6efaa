// Shared set-up of the editor's widget tests: a run context whose program
// directory holds the fixture word files, a scripted prompter, and helpers
// that act on the windows as the user does.
#pragma once

#include "core/app/appcontext.h"
#include "core/i18n/language.h"
#include "core/model/caliperprogram.h"
#include "scriptedprompter.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QComboBox;
class QWidget;

namespace tablovane {

class MainWindow;

QString editorTestData(const QString &name);

struct EditorFixture
{
    explicit EditorFixture(Language language = Language::English);

    QString settingsFile() const { return temp.filePath(QStringLiteral("settings.ini")); }
    QString tempPath(const QString &name) const { return temp.filePath(name); }

    QTemporaryDir temp;
    AppContext context;
    ScriptedPrompter prompter;
};

// Shows the window, makes it active and waits until it is.
bool showActive(QWidget *window);

// Picks entry `index` in a drop-down list as a click on it does.
void pickEntry(QComboBox *list, int index);

// Types `text` into `widget` key by key, letters beyond Latin-1 included.
void typeText(QWidget *widget, const QString &text);

// The title as the window shows it: Qt's "[*]" place becomes "*" when the
// window is modified and disappears otherwise.
QString shownTitle(const QWidget &window);
// The main window's title with a program file open, as shownTitle gives it:
// "Kolvex Tablovane [PATH]", the path in the platform's form, "*" when modified.
QString fileTitle(const QString &path, bool modified = false);

// Reads a whole file, or an empty array.
QByteArray fileBytes(const QString &path);

} // namespace tablovane
