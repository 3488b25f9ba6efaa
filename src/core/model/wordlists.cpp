// Word files and word lines.
#include "core/model/wordlists.h"

#include "core/codec/codepage.h"
#include "core/common/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace tablovane {

// Czech, Russian and Polish each have a pair of word files of their own, flagged per-language.
// Every other language reads the two shared files, where the language's index picks the column.
WordFileNames wordFileNames(Language language)
{
    switch (language) {
    case Language::Czech: return {QStringLiteral("InterpreterWordsCZ.txt"), QStringLiteral("ExtraWordsCZ.txt"), true};
    case Language::Russian: return {QStringLiteral("InterpreterWordsRU.txt"), QStringLiteral("ExtraWordsRU.txt"), true};
    case Language::Polish: return {QStringLiteral("InterpreterWordsPO.txt"), QStringLiteral("ExtraWordsPO.txt"), true};
    default: return {QStringLiteral("InterpreterWords.txt"), QStringLiteral("ExtraWords.txt"), false};
    }
}

// Walks the line tab by tab: column c is the text after the c-th tab (or the line start) up to the
// next tab. For "a\tb\t", column 0 is "a", column 1 is "b", and column 2 is false because no tab
// follows it. A last column with no closing tab is never returned, which is why per-language lines
// get a tab appended.
bool wordColumn(const QString &line, int column, QString *word)
{
    // A negative column can never be present.
    if (column < 0)
        return false;
    qsizetype start = 0;
    for (int c = 0;; ++c) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0)
            return false;
        if (c == column) {
            *word = line.mid(start, tab - start);
            return true;
        }
        start = tab + 1;
    }
}

QByteArray MakeWordLine(const QString &line, int kind, int n, int column, Language language)
{
    QString word;
    // A line without the column still yields a word line, with a single space as the word, so each
    // line keeps all four fields.
    if (!wordColumn(line, column, &word))
        word = QStringLiteral(" ");
    // The whole "W,kind,n,word" text, not only the word, goes through the language's character
    // mapping.
    return ToCaliperChars(QStringLiteral("W,%1,%2,%3").arg(kind).arg(n).arg(word), language);
}

namespace {

// The word lines of a word file, decoded, each ending with the tab that
// closes its column (the per-language files get it added), without the title
// line; false when the file cannot be read.
bool readWordFile(const QString &path, bool perLanguageFile, Language language, QStringList &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open counts as an unreadable file, the same as a failed
    // open.
    if (file.error() != QFile::NoError)
        return false;
    const CodePage cp = codePageForLanguage(language);
    QList<QByteArray> lines = splitTextLines(bytes);
    // Only the shared files start with a title line. An empty file has nothing to drop.
    if (!perLanguageFile && !lines.isEmpty())
        lines.removeFirst(); // the title line
    for (const QByteArray &raw : lines) {
        QString line = decodeText(raw, cp);
        // Per-language lines hold the bare word, so a closing tab is added to make column 0
        // findable by wordColumn.
        if (perLanguageFile)
            line += u'\t';
        out.append(line);
    }
    return true;
}

int wordColumnOf(bool perLanguageFile, Language language)
{
    return perLanguageFile ? 0 : languageIndex(language);
}

bool appendWordFile(const QString &path, int kind, bool perLanguageFile, Language language,
                    QList<QByteArray> &out)
{
    QStringList lines;
    if (!readWordFile(path, perLanguageFile, language, lines))
        return false;
    const int column = wordColumnOf(perLanguageFile, language);
    // Numbering restarts at 1 for each file. Every line gets a number, even one without the
    // column, so word n stays file line n after the title.
    int n = 1;
    for (const QString &line : lines) {
        out.append(MakeWordLine(line, kind, n, column, language));
        ++n;
    }
    return true;
}

} // namespace

WordLinesResult buildWordLines(const QString &directory, Language language)
{
    WordLinesResult result;
    const WordFileNames names = wordFileNames(language);
    const QDir dir(directory);
    // The first line names the language by its index, for example "W,0,0,3" for index 3. It stays
    // in the result even when a word file then fails.
    result.lines.append(QByteArray("W,0,0,") + QByteArray::number(languageIndex(language)));
    const QString interpreter = dir.filePath(names.interpreter);
    // Interpreter words are kind 1. When this file cannot be read, the extra file is not tried,
    // and the lines built so far are returned with missingFile set.
    if (!appendWordFile(interpreter, 1, names.perLanguageFile, language, result.lines)) {
        result.missingFile = interpreter;
        return result;
    }
    const QString extra = dir.filePath(names.extra);
    // Extra words are kind 2. A failure here keeps the language and interpreter lines already in
    // the result.
    if (!appendWordFile(extra, 2, names.perLanguageFile, language, result.lines))
        result.missingFile = extra;
    return result;
}

QString interpreterWord(const QString &directory, Language language, int n)
{
    const WordFileNames names = wordFileNames(language);
    QStringList lines;
    // n counts from 1, like the word lines, so word n is list entry n - 1. An n below 1 or past
    // the last line gives an empty text without touching the file's contents.
    if (n < 1 || !readWordFile(QDir(directory).filePath(names.interpreter), names.perLanguageFile, language,
                               lines)
        || n > lines.size())
        return QString();
    QString word;
    // The result of wordColumn is not checked: when the line lacks the column, word stays empty.
    wordColumn(lines[n - 1], wordColumnOf(names.perLanguageFile, language), &word);
    return word;
}

} // namespace tablovane
