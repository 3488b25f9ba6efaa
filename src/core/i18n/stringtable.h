// The program's string table: every user-visible text by id (101 and up)
// in ten languages. Code names the ids through core/i18n/stringids.h
// (Msg::SaveTable, of the type StringId), generated from the same table
// files.
#pragma once

#include "core/i18n/language.h"
#include "core/i18n/stringids.h"

#include <QHash>
#include <QList>
#include <QString>

namespace tablovane {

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

    // Text of `id` in `language`; an empty text when the id is unknown.
    QString text(Language language, StringId id) const;
    bool contains(Language language, StringId id) const;
    QList<StringId> ids() const;
    // The name of `id` (its constant in Msg), empty when the id is unknown.
    QString name(StringId id) const;

private:
    QHash<int, QString> m_entries; // key: language offset + id
    QHash<StringId, QString> m_names;
    QList<StringId> m_ids;
};

} // namespace tablovane
