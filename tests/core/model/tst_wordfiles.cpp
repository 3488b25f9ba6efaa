// The word files shipped with the program: every language yields the same
// caliper vocabulary, word for word, in its own letters.
#include "core/codec/codepage.h"
#include "core/i18n/stringtable.h"
#include "core/model/wordlists.h"
#include "testlanguage.h"

#include <QTest>

#include <algorithm>

using namespace tablovane;

namespace {

// kind and n start at -1, so a line that does not parse is rejected by readVocabulary's checks.
struct WordLine
{
    int kind = -1;
    int n = -1;
    QString word;
};

// Splits "W,kind,n,word"; a word never holds a comma.
WordLine parseWordLine(const QByteArray &line, Language language)
{
    WordLine w;
    // Splitting on commas works only because a word holds none; a word with a comma would give
    // more than four parts and be refused.
    const QList<QByteArray> parts = line.split(',');
    if (parts.size() != 4 || parts[0] != "W")
        return w;
    w.kind = parts[1].toInt();
    w.n = parts[2].toInt();
    // The word bytes are decoded with the code page that belongs to the given language.
    w.word = FromCaliperChars(parts[3], language);
    return w;
}

// One data row per language in kLanguages, named by its English name.
void addLanguageRows()
{
    QTest::addColumn<Language>("offset");
    for (const LanguageOption &l : kLanguages)
        QTest::newRow(l.englishName) << l.language;
}

struct Vocabulary
{
    QStringList interpreter;
    QStringList extra;
};

// Reads the vocabulary the way a program file gets it; an empty text on
// success, else what went wrong.
QString readVocabulary(Language offset, Vocabulary *v)
{
    const WordLinesResult result = buildWordLines(QStringLiteral(TABLOVANE_BIN_DIR), offset);
    if (!result.ok())
        return QStringLiteral("cannot read ") + result.missingFile;
    // The first line must be "W,0,0," followed by the language's index; value(0) yields an empty
    // array when there are no lines, so an empty result fails here and is not indexed.
    if (result.lines.value(0) != "W,0,0," + QByteArray::number(languageIndex(offset)))
        return QStringLiteral("bad language line");
    for (qsizetype i = 1; i < result.lines.size(); ++i) {
        const WordLine w = parseWordLine(result.lines[i], offset);
        // The list is picked before the checks; a kind other than 1 or 2 is refused by the next
        // condition.
        QStringList &list = w.kind == 1 ? v->interpreter : v->extra;
        // Numbers must run 1, 2, 3 without gaps within each list, and every kind-1 line must come
        // before the first kind-2 line; for example "1,1", "1,2", "2,1" is accepted, but a kind-1
        // line after "2,1" is refused.
        if ((w.kind != 1 && w.kind != 2) || w.n != list.size() + 1
            || (w.kind == 1 && !v->extra.isEmpty()))
            return QStringLiteral("bad word line: ") + QString::fromLatin1(result.lines[i]);
        list.append(w.word);
    }
    return QString();
}

} // namespace

class TestWordFiles : public QObject
{
    Q_OBJECT

private slots:
    void everyLanguageHasTheWholeVocabulary_data() { addLanguageRows(); }
    void everyLanguageHasTheWholeVocabulary()
    {
        QFETCH(Language, offset);
        Vocabulary english;
        QString error = readVocabulary(Language::English, &english);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Both English lists must be non-empty, or the size comparisons below could pass with
        // nothing read.
        QVERIFY(!english.interpreter.isEmpty());
        QVERIFY(!english.extra.isEmpty());

        Vocabulary v;
        error = readVocabulary(offset, &v);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(v.interpreter.size(), english.interpreter.size());
        QCOMPARE(v.extra.size(), english.extra.size());
        for (const QStringList *list : {&v.interpreter, &v.extra}) {
            for (const QString &word : *list) {
                // A single blank is what a word line holds when the file
                // lacks the language's column.
                QVERIFY2(!word.trimmed().isEmpty(), "word missing");
                // One caliper display line.
                QVERIFY2(word.size() <= 16, qPrintable(word));
            }
        }
    }

    // The column or file of each language is the right one, and its letters
    // come back from the caliper's code page.
    void wordsInTheirLanguage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("tree");     // interpreter word 3
        QTest::addColumn<QString>("diameter"); // interpreter word 5
        QTest::addColumn<QString>("sound");    // extra word 3
        // Interpreter words 3 and 5 and extra word 3, at indexes 2, 4 and 2, for each language
        // offset.
        const struct { int offset; const char *tree, *diameter, *sound; } rows[] = {
            {0, "Puu", "Läpimitta", "Ääni"},
            {1000, "Tree", "Diameter", "Sound"},
            {2000, "Árbol", "Diámetro", "Sonido"},
            {3000, "Baum", "Durchmesser", "Ton"},
            {4000, "Strom", "Průměr", "Zvuk"},
            {5000, "Дерево", "Диаметр", "Звук"},
            {6000, "Arbre", "Diamètre", "Son"},
            {7000, "Koks", "Caurmers", "Skana"},
            {8000, "Árvore", "Diâmetro", "Som"},
            {9000, "Drzewo", "Średnica", "Dźwięk"},
        };
        for (const auto &r : rows)
            QTest::addRow("%d", r.offset) << r.offset << QString::fromUtf8(r.tree)
                                          << QString::fromUtf8(r.diameter) << QString::fromUtf8(r.sound);
    }
    void wordsInTheirLanguage()
    {
        const Language offset = fetchLanguage("offset");
        QFETCH(QString, tree);
        QFETCH(QString, diameter);
        QFETCH(QString, sound);
        Vocabulary v;
        const QString error = readVocabulary(offset, &v);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The sizes are checked first so that a short list fails the test instead of being indexed
        // out of range.
        QVERIFY(v.interpreter.size() >= 5 && v.extra.size() >= 3);
        QCOMPARE(v.interpreter[2], tree);
        QCOMPARE(v.interpreter[4], diameter);
        QCOMPARE(v.extra[2], sound);
    }

    void russianWordsAreCyrillic()
    {
        Vocabulary v;
        const QString error = readVocabulary(Language::Russian, &v);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!v.interpreter.isEmpty());
        for (const QStringList *list : {&v.interpreter, &v.extra}) {
            for (const QString &word : *list) {
                // True when any character of the word belongs to script s; digits and punctuation
                // have the Common script and count as neither.
                const auto isScript = [&word](QChar::Script s) {
                    return std::any_of(word.cbegin(), word.cend(), [s](QChar c) { return c.script() == s; });
                };
                // Each Russian word needs at least one Cyrillic letter and no Latin one.
                QVERIFY2(isScript(QChar::Script_Cyrillic) && !isScript(QChar::Script_Latin), qPrintable(word));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestWordFiles)
#include "tst_wordfiles.moc"
