#include "core/i18n/toolkittranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tablovane {

QStringList toolkitCatalogs(int languageOffset)
{
    // English needs nothing, nor Latvian, whose texts are English; an
    // offset the language window does not know speaks English too.
    if (languageOffset < 0 || languageOffset > 9000 || languageOffset % 1000 != 0 || languageOffset == 1000
        || languageOffset == 7000)
        return {};
    // ISO 639-1 codes of the languages, in the order of their offsets.
    static const char *const codes[] = {"fi", "en", "es", "de", "cs", "ru", "fr", "lv", "pt", "pl"};
    const QString code = QString::fromLatin1(codes[languageOffset / 1000]);
    // The manual and the texts are in European Portuguese; Brazilian
    // Portuguese buttons serve better than English ones where it is missing.
    const QStringList variants = code == QLatin1String("pt")
                                     ? QStringList{QStringLiteral("pt_PT"), QStringLiteral("pt_BR")}
                                     : QStringList{code};
    QStringList catalogs;
    for (const QString &variant : variants)
        catalogs << QStringLiteral("qt_") + variant << QStringLiteral("qtbase_") + variant;
    return catalogs;
}

bool installToolkitTranslations(QTranslator &translator, int languageOffset, const QString &folder)
{
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    for (const QString &catalog : toolkitCatalogs(languageOffset)) {
        // A catalog counts when it has the toolkit's base texts: a meta
        // catalog whose base part is missing would leave the buttons English.
        if (translator.load(catalog, where) && !translator.translate("QPlatformTheme", "Cancel").isEmpty())
            return QCoreApplication::installTranslator(&translator);
    }
    return false;
}

} // namespace tablovane
