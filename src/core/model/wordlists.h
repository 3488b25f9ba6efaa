// The caliper's vocabulary: word files in the program directory, turned
// into the word lines that end every program file.
#pragma once

#include "core/i18n/language.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tablovane {

struct WordFileNames
{
    QString interpreter;
    QString extra;
    bool perLanguageFile; // Czech, Russian, Polish: one word per line, no title line
};
WordFileNames wordFileNames(Language language);

// Column c of a tab-separated line: only found when a tab follows it.
// Returns false when the line has no such column.
bool wordColumn(const QString &line, int column, QString *word);

// Builds one word line "W,kind,n,word" with the word mapped for the caliper.
QByteArray MakeWordLine(const QString &line, int kind, int n, int column, Language language);

struct WordLinesResult
{
    QList<QByteArray> lines; // language line, interpreter words, extra words
    QString missingFile;     // path of a word file that could not be read
    bool ok() const { return missingFile.isEmpty(); }
};
// Reads both word files for the language from `directory`.
WordLinesResult buildWordLines(const QString &directory, Language language);

// The interpreter word number `n` (counted from 1, as in its word line) for
// the language, as the caliper shows it; empty when the word file cannot be
// read or has no such word.
QString interpreterWord(const QString &directory, Language language, int n);

} // namespace tablovane
