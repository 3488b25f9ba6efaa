// The built-in string table: every text the program shows exists in all ten
// languages, survives its language's code page and keeps the placeholders,
// file patterns and layout of the English text.
#include "core/codec/codepage.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "testlanguage.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <algorithm>

using namespace tablovane;

namespace {

// Every id the windows and messages of the program take from the table.
constexpr int kProgramIds[] = {
    101, 103, 106, 107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119, 121, 122,
    123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
    140, 141, 142, 143, 144, 145, 148, 151, 157, 158, 159, 160, 161, 162, 163, 164, 165,
    166, 167, 168, 170, 171, 172, 177, 178, 186, 187, 188, 189, 190, 191, 193, 197, 198,
    199, 200, 201, 202, 204, 205, 206, 207, 208, 209, 210, 211, 212, 223, 235, 238, 239,
    241, 242, 243, 244, 245, 246, 247, 248, 250, 252, 253, 254, 255, 256, 257, 258,
};

// Abbreviations that read the same in every language, Russian included.
constexpr int kInternationalIds[] = {204, 210};

// The program's ids plus every id of any table file compiled in.
QList<StringId> allIds()
{
    // Collects the ids every language must have, deduplicated and in ascending StringId order, so
    // that a failure lists the missing numbers in order.
    QList<StringId> ids;
    for (int id : kProgramIds)
        ids.append(static_cast<StringId>(id));
    // Ids found only in a table file are added, so rows the program list does not name get checked
    // too. Program ids the table lacks stay in the list, which is how everyIdInEveryLanguage
    // reports them as missing.
    for (StringId id : StringTable::builtIn().ids())
        if (!ids.contains(id))
            ids.append(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Gives each language in kLanguages a row named by its English name, under a column of type
// Language. Every test that reads this column with QFETCH must ask for that same type.
void addLanguageRows()
{
    QTest::addColumn<Language>("offset");
    for (const LanguageOption &l : kLanguages)
        QTest::newRow(l.englishName) << l.language;
}

// What a translation must carry over from the English text unchanged: the
// %n placeholders, the "(*.TXT)" file patterns, ampersands (a caption would
// show a stray one as a keyboard mnemonic), the leading blanks of a
// continued instruction line and the number of an instruction step.
QStringList formattingOf(const QString &text)
{
    // Matches a percent sign followed by one digit.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    // Matches only letters after "*.", so "(*.TXT)" is captured but "(*.*)" is not. Case counts:
    // "(*.txt)" in a translation differs from the English "(*.TXT)".
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.[A-Za-z]+\\)"));
    // Both groups may match nothing, so this match always succeeds. Example: "  2. Press" gives
    // lead '  ' and step '2. '; "Press" gives lead '' and step ''.
    static const QRegularExpression lead(QStringLiteral("^( *)(\\d+\\. )?"));
    QStringList parts;
    // Each expression adds one entry: its matches, sorted and joined by a blank. A translation may
    // therefore reorder "%1" and "%2", but it must keep the same set of them.
    for (const QRegularExpression *re : {&placeholder, &pattern}) {
        QStringList found;
        for (auto it = re->globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.sort();
        parts.append(found.join(u' '));
    }
    // Only the number of ampersands is compared, not where they stand.
    parts.append(QString::number(text.count(u'&')));
    const auto m = lead.match(text);
    parts.append(QStringLiteral("lead '%1' step '%2'").arg(m.captured(1), m.captured(2)));
    // Always returns four entries, compared entry by entry with those of the English text.
    return parts;
}

} // namespace

// Most tests read the table compiled into the program through StringTable::builtIn().
// rowsNeedAName builds its own table from text.
class TestStringTable : public QObject
{
    Q_OBJECT

private slots:
    void everyIdInEveryLanguage_data() { addLanguageRows(); }
    void everyIdInEveryLanguage()
    {
        QFETCH(Language, offset);
        const StringTable &table = StringTable::builtIn();
        QStringList missing;
        // An id counts as missing when the language has no entry for it, or when its text is empty
        // or only blanks.
        for (StringId id : allIds())
            if (!table.contains(offset, id) || table.text(offset, id).trimmed().isEmpty())
                missing.append(QString::number(stringIdNumber(id)));
        // Every gap is gathered before the check, so one failing row names all the missing ids of
        // that language, not just the first.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing or empty: ") + missing.join(u' ')));
    }

    // The Latvian column holds the English texts, and this holds for every id, including those
    // that come only from table files.
    void latvianIsEnglish()
    {
        const StringTable &table = StringTable::builtIn();
        for (StringId id : allIds())
            QCOMPARE(table.text(Language::Latvian, id), table.text(Language::English, id));
    }

    void languageWindowTexts_data()
    {
        // This column is an int rather than a Language, so the test reads it with fetchLanguage
        // instead of QFETCH.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("restart");
        // The texts are compared exactly, including the German row's spelled-out umlauts and the
        // full stops that end the Czech and French restart texts. The 1000 and 7000 rows are
        // identical because Latvian shows English.
        const struct { int offset; const char *language, *choose, *restart; } rows[] = {
            {0, "Kieli", "Valitse ohjelmien kieli", "Käynnistä ohjelma uudelleen vaihtaaksesi kielen"},
            {1000, "Language", "Choose language for programs", "Restart program to change language"},
            {2000, "Idioma", "Elegir el idioma para programas", "Reiniciar el programa para cambiar el idioma"},
            {3000, "Sprache", "Sprache fuer Programme auswaehlen", "Zum Aendern der Sprache Programm neu starten"},
            {4000, "Jazyk", "Zvolte jazyk pro programy", "Nové jazykové nastavení se projeví po restartování programu."},
            {5000, "Язык", "Выбрать язык для программ", "Перезапустить программу для замены языка"},
            {6000, "Langue", "Choisissez langue pour les programmes", "Remettez en marche le programme pour changer la langue."},
            {7000, "Language", "Choose language for programs", "Restart program to change language"},
            {8000, "Língua", "Escolher a língua para programas", "Reiniciar programa e trocar a língua"},
            {9000, "Język", "Wybierz język dla programów", "Zrestartuj program aby zmienić język"},
        };
        // "%d" names each row after its offset, for example "3000".
        for (const auto &r : rows)
            QTest::addRow("%d", r.offset) << r.offset << QString::fromUtf8(r.language)
                                          << QString::fromUtf8(r.choose) << QString::fromUtf8(r.restart);
    }
    void languageWindowTexts()
    {
        const Language offset = fetchLanguage("offset");
        QFETCH(QString, language);
        QFETCH(QString, choose);
        QFETCH(QString, restart);
        const StringTable &table = StringTable::builtIn();
        QCOMPARE(table.text(offset, Msg::Language), language);
        QCOMPARE(table.text(offset, Msg::ChooseLanguage), choose);
        QCOMPARE(table.text(offset, Msg::RestartToChangeLanguage), restart);
    }

    void textsFitTheirCodePage_data() { addLanguageRows(); }
    // Passes only when encoding a text into its language's code page and decoding it back returns
    // exactly the same text. A character the code page cannot hold fails the row and shows the id
    // and the text.
    void textsFitTheirCodePage()
    {
        QFETCH(Language, offset);
        const StringTable &table = StringTable::builtIn();
        const CodePage cp = codePageForLanguage(offset);
        for (StringId id : allIds()) {
            const QString text = table.text(offset, id);
            QVERIFY2(decodeText(encodeText(text, cp), cp) == text,
                     qPrintable(QStringLiteral("id %1: %2").arg(stringIdNumber(id)).arg(text)));
        }
    }

    void translationsKeepFormatting_data() { addLanguageRows(); }
    // For the English row each text is compared with itself, so only the other languages can fail.
    void translationsKeepFormatting()
    {
        QFETCH(Language, offset);
        const StringTable &table = StringTable::builtIn();
        for (StringId id : allIds()) {
            const QString text = table.text(offset, id);
            // Example: English "Open (*.TXT) %1" gives "%1", "(*.TXT)", "0" and "lead '' step ''".
            // A translation that writes "(*.txt)" or drops "%1" fails here.
            QVERIFY2(formattingOf(text) == formattingOf(table.text(Language::English, id)),
                     qPrintable(QStringLiteral("id %1: %2").arg(stringIdNumber(id)).arg(text)));
        }
    }

    // The generated header names every row of the table with the row's own
    // id, and nothing else; each name is a CamelCase identifier (so never a
    // keyword) used once.
    void namedIdsMatchTheTable()
    {
        const StringTable &table = StringTable::builtIn();
        // Allows no underscore, although the table reader itself accepts "_answer_2" as a name in
        // rowsNeedAName.
        static const QRegularExpression camelCase(QStringLiteral("^[A-Z][A-Za-z0-9]*$"));
        QSet<QString> names;
        QSet<StringId> ids;
        for (const NamedStringId &named : kNamedStringIds) {
            const QString name = QString::fromLatin1(named.name);
            QVERIFY2(camelCase.match(name).hasMatch(), named.name);
            // Duplicates of names and of ids are checked before inserting, so the second use of
            // either fails and names the entry.
            QVERIFY2(!names.contains(name), named.name);
            QVERIFY2(!ids.contains(named.id), named.name);
            QCOMPARE(table.name(named.id), name);
            names.insert(name);
            ids.insert(named.id);
        }
        const QList<StringId> tableIds = table.ids();
        // Comparing sets catches both a table row without a name and a name whose id is not in the
        // table.
        QCOMPARE(ids, QSet<StringId>(tableIds.cbegin(), tableIds.cend()));
        // Two fixed pairs tie names to numbers. 801 is not in kProgramIds and reaches allIds only
        // through table.ids().
        QCOMPARE(stringIdNumber(Msg::SaveTable), 103);
        QCOMPARE(stringIdNumber(Msg::ManualIsFile), 801);
    }

    // A row is an id, a name and ten texts; a row whose name is not an
    // identifier, or that lacks the name column, is skipped whole.
    void rowsNeedAName_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        // Ten tab-separated texts, each equal to its language code. A parsed row therefore reads
        // "en" in English and "fi" in Finnish.
        const QString texts = QStringLiteral("fi\ten\tes\tde\tcs\tru\tfr\tlv\tpt\tpl");
        QTest::newRow("named") << QStringLiteral("42\tAnswer\t") + texts << QStringLiteral("Answer")
                               << QStringLiteral("en");
        QTest::newRow("underscore") << QStringLiteral("42\t_answer_2\t") + texts << QStringLiteral("_answer_2")
                                    << QStringLiteral("en");
        // Without the name column the row has eleven fields instead of twelve. Its second field
        // "fi" would pass as a name, yet the row must still be skipped.
        QTest::newRow("no name column") << QStringLiteral("42\t") + texts << QString() << QString();
        QTest::newRow("empty name") << QStringLiteral("42\t\t") + texts << QString() << QString();
        QTest::newRow("leading digit") << QStringLiteral("42\t2Answer\t") + texts << QString() << QString();
        QTest::newRow("blank in name") << QStringLiteral("42\tThe answer\t") + texts << QString() << QString();
    }
    void rowsNeedAName()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, english);
        StringTable table;
        // The header line starts with '#' and, by the size check below, adds no id. The row ends
        // in CR LF.
        table.addTable(QStringLiteral("# id\tname\tfi\ten\n") + row + QStringLiteral("\r\n"));
        QCOMPARE(table.name(static_cast<StringId>(42)), name);
        QCOMPARE(table.text(Language::English, static_cast<StringId>(42)), english);
        // A skipped row yields a null text in Finnish as well; a kept one yields "fi".
        QCOMPARE(table.text(Language::Finnish, static_cast<StringId>(42)), english.isEmpty() ? QString() : QStringLiteral("fi"));
        // A skipped row must leave the table with no ids at all.
        QCOMPARE(table.ids().size(), english.isEmpty() ? 0 : 1);
    }

    // Only the program's ids are checked; ids that come only from table files are not.
    void russianIsCyrillic()
    {
        const StringTable &table = StringTable::builtIn();
        for (int id : kProgramIds) {
            if (std::find(std::begin(kInternationalIds), std::end(kInternationalIds), id)
                != std::end(kInternationalIds))
                continue;
            const QString text = table.text(Language::Russian, static_cast<StringId>(id));
            // A text passes when at least one of its characters is Cyrillic, so texts mixing Latin
            // and Cyrillic are accepted.
            const bool cyrillic = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.script() == QChar::Script_Cyrillic;
            });
            QVERIFY2(cyrillic, qPrintable(QStringLiteral("id %1: %2").arg(id).arg(text)));
        }
    }
};

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
