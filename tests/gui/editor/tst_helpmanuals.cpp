// Help > Tablovane Help (F1) with the manuals the build makes: it opens the
// manual of the chosen language (English where there is none, one table of
// cases for both manuals), and when no program can show a PDF file it says
// where the manual is.
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "gui/editor/mainwindow.h"
#include "testhelpers.h"
#include "testlanguage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tablovane;

class TestHelpManuals : public QObject
{
    Q_OBJECT
private slots:
    void helpOpensTheLanguagesManual_data();
    void helpOpensTheLanguagesManual();
    void manualsFallBackToEnglish_data();
    void manualsFallBackToEnglish();
};

namespace {

const QString kPcManual = QStringLiteral("Tablovane User Manual PC %1.pdf");
const QString kCaliperManual = QStringLiteral("Tablovane User Manual Calipers and Data collectors %1.pdf");

QAction *helpAction(MainWindow &window, bool caliperManual)
{
    return window.findChild<QAction *>(caliperManual ? QStringLiteral("mnuHelpHelp2") : QStringLiteral("mnuHelpHelp"));
}

} // namespace

void TestHelpManuals::helpOpensTheLanguagesManual_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<bool>("caliperManual");
    QTest::addColumn<QString>("opened");
    // Every language has its PC manual in the build; the caliper manual is
    // English only, so every language falls back to it.
    for (const LanguageOption &language : kLanguages) {
        QTest::addRow("PC manual, %s", language.englishName) << language.language << false << kPcManual.arg(languageOffset(language.language));
        QTest::addRow("caliper manual, %s", language.englishName) << language.language << true << kCaliperManual.arg(1000);
    }
}

void TestHelpManuals::helpOpensTheLanguagesManual()
{
    QFETCH(Language, language);
    QFETCH(bool, caliperManual);
    QFETCH(QString, opened);
    const QDir binDir(QStringLiteral(TABLOVANE_BIN_DIR));
    QVERIFY2(QFileInfo(binDir.filePath(opened)).size() > 10000, qPrintable(opened + QStringLiteral(" is built")));
    EditorFixture f(language);
    AppContext context(SettingsStore(f.settingsFile()), binDir.path(), f.temp.path());
    context.setLanguage(language);
    MainWindow window(context, f.prompter);
    QList<QUrl> urls;
    window.setDocumentOpener([&](const QUrl &url) {
        urls.append(url);
        return true;
    });
    helpAction(window, caliperManual)->trigger();
    QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(binDir.filePath(opened))});
    QVERIFY(f.prompter.messages.isEmpty());
}

// One table of cases for the manual a language gets (its own, else the
// English one, else none) and for both ways it is handed over: opened by
// the desktop, or, when no program shows PDF files, named in a message.
void TestHelpManuals::manualsFallBackToEnglish_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("caliperManual");
    QTest::addColumn<bool>("viewer");  // a program for PDF files is installed
    QTest::addColumn<QString>("shown"); // opened or named; empty: nothing is opened or said
    const QString &pc = kPcManual;
    const QString &caliper = kCaliperManual;
    QTest::newRow("Spanish missing") << 2000 << QStringList{pc.arg(1000)} << false << true << pc.arg(1000);
    QTest::newRow("Spanish present") << 2000 << QStringList{pc.arg(1000), pc.arg(2000)} << false << true
                                     << pc.arg(2000);
    QTest::newRow("Finnish is 0") << 0 << QStringList{pc.arg(0), pc.arg(1000)} << false << true << pc.arg(0);
    QTest::newRow("caliper manual") << 5000 << QStringList{caliper.arg(5000)} << true << true << caliper.arg(5000);
    QTest::newRow("none present") << 2000 << QStringList{} << false << true << QString();
    QTest::newRow("no viewer, Russian") << 5000 << QStringList{pc.arg(1000), pc.arg(5000)} << false << false
                                        << pc.arg(5000);
    QTest::newRow("no viewer, Spanish falls back") << 2000 << QStringList{pc.arg(1000)} << false << false
                                                   << pc.arg(1000);
    QTest::newRow("no viewer, Finnish") << 0 << QStringList{pc.arg(0)} << false << false << pc.arg(0);
    QTest::newRow("no viewer, no manual at all") << 3000 << QStringList{} << false << false << QString();
}

void TestHelpManuals::manualsFallBackToEnglish()
{
    const Language language = fetchLanguage("language");
    QFETCH(QStringList, present);
    QFETCH(bool, caliperManual);
    QFETCH(bool, viewer);
    QFETCH(QString, shown);
    QTemporaryDir programDir;
    for (const QString &name : present) {
        QFile file(QDir(programDir.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    EditorFixture f(language);
    AppContext context(SettingsStore(f.settingsFile()), programDir.path(), f.temp.path());
    context.setLanguage(language);
    MainWindow window(context, f.prompter);
    QList<QUrl> urls;
    window.setDocumentOpener([&](const QUrl &url) {
        urls.append(url);
        return viewer;
    });
    const QString path = QDir(programDir.path()).filePath(shown);
    if (viewer) {
        helpAction(window, caliperManual)->trigger();
        if (shown.isEmpty())
            QVERIFY(urls.isEmpty());
        else
            QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(f.prompter.messages.isEmpty());
        return;
    }
    QVERIFY(showActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    if (shown.isEmpty()) {
        // A missing manual is still not reported.
        QVERIFY(urls.isEmpty());
        QVERIFY(f.prompter.messages.isEmpty());
        return;
    }
    QCOMPARE(urls.size(), 1);
    QCOMPARE(f.prompter.messages.size(), 1);
    const QString text = f.prompter.messages[0].text;
    const StringTable &table = StringTable::builtIn();
    QVERIFY2(text.startsWith(table.text(language, Msg::NoPdfViewer)), qPrintable(text));
    QVERIFY2(text.contains(table.text(language, Msg::ManualIsFile)), qPrintable(text));
    QVERIFY2(text.endsWith(u'\n' + QDir::toNativeSeparators(path)), qPrintable(text));
    QCOMPARE(f.prompter.messages[0].title, QStringLiteral("Kolvex Tablovane"));
}

QTEST_MAIN(TestHelpManuals)
#include "tst_helpmanuals.moc"
