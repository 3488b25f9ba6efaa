// The reception against the caliper simulator over a pseudo-terminal:
// everything up to DC3 and nothing after it, however the line delivers the
// bytes; cut-off transfers keep what arrived.
#include "calipersim.h"
#include "testfiles.h"

#include "core/link/caliperport.h"
#include "core/link/receptionprotocol.h"

#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

using namespace tablovane;

namespace {

const QString kTransfer = QStringLiteral(TABLOVANE_TEST_DATA "/link/transfer.dat");

} // namespace

class TestReceptionProtocol : public QObject
{
    Q_OBJECT
private slots:
    void completeTransfer_data();
    void completeTransfer();
    void cutOff_data();
    void cutOff();
    void cancelKeepsWhatArrived();
    void floodedLineIsStopped();
};

void TestReceptionProtocol::completeTransfer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("simArgs");
    QTest::newRow("byte by byte") << kTransfer << QStringList{"--chunk", "1"};
    QTest::newRow("large writes") << kTransfer << QStringList{"--chunk", "100", "--bitrate", "38400"};
    QTest::newRow("DC3 in the middle of a read")
        << kTransfer << QStringList{"--chunk", "8", "--after-dc3", "H,9,99,9\r\nD,9,9,999\r\n"};
    QTest::newRow("only DC3") << QStringLiteral(TABLOVANE_TEST_DATA "/link/empty-transfer.dat")
                              << QStringList{"--after-dc3", "junk"};
}

void TestReceptionProtocol::completeTransfer()
{
    QFETCH(QString, file);
    QFETCH(QStringList, simArgs);
    CaliperSim sim;
    QVERIFY(sim.start(QStringList{"send", file, "--delay", "100"} + simArgs));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    ReceptionProtocol reception(&port, {});
    QSignalSpy finished(&reception, &ReceptionProtocol::finished);
    QSignalSpy states(&reception, &ReceptionProtocol::stateChanged);
    reception.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(reception.outcome(), ReceptionProtocol::Outcome::Complete);
    QCOMPARE(reception.buffer(), readFile(file));
    QCOMPARE(states.first().first().value<ReceptionProtocol::State>(), ReceptionProtocol::State::Waiting);
    QCOMPARE(states.at(1).first().value<ReceptionProtocol::State>(), ReceptionProtocol::State::Receiving);
    QVERIFY(reception.activity() >= 1 && reception.activity() <= 100);
}

// A transfer that stops before DC3 keeps every byte that arrived: when the
// device disappears, and when the caliper falls silent.
void TestReceptionProtocol::cutOff_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<ReceptionProtocol::Outcome>("outcome");
    QTest::newRow("device disappears") << QStringList{"--vanish"} << ReceptionProtocol::Outcome::DeviceLost;
    QTest::newRow("caliper falls silent") << QStringList{} << ReceptionProtocol::Outcome::TimedOut;
}

void TestReceptionProtocol::cutOff()
{
    QFETCH(QStringList, simArgs);
    QFETCH(ReceptionProtocol::Outcome, outcome);
    CaliperSim sim;
    QVERIFY(sim.start(QStringList{"send", kTransfer, "--delay", "50", "--cut-after", "150"} + simArgs));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    ReceptionProtocol reception(&port, {50, 600});
    QSignalSpy finished(&reception, &ReceptionProtocol::finished);
    reception.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(reception.outcome(), outcome);
    QCOMPARE(reception.buffer(), readFile(kTransfer).left(150));
}

void TestReceptionProtocol::cancelKeepsWhatArrived()
{
    CaliperSim sim;
    QVERIFY(sim.start({"send", kTransfer, "--delay", "0", "--bitrate", "2400"}));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    ReceptionProtocol reception(&port, {});
    QSignalSpy finished(&reception, &ReceptionProtocol::finished);
    reception.start();
    QTimer::singleShot(400, &reception, &ReceptionProtocol::cancel);
    QVERIFY(finished.wait(3000));
    QCOMPARE(reception.outcome(), ReceptionProtocol::Outcome::Cancelled);
    const QByteArray kept = reception.buffer();
    QVERIFY(!kept.isEmpty());
    QVERIFY(kept.size() < readFile(kTransfer).size());
    QVERIFY(readFile(kTransfer).startsWith(kept));
    QTest::qWait(200);
    QCOMPARE(reception.buffer(), kept); // nothing is added after Cancel

    // A new reception starts from an empty buffer.
    reception.start();
    QVERIFY(reception.buffer().isEmpty());
    reception.cancel();
}

// A line that never stops (a caliper gone wrong, a noisy cable) ends the
// reception once far more has come than a caliper holds; the first bytes
// are kept and nothing more is read.
void TestReceptionProtocol::floodedLineIsStopped()
{
    CaliperSim sim;
    QVERIFY(sim.start({"send", kTransfer, "--delay", "0", "--flood", "--bitrate", "2000000", "--chunk", "512"}));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    ReceptionProtocol::Timing timing;
    timing.maxBytes = 100000;
    ReceptionProtocol reception(&port, timing);
    QSignalSpy finished(&reception, &ReceptionProtocol::finished);
    reception.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(reception.outcome(), ReceptionProtocol::Outcome::Overflow);
    const QByteArray file = readFile(kTransfer);
    QCOMPARE(reception.buffer(), file.repeated(100000 / file.size() + 1).left(100000));
}

QTEST_GUILESS_MAIN(TestReceptionProtocol)
#include "tst_receptionprotocol.moc"
