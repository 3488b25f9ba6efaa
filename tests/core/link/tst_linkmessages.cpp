// The messages of the upload's and the reception's outcomes, which the
// windows and the command-line tool both show.
#include "link/linkmessages.h"

#include <QtTest>

using namespace tablovane;

namespace {
constexpr int kEnglish = 1000, kFinnish = 0;
}

class TestLinkMessages : public QObject
{
    Q_OBJECT
private slots:
    void upload_data();
    void upload();
    void reception_data();
    void reception();
    void afterStoringAtOnce();
};

void TestLinkMessages::upload_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("wakeTimeoutMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("alarming");
    using O = UploadProtocol::Outcome;
    QTest::newRow("loaded") << int(O::Loaded) << 0 << "Program is loaded" << true << false;
    QTest::newRow("no acknowledgement") << int(O::AckTimeout) << 0 << "Error on transferfile" << false << false;
    QTest::newRow("no answer to the wake-up")
        << int(O::WakeTimeout) << 30000
        << "The caliper did not answer within 30 seconds. Check the cable and that the caliper is waiting in LOAD mode."
        << false << false;
    QTest::newRow("half a second") << int(O::WakeTimeout) << 500
                                   << "The caliper did not answer within 0.5 seconds. Check the cable and that the "
                                      "caliper is waiting in LOAD mode."
                                   << false << false;
    QTest::newRow("device lost") << int(O::DeviceLost) << 0
                                 << "The connection to the caliper was lost. The program was not loaded." << false
                                 << true;
    QTest::newRow("cancelled: nothing said") << int(O::Cancelled) << 0 << "" << false << false;
}

void TestLinkMessages::upload()
{
    QFETCH(int, outcome);
    QFETCH(int, wakeTimeoutMs);
    QFETCH(QString, text);
    QFETCH(bool, success);
    QFETCH(bool, alarming);
    UploadProtocol::Timing timing;
    timing.wakeTimeoutMs = wakeTimeoutMs;
    const OutcomeMessage shown = uploadMessage(UploadProtocol::Outcome(outcome), timing);
    QCOMPARE(shown.text.text(kEnglish), text);
    QCOMPARE(shown.success, success);
    QCOMPARE(shown.alarming, alarming);
}

void TestLinkMessages::reception_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("onClose");
    QTest::addColumn<QString>("text");
    using O = ReceptionProtocol::Outcome;
    QTest::newRow("lost, window keeps the bytes")
        << int(O::DeviceLost) << 150 << true
        << "The connection to the caliper was lost. The 150 bytes received so far are kept: Close stores them.";
    QTest::newRow("lost, tool stores them") << int(O::DeviceLost) << 150 << false
                                            << "The connection to the caliper was lost.";
    QTest::newRow("lost before anything came")
        << int(O::DeviceLost) << 0 << true << "The connection to the caliper was lost.";
    QTest::newRow("silence, window") << int(O::TimedOut) << 100 << true
                                     << "Nothing arrived from the caliper for 2 seconds. The 100 bytes received so "
                                        "far are kept: Close stores them.";
    QTest::newRow("silence, tool") << int(O::TimedOut) << 100 << false
                                   << "Nothing arrived from the caliper for 2 seconds.";
    QTest::newRow("flood, window") << int(O::Overflow) << 100000 << true
                                   << "The caliper sent more than 0.0954 MB without its end mark, so the reception "
                                      "was stopped. The 100000 bytes received are kept: Close stores them.";
    QTest::newRow("flood, tool") << int(O::Overflow) << 100000 << false
                                 << "The caliper sent more than 0.0954 MB without its end mark, so the reception "
                                    "was stopped.";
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
    QCOMPARE(shown.alarming, !text.isEmpty());
}

void TestLinkMessages::afterStoringAtOnce()
{
    QCOMPARE(partialTransferMessage(150).text(kEnglish),
             QStringLiteral("The transfer was cut off before its end mark; the 150 bytes received were stored."));
    QCOMPARE(partialTransferMessage(0).text(kEnglish), QStringLiteral("Nothing was received from the caliper."));
    QCOMPARE(partialTransferMessage(0).text(kFinnish), QStringLiteral("Mittasaksista ei vastaanotettu mitään."));
}

QTEST_GUILESS_MAIN(TestLinkMessages)
#include "tst_linkmessages.moc"
