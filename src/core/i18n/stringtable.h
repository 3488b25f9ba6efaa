// The program's string table: every user-visible text by id (101 and up)
// in ten languages, selected by a language offset 0, 1000 ... 9000. Code
// names the ids through core/i18n/stringids.h (Msg::SaveTable), generated from
// the same table files.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace tablovane {

// The ten user-interface languages, in string-table column order.
struct Language
{
    int offset;
    const char *englishName; // the fixed caption of its option in the language window
};
inline constexpr Language kLanguages[10] = {
    {0, "Finnish "}, {1000, "English"}, {2000, "Spanish"}, {3000, "German"},
    {4000, "Czech"},  {5000, "Russian"}, {6000, "French"},  {7000, "Latvian"},
    {8000, "Portuguese"}, {9000, "Polish"},
};
inline constexpr int kEnglishOffset = 1000;

bool isLanguageOffset(int offset);

class StringTable
{
public:
    // Loads every table file compiled into the program (the resource folder
    // :/tablovane/i18n, files ending in .tsv): one row per id, a column per
    // language in offset order.
    static const StringTable &builtIn();

    // Parses one table file: rows of an id, its name (a C++ identifier) and
    // the ten texts, tab-separated; lines starting with '#' are comments.
    // Rows that are malformed are skipped. Later rows replace earlier ones
    // with the same id.
    void addTable(const QString &tsvUtf8);

    // Text of `id` in the language `languageOffset`; an empty text when the
    // id is unknown or the offset is not one of the ten.
    QString text(int languageOffset, int id) const;
    bool contains(int languageOffset, int id) const;
    QList<int> ids() const;
    // The name of `id` (its constant in Msg), empty when the id is unknown.
    QString name(int id) const;

private:
    QHash<int, QString> m_entries; // key: offset + id
    QHash<int, QString> m_names;
    QList<int> m_ids;
};

} // namespace tablovane
