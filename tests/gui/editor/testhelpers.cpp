// Shared set-up of the editor's widget tests.
#include "testhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace tablovane {

// Resolves `name` inside the "editor" folder of the build's test data directory. With an empty
// name, QDir::filePath returns the folder itself, which is how the fixture passes that folder to
// the context.
QString editorTestData(const QString &name)
{
    return QDir(QStringLiteral(TABLOVANE_TEST_DATA "/editor")).filePath(name);
}

// The settings file lies inside `temp`, which the struct declares before `context`, so it exists
// when the context is built. The language is set twice: in the context and as the settings' offset
// number, e.g. English gives "1000".
EditorFixture::EditorFixture(Language language)
    : context(SettingsStore(temp.filePath(QStringLiteral("settings.ini"))), editorTestData(QString()), temp.path())
{
    context.setLanguage(language);
    context.settings().language = QString::number(languageOffset(language));
}

// Returns what qWaitForWindowActive reports within its default timeout, so callers wrap it in
// QVERIFY.
bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so it is
// emitted by hand to reach slots connected to it.
void pickEntry(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Each character goes out as a press and a release with key code 0 and the character as the event
// text. They are sent synchronously to `widget`, whatever has the focus.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// E.g. "A[*]" gives "A*" when modified and "A" otherwise.
QString shownTitle(const QWidget &window)
{
    QString title = window.windowTitle();
    return title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
}

QString fileTitle(const QString &path, bool modified)
{
    return QStringLiteral("Kolvex Tablovane [%1]%2")
        .arg(QDir::toNativeSeparators(path), modified ? QStringLiteral("*") : QString());
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tablovane
