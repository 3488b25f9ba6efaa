#include "core/i18n/toolkittranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tablovane {

QStringList toolkitCatalogs(Language language)
{
    // English needs nothing, nor Latvian, whose texts are English.
    if (language == Language::English || language == Language::Latvian)
        return {};
    // ISO 639-1 codes of the languages, in the order of their offsets.
    static const char *const codes[] = {"fi", "en", "es", "de", "cs", "ru", "fr", "lv", "pt", "pl"};
    const QString code = QString::fromLatin1(codes[languageIndex(language)]);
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

bool installToolkitTranslations(QTranslator &translator, Language language, const QString &folder)
{
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    for (const QString &catalog : toolkitCatalogs(language)) {
        // A catalog counts when it has the toolkit's base texts: a meta
        // catalog whose base part is missing would leave the buttons English.
        if (translator.load(catalog, where) && !translator.translate("QPlatformTheme", "Cancel").isEmpty())
            return QCoreApplication::installTranslator(&translator);
    }
    return false;
}

} // namespace tablovane
