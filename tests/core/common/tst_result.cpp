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

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
