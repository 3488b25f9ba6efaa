// The toolkit's own texts (the file dialogs, the buttons of message boxes,
// the context menus of text boxes) in the program's language, from the
// translations Qt installs beside itself.
#pragma once

#include "core/i18n/language.h"

#include <QString>
#include <QStringList>

class QTranslator;

namespace tablovane {

// The translation catalogs to try for `language`, best first; empty
// for English and for Latvian, whose texts are English.
QStringList toolkitCatalogs(Language language);

// Loads the first catalog of toolkitCatalogs() found in `folder` (Qt's
// translations folder when empty) into `translator` and installs it in the
// running application. False, with nothing installed, when the language
// needs none or its files are missing: the toolkit then speaks English.
bool installToolkitTranslations(QTranslator &translator, Language language, const QString &folder = QString());

} // namespace tablovane
