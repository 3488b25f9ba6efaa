// The messages of the upload's and the reception's outcomes, which the
// windows and the command-line tool both show.
#include "core/link/linkmessages.h"
#include "testlanguage.h"

#include <QtTest>

using namespace tablovane;

namespace {
// Messages are read through text(language), so these name the two languages the checks use.
constexpr Language kEnglish = Language::English, kFinnish = Language::Finnish;
}

class TestLinkMessages : public QObject
{
    Q_OBJECT
private slots:
    void upload_data();
    void upload();
    void loadWord_data();
    void loadWord();
    void reception_data();
    void reception();
    void afterStoringAtOnce();
};

void TestLinkMessages::upload_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("wakeTimeoutMs");
    // answerSize is the total number of bytes received, which can be larger than the bytes given
    // in answer.
    QTest::addColumn<QByteArray>("answer"); // the first bytes after the checksum frame
    QTest::addColumn<qint64>("answerSize");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("alarming");
    using O = UploadProtocol::Outcome;
    // The QString columns take plain string literals, which convert on insertion.
    QTest::newRow("loaded") << int(O::Loaded) << 0 << QByteArray("**") << qint64(2) << "Program is loaded" << true
                            << false;
    // The 8 seconds in these texts does not come from wakeTimeoutMs, which is 0 in these rows.
    QTest::newRow("no acknowledgement")
        << int(O::AckTimeout) << 0 << QByteArray() << qint64(0)
        << "Error on transferfile\nThe caliper did not answer within 8 seconds after the checksum." << false << false;
    QTest::newRow("half an acknowledgement")
        << int(O::AckTimeout) << 0 << QByteArray("*") << qint64(1)
        << "Error on transferfile\nNo \"**\" came within 8 seconds; the caliper answered \"*\"." << false << false;
    // The size argument is needed because of the embedded NUL, which would otherwise end the array
    // after four bytes. Printable "E1" is quoted as it is; CR, LF, NUL, 0x8E and 0x13 appear as
    // upper-case hex in angle brackets.
    QTest::newRow("wrong acknowledgement, control bytes in hexadecimal")
        << int(O::AckTimeout) << 0 << QByteArray("E1\r\n\x00\x8E\x13", 7) << qint64(7)
        << "Error on transferfile\nNo \"**\" came within 8 seconds; the caliper answered \"E1<0D><0A><00><8E><13>\"."
        << false << false;
    // 64 bytes are given but only the first 32 (eight "?*#!") are quoted, together with the full
    // count of 20480.
    QTest::newRow("long answer: its beginning and its length")
        << int(O::AckTimeout) << 0 << QByteArray("?*#!").repeated(16) << qint64(20480)
        << "Error on transferfile\nNo \"**\" came within 8 seconds; the caliper answered with 20480 bytes beginning "
           "\"?*#!?*#!?*#!?*#!?*#!?*#!?*#!?*#!\"."
        << false << false;
    // The time-out is given in seconds: 30000 ms reads "30 seconds" and 500 ms reads "0.5
    // seconds". The load word is passed in and quoted with curly quotes.
    QTest::newRow("no answer to the wake-up")
        << int(O::WakeTimeout) << 30000 << QByteArray() << qint64(0)
        << "The caliper did not answer within 30 seconds. Check the cable and that the caliper is waiting in its "
           "\u201cLoad\u201d mode."
        << false << false;
    QTest::newRow("half a second") << int(O::WakeTimeout) << 500 << QByteArray() << qint64(0)
                                   << "The caliper did not answer within 0.5 seconds. Check the cable and that the "
                                      "caliper is waiting in its \u201cLoad\u201d mode."
                                   << false << false;
    // This is the only row that is alarming.
    QTest::newRow("device lost") << int(O::DeviceLost) << 0 << QByteArray() << qint64(0)
                                 << "The connection to the caliper was lost. The program was not loaded." << false
                                 << true;
    // A cancelled upload yields an empty text and is neither a success nor alarming.
    QTest::newRow("cancelled: nothing said") << int(O::Cancelled) << 0 << QByteArray() << qint64(0) << "" << false
                                             << false;
}

void TestLinkMessages::upload()
{
    QFETCH(int, outcome);
    QFETCH(int, wakeTimeoutMs);
    QFETCH(QByteArray, answer);
    QFETCH(qint64, answerSize);
    QFETCH(QString, text);
    QFETCH(bool, success);
    QFETCH(bool, alarming);
    // Only wakeTimeoutMs is set; every other timing keeps its default.
    UploadProtocol::Timing timing;
    timing.wakeTimeoutMs = wakeTimeoutMs;
    const OutcomeMessage shown =
        uploadMessage(UploadProtocol::Outcome(outcome), timing, {answer, answerSize}, QStringLiteral("Load"));
    QCOMPARE(shown.text.text(kEnglish), text);
    QCOMPARE(shown.success, success);
    QCOMPARE(shown.alarming, alarming);
}

// The wake-up time-out names the load mode with the word the caliper shows
// in the chosen language: the one the program's word files send it.
void TestLinkMessages::loadWord_data()
{
    // Only six languages are checked. The rows marked "its own file" take their word from a word
    // file of their own.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("word");
    QTest::newRow("Finnish") << 0 << "Lataa";
    QTest::newRow("English") << 1000 << "Load";
    QTest::newRow("German") << 3000 << "Laden";
    QTest::newRow("Czech, its own file") << 4000 << "Nahrát";
    QTest::newRow("Russian, its own file") << 5000 << "Загрузить";
    QTest::newRow("Polish, its own file") << 9000 << "Załaduj";
}

void TestLinkMessages::loadWord()
{
    const Language language = fetchLanguage("language");
    QFETCH(QString, word);
    // TABLOVANE_BIN_DIR is the build's binary directory, where the word files are looked up.
    const QString shown = caliperLoadWord(QStringLiteral(TABLOVANE_BIN_DIR), language);
    QCOMPARE(shown, word);
    UploadProtocol::Timing timing;
    timing.wakeTimeoutMs = 30000;
    const QString text = uploadMessage(UploadProtocol::Outcome::WakeTimeout, timing, {}, shown).text.text(language);
    // contains() is case-sensitive, so the English "Load" does not count as the fallback "LOAD".
    QVERIFY2(text.contains(word) && !text.contains(QLatin1String("LOAD")), qPrintable(text));
    // Without word files the instructions' own name is used.
    QCOMPARE(caliperLoadWord(QStringLiteral("/nonexistent"), language), QStringLiteral("LOAD"));
}

void TestLinkMessages::reception_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("onClose");
    QTest::addColumn<QString>("text");
    using O = ReceptionProtocol::Outcome;
    // With StoredOnClose the message adds how many bytes are kept and that Close stores them. With
    // StoredAtOnce, or with 0 bytes, that sentence is left out.
    QTest::newRow("lost, window keeps the bytes")
        << int(O::DeviceLost) << 150 << true
        << "The connection to the caliper was lost. The 150 bytes received so far are kept: Close stores them.";
    QTest::newRow("lost, tool stores them") << int(O::DeviceLost) << 150 << false
                                            << "The connection to the caliper was lost.";
    QTest::newRow("lost before anything came")
        << int(O::DeviceLost) << 0 << true << "The connection to the caliper was lost.";
    // silenceTimeoutMs 2000 reads "2 seconds".
    QTest::newRow("silence, window") << int(O::TimedOut) << 100 << true
                                     << "Nothing arrived from the caliper for 2 seconds. The 100 bytes received so "
                                        "far are kept: Close stores them.";
    QTest::newRow("silence, tool") << int(O::TimedOut) << 100 << false
                                   << "Nothing arrived from the caliper for 2 seconds.";
    // maxBytes 100000 is shown in MB of 1048576 bytes: 100000 / 1048576 = 0.09537, shown as
    // "0.0954". This row also says "received", not "received so far".
    QTest::newRow("flood, window") << int(O::Overflow) << 100000 << true
                                   << "The caliper sent more than 0.0954 MB without its end mark, so the reception "
                                      "was stopped. The 100000 bytes received are kept: Close stores them.";
    QTest::newRow("flood, tool") << int(O::Overflow) << 100000 << false
                                 << "The caliper sent more than 0.0954 MB without its end mark, so the reception "
                                    "was stopped.";
    // Complete and Cancelled produce no text, since other outputs report those outcomes.
    QTest::newRow("complete: the outputs speak") << int(O::Complete) << 10 << true << "";
    QTest::newRow("cancelled") << int(O::Cancelled) << 10 << true << "";
}

void TestLinkMessages::reception()
{
    QFETCH(int, outcome);
    QFETCH(int, bytes);
    QFETCH(bool, onClose);
    QFETCH(QString, text);
    ReceptionProtocol::Timing timing;
    timing.silenceTimeoutMs = 2000;
    timing.maxBytes = 100000;
    const OutcomeMessage shown = receptionMessage(ReceptionProtocol::Outcome(outcome), bytes, timing,
                                                  onClose ? KeptBytes::StoredOnClose : KeptBytes::StoredAtOnce);
    QCOMPARE(shown.text.text(kEnglish), text);
    // Every non-empty reception message is alarming, and an empty one never is.
    QCOMPARE(shown.alarming, !text.isEmpty());
}

void TestLinkMessages::afterStoringAtOnce()
{
    // The byte count chooses the sentence: 150 reports the stored bytes, while 0 gets a separate
    // text, checked in Finnish as well.
    QCOMPARE(partialTransferMessage(150).text(kEnglish),
             QStringLiteral("The transfer was cut off before its end mark; the 150 bytes received were stored."));
    QCOMPARE(partialTransferMessage(0).text(kEnglish), QStringLiteral("Nothing was received from the caliper."));
    QCOMPARE(partialTransferMessage(0).text(kFinnish), QStringLiteral("Mittasaksista ei vastaanotettu mitään."));
}

QTEST_GUILESS_MAIN(TestLinkMessages)
#include "tst_linkmessages.moc"
