// tablovane-cli chart: images of the diameter distribution and the counts
// as tab-separated text.
#include "clirun.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;

namespace {
// A small stand with 9 trees, one of them without a diameter, as the run reports below.
const QString kStand = QStringLiteral(TABLOVANE_TEST_DATA "/chart/stand.dat");
const QString kGpsSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-gps-sample.dat");
}

class TestCliChart : public QObject
{
    Q_OBJECT
private slots:
    void tableCountsByHand();
    void formats_data();
    void formats();
    void scatterOfTheSample();
    void failures_data();
    void failures();
    void absurdDiameter();
    void noDiameterField();
};

// Checks the diameter class table against counts made by hand. The table is written to standard
// output as tab-separated text; the tree count goes to standard error.
void TestCliChart::tableCountsByHand()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stand.png"));
    const CliRun run = runCli({QStringLiteral("chart"), kStand, QStringLiteral("--output"), out,
                               QStringLiteral("--class-width"), QStringLiteral("50"), QStringLiteral("--table")});
    QCOMPARE(run.exitCode, 0);
    // With 50 mm classes the rows run from 150 to 350 mm, with one column for each species and a
    // "No value" column. 8 trees are counted: of the 9 trees in the file, 1 has no diameter, and 9
    // − 1 = 8.
    QCOMPARE(run.out, QStringLiteral("class_from_mm\tclass_to_mm\tPine\tSpruce\tBirch\tNo value\ttotal\n"
                                     "150\t200\t1\t0\t1\t0\t2\n"
                                     "200\t250\t1\t1\t1\t1\t4\n"
                                     "250\t300\t0\t1\t0\t0\t1\n"
                                     "300\t350\t1\t0\t0\t0\t1\n"
                                     "total\t\t3\t2\t2\t1\t8\n"));
    QVERIFY(run.err.contains(QStringLiteral("9 trees, 1 without a diameter")));
    // The diameter in centimetres and no grouping.
    const CliRun cm = runCli({QStringLiteral("chart"), kStand, QStringLiteral("--output"), out,
                              QStringLiteral("--diameter"), QStringLiteral("Dcm"), QStringLiteral("--group"),
                              QStringLiteral("Height"), QStringLiteral("--table"), QStringLiteral("--class-width"),
                              QStringLiteral("100")});
    QCOMPARE(cm.exitCode, 0);
    // section(1, 2) keeps the second and third lines, which are the first two class rows without
    // the header. Each row holds the two bounds, eight height groups and the total: 1+1 = 2 and
    // 1+1+1+1+1 = 5.
    QCOMPARE(cm.out.section(u'\n', 1, 2), QStringLiteral("100\t200\t1\t1\t0\t0\t0\t0\t0\t0\t2\n"
                                                         "200\t300\t0\t0\t1\t1\t1\t1\t0\t1\t5"));
}

void TestCliChart::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "chart.png";
#ifdef TABLOVANE_HAVE_QTSVG
    // The SVG row exists only when built with QtSvg. The upper-case extension shows that the image
    // type is recognised whatever the case of the extension.
    QTest::newRow("svg") << "chart.SVG";
#endif
    QTest::newRow("pdf") << "chart.pdf";
}

void TestCliChart::formats()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString out = dir.filePath(name);
    const CliRun run = runCli({QStringLiteral("chart"), kGpsSample, QStringLiteral("--output"), out});
    QCOMPARE(run.exitCode, 0);
    const QByteArray bytes = readFile(out);
    if (name.endsWith(QLatin1String(".png"))) {
        const QImage image = QImage::fromData(bytes, "PNG");
        // A PNG is always drawn at 1000 × 650 pixels.
        QCOMPARE(image.size(), QSize(1000, 650));
    } else if (name.endsWith(QLatin1String(".SVG"))) {
        QVERIFY(bytes.contains("<svg") && bytes.contains("</svg>"));
    } else {
        // For PDF, the file header and at least one page object are enough to show a PDF was
        // written.
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("/Type /Page"));
    }
}

void TestCliChart::scatterOfTheSample()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("height.png"));
    // --y Height draws a scatter of heights against diameters, but the table still counts diameter
    // classes by species.
    const CliRun run = runCli({QStringLiteral("chart"), kGpsSample, QStringLiteral("--output"), out,
                               QStringLiteral("--y"), QStringLiteral("Height"), QStringLiteral("--table")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("class_from_mm\tclass_to_mm\tPine\tSpruce\tBirch\ttotal\n")));
    // The last field of the total row says the sample holds 46 counted trees.
    QVERIFY(run.out.endsWith(QStringLiteral("\t46\n")));
    QVERIFY(!QImage(out).isNull());
}

void TestCliChart::failures_data()
{
    // The arguments leave out the command name, which failures adds. Argument errors exit with 2,
    // and failures while running exit with 1.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no output") << QStringList{kStand} << 2;
    QTest::newRow("unknown image type") << QStringList{kStand, QStringLiteral("--output"), QStringLiteral("x.gif")} << 2;
    // A class width must be a positive whole number, so 0 and "2cm" are both usage errors.
    QTest::newRow("class width 0") << QStringList{kStand, QStringLiteral("--output"), QStringLiteral("x.png"),
                                                  QStringLiteral("--class-width"), QStringLiteral("0")} << 2;
    QTest::newRow("class width text") << QStringList{kStand, QStringLiteral("--output"), QStringLiteral("x.png"),
                                                     QStringLiteral("--class-width"), QStringLiteral("2cm")} << 2;
    // Naming a field the transfer does not have is found only after the file is read, so it counts
    // as a run failure.
    QTest::newRow("unknown field") << QStringList{kStand, QStringLiteral("--output"), QStringLiteral("x.png"),
                                                  QStringLiteral("--y"), QStringLiteral("Volume")} << 1;
    QTest::newRow("missing transfer") << QStringList{QStringLiteral("/nonexistent/t.dat"), QStringLiteral("--output"),
                                                     QStringLiteral("x.png")} << 1;
}

void TestCliChart::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    // Outputs named "x.…" are moved into the temporary folder, so anything written by mistake
    // would show up in it.
    for (QString &a : args)
        if (a.startsWith(QLatin1String("x.")))
            a = dir.filePath(a);
    const CliRun run = runCli(QStringList{QStringLiteral("chart")} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(!run.err.isEmpty());
    // No failure may write any file, not even a partial image.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// One diameter of 99999999 mm made the tool run for minutes through five
// million classes; it is told with its line and left out, and the counts
// are those of the other trees.
void TestCliChart::absurdDiameter()
{
    QTemporaryDir dir;
    const QString transfer = dir.filePath(QStringLiteral("absurd.dat"));
    QFile file(transfer);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The added record is the 22nd line of the file, as the message below states.
    file.write(readFile(kStand) + "D,1,0,1,99999999,20.0,30.0\r\n");
    file.close();
    const QStringList options{QStringLiteral("--output"), dir.filePath(QStringLiteral("absurd.png")),
                              QStringLiteral("--class-width"), QStringLiteral("50"), QStringLiteral("--table")};
    // The unmodified stand is run first with the same options and the same image path, to give the
    // counts the absurd record must not change.
    const CliRun plain = runCli(QStringList{QStringLiteral("chart"), kStand} + options);
    const CliRun run = runCli(QStringList{QStringLiteral("chart"), transfer} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, plain.out);
    // (Qt may warn about its runtime folder before.)
    QVERIFY2(run.err.endsWith(QStringLiteral("Line 22: the diameter 99999999 is above 3000 mm and is left out of the "
                                             "chart.\n10 trees, 1 without a diameter\n")),
             qPrintable(run.err));
    // Exactly one line is reported, which means only the added record was out of range.
    QCOMPARE(run.err.count(QStringLiteral("Line ")), 1);
    QCOMPARE(QImage(dir.filePath(QStringLiteral("absurd.png"))).size(), QSize(1000, 650));
}

// Without a DIA or MDIA field the tool does not take another number (here
// heights in metres) for the diameter, unless it is named.
void TestCliChart::noDiameterField()
{
    QTemporaryDir dir;
    const QString transfer = dir.filePath(QStringLiteral("heights.dat"));
    QFile file(transfer);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The transfer declares only a Height field (a value in metres) and two D records, 20.5 and
    // 31.0.
    file.write("M,Height,0,1,0,0,0,0,m,0,0\r\nD,1,1,20.5\r\nD,1,1,31.0\r\n");
    file.close();
    const QString out = dir.filePath(QStringLiteral("heights.png"));
    // Without a DIA or MDIA field and without --diameter, the run stops with exit code 1 and
    // writes no image.
    const CliRun refused = runCli({QStringLiteral("chart"), transfer, QStringLiteral("--output"), out});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.endsWith(QStringLiteral("The transfer has no diameter field (DIA or MDIA). Choose the field "
                                                 "that holds the diameter.\n")),
             qPrintable(refused.err));
    QVERIFY(!QFile::exists(out));
    const CliRun chosen = runCli({QStringLiteral("chart"), transfer, QStringLiteral("--output"), out,
                                  QStringLiteral("--diameter"), QStringLiteral("Height"), QStringLiteral("--table")});
    QCOMPARE(chosen.exitCode, 0);
    // When Height is named as the diameter, both values fall in the single class from 20 to 40.
    // With no grouping field there is just one column, "Trees", holding 2.
    QVERIFY(chosen.out.startsWith(QStringLiteral("class_from_mm\tclass_to_mm\tTrees\ttotal\n20\t40\t2\t2\n")));
    QVERIFY(QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestCliChart)
#include "tst_cli_chart.moc"
