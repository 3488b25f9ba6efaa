// The storing pipeline's shared decisions: the output kinds, the digits of
// the storingtype setting, the two steps of storing and their failures as
// values that are worded in a language only when shown.
#include "core/i18n/stringids.h"
#include "core/transfer/transferoutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {
// The two languages the failure texts are checked in; a failure keeps its id, and text() words it
// in whichever language is asked for.
constexpr Language kEnglish = Language::English, kGerman = Language::German;
}

// QTest runs each private slot as one test; a slot ending in _data fills the rows that QFETCH
// reads in the slot of the same name without it.
class TestTransferOutput : public QObject
{
    Q_OBJECT
private slots:
    void storingTypeDigits_data();
    void storingTypeDigits();
    void outputKindsByName_data();
    void outputKindsByName();
    void failureIsWordedWhenShown();
    void preparedOnceWrittenTwice();
    void messageFillsPlaceholdersOnce();
};

// Digit t of the setting, counted from the units, ticks storing type t: 1010 has its tens and
// thousands digits set, so types 1 and 3. The setting written back has a 1 for each ticked type,
// so 2090 reads as types 1 and 3 and writes back as 1010.
void TestTransferOutput::storingTypeDigits_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("written"); // the setting written back
    QTest::newRow("default: workbook") << 10 << QList<int>{storingtype::Workbook} << 10;
    QTest::newRow("workbook and tab-separated") << 1010 << QList<int>{1, 3} << 1010;
    QTest::newRow("all four") << 1111 << QList<int>{0, 1, 2, 3} << 1111;
    QTest::newRow("none") << 0 << QList<int>{} << 0;
    QTest::newRow("raw only") << 100 << QList<int>{storingtype::Raw} << 100;
    QTest::newRow("any non-zero digit ticks") << 2090 << QList<int>{1, 3} << 1010;
    // -101 is read as 101, its units and hundreds digits, so types 0 and 2, and it is written back
    // positive.
    QTest::newRow("negative counts as its size") << -101 << QList<int>{0, 2} << 101;
}

// Checks both directions: reading the setting gives the types and the setting written back, and
// ticking the same types one by one on an empty StoringTypes writes that same setting, so the
// written value depends only on which types are ticked.
void TestTransferOutput::storingTypeDigits()
{
    QFETCH(int, setting);
    QFETCH(QList<int>, types);
    QFETCH(int, written);
    // The setting is passed as a 16-bit value; every row, up to 2090, fits.
    const StoringTypes chosen = StoringTypes::fromSetting(qint16(setting));
    QCOMPARE(chosen.types(), types);
    QCOMPARE(chosen.isEmpty(), types.isEmpty());
    QCOMPARE(int(chosen.toSetting()), written);
    StoringTypes ticked;
    for (int t : types)
        ticked.set(t, true);
    QCOMPARE(int(ticked.toSetting()), written);
}

// Names match without regard to case, as XLSX shows; csv names the tab-separated kind, and xls or
// an empty name find no kind.
void TestTransferOutput::outputKindsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("storingType"); // -1: no such kind
    QTest::newRow("txt") << "txt" << int(storingtype::Text);
    QTest::newRow("XLSX in capitals") << "XLSX" << int(storingtype::Workbook);
    QTest::newRow("raw") << "raw" << int(storingtype::Raw);
    QTest::newRow("csv") << "csv" << int(storingtype::TabSeparated);
    QTest::newRow("xls is not one") << "xls" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestTransferOutput::outputKindsByName()
{
    QFETCH(QString, name);
    QFETCH(int, storingType);
    const OutputKind *kind = outputKindNamed(name);
    // A null pointer, meaning no such kind, is turned into -1 so it can be compared with the row.
    QCOMPARE(kind ? kind->storingType : -1, storingType);
    // The kind found by name must be the very entry that outputKind returns for its storing type,
    // compared by address.
    if (kind)
        QCOMPARE(&outputKind(storingType), kind);
}

// A transfer whose V record names caliper version 2.4 fails to prepare as text. The failure keeps
// its id, and text() words it in each language with the caliper's version from the transfer and
// the PC's version 2.5, which is not in the input.
void TestTransferOutput::failureIsWordedWhenShown()
{
    const Result<PreparedOutput> mismatch =
        prepareOutput("V,CAL 2.4.0\r\nH,k,v\r\n", storingtype::Text, kEnglish, QStringLiteral("d.M.yyyy"));
    // A Result tests false when it carries a failure.
    QVERIFY(!mismatch);
    QCOMPARE(mismatch.failure().id(), Msg::VersionsIncompatible);
    QCOMPARE(mismatch.failure().text(kEnglish),
             QStringLiteral("Caliper and Pc version not compatible!\nCal v.2.4\nPc v.2.5"));
    QCOMPARE(mismatch.failure().text(kGerman),
             QStringLiteral("Versionen von Kluppe und PC sind nicht kompatibel!\nCal v.2.4\nPc v.2.5"));

    // The raw copy needs no layout: the same bytes are prepared as they are.
    const Result<PreparedOutput> raw =
        prepareOutput("V,CAL 2.4.0\r\nH,k,v\r\n", storingtype::Raw, kEnglish, QStringLiteral("d.M.yyyy"));
    // The raw type prepares from the same transfer that fails as text, so a version mismatch does
    // not stop it.
    QVERIFY(raw);
    QCOMPARE(raw->transfer, QByteArray("V,CAL 2.4.0\r\nH,k,v\r\n"));

    // Stored in one go, the same failure, and the file is left as it was.
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.TXT"));
    QFile old(kept);
    // The file is given 9 bytes of earlier content, so any change made by a failed store can be
    // seen.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier\r\n") == 9);
    old.close();
    // Each converted type must fail with a failure equal to the one prepareOutput gave and leave
    // the earlier file byte for byte as it was.
    for (int type : {storingtype::Text, storingtype::Workbook, storingtype::TabSeparated}) {
        const Result<void> stored = storeOutput("V,CAL 2.4.0\r\nH,k,v\r\n", type, kept, kEnglish,
                                                QStringLiteral("d.M.yyyy"));
        QVERIFY(!stored);
        QCOMPARE(stored.failure(), mismatch.failure());
        // The same QFile is closed after each check and reopened for reading on the next pass.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier\r\n"));
        old.close();
    }

    // Storing type 4 is not among the known types; its number is filled into the message.
    const Result<PreparedOutput> unknown = prepareOutput(QByteArray(), 4, kEnglish, QString());
    QVERIFY(!unknown);
    QCOMPARE(unknown.failure().text(kEnglish), QStringLiteral("There is no storing type 4."));
}

// The window puts its dialogs between the two steps; what it writes must be
// what the tool writes in one go.
void TestTransferOutput::preparedOnceWrittenTwice()
{
    // The directory and every file written in it are removed when this test returns.
    QTemporaryDir dir;
    // TABLOVANE_TEST_DATA is joined to the rest of the path by literal concatenation, so it must
    // expand to a string literal.
    QFile forest(QStringLiteral(TABLOVANE_TEST_DATA "/transfer/forest.dat"));
    QVERIFY(forest.open(QIODevice::ReadOnly));
    const QByteArray transfer = forest.readAll();
    // Each storing type from 0 up to, but not including, storingtype::Count is stored once in one
    // go as the reference for its two-step versions.
    for (int type = 0; type < storingtype::Count; ++type) {
        const QString atOnce = dir.filePath(QStringLiteral("once%1").arg(type));
        QVERIFY(storeOutput(transfer, type, atOnce, kEnglish, QStringLiteral("d.M.yyyy")));
        QFile b(atOnce);
        QVERIFY(b.open(QIODevice::ReadOnly));
        const QByteArray once = b.readAll();
        // A non-empty reference keeps the comparisons below from passing on two empty files.
        QVERIFY(!once.isEmpty());
        // Checked only and laid out again as it is written, or laid out
        // whole and kept (the window shows the text report's table).
        for (KeepTable keep : {KeepTable::No, KeepTable::Yes}) {
            // The name holds both the type and the keep choice, so no pass overwrites another
            // pass's file.
            const QString viaSteps = dir.filePath(QStringLiteral("steps%1-%2").arg(type).arg(int(keep)));
            const Result<PreparedOutput> prepared =
                prepareOutput(transfer, type, kEnglish, QStringLiteral("d.M.yyyy"), keep);
            QVERIFY2(prepared, qPrintable(prepared.failure().text(kEnglish)));
            // A table is kept only when asked for, and never for the raw type, which has no
            // layout.
            QCOMPARE(prepared->hasTable, keep == KeepTable::Yes && type != storingtype::Raw);
            // value() is taken only after QVERIFY2 has returned from the test on a failed prepare.
            QVERIFY(writeOutput(prepared.value(), viaSteps, kEnglish));
            QFile a(viaSteps);
            QVERIFY(a.open(QIODevice::ReadOnly));
            const QByteArray bytes = a.readAll();
            QVERIFY(!bytes.isEmpty());
            if (type != storingtype::Workbook) // a workbook carries its time of writing
                QCOMPARE(bytes, once);
        }
    }
    // The raw type prepares even without a date format, so the failure here comes from the write
    // step alone: the folder does not exist.
    const Result<void> noFolder =
        writeOutput(prepareOutput(transfer, storingtype::Raw, kEnglish, QString()).value(),
                    dir.filePath(QStringLiteral("no/such/folder/x.RAW")), kEnglish);
    QVERIFY(!noFolder);
    QCOMPARE(noFolder.failure().id(), Msg::FileNotSaved);
    // Only the start of the text is compared; the path and reason that follow are not.
    QVERIFY(noFolder.failure().text(kEnglish).startsWith(QStringLiteral("The file ")));
}

// text() fills the placeholders in one pass, so the %2 inside the first argument stays as typed
// instead of taking the second argument.
void TestTransferOutput::messageFillsPlaceholdersOnce()
{
    // An argument that holds "%2" is not filled again.
    const Message saved(Msg::FileNotSaved, {QStringLiteral("/tmp/a%2b"), QStringLiteral("disk full")});
    QCOMPARE(saved.text(kEnglish), QStringLiteral("The file /tmp/a%2b could not be saved: disk full"));
    // A default Message words to nothing and reports itself as empty.
    QVERIFY(Message().text(kEnglish).isEmpty());
    QVERIFY(Message().isEmpty());
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so no GUI is needed; the moc file is included
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTransferOutput)
#include "tst_transferoutput.moc"
