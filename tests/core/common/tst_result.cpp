// Results: a value or the failure that prevented it, the same for a
// Result<void> as for a Result<T>; a failure worded only when shown.
#include "core/common/failure.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

#include <QtTest>

using namespace tablovane;

class TestResult : public QObject
{
    Q_OBJECT
private slots:
    void successAndFailureAgree();
    void failureWordedWhenShown();
    void messagesInsideMessages();
};

namespace {

Result<void> check(bool good)
{
    if (!good)
        return Failure(Msg::NoSuchField, {QStringLiteral("Dbh")});
    return {};
}

Result<int> count(bool good)
{
    if (!good)
        return Failure(Msg::NoSuchField, {QStringLiteral("Dbh")});
    return 3;
}

} // namespace

void TestResult::successAndFailureAgree()
{
    QVERIFY(check(true));
    QVERIFY(check(true).failure().isEmpty());
    QVERIFY(count(true));
    QCOMPARE(count(true).value(), 3);
    for (const bool failedVoid : {!check(false).ok(), !bool(check(false))})
        QVERIFY(failedVoid);
    QVERIFY(!count(false));
    QCOMPARE(check(false).failure(), count(false).failure());
    QCOMPARE(check(false).failure().id(), Msg::NoSuchField);
#ifdef QT_NO_DEBUG
    // Made from a Failure, a result is a failure even when the failure is
    // empty (a debug build stops at that empty failure instead).
    QVERIFY(!Result<void>(Failure()).ok());
    QVERIFY(!Result<int>(Failure()).ok());
#endif
}

void TestResult::failureWordedWhenShown()
{
    const Failure failure = check(false).failure();
    const StringTable &strings = StringTable::builtIn();
    for (const Language language : {Language::Finnish, Language::English, Language::German}) {
        const QString text = failure.text(language);
        QCOMPARE(text, strings.text(language, Msg::NoSuchField).replace(QStringLiteral("%1"), QStringLiteral("Dbh")));
        QVERIFY(text.contains(QStringLiteral("Dbh")));
    }
    // An argument that holds "%2" stays as it is.
    QCOMPARE(Failure(Msg::NoSuchField, {QStringLiteral("%2")}).text(Language::English),
             strings.text(Language::English, Msg::NoSuchField).replace(QStringLiteral("%1"), QStringLiteral("%2")));
}

// A message can fill a %n with another message, worded in the same language,
// and hold a text that is the same in every language (a system's reason).
void TestResult::messagesInsideMessages()
{
    const StringTable &strings = StringTable::builtIn();
    const Failure nested = Failure(Msg::NoSuchField).addArg(Failure(Msg::NoSuchField, {QStringLiteral("Dbh")}));
    const Failure system = Failure(Msg::NoSuchField).addArg(QStringLiteral("disk full (%1)"));
    for (const Language language : {Language::Finnish, Language::German, Language::Russian}) {
        const QString inner = strings.text(language, Msg::NoSuchField).replace(QStringLiteral("%1"), QStringLiteral("Dbh"));
        QCOMPARE(nested.text(language), strings.text(language, Msg::NoSuchField).replace(QStringLiteral("%1"), inner));
        QCOMPARE(system.text(language),
                 strings.text(language, Msg::NoSuchField).replace(QStringLiteral("%1"), QStringLiteral("disk full (%1)")));
        QCOMPARE(Message::literal(QStringLiteral("errno 28")).text(language), QStringLiteral("errno 28"));
    }
    // A literal is a message even when its text is empty; it has no id.
    QVERIFY(!Message::literal(QString()).isEmpty());
    QCOMPARE(Message::literal(QStringLiteral("x")).id(), StringId::None);
    QCOMPARE(Message(Msg::NoSuchField, {QStringLiteral("Dbh")}),
             Message(Msg::NoSuchField).addArg(QStringLiteral("Dbh")));
    QVERIFY(Message(Msg::NoSuchField).addArg(Message::literal(QStringLiteral("Dbh"))) != nested);
}

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
