// Program validation: every rule, its message and its focus target.
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/model/validation.h"

#include <QtTest>

using namespace tablovane;

// Registers both types with Qt's metatype system so QTest::addColumn and QFETCH can carry them as
// data columns.
Q_DECLARE_METATYPE(tablovane::ValidationFocus::Target)
Q_DECLARE_METATYPE(tablovane::MeasureLine)

namespace {

// Only header row 4 is filled, and its name "Row" is not blank, so the validator checks it;
// blank-named rows are passed over (see emptyNamesAreSkipped). With firstValue the first entry of
// row 4's value list becomes "Pine", which meets the rule that a TXT row needs a value.
CaliperProgram headerProgram(int type, const QString &length, const QString &decimals, bool firstValue)
{
    CaliperProgram p = NewProgram();
    p.headers[4] = {QStringLiteral("Row"), type, QString(), length, decimals};
    if (firstValue)
        p.headerList(4)[0] = QStringLiteral("Pine");
    return p;
}

// A measure field's properties; those a row leaves out are empty.
struct M
{
    // By the row names, -1 stands for no type, 0 for NUM, 1 for TXT and 5 for GPS.
    int type = 0;
    // Brace initialisation follows this order, so M{0, "5", "2", "", "99"} means type 0, length 5,
    // decimals 2, no minimum and maximum 99; reordering these fields would change the meaning of
    // every data row.
    QString length{}, decimals{}, minValue{}, maxValue{}, defaultValue{}, askIf{};
};

// The field sits at index 7 and is named so it is not skipped; gpsKind -1 means no GPS kind is
// chosen.
CaliperProgram measureProgram(const M &m, int gpsKind = -1, bool firstValue = false)
{
    CaliperProgram p = NewProgram();
    MeasureField &f = p.measure(7);
    f.name = QStringLiteral("Field");
    f.type = m.type;
    f.length = m.length;
    f.decimals = m.decimals;
    f.minValue = m.minValue;
    f.maxValue = m.maxValue;
    f.defaultValue = m.defaultValue;
    f.askIf = m.askIf;
    p.gpsKind(7) = gpsKind;
    if (firstValue)
        p.measureList(7)[0] = QStringLiteral("A");
    return p;
}

} // namespace

class TestValidation : public QObject
{
    Q_OBJECT
private slots:
    void headerRules_data();
    void headerRules();
    void measureRules_data();
    void measureRules();
    void askIf_data();
    void askIf();
    void txtFieldsAreBlanked();
    void emptyNamesAreSkipped();
    void messagesInChosenLanguage();
};

void TestValidation::headerRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<bool>("firstValue");
    // An empty message means the program must pass; the same column decides the expected ok().
    QTest::addColumn<QString>("message"); // empty: passes
    QTest::addColumn<ValidationFocus::Target>("target");
    using T = ValidationFocus::Target;
    QTest::newRow("no type") << -1 << "3" << "" << false << "Type is required field" << T::HeaderType;
    QTest::newRow("NUM 8 passes") << 0 << "8" << "" << false << "" << T::None;
    QTest::newRow("NUM 9") << 0 << "9" << "" << false << "Length must be 1..8" << T::HeaderLength;
    QTest::newRow("TXT 10 passes") << 1 << "10" << "" << true << "" << T::None;
    QTest::newRow("TXT 11") << 1 << "11" << "" << true << "Length must be 1..10" << T::HeaderLength;
    QTest::newRow("TXT without value")
        << 1 << "3" << "" << false << "if type is TXT at least 1 value in the valuelist is required"
        << T::HeaderValues;
    QTest::newRow("no length") << 3 << "" << "" << false << "Length is required field" << T::HeaderLength;
    // The decimals rule keeps room for a leading zero and a point: length 3 allows 3 - 2 = 1
    // decimal, so 2 fails, while length 4 allows 2 and length 2 allows 0.
    QTest::newRow("3 with 2 decimals")
        << 0 << "3" << "2" << false << "Decimals can't be more than length-2 (leading zero+decimal point)"
        << T::HeaderDecimals;
    QTest::newRow("4 with 2 decimals") << 0 << "4" << "2" << false << "" << T::None;
    QTest::newRow("2 with 0 decimals") << 0 << "2" << "0" << false << "" << T::None;
    // Decimals of a TXT row are not checked at all; txtFieldsAreBlanked shows that they are
    // cleared.
    QTest::newRow("TXT decimals ignored") << 1 << "2" << "5" << true << "" << T::None;
}

void TestValidation::headerRules()
{
    QFETCH(int, type);
    QFETCH(QString, length);
    QFETCH(QString, decimals);
    QFETCH(bool, firstValue);
    QFETCH(QString, message);
    QFETCH(ValidationFocus::Target, target);
    CaliperProgram p = headerProgram(type, length, decimals, firstValue);
    const ValidationResult r = ValidateProgram(p);
    // Checks ok() and the text together, so a failure with no text or a pass that carries text
    // both show up.
    QCOMPARE(r.ok(), message.isEmpty());
    QCOMPARE(r.failure.text(Language::English), message);
    QCOMPARE(r.focus.target, target);
    // The row is only set when validation fails.
    if (!r.ok())
        QCOMPARE(r.focus.row, 4);
}

void TestValidation::measureRules_data()
{
    QTest::addColumn<M>("field");
    QTest::addColumn<int>("gpsKind");
    QTest::addColumn<bool>("firstValue");
    QTest::addColumn<QString>("message");
    QTest::addColumn<MeasureLine>("line");
    using L = MeasureLine;
    // A too-long value is reported as its caption followed by this phrase.
    const QString exceeds = QStringLiteral(" field exceeds current maximum length");
    QTest::newRow("no type") << M{-1, "3"} << -1 << false << "Type is required field" << L::Type;
    QTest::newRow("TXT no value") << M{1, "1"} << -1 << false
                                  << "if type is TXT at least 1 value in the valuelist is required" << L::List;
    QTest::newRow("GPS no kind") << M{5, "10"} << -1 << false << "GPS-data type not selected" << L::List;
    QTest::newRow("GPS length 10 passes") << M{5, "10"} << 2 << false << "" << L::Name;
    QTest::newRow("no length") << M{0, ""} << -1 << false << "Length is required field" << L::Length;
    QTest::newRow("length 9") << M{0, "9"} << -1 << false << "Length must be 1..8" << L::Length;
    QTest::newRow("decimals") << M{0, "3", "2"} << -1 << false
                              << "Decimals can't be more than length-2 (leading zero+decimal point)" << L::Decimals;
    // With length 5 and decimals empty, all five places are digits, so 99999 fits as minimum,
    // maximum and default.
    QTest::newRow("5 digits fit") << M{0, "5", "", "99999", "99999", "99999"} << -1 << false << "" << L::Name;
    QTest::newRow("min over 5 digits") << M{0, "5", "", "100000"} << -1 << false << "Min." + exceeds << L::Min;
    // Length 5 less 2 decimals and the point leaves 2 integer digits: 99 fits, 100 is one digit
    // too many.
    QTest::newRow("2 decimals leave 2 digits") << M{0, "5", "2", "", "99"} << -1 << false << "" << L::Name;
    QTest::newRow("max over 2 digits") << M{0, "5", "2", "", "100"} << -1 << false << "Max." + exceeds << L::Max;
    // An explicit "0" differs from empty decimals: the five-digit 10000 is too long here, whereas
    // 99999 fit with decimals left empty.
    QTest::newRow("explicit 0 decimals") << M{0, "5", "0", "", "", "10000"} << -1 << false
                                         << "Default" + exceeds << L::Default;
    QTest::newRow("min above max") << M{0, "3", "", "60", "50"} << -1 << false
                                   << "Max field must be bigger than min field" << L::Max;
    // The ordering rule needs both bounds; with the maximum empty, a minimum of 60 is accepted.
    QTest::newRow("no max switches order off") << M{0, "3", "", "60", ""} << -1 << false << "" << L::Name;
    QTest::newRow("bad ask if") << M{0, "3", "", "", "", "", "3>=10"} << -1 << false << "Error in AskIf field"
                                << L::AskIf;
    QTest::newRow("TXT with decimals passes") << M{1, "2", "7"} << -1 << true << "" << L::Name;
}

void TestValidation::measureRules()
{
    QFETCH(M, field);
    QFETCH(int, gpsKind);
    QFETCH(bool, firstValue);
    QFETCH(QString, message);
    QFETCH(MeasureLine, line);
    CaliperProgram p = measureProgram(field, gpsKind, firstValue);
    const ValidationResult r = ValidateProgram(p);
    // Comparing the text first makes a failing row show which message actually came out.
    QCOMPARE(r.failure.text(Language::English), message);
    QCOMPARE(r.ok(), message.isEmpty());
    if (!r.ok()) {
        QCOMPARE(r.focus.target, ValidationFocus::Target::MeasureCell);
        // Measure failures point at a cell: field 7 from measureProgram and the line of the faulty
        // property.
        QCOMPARE(r.focus.field, 7);
        QCOMPARE(r.focus.line, line);
    }
}

void TestValidation::askIf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // By these rows an ask-if is a number, one single-character operator and a number that may be
    // quoted; spaces, a sign and a decimal point are allowed, while "3>=10" holds two operators
    // and fails.
    QTest::newRow("3>10") << "3>10" << true;
    QTest::newRow("12!0") << "12!0" << true;
    QTest::newRow("quoted right") << "3=\"7\"" << true;
    QTest::newRow("decimal") << " 1.5 < -2 " << true;
    QTest::newRow("two operators") << "3>=10" << false;
    QTest::newRow("empty left") << ">5" << false;
    QTest::newRow("empty right") << "5<" << false;
    QTest::newRow("letters") << "a>5" << false;
    QTest::newRow("one quote") << "\"3>5" << false;
    QTest::newRow("no operator") << "35" << false;
}

void TestValidation::askIf()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidAskIf(text), valid);
}

void TestValidation::txtFieldsAreBlanked()
{
    // A TXT field with decimals, minimum, maximum and step passes, and validation overwrites those
    // four properties.
    CaliperProgram p = measureProgram(M{1, "2", "7", "1", "5"}, -1, true);
    p.measure(7).step = QStringLiteral("3");
    QVERIFY(ValidateProgram(p).ok());
    const MeasureField &f = p.measure(7);
    // Each becomes a single blank, not an empty string.
    for (const QString &s : {f.decimals, f.minValue, f.maxValue, f.step})
        QCOMPARE(s, QStringLiteral(" "));
    // The header TXT row loses its decimals even when a later rule fails.
    CaliperProgram h = headerProgram(1, "", "4", true);
    // Validation fails on the empty length, yet the header row's decimals are already emptied, so
    // the blanking happens before that rule is checked.
    QVERIFY(!ValidateProgram(h).ok());
    QCOMPARE(h.headers[4].decimals, QString());
}

void TestValidation::emptyNamesAreSkipped()
{
    CaliperProgram p = NewProgram();
    // A name of two spaces counts as empty, so this row's missing type and length 99 are never
    // checked.
    p.headers[3] = {QStringLiteral("  "), -1, QString(), QStringLiteral("99"), QString()};
    // Measure 2 gets no name here, so its length 99 goes unchecked too.
    p.measure(2).length = QStringLiteral("99");
    QVERIFY(ValidateProgram(p).ok());
}

void TestValidation::messagesInChosenLanguage()
{
    CaliperProgram p = headerProgram(-1, "3", "", false);
    const StringTable &t = StringTable::builtIn();
    // The failure is stored once and rendered per language by text(); the non-empty check stops
    // the test from passing when the string table has no entry and both sides come out empty.
    for (Language offset : {Language::Finnish, Language::German, Language::Russian, Language::Latvian}) {
        const ValidationResult r = ValidateProgram(p);
        QCOMPARE(r.failure.text(offset), t.text(offset, Msg::TypeIsRequired));
        QVERIFY(!r.failure.text(offset).isEmpty());
    }
    // A value too long for its field is named by the property's caption, the
    // same words in every language as the caption and the rule on their own.
    const struct
    {
        M field;
        StringId caption;
    } tooLong[] = {{M{0, "2", "", "100"}, Msg::Minimum},
                   {M{0, "2", "", "", "100"}, Msg::Maximum},
                   {M{0, "2", "", "", "", "100"}, Msg::DefaultValue}};
    // Length 2 leaves no room for "100", so each row fails on the one property it sets.
    for (const auto &[field, caption] : tooLong) {
        CaliperProgram m = measureProgram(field);
        const ValidationResult r = ValidateProgram(m);
        // The expected text is the caption, one space, then the too-long phrase, for every
        // language in kLanguages.
        for (const LanguageOption &option : kLanguages)
            QCOMPARE(r.failure.text(option.language),
                     t.text(option.language, caption) + u' ' + t.text(option.language, Msg::FieldTooLong));
    }
}

QTEST_APPLESS_MAIN(TestValidation)
#include "tst_validation.moc"
