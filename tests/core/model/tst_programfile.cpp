// The program file: writing, reading back, word lines and failures.
#include "core/common/fields.h"
#include "core/model/programfile.h"
#include "core/model/wordlists.h"
#include "testlanguage.h"

#include <QtTest>

using namespace tablovane;

namespace {

// TABLOVANE_TEST_DATA must expand to a string literal so it can join the literal next to it. All
// fixtures are read from its model folder.
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA "/model/");
const QString kWords = kData + QStringLiteral("words");

// A file that cannot be opened gives an empty array. A comparison against it then fails instead of
// the test stopping.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every fixture read uses the same "Gps" argument that the parse and set-up calls below use, so
// results from file and from bytes can be compared.
ProgramReadResult readFixture(const QString &name, Language language = Language::English)
{
    return ReadProgramFile(kData + name, language, QStringLiteral("Gps"));
}

} // namespace

class TestProgramFile : public QObject
{
    Q_OBJECT
private slots:
    void exampleReadsAndWritesBack();
    void emptyRowsLeaveNoLine();
    void valuesAndCarriedFields();
    void fileWithoutVersion();
    void versionBeyondWholeNumbers_data();
    void versionBeyondWholeNumbers();
    void tooManyLinesStopsReading();
    void unreadableFile();
    void txtDefaultAndEmptyStart();
    void wordLines_data();
    void wordLines();
    void missingWordFileKeepsOldFile();
    void unwritableTargetReported();
};

// The fixture covers header, lot and measure lines together, including a TXT list, a GPS kind and
// an Ask If.
void TestProgramFile::exampleReadsAndWritesBack()
{
    const ProgramReadResult r = readFixture(QStringLiteral("example.prg"));
    QVERIFY(r.ok());
    QCOMPARE(r.fileVersion, 2); // 2.5 rounds to the even 2
    const CaliperProgram &p = r.program;
    QCOMPARE(p.programName, QStringLiteral("SPRUCE"));
    QCOMPARE(p.headers[1].type, headertype::Txt);
    QCOMPARE(p.headerList(1)[2], QStringLiteral("Birch"));
    QCOMPARE(p.headers[2].type, headertype::Gps);
    QCOMPARE(p.headers[2].gpsKind, QStringLiteral("1"));
    QCOMPARE(p.headers[20].type, lottype::Dat);
    QCOMPARE(p.measure(1).type, measuretype::Dia);
    QCOMPARE(p.measure(2).sampleFrequency, QStringLiteral("2"));
    QCOMPARE(p.measure(2).askIf, QStringLiteral("1>200"));
    QCOMPARE(p.measureList(3)[1], QStringLiteral("B"));

    // Written again, the program lines are the file's own lines, byte for
    // byte, except that an empty program id reads back as 0.
    const QByteArray written = programFileBytes(p, Language::English, {});
    // The fixture's program id field is empty, while the writer writes the id as 0. Only that one
    // substring is patched before comparing the bytes.
    QCOMPARE(written, readAll(kData + QStringLiteral("example.prg")).replace("0,,1,0000", "0,0,1,0000"));
}

// Only rows with a real name produce a T line. The count of "\r\nT," is three even though row 5
// has a type.
void TestProgramFile::emptyRowsLeaveNoLine()
{
    CaliperProgram p = NewProgram();
    for (int row : {0, 3, 7}) {
        p.headers[row].name = QStringLiteral("H%1").arg(row);
        p.headers[row].type = headertype::Num;
        p.headers[row].length = QStringLiteral("2");
    }
    p.headers[5].name = QStringLiteral("   "); // blank name: an empty row whatever else it holds
    p.headers[5].type = headertype::Num;
    const QByteArray bytes = programFileBytes(p, Language::English, {});
    QCOMPARE(bytes.count("\r\nT,"), 3);
    // On reading, header rows are filled in file order, so H3 and H7 move up to rows 1 and 2 and
    // the original row numbers are lost.
    const ProgramReadResult back = parseProgramFile(bytes, Language::English, QStringLiteral("Gps"));
    QCOMPARE(back.program.headers[1].name, QStringLiteral("H3"));
    QCOMPARE(back.program.headers[2].name, QStringLiteral("H7"));
    QVERIFY(isBlank(back.program.headers[3].name));
}

void TestProgramFile::valuesAndCarriedFields()
{
    const ProgramReadResult r = readFixture(QStringLiteral("carried.prg"));
    QVERIFY(r.ok());
    const CaliperProgram &p = r.program;
    QCOMPARE(p.programName, QStringLiteral("AB")); // the reader trims what the writer kept
    QCOMPARE(p.lockFlag, qint16(7));
    QCOMPARE(p.programId, QStringLiteral("1"));
    QCOMPARE(p.programTypeCode, QStringLiteral("3"));
    QCOMPARE(p.allowedCalculations, QStringLiteral("CALCS"));
    // An empty value field leaves its slot empty; later values move on.
    QCOMPARE(p.headerList(0)[0], QString());
    QCOMPARE(p.headerList(0)[1], QStringLiteral("Two"));
    QCOMPARE(p.headerList(0)[3], QStringLiteral("Four"));
    QCOMPARE(p.measure(1).type, measuretype::Gps);
    QCOMPARE(p.gpsKind(1), 6);
    QCOMPARE(p.measure(2).type, 49);
    QCOMPARE(p.measure(3).type, measuretype::Calc50);
    QCOMPARE(p.autonumberStart, QString()); // "N," reads as an empty start value

    const QByteArray written = programFileBytes(p, Language::English, {});
    const QList<QByteArray> lines = written.split('\n');
    // The V line is written with version 2.5 whatever version the file had, followed by the
    // carried fields in the order they were read.
    QCOMPARE(lines[0], QByteArray("V,2.5,AB,Desc,7,1,3,0000,CALCS\r"));
    QCOMPARE(lines[1], QByteArray("T,Kind,1,5,,,,,,,,Two,Four\r"));
    QCOMPARE(lines[2], QByteArray("M,Gpsf,11,8,,,,,,,,\r"));
    QCOMPARE(lines[4], QByteArray("M,Last,61,2,,,,,,,,\r"));
    // An empty autonumber start is written as 0, not left empty.
    QCOMPARE(lines[5], QByteArray("N,0\r"));
    // Read back again: the same program file.
    QCOMPARE(programFileBytes(parseProgramFile(written, Language::English, QStringLiteral("Gps")).program, Language::English, {}), written);
}

void TestProgramFile::fileWithoutVersion()
{
    const ProgramReadResult r = readFixture(QStringLiteral("noversion.prg"));
    QVERIFY(r.ok());
    QCOMPARE(r.fileVersion, 0);
    // Without a version the header lines skip five fields, so Oak is the first value.
    QCOMPARE(r.program.headerList(0)[0], QStringLiteral("Oak"));
    // ...and a measure line has no sample frequency: its 11th field is Ask If.
    QCOMPARE(r.program.measure(1).askIf, QStringLiteral("3>1"));
    QVERIFY(isBlank(r.program.measure(1).sampleFrequency));
    QCOMPARE(r.program.measureList(1)[0], QStringLiteral("X"));
    QCOMPARE(r.program.autonumberStart, QStringLiteral("5"));
    QCOMPARE(r.program.programId, QString()); // no V line: the carried fields stay as new
}

void TestProgramFile::versionBeyondWholeNumbers_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("above0");
    // The values are too large or too small for an int. Only the sign of the parsed version is
    // checked, through fileVersion > 0.
    QTest::newRow("far above") << QByteArray("3e106") << true;
    QTest::newRow("just past the int range") << QByteArray("2147483648") << true;
    QTest::newRow("far below") << QByteArray("-3e106") << false;
}

void TestProgramFile::versionBeyondWholeNumbers()
{
    // A damaged version number still decides only whether the lines carry
    // a sample frequency.
    QFETCH(QByteArray, version);
    QFETCH(bool, above0);
    // Trace: with a version above 0, the 11th field "4" is the sample frequency and "1>2" is Ask
    // If. With -3e106 the sample frequency is skipped, so "4" becomes Ask If.
    const QByteArray file = "V," + version + ",P,,0,,1,0000,\r\nM,Dbh,2,3,0,,,,mm,,4,1>2\r\n";
    const ProgramReadResult r = parseProgramFile(file, Language::English, QStringLiteral("Gps"));
    QVERIFY(r.ok());
    QCOMPARE(r.fileVersion > 0, above0);
    if (above0)
        QCOMPARE(r.program.measure(1).sampleFrequency, QStringLiteral("4"));
    else
        QVERIFY(isBlank(r.program.measure(1).sampleFrequency));
    QCOMPARE(r.program.measure(1).askIf, above0 ? QStringLiteral("1>2") : QStringLiteral("4"));
}

void TestProgramFile::tooManyLinesStopsReading()
{
    const ProgramReadResult r = readFixture(QStringLiteral("toomany.prg"));
    QCOMPARE(r.status, ProgramReadResult::Status::Partial);
    QCOMPARE(r.stoppedAtLine, 22);
    QCOMPARE(r.program.headers[19].name, QStringLiteral("H19"));
    QVERIFY(isBlank(r.program.headers[20].name)); // nothing spilled into the lot rows
}

void TestProgramFile::unreadableFile()
{
    // A missing file gives CannotOpen and a program equal to a new one, so a caller can show that
    // program without checking it further.
    const ProgramReadResult r = readFixture(QStringLiteral("does-not-exist.prg"));
    QCOMPARE(r.status, ProgramReadResult::Status::CannotOpen);
    QCOMPARE(r.program, NewProgram());
}

void TestProgramFile::txtDefaultAndEmptyStart()
{
    CaliperProgram p = NewProgram();
    MeasureField &m = p.measure(1);
    // The measure name is written trimmed, as "Quality", while the program name "AB  " keeps its
    // trailing blanks in the V line.
    m.name = QStringLiteral(" Quality ");
    m.type = measuretype::Txt;
    m.length = QStringLiteral("1");
    m.defaultValue = QStringLiteral("A");
    // Values in list slots 1 and 4 are written next to each other as "A,B" and read back into
    // slots 0 and 1.
    p.measureList(1)[1] = QStringLiteral("A");
    p.measureList(1)[4] = QStringLiteral("B");
    // A start value made only of blanks is written as "N,0", the same as an empty one.
    p.autonumberStart = QStringLiteral("  ");
    p.programName = QStringLiteral("AB  ");
    const QByteArray bytes = programFileBytes(p, Language::English, {});
    QVERIFY(bytes.startsWith("V,2.5,AB  ,,0,,1,0000,\r\n"));
    QVERIFY(bytes.contains("\r\nM,Quality,1,1,,,,,,,,,A,B\r\n"));
    QVERIFY(bytes.endsWith("\r\nN,0\r\n"));
    const CaliperProgram back = parseProgramFile(bytes, Language::English, QStringLiteral("Gps")).program;
    QCOMPARE(back.measureList(1)[0], QStringLiteral("A"));
    QCOMPARE(back.measureList(1)[1], QStringLiteral("B"));
}

void TestProgramFile::wordLines_data()
{
    // The language column holds an int that fetchLanguage turns into a Language. The expected
    // lines are raw bytes, compared exactly with no text conversion.
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::newRow("English") << 1000
                             << QList<QByteArray>{"W,0,0,1", "W,1,1,Header", "W,1,2,Amount", "W,1,3,kaksi", "W,2,1,Yes"};
    QTest::newRow("Finnish maps letters") << 0
                                          << QList<QByteArray>{"W,0,0,0", "W,1,1,Otsikko", "W,1,2,M\x84\x84r\x84",
                                                               "W,1,3,Vain", "W,2,1,Kyll\x84"};
    QTest::newRow("German column 3") << 3000
                                     << QList<QByteArray>{"W,0,0,3", "W,1,1,Kopf", "W,1,2,Menge", "W,1,3, ",
                                                          "W,2,1,Ja"};
    QTest::newRow("Russian whole lines") << 5000
                                         << QList<QByteArray>{"W,0,0,5", "W,1,1,\xc7\xe0\xe3\xee\xeb\xee\xe2\xee\xea",
                                                              "W,1,2,\xca\xee\xeb\xe8\xf7\xe5\xf1\xf2\xe2\xee",
                                                              "W,1,3,\xc4\xe5\xf0\xe5\xe2\xee", "W,2,1,\xc4\xe0"};
    // The Czech row has no "W,1,3" line, while the German row has one whose text is a single
    // space.
    QTest::newRow("Czech unmapped") << 4000
                                    << QList<QByteArray>{"W,0,0,4", "W,1,1,Hlavi\xe8ka", "W,1,2,Mno\x9estv\xed",
                                                         "W,2,1,Ano"};
}

void TestProgramFile::wordLines()
{
    const Language language = fetchLanguage("language");
    QFETCH(QList<QByteArray>, expected);
    const WordLinesResult words = buildWordLines(kWords, language);
    QVERIFY(words.ok());
    QCOMPARE(words.lines, expected);
}

// The old file holds a known marker, so the test can check that a failed write leaves it as it
// was.
void TestProgramFile::missingWordFileKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.prg"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("OLD CONTENT\r\n");
    }
    // Polish word files are not among the fixtures.
    const ProgramWriteResult r = WriteProgramFile(path, NewProgram(), Language::Polish, kWords);
    QCOMPARE(r.error, ProgramWriteResult::Error::WordFile);
    QVERIFY(r.detail.endsWith(QStringLiteral("InterpreterWordsPO.txt")));
    QCOMPARE(readAll(path), QByteArray("OLD CONTENT\r\n"));

    // Success writes the V and N lines of a new program (start value 1), then the word lines
    // exactly as buildWordLines gives them for English.
    const ProgramWriteResult ok = WriteProgramFile(path, NewProgram(), Language::English, kWords);
    QVERIFY(ok.ok());
    QCOMPARE(readAll(path), QByteArray("V,2.5,,,0,,1,0000,\r\nN,1\r\nW,0,0,1\r\nW,1,1,Header\r\nW,1,2,Amount\r\n"
                                       "W,1,3,kaksi\r\nW,2,1,Yes\r\n"));
}

void TestProgramFile::unwritableTargetReported()
{
    QTemporaryDir dir;
    const ProgramWriteResult r =
        WriteProgramFile(dir.filePath(QStringLiteral("missing-folder/x.prg")), NewProgram(), Language::English, kWords);
    QCOMPARE(r.error, ProgramWriteResult::Error::Write);
    QVERIFY(!r.detail.isEmpty());
    // A full device: the write fails and is reported, the device stays a device.
    const ProgramWriteResult full = WriteProgramFile(QStringLiteral("/dev/full"), NewProgram(), Language::English, kWords);
    QVERIFY(!full.ok());
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
}

// GUILESS: a core application object is created, but no GUI.
QTEST_GUILESS_MAIN(TestProgramFile)
#include "tst_programfile.moc"
