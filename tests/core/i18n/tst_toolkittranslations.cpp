// The toolkit's own texts (file dialogs, message box buttons) follow the
// program's language when Qt's translations are installed, and stay
// English, without a failure, when they are not.
#include "core/i18n/toolkittranslations.h"
#include "testlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace tablovane;

class TestToolkitTranslations : public QObject
{
    Q_OBJECT
private slots:
    void buttonsInTheProgramsLanguage_data();
    void buttonsInTheProgramsLanguage();
    void missingTranslationsLeaveEnglish();
};

namespace {

// Looks the caption up in the "QPlatformTheme" context. With no translator holding it, the source
// text "Cancel" comes back.
QString cancelCaption()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

void TestToolkitTranslations::buttonsInTheProgramsLanguage_data()
{
    // The column holds an int, read back through fetchLanguage. English and Latvian expect the
    // untranslated caption.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Finnish") << 0 << QStringLiteral("Peru");
    QTest::newRow("English") << 1000 << QStringLiteral("Cancel");
    QTest::newRow("Spanish") << 2000 << QStringLiteral("Cancelar");
    QTest::newRow("German") << 3000 << QStringLiteral("Abbrechen");
    QTest::newRow("Czech") << 4000 << QStringLiteral("Zrušit");
    QTest::newRow("Russian") << 5000 << QStringLiteral("Отмена");
    QTest::newRow("French") << 6000 << QStringLiteral("Annuler");
    QTest::newRow("Latvian (English texts)") << 7000 << QStringLiteral("Cancel");
    QTest::newRow("Portuguese") << 8000 << QStringLiteral("Cancelar");
    QTest::newRow("Polish") << 9000 << QStringLiteral("Anuluj");
}

void TestToolkitTranslations::buttonsInTheProgramsLanguage()
{
    const Language language = fetchLanguage("language");
    QFETCH(QString, cancel);
    QTranslator translator;
    // Returns whether a translation was installed.
    const bool installed = installToolkitTranslations(translator, language);
    // Installation is expected exactly when the expected caption is not "Cancel", so the English
    // and Latvian rows expect false.
    QCOMPARE(installed, cancel != QLatin1String("Cancel"));
    QCOMPARE(cancelCaption(), cancel);
    // The translator is removed and English is checked again, so the next row starts with no
    // toolkit translation in place.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(cancelCaption(), QStringLiteral("Cancel"));
}

void TestToolkitTranslations::missingTranslationsLeaveEnglish()
{
    // An empty temporary directory serves as the translation directory, so no catalog can be found
    // in it.
    QTemporaryDir empty;
    QTranslator translator;
    QVERIFY(!installToolkitTranslations(translator, Language::German, empty.path()));
    QCOMPARE(cancelCaption(), QStringLiteral("Cancel"));
    // English needs no catalogs, which is why its row in buttonsInTheProgramsLanguage installs
    // nothing.
    QVERIFY(toolkitCatalogs(Language::English).isEmpty());
    QVERIFY(!languageFromOffset(4711)); // a stored language the window does not know is none
}

QTEST_MAIN(TestToolkitTranslations)
#include "tst_toolkittranslations.moc"
