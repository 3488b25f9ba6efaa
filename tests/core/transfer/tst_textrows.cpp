// TextRows: tables of texts kept row after row in one buffer give back
// every cell as it was set, grow and shrink as a TextGrid does, and write
// the text report a TextGrid writes; a laid-out report takes a small part
// of what a grid of strings takes.
#include "core/transfer/textrows.h"
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferwriters.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

constexpr Language kEnglish = Language::English;
constexpr Language kCzech = Language::Czech;

TextGrid sampleGrid()
{
    TextGrid grid(6, 5);
    grid.setCell(1, 1, QStringLiteral("KOLVEX TABLOVANE"));
    grid.setCell(2, 2, QString::fromUtf8("Mänty ja kuusi"));
    grid.setCell(5, 2, QStringLiteral("last column"));
    grid.setCell(1, 3, QString::fromUtf8("Smrk ztepilý — Ель")); // beyond eight bits
    grid.setCell(3, 3, QString(300, u'x'));                      // a length of two bytes
    grid.setCell(4, 5, QStringLiteral(" "));
    grid.setCell(1, 6, QString::fromUtf8("\u00ff\u0100"));
    return grid; // row 4 empty
}

} // namespace

class TestTextRows : public QObject
{
    Q_OBJECT
private slots:
    void gridRoundTrip_data();
    void gridRoundTrip();
    void readerGivesRowsInOrder();
    void changesAndSizes();
    void reportFileAsFromGrid_data();
    void reportFileAsFromGrid();
    void layoutRowsAsConverted();

private:
    QTemporaryDir m_dir;
};

void TestTextRows::gridRoundTrip_data()
{
    QTest::addColumn<TextGrid>("grid");
    QTest::newRow("empty") << TextGrid();
    QTest::newRow("rows without cells") << TextGrid(3, 2);
    QTest::newRow("mixed texts") << sampleGrid();
}

void TestTextRows::gridRoundTrip()
{
    QFETCH(TextGrid, grid);
    const TextRows rows(grid);
    QCOMPARE(rows.rowCount(), grid.rowCount());
    QCOMPARE(rows.columnCount(), grid.columnCount());
    QCOMPARE(rows.toGrid(), grid);
    for (int r = 0; r <= grid.rowCount() + 1; ++r)
        for (int c = 0; c <= grid.columnCount() + 1; ++c)
            QCOMPARE(rows.cell(c, r), grid.cell(c, r));
}

void TestTextRows::readerGivesRowsInOrder()
{
    const TextGrid grid = sampleGrid();
    const TextRows rows(grid);
    TextRows::Reader reader(rows);
    for (int r = 1; r <= grid.rowCount(); ++r) {
        const TransferRow &row = reader.row(r);
        QVERIFY(row.size() <= grid.columnCount());
        for (int c = 1; c <= grid.columnCount(); ++c)
            QCOMPARE(row.cell(c).toString(), grid.cell(c, r));
    }
    QCOMPARE(reader.row(4).size(), 0);
    QCOMPARE(reader.row(99).size(), 0);
}

void TestTextRows::changesAndSizes()
{
    TextGrid grid = sampleGrid();
    TextRows rows(grid);
    // A change in the middle of a row keeps its neighbours.
    rows.setCell(3, 3, QStringLiteral("short"));
    grid.setCell(3, 3, QStringLiteral("short"));
    rows.setCell(2, 4, QString::fromUtf8("Ель"));
    grid.setCell(2, 4, QString::fromUtf8("Ель"));
    QCOMPARE(rows.toGrid(), grid);
    // Writing outside grows the table.
    rows.setCell(7, 9, QStringLiteral("grown"));
    grid.setCell(7, 9, QStringLiteral("grown"));
    QCOMPARE(rows.toGrid(), grid);
    QCOMPARE(rows.rowCount(), 9);
    QCOMPARE(rows.columnCount(), 7);
    // Cells cut off by a smaller size do not come back when it grows again.
    rows.resize(3, 2);
    grid.resize(3, 2);
    QCOMPARE(rows.toGrid(), grid);
    rows.resize(9, 7);
    grid.resize(9, 7);
    QCOMPARE(rows.toGrid(), grid);
    QVERIFY(rows.cell(5, 2).isEmpty());
    QVERIFY(rows.cell(7, 9).isEmpty());
    rows.setCell(1, 1, QString());
    grid.setCell(1, 1, QString());
    QCOMPARE(rows.toGrid(), grid);
    rows.clear();
    QCOMPARE(rows.toGrid(), TextGrid());

    // A layout's cells beyond its final column count are not part of the
    // table, and stay out when it grows.
    TextRows laidOut;
    TransferRow row;
    row.set(1, u"a");
    row.set(4, u"beyond");
    laidOut.addRow(row, 2);
    laidOut.finish(1, 2);
    QVERIFY(laidOut.cell(4, 1).isEmpty());
    laidOut.resize(1, 5);
    QVERIFY(laidOut.cell(4, 1).isEmpty());
    QCOMPARE(laidOut.cell(1, 1), QStringLiteral("a"));
}

void TestTextRows::reportFileAsFromGrid_data()
{
    QTest::addColumn<TextGrid>("grid");
    QTest::addColumn<Language>("language");
    QTest::newRow("mixed texts, English") << sampleGrid() << kEnglish;
    QTest::newRow("mixed texts, Czech") << sampleGrid() << kCzech;
    QTest::newRow("no rows") << TextGrid(0, 3) << kEnglish;
    QTest::newRow("no columns") << TextGrid(2, 0) << kEnglish;
}

void TestTextRows::reportFileAsFromGrid()
{
    QFETCH(TextGrid, grid);
    QFETCH(Language, language);
    const QString fromGrid = m_dir.filePath(QStringLiteral("grid.TXT"));
    const QString fromRows = m_dir.filePath(QStringLiteral("rows.TXT"));
    QVERIFY(writeTextReport(grid, fromGrid, language).ok());
    QVERIFY(writeTextReport(TextRows(grid), fromRows, language).ok());
    QCOMPARE(readFile(fromRows), readFile(fromGrid));
}

// A transfer laid out into rows is the table convertTransfer makes, in a
// buffer about the size of its texts.
void TestTextRows::layoutRowsAsConverted()
{
    QFile file(QStringLiteral(TABLOVANE_TEST_DATA "/transfer/forest.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray transfer = file.readAll();
    const QString dates = QStringLiteral("d.M.yyyy");
    const TransferConversion whole = convertTransfer(transfer, TransferLayout::Report, kEnglish, dates);
    QVERIFY(whole.ok());
    TextRows rows;
    QVERIFY(layOutTransfer(transfer, TransferLayout::Report, kEnglish, dates, rows).ok());
    QCOMPARE(rows.toGrid(), whole.table.cells);
    qsizetype characters = 0;
    for (int r = 1; r <= rows.rowCount(); ++r)
        for (int c = 1; c <= rows.columnCount(); ++c)
            characters += whole.table.cells.cell(c, r).size();
    QVERIFY2(rows.bufferSize() <= characters + 2 * qsizetype(rows.rowCount()) * (rows.columnCount() + 1),
             qPrintable(QStringLiteral("%1 bytes for %2 characters").arg(rows.bufferSize()).arg(characters)));
}

QTEST_GUILESS_MAIN(TestTextRows)
#include "tst_textrows.moc"
