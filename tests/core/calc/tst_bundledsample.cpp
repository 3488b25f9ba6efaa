// The sample transfer shipped with the caliper simulator: both calculations
// accept it and find in it what the manual promises, and the reception
// stores it in every form.
#include "core/calc/calculationdata.h"
#include "core/calc/cubing.h"
#include "core/calc/cubingcoefficients.h"
#include "core/calc/cubingworkbook.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"
#include "core/common/readfile.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferoutput.h"
#include "testhelpers_xlsx.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tablovane;
using tablovane::test::WorkbookReadBack;

namespace {

// The sample sits in the build's binary directory, next to the report definitions and coefficient
// files used below.
const QString kBin = QStringLiteral(TABLOVANE_BIN_DIR);
const QString kSample = kBin + QStringLiteral("/caliper-sim-sample.dat");
constexpr Language kEnglish = Language::English;

} // namespace

class TestBundledSample : public QObject
{
    Q_OBJECT
private slots:
    void storedInEveryForm_data();
    void storedInEveryForm();
    void stock();
    void cubing();
};

// Each row runs storedInEveryForm once with one storing type, passed as an int.
void TestBundledSample::storedInEveryForm_data()
{
    QTest::addColumn<int>("storingType");
    QTest::newRow("text report") << int(storingtype::Text);
    QTest::newRow("workbook") << int(storingtype::Workbook);
    QTest::newRow("raw") << int(storingtype::Raw);
    QTest::newRow("tab-separated") << int(storingtype::TabSeparated);
}

void TestBundledSample::storedInEveryForm()
{
    QFETCH(int, storingType);
    const ReadOutcome sample = readWholeFile(kSample);
    QVERIFY(sample);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample"));
    // The output is written under the chosen storing type with English texts and a date format
    // without leading zeros.
    const Result<void> result = storeOutput(sample.bytes, storingType, path, kEnglish, "d.M.yyyy");
    QVERIFY2(result.ok(), qPrintable(result.failure().text(kEnglish)));
    // The flat layout: the title, the names, one row per tree.
    const TransferConversion flat = convertTransfer(sample.bytes, TransferLayout::Flat, kEnglish, "d.M.yyyy");
    QVERIFY(flat.ok());
    // Two rows for the title and the names, then 15 for the trees, one per tree.
    QCOMPARE(flat.table.rowCount(), 2 + 15);
    QCOMPARE(flat.table.cells.cell(2, 3), QStringLiteral("Robledal"));
    // The "d.M.yyyy" format drops leading zeros, hence "15.3.2014".
    QCOMPARE(flat.table.cells.cell(4, 3), QStringLiteral("15.3.2014"));
    QCOMPARE(flat.table.cells.cell(10, 3), QStringLiteral("Flat"));
    QCOMPARE(flat.table.cells.cell(14, 3), QStringLiteral("Pine"));
}

void TestBundledSample::stock()
{
    CalculationData data;
    // The any-calculation number loads the sample whatever its tag; on failure the message is the
    // failing line number.
    const CalculationLoadResult loaded = LoadCalculationData(kAnyCalculation, kSample, CodePage::Windows1252, data);
    QVERIFY2(loaded, qPrintable(QString::number(loaded.line)));
    const Result<StockClassTable> classes = ReadStockClassTable(kBin + QStringLiteral("/reports/sovel1.dat"));
    QVERIFY(classes.ok());
    const Result<StockTotals> stock = ComputeStock(data, classes.value());
    QVERIFY2(stock.ok(), qPrintable(stock.failure().text(kEnglish)));
    // Measure field 2 is the form (1..6): the shipped diameter classes put
    // every counted tree under code 0; the tree of form 0 is not counted.
    QCOMPARE(stock.value().lot(1, 1).treeCount[0], qint16(6));
    QCOMPARE(stock.value().lot(1, 2).treeCount[0], qint16(4));
    QCOMPARE(stock.value().lot(2, 1).treeCount[0], qint16(4));
    QCOMPARE(stock.value().unclassifiedTrees, 0);
    // Exact float comparison: both factors come from the shipped class table.
    QCOMPARE(stock.value().lot(1, 2).factorA, 25.0f);
    QCOMPARE(stock.value().lot(1, 2).factorB, 0.4f);
    QCOMPARE(stock.value().headerText(2, 2), QStringLiteral("Norte SL"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.xlsx"));
    const Result<void> report =
        WriteStockReport(data, stock.value(), kBin + QStringLiteral("/reports/sovel1.dev"), path);
    QVERIFY2(report.ok(), qPrintable(report.failure().text(kEnglish)));
    const WorkbookReadBack book(path);
    QVERIFY(book.ok());
    // The first two worksheets have no state attribute and are visible; the third is marked
    // hidden.
    QCOMPARE(book.package().worksheets()[0].state, QString());
    QCOMPARE(book.package().worksheets()[1].state, QString());
    QCOMPARE(book.package().worksheets()[2].state, QStringLiteral("hidden"));
}

void TestBundledSample::cubing()
{
    CalculationData data;
    // The cubing calculation accepts only a transfer whose tag is 1, so this load also checks the
    // sample's tag.
    const CalculationLoadResult loaded = LoadCalculationData(kCubingCalculation, kSample, CodePage::Windows1252, data);
    QVERIFY2(loaded, qPrintable(QString::number(loaded.line)));
    const ReadOutcome coefficientFile = readWholeFile(kBin + QStringLiteral("/cubic.val"));
    QVERIFY(coefficientFile);
    const CubingResult result =
        RunCubing(data, parseCubicFile(coefficientFile.bytes), u'.', QStringLiteral("d.M.yyyy"));
    QVERIFY(result.ok);
    // One table per species with trees in each lot: lot 1 of stand 1 has
    // Pine, Oak and Beech, lot 2 Beech and Birch, stand 2 Pine and Spruce.
    QCOMPARE(result.hdrRows.size(), 3 + 2 + 2);
    QStringList species;
    // Each species name is in column 4 of the row right after its table's header row.
    for (int row : result.hdrRows)
        species.append(result.table.cell(4, row + 1));
    QCOMPARE(species, (QStringList{"Pine", "Oak", "Beech", "Beech", "Birch", "Pine", "Spruce"}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cubing.xlsx"));
    // The measure definition count and the image path are passed straight to the workbook writer.
    QVERIFY(WriteCubingWorkbook(result, data.measureDefCount(), kBin + QStringLiteral("/Pelmar.jpg"), path));
    // Only checks that the written workbook opens again as a package with readable styles.
    QVERIFY(WorkbookReadBack(path).ok());
}

QTEST_GUILESS_MAIN(TestBundledSample)
#include "tst_bundledsample.moc"
