// A language from a test's data row, whose column holds the offset the
// settings store (0, 1000 ... 9000).
#pragma once

#include "core/i18n/language.h"

#include <QTest>

namespace tablovane {

inline Language fetchLanguage(const char *column)
{
    const int offset = *static_cast<int *>(QTest::qData(column, QMetaType::Int));
    const std::optional<Language> language = languageFromOffset(offset);
    if (!language)
        qFatal("the column %s holds %d, which is no language", column, offset);
    return *language;
}

} // namespace tablovane
