// The chart window and the map and chart commands of the results window,
// the Report menu and Settings > GPS, driven headless.
#include "core/app/appcontext.h"
#include "core/map/mapsettings.h"
#include "gui/chart/chartcommands.h"
#include "gui/chart/chartwindow.h"
#include "gui/map/mapcommands.h"
#include "gui/results/resultswindow.h"
#include "render/chartrenderer.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QValueAxis>
#ifdef TABLOVANE_HAVE_QTSVG
#include <QSvgRenderer>
#endif
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace tablovane;

namespace {

// Checks the chart window, the results window's chart and map buttons, the stored-transfer chart
// command and the hemisphere choice, with no screen. Dialogs go through a scripted prompter: it
// hands out queued file names, records file requests, messages and shown window titles, and runs a
// callback in place of each modal window. init gives every test function and data row a fresh
// temporary directory and AppContext, and cleanup deletes both, so a setting such as the
// hemisphere never carries into another test. The helpers below load the stand fixture, build
// synthetic tables, paint charts into images and collect axis label positions, so tests can check
// the drawn layout as well as the model values.
const QString kStand = QStringLiteral(TABLOVANE_TEST_DATA "/chart/stand.dat");
const QString kGpsSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-gps-sample.dat");

// Loads the stand fixture in English and stops the whole run with qFatal if the loader refuses it,
// since most window tests need these trees. Only the trees are returned; the rest of the source is
// dropped.
TransferTrees standTrees()
{
    ChartSource source = loadChartSource(readFile(kStand), Language::English);
    if (!source.ok)
        qFatal("fixture refused");
    return source.trees;
}

// The points the chart draws in its scatter layer.
int scatterPointCount(QChart *chart)
{
    // Searches only the chart's direct children for the object named scatterPoints and reads its
    // pointCount property. It returns -1 when that layer is absent, and any comparison against a
    // real count then fails.
    for (QGraphicsItem *item : chart->childItems())
        if (QGraphicsObject *object = item->toGraphicsObject(); object && object->objectName() == u"scatterPoints")
            return object->property("pointCount").toInt();
    return -1;
}

// A table of `classes` classes of 20 mm from 100 mm, one group, with
// `largest` trees in the first class.
ChartTable syntheticTable(int classes, int largest = 9)
{
    ChartTable table;
    table.diameterName = QStringLiteral("Dia");
    table.groups = QStringList{QString()};
    // The single unnamed group starts at zero, and the loop adds every class count to it.
    table.groupTotals = {0};
    for (int c = 0; c < classes; ++c) {
        // Classes after the first hold 1 + c % 7 trees, so from 1 to 7: c = 1 gives 2 and c = 7
        // gives 1. `largest` is the tallest class only when it is at least 7. With 3 classes and
        // largest 1 the counts are 1, 2, 3.
        const int count = c == 0 ? largest : 1 + c % 7;
        // Lower class bounds step by 20 mm: class 0 starts at 100 and class 3 at 160.
        table.classFromMm.append(100 + 20 * c);
        table.counts.append(QList<int>{count});
        table.classTotals.append(count);
        table.groupTotals[0] += count;
    }
    table.total = table.groupTotals[0];
    return table;
}

// The chart drawn at `size`, as the files and the window draw it.
QImage drawn(QChart &chart, QSize size)
{
    // Unpainted areas stay white, so pixel checks can tell chart colours from the background.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintChart(chart, painter, QRectF(QPointF(0, 0), size));
    // Painting ends before the image is returned. classLabelsReadable discards the image and calls
    // this only to lay the chart out at `size` before reading its label positions.
    painter.end();
    return image;
}

// The texts the chart shows under its plot area (the class axis), with
// where they stand, left to right.
QList<std::pair<QString, QRectF>> classAxisTexts(QChart &chart)
{
    QList<std::pair<QString, QRectF>> texts;
    QList<QGraphicsItem *> items = chart.childItems();
    // Walks the whole item tree below the chart breadth-first, because axis label texts can sit
    // inside other child items.
    while (!items.isEmpty()) {
        QGraphicsItem *item = items.takeFirst();
        items += item->childItems();
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        // Maps each text's bounds into chart coordinates so it can be compared with plotArea,
        // which is in the same frame.
        const QRectF at = text->mapRectToItem(&chart, text->boundingRect());
        // Keeps texts whose top is at or below the plot area's bottom, allowing one pixel, and
        // leaves out the axis title.
        if (at.top() >= chart.plotArea().bottom() - 1 && text->toPlainText() != u"Class from (mm)")
            texts.append({text->toPlainText(), at});
    }
    // Sorting by left edge lets the caller check each label against the next one for overlap.
    std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.second.left() < b.second.left(); });
    return texts;
}

QString cellText(QTableWidget *table, int row, int column)
{
    // A cell with no item reads as an empty string, so a missing cell fails a comparison instead
    // of dereferencing null.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Qt Test case. Each private slot is a test function, each _data slot supplies rows to the test
// function of the same name, and init and cleanup run around every test function and row. The two
// pointers are created in init and deleted in cleanup.
class TestChartWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsAndCountTable();
    void controlsChangeChartAndTable();
    void exports_data();
    void exports();
    void exportThroughTheDialog();
    void copyAndPrint();
    void resultsWindowOffersChartAndMap();
    void reportMenuChartOfAStoredTransfer();
    void hemisphereWindowStoresTheChoice();
    void classLabelsReadable_data();
    void classLabelsReadable();
    void countAxisRoundSteps_data();
    void countAxisRoundSteps();
    void scatterPointsWhereTheAxesSay();
    void windowWithoutDiameterField();
    void windowTellsWhatWasLeftOut();

private:
    // Holds settings.conf and every exported or printed file. QTemporaryDir removes it with its
    // contents when deleted.
    QTemporaryDir *m_dir = nullptr;
    AppContext *m_context = nullptr;
};

void TestChartWindow::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The context reads and writes its settings in the temporary directory, and both directory
    // arguments get the temporary path.
    m_context = new AppContext(SettingsStore(m_dir->filePath("settings.conf")), m_dir->path(), m_dir->path());
}

void TestChartWindow::cleanup()
{
    // Deletes the context first, so it is gone before the directory holding its settings file is
    // removed.
    delete m_context;
    delete m_dir;
}

void TestChartWindow::defaultsAndCountTable()
{
    ScriptedPrompter prompter;
    // A window built straight from the fixture trees shows the default options.
    ChartWindow window(*m_context, prompter, standTrees());
    QCOMPARE(window.windowTitle(), QStringLiteral("Diameter distribution"));
    QCOMPARE(window.findChild<QComboBox *>("cmbDiameter")->currentText(), QStringLiteral("Dbh"));
    QCOMPARE(window.findChild<QComboBox *>("cmbGroup")->currentText(), QStringLiteral("Species"));
    QCOMPARE(window.findChild<QComboBox *>("cmbSecond")->currentText(), QStringLiteral("(none)"));
    QCOMPARE(window.findChild<QSpinBox *>("spnClassWidth")->value(), 20);
    QCOMPARE(window.findChild<QComboBox *>("cmbBatch")->count(), 3); // All, 0, 1

    QTableWidget *table = window.countTable();
    // Seven classes of 20 mm from 180 mm and a totals row; the groups of
    // the species list, trees without a species, and the total column.
    QCOMPARE(table->rowCount(), 8);
    // Columns are the two class bounds, three species, No value and Total.
    QCOMPARE(table->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers.append(table->horizontalHeaderItem(c)->text());
    QCOMPARE(headers, (QStringList{"Class from (mm)", "Class to (mm)", "Pine", "Spruce", "Birch", "No value", "Total"}));
    // The first row is the class from 180 to 200 mm: one Pine, one Birch (column 4), two in all.
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("180"));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("200"));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("1"));
    QCOMPARE(cellText(table, 0, 4), QStringLiteral("1"));
    QCOMPARE(cellText(table, 0, 6), QStringLiteral("2"));
    // In the totals row, Pine has 3 trees and the grand total is 8.
    QCOMPARE(cellText(table, 7, 0), QStringLiteral("Total"));
    QCOMPARE(cellText(table, 7, 2), QStringLiteral("3"));
    QCOMPARE(cellText(table, 7, 6), QStringLiteral("8"));

    // With no second field the chart is one stacked bar series with four sets, one per group
    // column including No value.
    const QList<QAbstractSeries *> series = qobject_cast<QChartView *>(window.chartView())->chart()->series();
    QCOMPARE(series.size(), 1);
    auto *bars = qobject_cast<QStackedBarSeries *>(series.first());
    QVERIFY(bars);
    QCOMPARE(bars->count(), 4);
    QCOMPARE(bars->barSets().at(0)->label(), QStringLiteral("Pine"));
    // Each set has one bar per class, so 7 here.
    QCOMPARE(bars->barSets().at(0)->count(), 7);
}

void TestChartWindow::controlsChangeChartAndTable()
{
    ScriptedPrompter prompter;
    ChartWindow window(*m_context, prompter, standTrees());
    // At 50 mm the same trees fall into four classes plus the totals row.
    window.findChild<QSpinBox *>("spnClassWidth")->setValue(50);
    QCOMPARE(window.options().classWidthMm, 50);
    QCOMPARE(window.countTable()->rowCount(), 5);
    QCOMPARE(cellText(window.countTable(), 1, 6), QStringLiteral("4"));

    auto *second = window.findChild<QComboBox *>("cmbSecond");
    // Choosing Height as the second field turns the bars into a scatter of diameter against
    // height.
    second->setCurrentIndex(second->findText(QStringLiteral("Height")));
    const QList<QAbstractSeries *> series = qobject_cast<QChartView *>(window.chartView())->chart()->series();
    QCOMPARE(series.size(), 4); // a scatter series per group, for the legend
    for (QAbstractSeries *s : series)
        QVERIFY(qobject_cast<QScatterSeries *>(s));
    // The points are drawn in one layer.
    QCOMPARE(scatterPointCount(qobject_cast<QChartView *>(window.chartView())->chart()), 7);

    auto *group = window.findChild<QComboBox *>("cmbGroup");
    // With no grouping the count columns shrink to a single Trees column, plus the two bounds and
    // Total.
    group->setCurrentIndex(group->findText(QStringLiteral("(none)")));
    QCOMPARE(window.countTable()->columnCount(), 4);
    QCOMPARE(window.countTable()->horizontalHeaderItem(2)->text(), QStringLiteral("Trees"));

    auto *batch = window.findChild<QComboBox *>("cmbBatch");
    // Choosing a batch refills the lot box with All plus that batch's lots.
    batch->setCurrentIndex(batch->findText(QStringLiteral("0")));
    auto *lot = window.findChild<QComboBox *>("cmbLot");
    QCOMPARE(lot->count(), 3); // All, 0, 1
    lot->setCurrentIndex(lot->findText(QStringLiteral("1")));
    QCOMPARE(window.options().batch, QStringLiteral("0"));
    QCOMPARE(window.options().lot, QStringLiteral("1"));
    // Only one tree falls in batch 0, lot 1.
    QCOMPARE(window.table().total, 1);
    // Another batch starts again from all its lots.
    batch->setCurrentIndex(batch->findText(QStringLiteral("1")));
    // An empty lot string means All lots.
    QCOMPARE(window.options().lot, QString());
    // Batch 1 has one lot, so the box holds All plus it, and the table counts that batch's 2
    // trees.
    QCOMPARE(lot->count(), 2);
    QCOMPARE(window.table().total, 2);
}

void TestChartWindow::exports_data()
{
    QTest::addColumn<QString>("name");
    // One row per export format. The SVG row exists only in builds with QtSvg.
    QTest::newRow("png") << "chart.png";
#ifdef TABLOVANE_HAVE_QTSVG
    QTest::newRow("svg") << "chart.svg";
#endif
    QTest::newRow("pdf") << "chart.pdf";
}

void TestChartWindow::exports()
{
    QFETCH(QString, name);
    ScriptedPrompter prompter;
    ChartWindow window(*m_context, prompter, standTrees());
    const QString path = m_dir->filePath(name);
    // The file extension alone decides the format written, and every branch below checks that
    // format.
    QVERIFY(window.exportTo(path));
    const QByteArray bytes = readFile(path);
    if (name.endsWith(QLatin1String("png"))) {
        const QImage image = QImage::fromData(bytes, "PNG");
        // Every 7th pixel in both directions is sampled, and more than five distinct colours must
        // appear.
        QCOMPARE(image.size(), QSize(1000, 650));
        // Not a blank picture: the bars are drawn in colour.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 5);
#ifdef TABLOVANE_HAVE_QTSVG
    } else if (name.endsWith(QLatin1String("svg"))) {
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        // The SVG view box has the same 1000 by 650 size as the PNG.
        QCOMPARE(svg.viewBox(), QRect(0, 0, 1000, 650));
        QVERIFY(bytes.contains("Pine"));
#endif
    } else {
        QVERIFY(bytes.startsWith("%PDF-"));
        // The negative lookahead skips "/Type /Pages", so only page objects are counted and the
        // PDF must have exactly one page.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        QCOMPARE(QString::fromLatin1(bytes).count(page), 1);
    }
}

void TestChartWindow::exportThroughTheDialog()
{
    ScriptedPrompter prompter;
    ChartWindow window(*m_context, prompter, standTrees());
    // The queued name has no extension, so the PNG check below also tests the default format.
    prompter.fileNames.enqueue(m_dir->filePath("stand"));
    QVERIFY(window.exportChart());
#ifdef TABLOVANE_HAVE_QTSVG
    // The filter lists label and pattern pairs separated by bars. SVG appears only when QtSvg is
    // built in.
    QCOMPARE(prompter.fileRequests.last().filter, QStringLiteral("PNG image|*.png|SVG image|*.svg|PDF document|*.pdf"));
#else
    QCOMPARE(prompter.fileRequests.last().filter, QStringLiteral("PNG image|*.png|PDF document|*.pdf"));
#endif
    QVERIFY(!QImage(m_dir->filePath("stand.png")).isNull()); // no extension: PNG
    // The first call used up the only queued name.
    QVERIFY(!window.exportChart());                            // cancelled
    // A folder that is gone is reported and nothing is left behind.
    QVERIFY(!window.exportTo(m_dir->filePath("gone/stand.png")));
    // Only the write failure produced a message; the cancel added none.
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages.first().text.contains(QStringLiteral("could not be written")));
}

void TestChartWindow::copyAndPrint()
{
    ScriptedPrompter prompter;
    ChartWindow window(*m_context, prompter, standTrees());
    window.copyTable();
    // The clipboard holds exactly the text chartTableText makes from the window's table.
    QCOMPARE(QGuiApplication::clipboard()->text(), chartTableText(window.table(), Language::English));
    // The last line is tab-separated: "total", an empty class-to cell, Pine 3, Spruce 2, Birch 2,
    // No value 1, and 8 in all.
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("total\t\t3\t2\t2\t1\t8\n")));
    window.copyChart();
    // The copied image has the same size as the PNG export.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(1000, 650));

    const QString pdf = m_dir->filePath("printed.pdf");
    prompter.printAccepted = true;
    // The callback sends the printer's output to a PDF file, so printing leaves a file on disk to
    // check.
    prompter.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    window.printChart();
    QCOMPARE(prompter.printRequests, 1);
    QVERIFY(readFile(pdf).startsWith("%PDF-"));
}

void TestChartWindow::resultsWindowOffersChartAndMap()
{
    ScriptedPrompter prompter;
    ResultsWindow results(*m_context, prompter);
    auto *chartButton = results.findChild<QPushButton *>("cmdChart");
    auto *mapButton = results.findChild<QPushButton *>("cmdMapData");
    QVERIFY(chartButton && mapButton);
    // Both buttons stay hidden until a transfer is set.
    QVERIFY(chartButton->isHidden() && mapButton->isHidden());
    results.setTransfer(readFile(kGpsSample) + QByteArray("\x13"));
    QVERIFY(!chartButton->isHidden() && !mapButton->isHidden());
    QCOMPARE(mapButton->text(), QStringLiteral("Save as map data..."));

    int classes = 0;
    // The callback runs in place of showing the chart window modally, and inspects the table it
    // was built with: 46 trees in three species.
    prompter.onShowModal = [&](QDialog &window) {
        auto *chart = qobject_cast<ChartWindow *>(&window);
        QVERIFY(chart);
        classes = int(chart->table().classFromMm.size());
        QCOMPARE(chart->table().total, 46);
        QCOMPARE(chart->table().groups, (QStringList{"Pine", "Spruce", "Birch"}));
    };
    chartButton->click();
    QCOMPARE(prompter.shownWindows, QStringList{QStringLiteral("Diameter distribution")});
    QVERIFY(classes > 5);

    const QString kml = m_dir->filePath("stand.kml");
    // This name carries .kml, so the map data is written as KML.
    prompter.fileNames.enqueue(kml);
    mapButton->click();
    QCOMPARE(prompter.fileRequests.last().filter,
             QStringLiteral("GeoJSON files|*.geojson|GPX files|*.gpx|KML files|*.kml"));
    QVERIFY(readFile(kml).contains("<Placemark>"));
    QCOMPARE(prompter.messages.last().text, QStringLiteral("46 points, 0 records without a position"));
    QCOMPARE(prompter.messages.last().icon, Prompter::Icon::Information);

    // The hemisphere setting applies: south and west give negative degrees.
    QVERIFY(saveHemisphere(m_context->settingsStore(), Hemisphere{true, true}));
    // A name without an extension is written as GeoJSON, and the file gains the .geojson extension
    // read back below.
    const QString geojson = m_dir->filePath("stand");
    prompter.fileNames.enqueue(geojson);
    mapButton->click();
    const QJsonArray features =
        QJsonDocument::fromJson(readFile(geojson + ".geojson")).object().value(u"features").toArray();
    QCOMPARE(features.size(), 46);
    const QJsonArray xy = features.first().toObject().value(u"geometry").toObject().value(u"coordinates").toArray();
    // GeoJSON coordinates are longitude first, then latitude. Both must be below the negative
    // thresholds, so both signs were flipped.
    QVERIFY(xy.at(0).toDouble() < -24 && xy.at(1).toDouble() < -61);
}

void TestChartWindow::reportMenuChartOfAStoredTransfer()
{
    ScriptedPrompter prompter;
    // The queued fixture path answers the open-file request.
    prompter.fileNames.enqueue(kStand);
    chartStoredTransfer(*m_context, prompter, nullptr);
    QCOMPARE(prompter.fileRequests.first().filter, QStringLiteral("Transfer files|*.raw;*.dat|All files|*.*"));
    QCOMPARE(prompter.shownWindows, QStringList{QStringLiteral("Diameter distribution")});

    // A transfer from another caliper version is refused as the storing refuses it.
    const QString old = m_dir->filePath("old.raw");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The V line names another caliper version.
    file.write("V,CAL 2.4.0\r\nD,1,1,200\r\n");
    file.close();
    prompter.fileNames.enqueue(old);
    chartStoredTransfer(*m_context, prompter, nullptr);
    // No second window opened after the refusal.
    QCOMPARE(prompter.shownWindows.size(), 1);
    QVERIFY(prompter.messages.last().text.contains(QStringLiteral("Cal v.2.4")));
    // A transfer without a numeric measure field has nothing to chart.
    showStandChart(*m_context, prompter, nullptr, "M,Species,1,1,0,,,,,,,,Pine\r\nD,1,1,1\r\n");
    QCOMPARE(prompter.messages.last().text,
             QStringLiteral("The transfer has no numeric measure field to use as the diameter."));
    QCOMPARE(prompter.shownWindows.size(), 1);
}

void TestChartWindow::hemisphereWindowStoresTheChoice()
{
    ScriptedPrompter prompter;
    // The callback ticks South and accepts, as a user would.
    prompter.onShowModal = [](QDialog &window) {
        window.findChild<QRadioButton *>("optSouth")->setChecked(true);
        window.accept();
    };
    chooseHemisphere(*m_context, prompter, nullptr);
    // Stored as south and not west.
    QCOMPARE(loadHemisphere(m_context->settingsStore()), (Hemisphere{true, false}));
    // Cancel keeps what was stored.
    prompter.onShowModal = [](QDialog &window) {
        // The dialog opens with the stored choice already ticked.
        QVERIFY(window.findChild<QRadioButton *>("optSouth")->isChecked());
        window.findChild<QRadioButton *>("optWest")->setChecked(true);
        window.reject();
    };
    chooseHemisphere(*m_context, prompter, nullptr);
    // Rejecting leaves the stored choice unchanged even though West was ticked.
    QCOMPARE(loadHemisphere(m_context->settingsStore()), (Hemisphere{true, false}));
}

// Class labels stay whole and apart at any class count and size: every
// n-th class is labelled (they turned into "..." from 27 classes on).
void TestChartWindow::classLabelsReadable_data()
{
    QTest::addColumn<int>("classes");
    QTest::addColumn<QSize>("size");
    // Each class count is tried at the size the files use and in a small 520 by 380 window.
    for (int classes : {7, 26, 27, 40, 200}) {
        QTest::addRow("%d classes, files' size", classes) << classes << kChartImageSize;
        QTest::addRow("%d classes, small window", classes) << classes << QSize(520, 380);
    }
}

void TestChartWindow::classLabelsReadable()
{
    QFETCH(int, classes);
    QFETCH(QSize, size);
    const ChartTable table = syntheticTable(classes);
    // The chart has no view, so the unique_ptr owns it and deletes it.
    std::unique_ptr<QChart> chart(buildStandChart(table, Language::English));
    drawn(*chart, size);
    const QList<std::pair<QString, QRectF>> texts = classAxisTexts(*chart);
    // At least three labels must show, or every class if there are fewer.
    QVERIFY(texts.size() >= std::min(classes, 3));
    QCOMPARE(texts.first().first, QStringLiteral("100"));
    QStringList froms;
    for (int from : table.classFromMm)
        froms.append(QString::number(from));
    for (int i = 0; i < texts.size(); ++i) {
        // Each label must be one of the table's lower class bounds in full, so a shortened label
        // fails.
        QVERIFY2(froms.contains(texts[i].first), qPrintable(texts[i].first)); // whole, no "..."
        // Sorted left to right, each label must end at or before the next one begins.
        if (i > 0)
            QVERIFY2(texts[i - 1].second.right() <= texts[i].second.left(),
                     qPrintable(texts[i - 1].first + " overlaps " + texts[i].first));
    }
    // Up to seven classes, every class is labelled.
    if (classes <= 7)
        QCOMPARE(texts.size(), classes);
}

// The count axis runs in steps of 1, 2 or 5 times a power of ten, at most
// ten of them, up to a tick at or above the largest class.
void TestChartWindow::countAxisRoundSteps_data()
{
    QTest::addColumn<int>("largest");
    // The values range from a single tree to five digits, so several powers of ten are covered.
    for (int largest : {1, 3, 7, 23, 180, 230, 1234, 99999})
        QTest::addRow("%d", largest) << largest;
}

void TestChartWindow::countAxisRoundSteps()
{
    QFETCH(int, largest);
    // Only three classes, so the first class holds `largest` whenever it is 7 or more.
    std::unique_ptr<QChart> chart(buildStandChart(syntheticTable(3, largest), Language::English));
    const QList<QAbstractAxis *> axes = chart->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    auto *counts = qobject_cast<QValueAxis *>(axes.first());
    QVERIFY(counts);
    const double step = counts->tickInterval();
    // The power of ten at or below the step: a step of 20 gives log10 of about 1.30, floor 1,
    // decade 10 and ratio 2.
    const double decade = std::pow(10.0, std::floor(std::log10(step)));
    QVERIFY2(step / decade == 1 || step / decade == 2 || step / decade == 5, qPrintable(QString::number(step)));
    QCOMPARE(counts->min(), 0.0);
    QVERIFY(counts->max() >= largest);
    // The top of the axis is a whole number of steps.
    QCOMPARE(std::fmod(counts->max(), step), 0.0);
    QVERIFY(counts->max() / step <= 10);
    // The top is the first tick at or above the tallest class. An axis topping at 5 is also
    // accepted, and for largest 1 or 3 the tallest class holds 3 trees.
    QVERIFY(counts->max() - step < largest || counts->max() == 5);
}

// The scatter layer puts each point where the chart's own axes map it.
void TestChartWindow::scatterPointsWhereTheAxesSay()
{
    // One class is enough; the scatter data below is what gets drawn.
    ChartTable table = syntheticTable(1);
    table.grouped = true;
    table.groups = QStringList{QStringLiteral("Pine"), QStringLiteral("Spruce")};
    table.yName = QStringLiteral("Height (m)");
    // Each scatter entry is a diameter in mm, a height and a group index: 0 is Pine and 1 is
    // Spruce, matching the colours checked below.
    table.scatter = {{200, 20, 0}, {400, 5, 1}, {2900, 35, 1}};
    std::unique_ptr<QChart> chart(buildStandChart(table, Language::English));
    QCOMPARE(scatterPointCount(chart.get()), 3);
    const QImage image = drawn(*chart, kChartImageSize);
    const QList<QAbstractSeries *> series = chart->series();
    // One series per group, even though the points are drawn in one layer.
    QCOMPARE(series.size(), 2);
    const QColor pine(0x2e, 0x7d, 0x32);
    const QColor spruce(0x1f, 0x5f, 0xa8);
    const struct { QPointF value; QColor colour; } points[] = {
        {{200, 20}, pine}, {{400, 5}, spruce}, {{2900, 35}, spruce}};
    for (const auto &p : points) {
        // Every point is mapped through the first series, which works only if both series use the
        // same axes.
        const QPoint at = chart->mapToPosition(p.value, series.first()).toPoint();
        QVERIFY(QRect(QPoint(0, 0), kChartImageSize).contains(at));
        // The pixel at each mapped position must be exactly its group's colour.
        QCOMPARE(QColor(image.pixel(at)), p.colour);
    }
    // Nothing is drawn halfway between them.
    const QPoint between = chart->mapToPosition(QPointF(300, 12.5), series.first()).toPoint();
    // The midpoint of the first two points must show neither group colour.
    QVERIFY(QColor(image.pixel(between)) != pine && QColor(image.pixel(between)) != spruce);
}

// Numbers but no DIA or MDIA field: the window opens without a diameter,
// says so in the chart, and charts the field the user then chooses.
void TestChartWindow::windowWithoutDiameterField()
{
    ScriptedPrompter prompter;
    bool shown = false;
    // The checks run while the window would be shown modally, since showStandChart builds the
    // window and hands it to the prompter.
    prompter.onShowModal = [&](QDialog &dialog) {
        shown = true;
        auto *window = qobject_cast<ChartWindow *>(&dialog);
        QVERIFY(window);
        auto *diameter = window->findChild<QComboBox *>("cmbDiameter");
        QCOMPARE(diameter->currentText(), QStringLiteral("(none)"));
        QChart *chart = qobject_cast<QChartView *>(window->chartView())->chart();
        QCOMPARE(chart->title(), QStringLiteral("The transfer has no diameter field (DIA or MDIA). Choose the field "
                                                "that holds the diameter."));
        // Without a diameter there are no series, export is disabled and no trees are counted.
        QVERIFY(chart->series().isEmpty());
        QVERIFY(!window->findChild<QPushButton *>("cmdExport")->isEnabled());
        QCOMPARE(window->table().total, 0);

        // Choosing Height as the diameter counts both records and enables export.
        diameter->setCurrentIndex(diameter->findText(QStringLiteral("Height")));
        QCOMPARE(window->table().total, 2);
        QVERIFY(window->findChild<QPushButton *>("cmdExport")->isEnabled());
        QVERIFY(qobject_cast<QChartView *>(window->chartView())->chart()->title().startsWith(
            QStringLiteral("Diameter distribution")));
    };
    // The transfer defines only a Height field and two records.
    showStandChart(*m_context, prompter, nullptr, "M,Height,0,1,0,0,0,0,m,0,0\r\nD,1,1,20.5\r\nD,1,1,31.0\r\n");
    QVERIFY(shown);
    // The missing diameter is reported in the chart title, not in a message.
    QVERIFY(prompter.messages.isEmpty());
}

void TestChartWindow::windowTellsWhatWasLeftOut()
{
    ScriptedPrompter prompter;
    // Appends one record whose diameter is far above the limit.
    const QByteArray transfer = readFile(kStand) + "D,1,0,1,99999999,20.0,30.0\r\n";
    ChartSource source = loadChartSource(transfer, Language::English);
    QVERIFY(source.ok);
    ChartWindow window(*m_context, prompter, source.trees);
    // The total stays at the fixture's 8 because the oversized record is left out.
    QCOMPARE(window.table().total, 8);
    QVERIFY(!window.notes()->isHidden());
    QCOMPARE(window.notes()->text(),
             QStringLiteral("Line 22: the diameter 99999999 is above 3000 mm and is left out of the chart."));
    // The summary counts 10 trees: 8 charted, 1 without a diameter and the 1 left out for its
    // size.
    QCOMPARE(window.findChild<QLabel *>("lblSummary")->text(), QStringLiteral("10 trees, 1 without a diameter"));
    ChartWindow plain(*m_context, prompter, standTrees());
    // The notes stay hidden when nothing was left out.
    QVERIFY(plain.notes()->isHidden());
}

// QTEST_MAIN creates the application object and runs every test slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
