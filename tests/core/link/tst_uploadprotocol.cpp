// The program upload against the caliper simulator over a pseudo-terminal:
// the bytes on the line, the caliper's answers and failures, Cancel, and the
// pace of the frames.
#include "calipersim.h"
#include "testfiles.h"

#include "core/link/caliperport.h"
#include "core/link/uploadfile.h"
#include "core/link/uploadframes.h"
#include "core/link/uploadprotocol.h"
#include "core/model/caliperprogram.h"
#include "testlanguage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

namespace {

constexpr Language kEnglish = Language::English;

// What the caliper must receive for a program file: each line with the six
// Nordic letters in their caliper codes, framed, then the checksum frame.
QByteArray expectedWire(const QByteArray &programFile)
{
    static const QList<QPair<char, char>> codes = {
        {'\xC4', '\x8E'}, {'\xD6', '\x99'}, {'\xC5', '\x8F'}, {'\xE4', '\x84'}, {'\xF6', '\x94'}, {'\xE5', '\x86'}};
    QByteArray wire;
    int sum = 0;
    QList<QByteArray> lines = programFile.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        for (const auto &[letter, code] : codes)
            line.replace(letter, code);
        wire += 'S' + line + "\x11\r\n";
        for (char c : line)
            sum += static_cast<unsigned char>(c);
        sum += 17;
    }
    wire += "STSUM" + QByteArray::number(sum % 256).rightJustified(3, '0') + "\x11\x13";
    return wire;
}

CaliperProgram sampleProgram()
{
    CaliperProgram p = NewProgram();
    p.programName = QStringLiteral("SPRUCE");
    p.programDescription = QStringLiteral("Test plot");
    p.headers[0] = {QStringLiteral("Plot"), headertype::Num, {}, QStringLiteral("3"), {}};
    p.headers[1] = {QStringLiteral("Puulaji"), headertype::Txt, {}, QStringLiteral("7"), {}};
    p.headerList(1)[0] = QStringLiteral("Mänty");
    p.headerList(1)[1] = QStringLiteral("Kuusi");
    p.headerList(1)[2] = QStringLiteral("Koivu");
    p.headers[20] = {QStringLiteral("Päivä"), lottype::Dat, {}, QStringLiteral("8"), {}};
    p.measure(1).name = QStringLiteral("Läpimitta");
    p.measure(1).type = measuretype::Dia;
    p.measure(1).length = QStringLiteral("3");
    p.measure(2).name = QStringLiteral("Height");
    p.measure(2).type = measuretype::Num;
    p.measure(2).length = QStringLiteral("4");
    p.measure(2).decimals = QStringLiteral("1");
    return p;
}

// Every header, lot and measure field in use.
CaliperProgram fullProgram()
{
    CaliperProgram p = NewProgram();
    p.programName = QStringLiteral("FULL");
    for (int row = 0; row < kHeaderRowCount; ++row)
        p.headers[row] = {QStringLiteral("Field %1").arg(row + 1), headertype::Num, {}, QStringLiteral("5"),
                          QStringLiteral("1")};
    for (int field = 1; field <= kMeasureFieldCount; ++field) {
        p.measure(field).name = QStringLiteral("Measure %1").arg(field);
        p.measure(field).type = measuretype::Num;
        p.measure(field).length = QStringLiteral("5");
        p.measure(field).minValue = QStringLiteral("0");
        p.measure(field).maxValue = QStringLiteral("9999");
    }
    return p;
}

UploadProtocol::Timing fastTiming()
{
    UploadProtocol::Timing t;
    t.ackTimeoutMs = 400;
    return t;
}

} // namespace

class TestUploadProtocol : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void framing_data();
    void framing();
    void lineMapping_data();
    void lineMapping();
    void loadsProgram();
    void wakeUpAnswers_data();
    void wakeUpAnswers();
    void caliperFailures_data();
    void caliperFailures();
    void cancel_data();
    void cancel();
    void answerWait_data();
    void answerWait();
    void deviceVanishes();
    void fullProgramPace();

private:
    // Writes the program as the upload window does; false on failure.
    bool writeProgram(const CaliperProgram &program, const QString &wordDir = QStringLiteral(TABLOVANE_TEST_DATA "/link"));

    QTemporaryDir m_dir;
    QByteArray m_file;
};

void TestUploadProtocol::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeProgram(sampleProgram()));
}

bool TestUploadProtocol::writeProgram(const CaliperProgram &program, const QString &wordDir)
{
    const UploadFile upload = prepareUploadFile(program, kEnglish, wordDir, m_dir.filePath(QStringLiteral("output.prg")));
    m_file = upload.content;
    return upload.status == UploadFile::Status::Ready;
}

void TestUploadProtocol::framing_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("abc") << QByteArrayList{"abc"} << QByteArray("Sabc\x11\r\nSTSUM055\x11\x13");
    // 'a' + 17 + 'Z' + 17 + 'f' + 17 = 340, 84 after the wrap.
    QTest::newRow("wraps at 256") << QByteArrayList{"a", "Z", "f"}
                                  << QByteArray("Sa\x11\r\nSZ\x11\r\nSf\x11\r\nSTSUM084\x11\x13");
    // 17 + 246 = 263, 7 after the wrap: two leading zeros.
    QTest::newRow("single digit") << QByteArrayList{"\xF6"} << QByteArray("S\xF6\x11\r\nSTSUM007\x11\x13");
    QTest::newRow("no lines") << QByteArrayList{} << QByteArray("STSUM000\x11\x13");
}

void TestUploadProtocol::framing()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, wire);
    QByteArray sent;
    int sum = 0;
    for (const QByteArray &line : lines) {
        const QByteArray frame = lineFrame(line);
        sum = checksumAfterFrame(sum, frame);
        sent += frame;
    }
    sent += checksumFrame(sum);
    QCOMPARE(sent, wire);
}

void TestUploadProtocol::lineMapping_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("lines");
    // Määrä as the file holds it in the language's code page, and a word
    // line already in caliper codes, which stays as it is.
    const QByteArray file("M\xE4\xE4r\xE4\r\nW,1,6,M\x84\x84r\x84\r\n");
    QTest::newRow("English") << 1000 << file << QByteArrayList{"M\x84\x84r\x84", "W,1,6,M\x84\x84r\x84"};
    QTest::newRow("Polish") << 9000 << file << QByteArrayList{"M\x84\x84r\x84", "W,1,6,M\x84\x84r\x84"};
    QTest::newRow("Czech: unchanged") << 4000 << file << QByteArrayList{"M\xE4\xE4r\xE4", "W,1,6,M\x84\x84r\x84"};
    QTest::newRow("Russian: unchanged") << 5000 << QByteArray("\xC4\xE5\r\n") << QByteArrayList{"\xC4\xE5"};
}

void TestUploadProtocol::lineMapping()
{
    const Language language = fetchLanguage("language");
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(tablovane::caliperLines(file, language), lines);
}

// The caliper receives the wake-up CR, then exactly the program file in
// frames with its checksum, and answers "**".
void TestUploadProtocol::loadsProgram()
{
    const QString capture = m_dir.filePath(QStringLiteral("capture.bin"));
    CaliperSim sim;
    QVERIFY(sim.start({"load", "--capture", capture}));
    QSerialPort port;
    QVERIFY2(openCaliperPort(port, sim.device()), qPrintable(port.errorString()));

    UploadProtocol upload(&port, m_file, kEnglish, fastTiming());
    QSignalSpy finished(&upload, &UploadProtocol::finished);
    QSignalSpy progress(&upload, &UploadProtocol::progressChanged);
    upload.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(upload.outcome(), UploadProtocol::Outcome::Loaded);
    QVERIFY(!sim.waitFor(QStringLiteral("LOADED")).isEmpty());

    QVERIFY(m_file.contains("M\xE4nty")); // the letters of the file are mapped on the line
    QCOMPARE(readFile(capture), QByteArray("\r") + expectedWire(m_file));

    // The bar rises while the lines go out, stays below 100 until the last
    // one is out, and shows 100 once the caliper has confirmed the program.
    QVERIFY(progress.size() > 2);
    int last = 0;
    for (const QList<QVariant> &args : progress) {
        QVERIFY(args.first().toInt() > last);
        last = args.first().toInt();
    }
    QCOMPARE(last, 100);
    QVERIFY(progress.at(progress.size() - 2).first().toInt() < 100);
    QCOMPARE(upload.progress(), 100);
    QCOMPARE(upload.ackAnswer().first, QByteArray("**"));
}

// However the caliper's wake-up answer is delivered, it makes the caliper
// ready; CR is repeated every 250 ms until an answer comes.
void TestUploadProtocol::wakeUpAnswers_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("wakeCrs");
    QTest::newRow("answer in one piece") << QStringList{} << 1;
    QTest::newRow("answer split across reads") << QStringList{"--split-wake"} << 1;
    QTest::newRow("answers the third CR") << QStringList{"--wake-after", "3"} << 3;
}

void TestUploadProtocol::wakeUpAnswers()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, wakeCrs);
    const QString capture = m_dir.filePath(QStringLiteral("capture.bin"));
    CaliperSim sim;
    QVERIFY(sim.start(QStringList{"load", "--capture", capture} + simArgs));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    UploadProtocol upload(&port, m_file, kEnglish, fastTiming());
    QSignalSpy finished(&upload, &UploadProtocol::finished);
    QElapsedTimer clock;
    clock.start();
    upload.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(upload.outcome(), UploadProtocol::Outcome::Loaded);
    QVERIFY(clock.elapsed() >= (wakeCrs - 1) * 250);
    QVERIFY(!sim.waitFor(QStringLiteral("LOADED")).isEmpty());
    QCOMPARE(readFile(capture), QByteArray(wakeCrs, '\r') + expectedWire(m_file));
}

void TestUploadProtocol::caliperFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<UploadProtocol::Outcome>("outcome");
    QTest::addColumn<bool>("checksumSent");
    QTest::addColumn<QByteArray>("answer"); // what the upload keeps of the answer to the checksum frame
    QTest::newRow("never acknowledges") << "no-ack" << UploadProtocol::Outcome::AckTimeout << true << QByteArray();
    QTest::newRow("acknowledges wrongly") << "bad-ack" << UploadProtocol::Outcome::AckTimeout << true
                                          << QByteArray("??");
    // The answer is a flood of noise: it is read and dropped as it comes,
    // and the upload still ends when the acknowledgement is due; only its
    // first bytes are kept, and its length.
    QTest::newRow("floods the line") << "flood" << UploadProtocol::Outcome::AckTimeout << true
                                     << QByteArray("?*#!").repeated(UploadProtocol::kAnswerKept / 4);
    QTest::newRow("never answers the wake-up") << "silent" << UploadProtocol::Outcome::WakeTimeout << false
                                               << QByteArray();
}

void TestUploadProtocol::caliperFailures()
{
    QFETCH(QString, mode);
    QFETCH(UploadProtocol::Outcome, outcome);
    QFETCH(bool, checksumSent);
    QFETCH(QByteArray, answer);
    const QString capture = m_dir.filePath(QStringLiteral("capture.bin"));
    CaliperSim sim;
    QVERIFY(sim.start({"load", "--mode", mode, "--capture", capture}));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    UploadProtocol::Timing timing = fastTiming();
    timing.wakeTimeoutMs = 900;
    UploadProtocol upload(&port, m_file, kEnglish, timing);
    QSignalSpy finished(&upload, &UploadProtocol::finished);
    QElapsedTimer clock;
    clock.start();
    upload.start();
    QSignalSpy progress(&upload, &UploadProtocol::progressChanged);
    QVERIFY(finished.wait(5000));
    QCOMPARE(upload.outcome(), outcome);
    QCOMPARE(upload.ackAnswer().first, answer);
    if (mode == QLatin1String("flood"))
        QVERIFY(upload.ackAnswer().size > UploadProtocol::kAnswerKept);
    else
        QCOMPARE(upload.ackAnswer().size, qint64(answer.size()));
    // Without the caliper's "**" the bar never shows the upload complete.
    for (const QList<QVariant> &args : progress)
        QVERIFY(args.first().toInt() < 100);
    const QByteArray received = readFile(capture);
    if (checksumSent) {
        // The answer is waited for the whole time-out after the checksum frame.
        QVERIFY(received.endsWith(expectedWire(m_file)));
        QVERIFY(clock.elapsed() >= timing.ackTimeoutMs);
    } else {
        // Nothing but CRs, one every 250 ms.
        QVERIFY(!received.contains('S'));
        QCOMPARE(received, QByteArray(received.size(), '\r'));
        QVERIFY2(received.size() >= 3 && received.size() <= 5, received.toHex().constData());
    }
}

// Cancel ends the upload at once while the caliper is woken or the lines
// go out: no further frame, no checksum frame.
void TestUploadProtocol::cancel_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<UploadProtocol::State>("cancelIn");
    QTest::newRow("while waking the caliper") << "silent" << UploadProtocol::State::WakingUp;
    QTest::newRow("while sending lines") << "normal" << UploadProtocol::State::SendingLines;
}

void TestUploadProtocol::cancel()
{
    QFETCH(QString, mode);
    QFETCH(UploadProtocol::State, cancelIn);
    const QString capture = m_dir.filePath(QStringLiteral("capture.bin"));
    CaliperSim sim;
    QVERIFY(sim.start({"load", "--mode", mode, "--capture", capture}));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    UploadProtocol::Timing timing;
    UploadProtocol upload(&port, m_file, kEnglish, timing);
    QSignalSpy finished(&upload, &UploadProtocol::finished);
    // Cancel a little after the state begins, as a user would.
    connect(&upload, &UploadProtocol::stateChanged, this, [&](UploadProtocol::State state) {
        if (state == cancelIn)
            QTimer::singleShot(120, &upload, &UploadProtocol::cancel);
    });
    QElapsedTimer clock;
    clock.start();
    upload.start();
    QVERIFY(finished.wait(3000));
    QCOMPARE(upload.outcome(), UploadProtocol::Outcome::Cancelled);
    QVERIFY(clock.elapsed() < 2000);
    const int linesAtCancel = upload.linesSent();

    QTest::qWait(300); // anything still to come would have arrived by now
    const QByteArray received = readFile(capture);
    QCOMPARE(received.count("\x11\r\n"), linesAtCancel);
    QVERIFY(!received.contains("TSUM"));
    if (cancelIn == UploadProtocol::State::SendingLines)
        QVERIFY(linesAtCancel > 0 && linesAtCancel < caliperLines(m_file, kEnglish).size());
}

// Once the checksum frame is out, the wait for "**" takes its full 8
// seconds, to the millisecond, whatever Cancel says: a slow caliper that
// answers at 7.75 s is heard, and no answer means the time-out.
void TestUploadProtocol::answerWait_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<UploadProtocol::Outcome>("outcome");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("answer late but in time")
        << QStringList{"--ack-after", "7750"} << UploadProtocol::Outcome::Loaded << 7700 << 7999;
    QTest::newRow("no answer") << QStringList{"--mode", "no-ack"} << UploadProtocol::Outcome::AckTimeout << 8000
                               << 8400;
}

void TestUploadProtocol::answerWait()
{
    QFETCH(QStringList, simArgs);
    QFETCH(UploadProtocol::Outcome, outcome);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    CaliperSim sim;
    QVERIFY(sim.start(QStringList{"load"} + simArgs));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    UploadProtocol upload(&port, m_file, kEnglish, UploadProtocol::Timing());
    QSignalSpy finished(&upload, &UploadProtocol::finished);
    QElapsedTimer sinceChecksum;
    connect(&upload, &UploadProtocol::stateChanged, this, [&](UploadProtocol::State state) {
        if (state != UploadProtocol::State::WaitingForAck)
            return;
        sinceChecksum.start();
        QTimer::singleShot(120, &upload, &UploadProtocol::cancel);
        QTimer::singleShot(4000, &upload, &UploadProtocol::cancel);
    });
    upload.start();
    QVERIFY(finished.wait(15000));
    const qint64 waited = sinceChecksum.elapsed();
    QCOMPARE(upload.outcome(), outcome);
    QVERIFY2(waited >= minMs && waited <= maxMs, qPrintable(QString::number(waited)));
}

void TestUploadProtocol::deviceVanishes()
{
    CaliperSim sim;
    QVERIFY(sim.start({"load", "--vanish-after", "150"}));
    QSerialPort port;
    QVERIFY(openCaliperPort(port, sim.device()));
    UploadProtocol upload(&port, m_file, kEnglish, fastTiming());
    QSignalSpy finished(&upload, &UploadProtocol::finished);
    upload.start();
    QVERIFY(finished.wait(3000));
    QCOMPARE(upload.outcome(), UploadProtocol::Outcome::DeviceLost);
    QVERIFY(!upload.deviceError().isEmpty());
    QVERIFY(upload.linesSent() < caliperLines(m_file, kEnglish).size());
}

// The pace of a full program: frames 20 to 25 ms apart (median), and the
// whole upload, from the first wake-up CR to the checksum frame, within 10%
// of its lines times 20 ms plus the wake-up. The caliper answers the third
// CR. A machine busy with other work can stall one run, so a second run
// decides.
void TestUploadProtocol::fullProgramPace()
{
    // With the caliper vocabulary the program ships.
    QVERIFY(writeProgram(fullProgram(), QStringLiteral(TABLOVANE_BIN_DIR)));
    const int lines = caliperLines(m_file, kEnglish).size();
    QString report;
    bool withinBudget = false;
    for (int attempt = 0; attempt < 2 && !withinBudget; ++attempt) {
        CaliperSim sim;
        QVERIFY(sim.start({"load", "--wake-after", "3"}));
        QSerialPort port;
        QVERIFY(openCaliperPort(port, sim.device()));
        UploadProtocol upload(&port, m_file, kEnglish, fastTiming());
        QSignalSpy finished(&upload, &UploadProtocol::finished);
        upload.start();
        QVERIFY(finished.wait(lines * 40 + 5000));
        QCOMPARE(upload.outcome(), UploadProtocol::Outcome::Loaded);
        report = sim.waitFor(QStringLiteral("LOADED"));
        QVERIFY(!report.isEmpty());
        QCOMPARE(int(CaliperSim::value(report, QStringLiteral("lines"))), lines);
        const double median = CaliperSim::value(report, QStringLiteral("median-gap-ms"));
        const double wake = CaliperSim::value(report, QStringLiteral("wake-ms"));
        const double total = CaliperSim::value(report, QStringLiteral("total-ms"));
        const double budget = (lines * 20.0 + wake) * 1.10;
        qInfo("full program: %d lines, median gap %.2f ms, max gap %.2f ms, wake-up %.1f ms, upload %.1f ms "
              "(lines x 20 ms + wake-up = %.1f ms, budget %.1f ms)",
              lines, median, CaliperSim::value(report, QStringLiteral("max-gap-ms")), wake, total,
              lines * 20.0 + wake, budget);
        QVERIFY2(median >= 20.0 && median <= 25.0, qPrintable(report));
        withinBudget = total <= budget;
    }
    QVERIFY2(withinBudget, qPrintable(report));
}

QTEST_GUILESS_MAIN(TestUploadProtocol)
#include "tst_uploadprotocol.moc"
