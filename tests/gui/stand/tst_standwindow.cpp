// The stand window driven headless: the figures of the bundled sample
// against the tool's, recomputing on a changed design, wrong numbers,
// the saved workbook and text, the choices kept per program however the
// window ends, and the entries of the results window, the archive window
// (several transfers as one stand) and the Report menu.
#include "clirun.h"
#include "scriptedprompter.h"
#include "workbookentries.h"

#include "core/app/appcontext.h"
#include "core/archive/archiveservice.h"
#include "core/archive/transferarchive.h"
#include "core/map/mapfiles.h"
#include "core/stand/standmap.h"
#include "gui/archive/archivemodel.h"
#include "gui/archive/archivewindow.h"
#include "gui/editor/mainwindow.h"
#include "gui/results/resultswindow.h"
#include "gui/stand/standwindow.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace tablovane;

namespace {

// The sample transfer from the build folder, used by most tests at 500 m² plots; as the notes
// checked below show, it holds 3 plots and 15 trees and has no latitude or longitude fields.
const QString kSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-sample.dat");
// Read as raw bytes and cut into its ten lots by archiveTakesSeveralTransfersAsOneStand, so it
// must keep one lot per line starting with "W,".
const QString kExample = QStringLiteral(TABLOVANE_TEST_DATA "/stand/forestmangr.dat");
// A transfer with positions: on its own it gives 3 placed plots and 1 plot without a position.
const QString kPlotsMap = QStringLiteral(TABLOVANE_TEST_DATA "/stand/plots-map.dat");

// Each (path, bytes) pair becomes one stand source, with English texts. A helper that returns a
// value cannot use QVERIFY, which returns from the function with nothing, so a fixture the core
// refuses ends the whole run with qFatal.
QList<StandSource> sourcesOf(const QList<StandTransfer> &transfers)
{
    Result<QList<StandSource>> sources = loadStandSources(transfers, Language::English);
    if (!sources)
        qFatal("fixture refused");
    return sources.value();
}

QList<StandSource> sampleSources()
{
    // The path doubles as the source's name, so the window sees the sample under its full path.
    return sourcesOf({{kSample, readFile(kSample)}});
}

// Sets a line edit as typing would and presses Compute.
void typeAndCompute(StandWindow &window, const char *edit, const QString &text)
{
    // setText changes the text without a user's edit; the click that follows runs the computation
    // the way pressing the button would.
    window.findChild<QLineEdit *>(edit)->setText(text);
    window.findChild<QPushButton *>("cmdCompute")->click();
}

void choose(StandWindow &window, const char *combo, const QString &text)
{
    // Picks an entry by its shown text, so a renamed entry fails here rather than silently leaving
    // the old choice. QVERIFY2 in a helper returns only from the helper: the test is marked failed
    // but its caller runs on.
    auto *box = window.findChild<QComboBox *>(combo);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// The rows of the tool's summary (species, then its numeric cells).
QList<QStringList> toolRows(const QString &out)
{
    // The tool prints one header line, then one tab-separated line per species and the Total;
    // mid(1) drops the header and SkipEmptyParts drops the trailing newline's empty piece.
    QList<QStringList> rows;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts).mid(1))
        rows.append(line.split(u'\t'));
    return rows;
}

// The window's table against the tool's text: every figure both give, to
// the tool's four decimals; the interval shown is t times the tool's
// standard error (the volume's: the tool's interval).
void compareWithTool(QTableWidget *table, const QString &toolOut, double t)
{
    // Both must have the same number of rows, Total included; the last row's label is checked at
    // the end.
    const QList<QStringList> rows = toolRows(toolOut);
    QCOMPARE(table->rowCount(), int(rows.size()));
    // UserRole holds the unrounded figure behind the shown text; that is what gets compared with
    // the tool, not the text.
    const auto value = [&](int row, int column) { return table->item(row, column)->data(Qt::UserRole); };
    // An empty tool cell must match a cell with no value at all. Otherwise the window's figure is
    // printed with 4 decimals when the tool's cell has a dot, and with none for whole counts:
    // 100.0 against "100.0000" matches, and a plots-needed figure against "846" is rounded to a
    // whole number before the comparison.
    const auto same = [](const QVariant &shown, const QString &tool) {
        if (tool.isEmpty())
            return !shown.isValid();
        return shown.isValid() && QString::number(shown.toDouble(), 'f', tool.contains(u'.') ? 4 : 0) == tool;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &tool = rows[r];
        const QString row = QString::number(r);
        // Window columns 1 to 8 against tool columns 1, 2, 4, 6, 7, 8, 12 and 13. Tool column 3
        // (the stems' standard error) and 11 (the volume's upper limit) are used for the interval
        // checks below; 5, 9 and 10 are not compared.
        QVERIFY2(same(value(r, 1), tool[1]), qPrintable(row + " plots"));
        QVERIFY2(same(value(r, 2), tool[2]), qPrintable(row + " stems"));
        QVERIFY2(same(value(r, 3), tool[4]), qPrintable(row + " basal area"));
        QVERIFY2(same(value(r, 4), tool[6]), qPrintable(row + " dg"));
        QVERIFY2(same(value(r, 5), tool[7]), qPrintable(row + " lorey"));
        QVERIFY2(same(value(r, 6), tool[8]), qPrintable(row + " volume"));
        QVERIFY2(same(value(r, 7), tool[12]), qPrintable(row + " relative error"));
        QVERIFY2(same(value(r, 8), tool[13]), qPrintable(row + " plots needed"));
        // "mean ± t SE" with the decimals shown.
        const QString stems = table->item(r, 2)->text();
        // A row the tool gives no standard error for must show a bare mean, without "±".
        if (!tool[3].isEmpty()) {
            QCOMPARE(stems.section(QStringLiteral(" ± "), 1).toDouble(),
                     QString::number(t * tool[3].toDouble(), 'f', 1).toDouble());
        } else {
            QVERIFY(!stems.contains(u'±'));
        }
        if (!tool[11].isEmpty()) {
            // The volume's half-width is worked out from the tool's upper limit minus its mean,
            // since the tool prints the limit and not the width.
            const double halfWidth = tool[11].toDouble() - tool[8].toDouble();
            QCOMPARE(table->item(r, 6)->text().section(QStringLiteral(" ± "), 1), QString::number(halfWidth, 'f', 1));
        }
    }
    QCOMPARE(table->item(rows.size() - 1, 0)->text(), QStringLiteral("Total"));
}

// The error bars of the chart: per series its lowest and highest point.
QList<QPair<double, double>> intervalsDrawn(QChartView *view)
{
    QList<QPair<double, double>> drawn;
    // Only line series count: each is one error bar, while the bars themselves are a QBarSeries
    // and are skipped. The ±1e300 starting values are replaced by any real point; a line with no
    // points would come back as (1e300, -1e300).
    for (QAbstractSeries *series : view->chart()->series())
        if (auto *line = qobject_cast<QLineSeries *>(series)) {
            double low = 1e300, high = -1e300;
            for (const QPointF &p : line->points()) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
            drawn.append({low, high});
        }
    return drawn;
}

} // namespace

// QtTest runs each private slot as one test; init and cleanup wrap every one of them, so choices a
// window keeps in the settings last only within the test that made them.
class TestStandWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sampleShowsTheToolsFigures();
    void changedDesignRecomputes();
    void wrongNumbers_data();
    void wrongNumbers();
    void heightCurvesAndVolume();
    void savesWhatTheCoreWrites();
    void choicesKeptHowEverTheWindowEnds_data();
    void choicesKeptHowEverTheWindowEnds();
    void archiveTakesSeveralTransfersAsOneStand();
    void resultsWindowAndReportMenu();
    void mapOfThePlots();
    void formFactorsPerSpecies_data();
    void formFactorsPerSpecies();
    void formFactorsKeptAndChecked();
    void curveTable();
    void printedSummary();
    void printedLongTable();
    void pictures();

private:
    // Owned by the test and deleted in cleanup after the context, whose settings file lies inside
    // this folder.
    QTemporaryDir *m_dir = nullptr;
    AppContext *m_context = nullptr;
};

void TestStandWindow::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Settings go to settings.conf in the fresh temporary folder, so every test starts with no
    // kept choices.
    m_context = new AppContext(SettingsStore(m_dir->filePath("settings.conf")), m_dir->path(), m_dir->path());
}

void TestStandWindow::cleanup()
{
    delete m_context;
    delete m_dir;
}

void TestStandWindow::sampleShowsTheToolsFigures()
{
    ScriptedPrompter prompter;
    // "TROZAL" is the key the choices are kept under; choicesKeptHowEverTheWindowEnds shows that
    // another key starts from the defaults.
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Stand summary"));
    // Nothing is estimated before the plots' size is known.
    QVERIFY(!window.estimate());
    QCOMPARE(window.notesLabel()->text(), QStringLiteral("Give the plots' size or field and press Compute."));
    // The core's own field choices.
    QCOMPARE(window.findChild<QComboBox *>("cmbDiameter")->currentText(), QStringLiteral("Dbh"));
    QCOMPARE(window.findChild<QComboBox *>("cmbSpecies")->currentText(), QStringLiteral("Species"));
    QCOMPARE(window.findChild<QComboBox *>("cmbHeight")->currentText(), QStringLiteral("(none)"));

    // The tool gets the same plot area, so both sides work from the same design.
    typeAndCompute(window, "txtPlotSize", "500");
    QVERIFY(window.estimate());
    QVERIFY(prompter.messages.isEmpty());
    const CliRun tool = runCli({"stand", kSample, "--plot-area", "500"});
    // A non-zero exit would leave no rows to compare, so the exit code is checked first.
    QCOMPARE(tool.exitCode, 0);
    // t at 95 % and 2 degrees of freedom.
    compareWithTool(window.summaryTable(), tool.out, 4.302652729749464);
    // By hand (see the tool's test): total 100 stems/ha ± 4.3027 * 11.5470.
    QCOMPARE(window.summaryTable()->item(5, 2)->text(), QStringLiteral("100.0 ± 49.7"));
    QCOMPARE(window.summaryTable()->item(0, 0)->text(), QStringLiteral("Pine"));
    // Plots needed is a whole count, shown without decimals.
    QCOMPARE(window.summaryTable()->item(0, 8)->text(), QStringLiteral("846"));
    QVERIFY(window.notesLabel()->text().contains(QStringLiteral("3 plots, 15 trees used, 0 left out")));
    QVERIFY(window.notesLabel()->text().contains(QStringLiteral("No form factor was given")));

    // The chart: basal area (no volume) per species, an error bar each
    // from the interval's low end (not below 0) to its high end.
    QChart *chart = window.chartView()->chart();
    // Without a height field and form factor there is no volume, so the chart falls back to basal
    // area.
    QVERIFY(chart->title().startsWith(QStringLiteral("Basal area per hectare")));
    QBarSeries *bars = nullptr;
    for (QAbstractSeries *s : chart->series())
        if (!bars)
            bars = qobject_cast<QBarSeries *>(s);
    QVERIFY(bars);
    QCOMPARE(bars->barSets().size(), 1);
    const StandEstimate &e = *window.estimate();
    QCOMPARE(bars->barSets().first()->count(), int(e.rows.size()));
    const QList<QPair<double, double>> drawn = intervalsDrawn(window.chartView());
    QCOMPARE(drawn.size(), e.rows.size());
    for (int i = 0; i < e.rows.size(); ++i) {
        QCOMPARE(bars->barSets().first()->at(i), e.rows[i].basalArea.mean);
        // The bar's lower end is clipped at 0, while its upper end is the interval's own high
        // limit.
        QCOMPARE(drawn[i].first, std::max(0.0, e.rows[i].basalArea.ciLow));
        QCOMPARE(drawn[i].second, e.rows[i].basalArea.ciHigh);
    }
    QCOMPARE(drawn[0].first, 0.0); // Pine's interval reaches below 0

    // The plots with their per-hectare figures.
    QTableWidget *plots = window.plotTable();
    QCOMPARE(plots->rowCount(), 3);
    // The first plot has 6 trees: 6 × 10000 / 500 = 120.0 stems/ha. The third, with 5 trees, gives
    // 100.0.
    QCOMPARE(plots->item(0, 4)->text(), QStringLiteral("6"));
    QCOMPARE(plots->item(0, 5)->text(), QStringLiteral("120.0"));
    QCOMPARE(plots->item(2, 1)->text(), QStringLiteral("1"));
    QCOMPARE(plots->item(2, 5)->text(), QStringLiteral("100.0"));
}

void TestStandWindow::changedDesignRecomputes()
{
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    typeAndCompute(window, "txtPlotSize", "500");
    // The base case: 15 trees, 3 plots, 500 m² give 100 stems/ha.
    QCOMPARE(window.estimate()->total.stems.mean, 100.0);
    // Plots of half the area: every tree stands for twice the stems.
    typeAndCompute(window, "txtPlotSize", "250");
    QCOMPARE(window.summaryTable()->item(5, 2)->data(Qt::UserRole).toDouble(), 200.0);
    // A radius of 10 m: 314.16 m² plots.
    choose(window, "cmbDesign", QStringLiteral("Fixed radius (m)"));
    // With a fixed radius the size is read as metres: π × 10² = 314.16 m², so 5 × 10000 / 314.16 ≈
    // 159.15 stems/ha, checked to 1e-9.
    typeAndCompute(window, "txtPlotSize", "10");
    QCOMPARE(window.estimate()->options.design, PlotDesign::FixedRadius);
    QVERIFY(std::abs(window.estimate()->total.stems.mean - 5 * 10000 / (std::numbers::pi * 100)) < 1e-9);
    // The lot field Area (20, 25, 15 m²) chosen: recomputed at once.
    choose(window, "cmbDesign", QStringLiteral("Area in a lot field (m²)"));
    // With areas from a lot field the size box is hidden and the field combo shown; isVisibleTo
    // works even though the window itself was never shown.
    QVERIFY(window.findChild<QComboBox *>("cmbPlotField")->isVisibleTo(&window));
    QVERIFY(!window.findChild<QLineEdit *>("txtPlotSize")->isVisibleTo(&window));
    // No Compute follows: choosing the field alone must recompute.
    choose(window, "cmbPlotField", QStringLiteral("Area"));
    QCOMPARE(window.estimate()->options.plotField, QStringLiteral("Area"));
    QCOMPARE(window.estimate()->plots[0].areaM2, 20.0);
    QCOMPARE(window.plotTable()->item(1, 3)->text(), QStringLiteral("25.0"));
    // The confidence level changes the intervals at once.
    choose(window, "cmbDesign", QStringLiteral("Fixed area (m²)"));
    typeAndCompute(window, "txtPlotSize", "500");
    // Back to 500 m² plots to get the 95 % error as a baseline.
    const double at95 = window.estimate()->total.basalArea.absoluteError;
    // A lower level gives a smaller t, so the same data must give a smaller absolute error, again
    // without Compute.
    choose(window, "cmbConfidence", QStringLiteral("90"));
    QCOMPARE(window.estimate()->options.confidencePct, 90.0);
    QVERIFY(window.estimate()->total.basalArea.absoluteError < at95);
    QVERIFY(window.chartView()->chart()->title().contains(QStringLiteral("90 %")));
    // None of the steps above may have raised a message.
    QVERIFY(prompter.messages.isEmpty());
}

void TestStandWindow::wrongNumbers_data()
{
    // Each row names the edit to spoil, the text typed and the exact message, which starts with
    // that control's label.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("size not a number") << "txtPlotSize" << "abc" << "Fixed area (m²): \"abc\" is not a number above 0.";
    QTest::newRow("size zero") << "txtPlotSize" << "0" << "Fixed area (m²): \"0\" is not a number above 0.";
    QTest::newRow("stand area") << "txtStandArea" << "-3" << "Stand area (ha): \"-3\" is not a number above 0.";
    QTest::newRow("form factor") << "txtFormFactor" << "x" << "Form factor: \"x\" is not a number above 0.";
    QTest::newRow("target 100") << "txtTargetError" << "100"
                                << "Target error (%): \"100\" is not a percentage above 0 and below 100.";
}

void TestStandWindow::wrongNumbers()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    // A valid estimate is made first, so the test shows that a wrong number throws away figures
    // already shown.
    typeAndCompute(window, "txtPlotSize", "500");
    QVERIFY(window.estimate());
    // The buffer from toLatin1() lives until the end of this statement, long enough for the lookup
    // inside the helper.
    typeAndCompute(window, edit.toLatin1().constData(), text);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, message);
    // The same message is shown in the notes, not only prompted.
    QCOMPARE(window.notesLabel()->text(), message);
    // No figures are left that the controls no longer give.
    QVERIFY(!window.estimate());
    QCOMPARE(window.summaryTable()->rowCount(), 0);
    // A decimal comma is taken as a dot.
    typeAndCompute(window, edit.toLatin1().constData(), edit == QLatin1String("txtTargetError") ? "12,5" : "0,5");
    QVERIFY(window.estimate());
}

void TestStandWindow::heightCurvesAndVolume()
{
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    typeAndCompute(window, "txtPlotSize", "500");
    // No height field: no curve, and said so.
    QVERIFY(window.curveView()->chart()->series().isEmpty());
    QLabel *curveNote = window.findChild<QLabel *>("lblCurveNote");
    QVERIFY(curveNote->text().contains(QStringLiteral("There is no height curve to draw.")));

    choose(window, "cmbHeight", QStringLiteral("Height"));
    // Height chosen and a form factor typed: the estimate now has curves and a volume, and the
    // tool gets the same options.
    typeAndCompute(window, "txtFormFactor", "0.45");
    const StandEstimate &e = *window.estimate();
    QVERIFY(e.overallCurve);
    QVERIFY(e.total.hasVolume);
    const CliRun tool = runCli({"stand", kSample, "--plot-area", "500", "--height", "Height", "--form-factor", "0.45"});
    QCOMPARE(tool.exitCode, 0);
    compareWithTool(window.summaryTable(), tool.out, 4.302652729749464);
    // With a volume present the chart shows volume instead of basal area.
    QVERIFY(window.chartView()->chart()->title().startsWith(QStringLiteral("Volume per hectare")));

    // Every measured height is drawn as a point, each species' curve (or
    // the one of all species) as a line that follows the fit.
    int points = 0, lines = 0;
    for (QAbstractSeries *s : window.curveView()->chart()->series()) {
        if (auto *scatter = qobject_cast<QScatterSeries *>(s)) {
            points += scatter->count();
        } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
            ++lines;
            // Line series are named "species, curve"; the text before the first ", " is the
            // species. "All species, curve" stands for the overall fit.
            const bool overall = line->name() == QStringLiteral("All species, curve");
            const QString species = line->name().section(QStringLiteral(", "), 0, 0);
            const HeightCurve *curve = overall ? &*e.overallCurve : nullptr;
            for (const HeightCurve &c : e.curves)
                if (!overall && c.species == species)
                    curve = &c;
            QVERIFY2(curve, qPrintable(line->name()));
            // The middle point of the drawn line must lie exactly on the fitted curve, which holds
            // only when the window plots heightAt itself rather than some other smoothing.
            const QPointF p = line->points().at(line->count() / 2);
            QCOMPARE(p.y(), curve->heightAt(p.x()));
        }
    }
    // Every tree with a measured height is one scatter point; trees without one draw none.
    int measured = 0;
    for (const StandTree &tree : e.trees)
        measured += tree.measuredHeightM ? 1 : 0;
    QCOMPARE(points, measured);
    QVERIFY(lines >= 1);
}

void TestStandWindow::savesWhatTheCoreWrites()
{
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    typeAndCompute(window, "txtPlotSize", "500");

    // Typed without an extension: the kind's own is added.
    prompter.fileNames.enqueue(m_dir->filePath("stand-window"));
    QVERIFY(window.saveWorkbook());
    QCOMPARE(prompter.fileRequests.last().save, true);
    const QString core = m_dir->filePath("core.xlsx");
    // The core writes the same estimate to a second workbook. The two are compared as maps of
    // entry name to bytes, and more than 3 entries rules out two empty files matching.
    QVERIFY(writeStandWorkbook(*window.estimate(), core, Language::English));
    const QMap<QString, QByteArray> written = test::workbookEntries(readFile(m_dir->filePath("stand-window.xlsx")));
    QVERIFY(written.size() > 3);
    QCOMPARE(written, test::workbookEntries(readFile(core)));

    prompter.fileNames.enqueue(m_dir->filePath("stand-window.txt"));
    QVERIFY(window.saveText());
    const QByteArray text = readFile(m_dir->filePath("stand-window.txt"));
    // The saved text must be the core's summary text, and that text must in turn be what the tool
    // prints for the same options.
    QCOMPARE(text, standSummaryText(*window.estimate()).toUtf8());
    QCOMPARE(QString::fromUtf8(text), runCli({"stand", kSample, "--plot-area", "500"}).out);

    // Cancelled: nothing written.
    QVERIFY(!window.saveText());
    // Printed: the summary and both charts, three pages.
    const QString pdf = m_dir->filePath("stand.pdf");
    prompter.printAccepted = true;
    prompter.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    window.print();
    const QByteArray printed = readFile(pdf);
    QVERIFY(printed.startsWith("%PDF"));
    // Counts page objects: "/Type /Page" followed by anything but "s", so the "/Pages" tree node
    // is not counted. Three pages: the summary, the chart and the curves.
    QCOMPARE(int(QString::fromLatin1(printed).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")))), 3);
    // The session printer is shared through ResultsWindow; clearing its file name keeps later
    // prints from writing into this test's PDF.
    ResultsWindow::sessionPrinter().setOutputFileName(QString());
}

void TestStandWindow::choicesKeptHowEverTheWindowEnds_data()
{
    // 0 presses the Close button, 1 sends Escape, 2 calls close() as the title bar's close box
    // would.
    QTest::addColumn<int>("how");
    QTest::newRow("Close") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

void TestStandWindow::choicesKeptHowEverTheWindowEnds()
{
    QFETCH(int, how);
    ScriptedPrompter prompter;
    {
        StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
        window.show();
        choose(window, "cmbDesign", QStringLiteral("Fixed radius (m)"));
        // Set without Compute: the choices are kept even though no estimate was made with them.
        window.findChild<QLineEdit *>("txtPlotSize")->setText("5.64");
        window.findChild<QLineEdit *>("txtStandArea")->setText("12");
        choose(window, "cmbHeight", QStringLiteral("Height"));
        choose(window, "cmbConfidence", QStringLiteral("99"));
        window.findChild<QLineEdit *>("txtTargetError")->setText("15");
        if (how == 0)
            window.findChild<QPushButton *>("cmdClose")->click();
        else if (how == 1)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
        QVERIFY(!window.isVisible());
    }
    // The same program: as left, and estimated at once.
    StandWindow again(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    QCOMPARE(again.findChild<QComboBox *>("cmbDesign")->currentText(), QStringLiteral("Fixed radius (m)"));
    QCOMPARE(again.findChild<QLineEdit *>("txtPlotSize")->text(), QStringLiteral("5.64"));
    QCOMPARE(again.findChild<QComboBox *>("cmbHeight")->currentText(), QStringLiteral("Height"));
    QVERIFY(again.estimate());
    QCOMPARE(again.estimate()->options.plotRadiusM, 5.64);
    QCOMPARE(again.estimate()->options.standAreaHa, 12.0);
    QCOMPARE(again.estimate()->options.confidencePct, 99.0);
    QCOMPARE(again.estimate()->options.targetErrorPct, 15.0);
    // Another program starts from the defaults.
    StandWindow other(*m_context, prompter, sampleSources(), QStringLiteral("STOCK/2"));
    QCOMPARE(other.findChild<QComboBox *>("cmbDesign")->currentText(), QStringLiteral("Fixed area (m²)"));
    QVERIFY(other.findChild<QLineEdit *>("txtPlotSize")->text().isEmpty());
    QCOMPARE(other.findChild<QComboBox *>("cmbHeight")->currentText(), QStringLiteral("(none)"));
    QVERIFY(!other.estimate());
    QVERIFY(prompter.messages.isEmpty());
}

// The published example split into three transfers (plots 1-3, 4-6,
// 7-10), archived, selected together: the window gives the figures the
// tool gives for the three ids.
void TestStandWindow::archiveTakesSeveralTransfersAsOneStand()
{
    const QByteArray example = readFile(kExample);
    // The +2 skips the CR LF, so the head keeps its last line ending and the lots begin at "W,".
    const qsizetype firstLot = example.indexOf("\r\nW,") + 2;
    const QByteArray head = example.left(firstLot);
    // Splitting at 'W' removes the letter, which is added back when the parts are built, and
    // leaves an empty first piece before the first lot. The check for exactly 10 lots guards
    // against a W inside the lot data splitting it further.
    QList<QByteArray> lots = example.mid(firstLot).split('W');
    lots.removeFirst();
    QCOMPARE(lots.size(), 10);
    const QString database = m_dir->filePath("archive.sqlite");
    ArchiveService archive(ArchiveSettings(), database, Language::English);
    QVERIFY(archive.open());
    // Pairs of (first lot, count): lots 0–2, 3–5 and 6–9, that is plots 1–3, 4–6 and 7–10.
    const QList<QPair<int, int>> parts{{0, 3}, {3, 3}, {6, 4}};
    for (int p = 0; p < parts.size(); ++p) {
        QByteArray part = head;
        for (int i = parts[p].first; i < parts[p].first + parts[p].second; ++i)
            part += 'W' + lots[i];
        // Each part gets its own time and file name, so the archive keeps three separate
        // transfers.
        IncomingTransfer t{part, QDateTime(QDate(2026, 5, 1), QTime(8, p), Qt::UTC),
                           QStringLiteral("part%1.dat").arg(p + 1), true};
        QVERIFY(archive.archive()->store(t).ok());
    }
    // A fourth transfer that is not selected.
    QVERIFY(archive.archive()->store({readFile(kSample), QDateTime(QDate(2026, 5, 2), QTime(9, 0), Qt::UTC),
                                      QStringLiteral("sample.dat"), true})
                .ok());

    ScriptedPrompter prompter;
    ArchiveWindow window(*m_context, prompter, archive);
    window.show();
    auto *standButton = window.findChild<QPushButton *>("cmdStand");
    // With nothing selected the stand command is off.
    QVERIFY(!standButton->isEnabled());
    QItemSelectionModel *selection = window.view()->selectionModel();
    // The ids are selected out of order; the window still lists its sources as "1,2,3".
    for (qint64 id : {3, 1, 2}) {
        const int row = window.model()->rowOf(id);
        QVERIFY(row >= 0);
        selection->select(window.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QVERIFY(standButton->isEnabled());
    // The commands of one transfer wait for one selected row.
    QVERIFY(!window.findChild<QPushButton *>("cmdChart")->isEnabled());

    QString shownTotal;
    QString shownSources;
    QString text;
    // The prompter hands each modal window to this callback instead of running it, so the form is
    // filled and read here, before the window goes away.
    prompter.onShowModal = [&](QDialog &dialog) {
        auto *stand = qobject_cast<StandWindow *>(&dialog);
        QVERIFY(stand);
        stand->findChild<QLineEdit *>("txtPlotSize")->setText("3000");
        stand->findChild<QLineEdit *>("txtStandArea")->setText("46.8");
        stand->findChild<QLineEdit *>("txtTargetError")->setText("20");
        stand->findChild<QLineEdit *>("txtFormFactor")->setText("0.5");
        choose(*stand, "cmbHeight", QStringLiteral("Height"));
        stand->findChild<QPushButton *>("cmdCompute")->click();
        QVERIFY(stand->estimate());
        shownSources = stand->estimate()->sourceNames.join(u',');
        text = standSummaryText(*stand->estimate());
        const StandSummaryRow &total = stand->estimate()->total;
        // Stems, both volume limits and plots needed, each at 4 decimals, checked below against
        // known figures.
        shownTotal = QStringLiteral("%1 %2 %3 %4")
                         .arg(total.stems.mean, 0, 'f', 4)
                         .arg(total.volume.ciLow, 0, 'f', 4)
                         .arg(total.volume.ciHigh, 0, 'f', 4)
                         .arg(total.errorFigure().plotsNeeded);
        // The table is compared with the core's summary text for the same estimate, using the
        // estimate's own t.
        compareWithTool(stand->summaryTable(), text, total.stems.t);
        stand->reject();
    };
    standButton->click();
    QCOMPARE(prompter.shownWindows, QStringList{QStringLiteral("Stand summary")});
    QCOMPARE(shownSources, QStringLiteral("1,2,3"));
    // The published example's figures (see the tool's test).
    QCOMPARE(shownTotal, QStringLiteral("113.3333 22.4796 48.7298 26"));
    // The tool is pointed at data and config folders inside the temporary folder through the XDG
    // variables, so it reads no settings of the user running the tests.
    const QHash<QString, QString> env{{"XDG_DATA_HOME", m_dir->filePath("data")},
                                      {"XDG_CONFIG_HOME", m_dir->filePath("config")}};
    // The three ids through the archive command, with every option the window got, must print
    // exactly the window's summary text.
    const CliRun tool = runCli({"archive", "--database", "sqlite:" + database, "stand", "1", "2", "3", "--plot-area",
                                "3000", "--stand-area", "46.8", "--target-error", "20", "--height", "Height",
                                "--form-factor", "0.5"},
                               env);
    QCOMPARE(tool.exitCode, 0);
    QCOMPARE(text, tool.out);
}

void TestStandWindow::resultsWindowAndReportMenu()
{
    ScriptedPrompter prompter;
    QStringList sources;
    // The callback fills in the stand window each time one is shown; the sources it saw show which
    // route opened it.
    prompter.onShowModal = [&](QDialog &dialog) {
        auto *stand = qobject_cast<StandWindow *>(&dialog);
        QVERIFY(stand);
        stand->findChild<QLineEdit *>("txtPlotSize")->setText("500");
        stand->findChild<QPushButton *>("cmdCompute")->click();
        QVERIFY(stand->estimate());
        QCOMPARE(int(stand->estimate()->trees.size()), 15);
        sources = stand->estimate()->sourceNames;
        stand->accept();
    };
    // The results window offers the stand of the transfer it shows.
    ResultsWindow results(*m_context, prompter);
    auto *standButton = results.findChild<QPushButton *>("cmdStand");
    // The results window hides the stand command until it shows a transfer.
    QVERIFY(!standButton->isVisibleTo(&results));
    results.setTransfer(readFile(kSample));
    QVERIFY(standButton->isVisibleTo(&results));
    standButton->click();
    QCOMPARE(prompter.shownWindows.size(), 1);
    // Opened from the results window, the single source is named "Results" rather than a path.
    QCOMPARE(sources, QStringList{QStringLiteral("Results")});

    // Report > Stand summary... asks for the transfer files.
    MainWindow main(*m_context, prompter);
    MainWindow::Commands commands;
    // The Report entry is wired to the same function the program's command would run, with the
    // main window as parent.
    commands.stand = [&] { standOfStoredTransfers(*m_context, prompter, &main); };
    main.setCommands(commands);
    QAction *entry = main.findChild<QAction *>("mnuStand");
    QVERIFY(entry);
    QCOMPARE(entry->text().remove(u'&'), QStringLiteral("Stand summary..."));
    prompter.fileNames.enqueue(kSample);
    entry->trigger();
    // The entry asks for a file to open, not to save, with the transfer filter.
    QCOMPARE(prompter.fileRequests.last().save, false);
    QCOMPARE(prompter.fileRequests.last().filter, QStringLiteral("Transfer files|*.raw;*.dat|All files|*.*"));
    QCOMPARE(prompter.shownWindows.size(), 2);
    // Opened from a file, the source is named by its path.
    QCOMPARE(sources, QStringList{kSample});
    // Cancelled: no window.
    entry->trigger();
    QCOMPARE(prompter.shownWindows.size(), 2);
    // A file that cannot be read is said so, and no window opens.
    const QString wrong = m_dir->filePath("gone.dat");
    prompter.fileNames.enqueue(wrong);
    entry->trigger();
    QCOMPARE(prompter.shownWindows.size(), 2);
    QCOMPARE(prompter.messages.size(), 1);
    // A file that cannot be read gives one critical message naming it, and no window.
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
    QVERIFY2(prompter.messages[0].text.contains(QStringLiteral("gone.dat")), qPrintable(prompter.messages[0].text));
}

// Pictures of the window for looking at it (not a check): run under a
// display with TABLOVANE_STAND_PICTURES set to the folder to save them in.
// Save as map data with "plots layer" ticked writes what the core makes
// of the window's estimate (one point per placed plot); unticked, the
// trees of the transfer as the results window writes them. The tick is
// kept with the choices; with several transfers only the plots layer can
// be written.
void TestStandWindow::mapOfThePlots()
{
    ScriptedPrompter prompter;
    const QList<StandSource> sources = sourcesOf({{kPlotsMap, readFile(kPlotsMap)}});
    {
        // A separate key, "STANDMAP", so the tick and the other choices stored here do not touch
        // the sample's.
        StandWindow window(*m_context, prompter, sources, QStringLiteral("STANDMAP"));
        window.show();
        typeAndCompute(window, "txtPlotSize", "100");
        auto *tick = window.findChild<QCheckBox *>("chkPlotsLayer");
        QVERIFY(tick->isEnabled());
        QVERIFY(tick->isChecked());
        prompter.fileNames.enqueue(m_dir->filePath("plots.kml"));
        QVERIFY(window.saveMap());
        // The core's layer from the same sources and estimate, with a default hemisphere, is the
        // reference for the saved file.
        const StandPlotLayer layer = standPlotLayer(sources, *window.estimate(), Hemisphere{});
        QCOMPARE(layer.points.pointCount, 3);
        QCOMPARE(readFile(m_dir->filePath("plots.kml")), mapDocument(layer.points, MapFormat::Kml));
        // The result of the save is reported: 3 plots with a place, 1 without.
        QCOMPARE(prompter.messages.last().text, QStringLiteral("3 plots placed, 1 plots without a position"));
        // The plots table numbers its rows as the points are named: the
        // second plot (placed at its trees' mean) is "2" in both.
        QTableWidget *plots = window.plotTable();
        QVERIFY(!plots->verticalHeader()->isHidden());
        // The vertical header shows the row numbers as the plot names, and the second row reads
        // "2", matching the second point.
        QCOMPARE(plots->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
        QCOMPARE(plots->item(1, 2)->text(), layer.points.points[1].lotKey);
        QCOMPARE(layer.points.points[1].treeNumber, 2);

        // Unticked: the trees, as the map export of the results window writes them.
        tick->setChecked(false);
        prompter.fileNames.enqueue(m_dir->filePath("trees.geojson"));
        QVERIFY(window.saveMap());
        const MapExport trees = exportMapFile(readFile(kPlotsMap), Hemisphere{}, MapFormat::GeoJson,
                                              m_dir->filePath("core-trees.geojson"), Language::English);
        QVERIFY(trees.written);
        QCOMPARE(readFile(m_dir->filePath("trees.geojson")), readFile(m_dir->filePath("core-trees.geojson")));
        // Cancelled: nothing written.
        tick->setChecked(true);
        QVERIFY(!window.saveMap());
        QVERIFY(!QFile::exists(m_dir->filePath("plots.geojson")));
        // Left unticked, so the next window built with this key must come back unticked.
        tick->setChecked(false);
        window.close();
    }
    StandWindow again(*m_context, prompter, sources, QStringLiteral("STANDMAP"));
    QVERIFY(!again.findChild<QCheckBox *>("chkPlotsLayer")->isChecked());

    // Two transfers: the plots of both, the tick fixed on.
    const QList<StandSource> two =
        sourcesOf({{kPlotsMap, readFile(kPlotsMap)}, {m_dir->filePath("copy.dat"), readFile(kPlotsMap)}});
    StandWindow both(*m_context, prompter, two, QStringLiteral("STANDMAP"));
    auto *tick = both.findChild<QCheckBox *>("chkPlotsLayer");
    // With several sources only the plots layer can be written, so the tick is on and cannot be
    // changed.
    QVERIFY(!tick->isEnabled());
    QVERIFY(tick->isChecked());
    QVERIFY(both.estimate());
    // No extension is typed, and the file written is both.geojson.
    prompter.fileNames.enqueue(m_dir->filePath("both"));
    QVERIFY(both.saveMap());
    // No extension typed: GeoJSON, the first of the kinds.
    const QJsonArray features =
        QJsonDocument::fromJson(readFile(m_dir->filePath("both.geojson"))).object().value(u"features").toArray();
    QCOMPARE(features.size(), 6);
    QCOMPARE(prompter.messages.last().text, QStringLiteral("6 plots placed, 2 plots without a position"));

    // No position anywhere: said so, nothing asked.
    StandWindow sample(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    typeAndCompute(sample, "txtPlotSize", "500");
    const int asked = int(prompter.fileRequests.size());
    QVERIFY(!sample.saveMap());
    QCOMPARE(int(prompter.fileRequests.size()), asked);
    QVERIFY(prompter.messages.last().text.endsWith(QStringLiteral("The transfer has no latitude and longitude fields.")));
}

// Types a species' form factor into its column of the table.
void typeFactor(StandWindow &window, const QString &species, const QString &text)
{
    // The table has one row of factors and a column per species, found by its header text. QFAIL
    // in this helper fails the test and returns from the helper only.
    QTableWidget *table = window.formFactorTable();
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c)->text() == species) {
            table->item(0, c)->setText(text);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no column for ") + species));
}

void TestStandWindow::formFactorsPerSpecies_data()
{
    // Pairs of "species=factor", also passed to the tool as its --form-factors argument.
    QTest::addColumn<QString>("factors");
    QTest::newRow("every species") << "Pine=0.5,Oak=0.48,Beech=0.46,Birch=0.44,Spruce=0.42";
    // The others have no volume, nor has the total.
    QTest::newRow("one species") << "Beech=0.46";
}

// The factors typed per species give the figures the tool gives with
// --form-factors.
void TestStandWindow::formFactorsPerSpecies()
{
    QFETCH(QString, factors);
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    choose(window, "cmbHeight", QStringLiteral("Height"));
    typeAndCompute(window, "txtPlotSize", "500");
    QTableWidget *table = window.formFactorTable();
    QStringList columns;
    for (int c = 0; c < table->columnCount(); ++c)
        columns.append(table->horizontalHeaderItem(c)->text());
    // The columns are the estimate's species, in the same order.
    QCOMPARE(columns, window.estimate()->species);
    for (const QString &pair : factors.split(u','))
        typeFactor(window, pair.section(u'=', 0, 0), pair.section(u'=', 1));
    // The typed factors are read when Compute is pressed.
    window.findChild<QPushButton *>("cmdCompute")->click();
    QVERIFY(prompter.messages.isEmpty());
    const StandEstimate &e = *window.estimate();
    // One factor is kept for each pair: the commas plus one.
    QCOMPARE(e.options.speciesFormFactors.size(), factors.count(u',') + 1);
    // No factor for all species was typed, only the per-species ones.
    QVERIFY(!e.options.formFactor);
    const CliRun tool = runCli({"stand", kSample, "--plot-area", "500", "--height", "Height", "--form-factors", factors});
    QCOMPARE(tool.exitCode, 0);
    compareWithTool(window.summaryTable(), tool.out, 4.302652729749464);
    // The total has a volume only when all five species have one: four commas, that is five pairs.
    QCOMPARE(e.total.hasVolume, factors.count(u',') == 4);
}

// A species' factor is kept with the program's other choices, also while
// another species field shows other species; a wrong one is refused with
// the species named.
void TestStandWindow::formFactorsKeptAndChecked()
{
    ScriptedPrompter prompter;
    {
        StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
        window.show();
        choose(window, "cmbHeight", QStringLiteral("Height"));
        typeAndCompute(window, "txtPlotSize", "500");
        typeAndCompute(window, "txtFormFactor", "0.45");
        // A decimal comma in the table is taken as a dot, as in the edits.
        typeFactor(window, QStringLiteral("Oak"), QStringLiteral("0,5"));
        window.findChild<QPushButton *>("cmdCompute")->click();
        // Oak's own factor, the others the one for all: the total has a volume.
        const StandEstimate &e = *window.estimate();
        QCOMPARE(e.options.speciesFormFactors, (QHash<QString, double>{{QStringLiteral("Oak"), 0.5}}));
        QVERIFY(e.total.hasVolume);
        for (const StandTree &tree : e.trees)
            QCOMPARE(*tree.formFactor, tree.species == QLatin1String("Oak") ? 0.5 : 0.45);
        // Another species field: other columns, Oak's factor not lost.
        choose(window, "cmbSpecies", QStringLiteral("Form"));
        QVERIFY(!window.formFactorTable()->findItems(QStringLiteral("0,5"), Qt::MatchExactly).size());
        choose(window, "cmbSpecies", QStringLiteral("Species"));
        QCOMPARE(window.formFactorTable()->findItems(QStringLiteral("0,5"), Qt::MatchExactly).size(), 1);

        // A factor that is not a number is refused with the species named, and the estimate is
        // dropped.
        typeFactor(window, QStringLiteral("Birch"), QStringLiteral("x"));
        window.findChild<QPushButton *>("cmdCompute")->click();
        QVERIFY(!window.estimate());
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY2(prompter.messages.last().text.contains(QStringLiteral("Form factor of Birch")),
                 qPrintable(prompter.messages.last().text));
        // An empty cell removes Birch's own factor, and Birch goes back to the factor for all.
        typeFactor(window, QStringLiteral("Birch"), QString());
        window.findChild<QPushButton *>("cmdCompute")->click();
        QVERIFY(window.estimate());
        window.close();
    }
    StandWindow again(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    // The new window is estimated at once and Oak's factor is back, shown as it was typed.
    QVERIFY(again.estimate());
    QCOMPARE(again.estimate()->options.speciesFormFactors, (QHash<QString, double>{{QStringLiteral("Oak"), 0.5}}));
    QCOMPARE(again.formFactorTable()->findItems(QStringLiteral("0,5"), Qt::MatchExactly).size(), 1);
}

// The height-curve tab's table: per species the heights above 1.3 m, a
// and b of the curve it uses and whose curve that is; a last row for all
// species. Without heights: no curve anywhere.
void TestStandWindow::curveTable()
{
    // Pine: four heights on h = 1.3 + d^2 / (2 + 0.2 d)^2; Spruce: two
    // heights, so it takes the curve of all species.
    const auto h = [](double d) { return 1.3 + d * d / ((2 + 0.2 * d) * (2 + 0.2 * d)); };
    QByteArray bytes = "V,CAL 2.5.12,STAND,Curves,0,1\r\n"
                       "T,Stand,0,2,0,,,,,,\r\n"
                       "E,Plot,0,2,0,,,,,,\r\n"
                       "M,Species,1,1,0,,,,,,,,Pine,Spruce\r\n"
                       "M,Dia,2,3,0,,,,mm,,,\r\n"
                       "M,Height,0,7,4,,,,m,,,\r\n"
                       "H,0,1\r\nW,0,,1\r\n";
    // Four Pine trees with d of 10, 20, 30 and 40, written as ten times d, each with its height
    // from h to four decimals.
    for (int d : {10, 20, 30, 40})
        bytes += QStringLiteral("D,0,0,1,%1,%2\r\n").arg(d * 10).arg(h(d), 0, 'f', 4).toLatin1();
    // Three Spruce trees; the last has an empty height, so Spruce has only two heights.
    bytes += "D,0,0,2,250,20.0\r\nD,0,0,2,350,24.0\r\nD,0,0,2,300,\r\n";
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sourcesOf({{QStringLiteral("curves.dat"), bytes}}),
                       QStringLiteral("CURVES"));
    typeAndCompute(window, "txtPlotSize", "100");
    QTableWidget *table = window.curveTable();
    // Rows are Pine, Spruce and the row for all species; before a height field is chosen, none has
    // a curve.
    QCOMPARE(table->rowCount(), 3);
    const auto cell = [&](int row, int column) { return table->item(row, column)->text(); };
    for (int r = 0; r < 3; ++r)
        QCOMPARE(cell(r, 4), QStringLiteral("no curve"));
    QCOMPARE(cell(2, 0), QStringLiteral("All species"));

    // Choosing the height field recomputes without Compute.
    choose(window, "cmbHeight", QStringLiteral("Height"));
    const StandEstimate &e = *window.estimate();
    QVERIFY(e.overallCurve);
    QCOMPARE(cell(0, 0), QStringLiteral("Pine"));
    QCOMPARE(cell(0, 1), QStringLiteral("4"));
    QCOMPARE(cell(0, 2), QStringLiteral("2.0000"));
    QCOMPARE(cell(0, 3), QStringLiteral("0.2000"));
    QCOMPARE(cell(0, 4), QStringLiteral("fitted to its own heights"));
    QCOMPARE(cell(1, 0), QStringLiteral("Spruce"));
    QCOMPARE(cell(1, 1), QStringLiteral("2"));
    QCOMPARE(cell(1, 4), QStringLiteral("the curve of all species"));
    // Spruce's a and b are the overall curve's, compared unrounded through UserRole.
    QCOMPARE(table->item(1, 2)->data(Qt::UserRole).toDouble(), e.overallCurve->a);
    QCOMPARE(table->item(1, 3)->data(Qt::UserRole).toDouble(), e.overallCurve->b);
    // The row for all species is fitted to all 4 + 2 = 6 heights.
    QCOMPARE(cell(2, 1), QStringLiteral("6"));
    QCOMPARE(cell(2, 2), QString::number(e.overallCurve->a, 'f', 4));
    QCOMPARE(cell(2, 4), QStringLiteral("fitted to its own heights"));
    QVERIFY(window.findChild<QLabel *>("lblCurveFormula")->text().startsWith(QStringLiteral("Näslund")));
}

// The pages of a PDF as pdftotext reads them, laid out as printed.
QStringList pdfPages(const QString &path)
{
    QProcess process;
    // -layout keeps the columns on their printed lines, and "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A failure or a timeout after 60 s only warns; the empty text that follows then fails the
    // page count.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("pdftotext failed: %s", process.readAllStandardError().constData());
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // The PDF's fonts join f and i, f and l into one glyph.
    text.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    // pdftotext ends each page with a form feed, which leaves an empty piece after the last page;
    // that piece is dropped.
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString printToPdf(StandWindow &window, ScriptedPrompter &prompter, const QString &pdf)
{
    // Accepting the print and pointing the printer at a PDF file replaces the print dialog.
    prompter.printAccepted = true;
    prompter.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    window.print();
    // The shared session printer's file name is cleared, so the next print does not land in this
    // file.
    ResultsWindow::sessionPrinter().setOutputFileName(QString());
    return pdf;
}

// Whether the printout is a whole PDF file.
bool isPdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A header and a trailing "%%EOF" show the printout was written to its end.
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

// pdftotext is a Linux program: the printout's text is read in the Linux run.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_PDFTOTEXT() QSKIP("pdftotext (a Linux program) reads the printout in the Linux run of this test")
#else
// On other systems the macro is empty and the text checks run.
#define SKIP_WITHOUT_PDFTOTEXT()
#endif

// Whether a line of the text holds all the cells, in their order.
bool hasRow(const QString &page, const QStringList &cells)
{
    // Each cell is searched from the end of the previous match, so the cells must stand on one
    // line and in order. With no cells every line matches.
    for (const QString &line : page.split(u'\n')) {
        qsizetype from = 0;
        bool all = true;
        for (const QString &cell : cells) {
            const qsizetype at = line.indexOf(cell, from);
            if (at < 0) {
                all = false;
                break;
            }
            from = at + cell.size();
        }
        if (all)
            return true;
    }
    return false;
}

// The printed summary: the title, the transfers, the design, the fields
// and the day above the window's table, every row whole on its line; then
// the chart and the curves, each page numbered.
void TestStandWindow::printedSummary()
{
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    // Stand area and form factor are set before the Compute that the size typing triggers, so the
    // printed design lists them.
    window.findChild<QLineEdit *>("txtStandArea")->setText("4.5");
    window.findChild<QLineEdit *>("txtFormFactor")->setText("0.45");
    choose(window, "cmbHeight", QStringLiteral("Height"));
    typeAndCompute(window, "txtPlotSize", "500");
    QVERIFY(window.estimate());
    const QString pdf = printToPdf(window, prompter, m_dir->filePath("summary.pdf"));
    QVERIFY(isPdf(pdf));
    SKIP_WITHOUT_PDFTOTEXT();
    const QStringList pages = pdfPages(pdf);
    // Three pages: the summary with the curve table, then the chart, then the curves.
    QCOMPARE(pages.size(), 3);
    const QString &first = pages[0];
    for (const QString &expected :
         {QStringLiteral("Stand summary"), QStringLiteral("Transfers: caliper-sim-sample.dat"),
          QStringLiteral("Plot design: Fixed area (m²): 500; Stand area (ha): 4.5; Confidence (%): 95; "
                         "Target error (%): 10; Form factor: 0.45"),
          QStringLiteral("Fields: Diameter: Dbh; Species: Species; Height: Height"),
          QStringLiteral("Printed on ") + QDate::currentDate().toString(Qt::ISODate),
          QStringLiteral("Page 1 / 3")})
        QVERIFY2(first.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + first));
    QTableWidget *table = window.summaryTable();
    // Each table row's cells, in order, on one line of the first page: no row is wrapped or split.
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(r, c)->text());
        QVERIFY2(hasRow(first, cells), qPrintable(cells.join(u'|') + QStringLiteral("\n---\n") + first));
    }
    // The height curves' figures under it.
    QTableWidget *curves = window.curveTable();
    // The curve table has a row per species and one for all species, as many rows as the summary
    // has with its Total.
    QCOMPARE(curves->rowCount(), table->rowCount());
    for (int r = 0; r < curves->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < curves->columnCount(); ++c)
            cells.append(curves->item(r, c)->text());
        QVERIFY2(hasRow(first, cells), qPrintable(cells.join(u'|')));
    }
    QVERIFY2(pages[1].contains(QStringLiteral("Volume per hectare")) && pages[1].contains(QStringLiteral("Page 2 / 3")),
             qPrintable(pages[1]));
    QVERIFY2(pages[2].contains(QStringLiteral("Height curves")) && pages[2].contains(QStringLiteral("Page 3 / 3")),
             qPrintable(pages[2]));
}

// A table longer than a page goes on over the next ones with its header
// again; no row is lost at a page's edge.
void TestStandWindow::printedLongTable()
{
    // Plot 1 holds 70 one-tree species; plot 2 holds a single tree, so there are two plots and an
    // estimate can be made.
    QByteArray bytes = "V,CAL 2.5.12,STAND,Many species,0,1\r\n"
                       "T,Stand,0,2,0,,,,,,\r\n"
                       "E,Plot,0,2,0,,,,,,\r\n"
                       "M,Species,0,3,0,,,,,,,\r\n"
                       "M,Dia,2,3,0,,,,mm,,,\r\n"
                       "H,0,1\r\nW,0,,1\r\n";
    constexpr int kSpecies = 70;
    for (int s = 1; s <= kSpecies; ++s)
        bytes += QStringLiteral("D,0,0,%1,%2\r\n").arg(s).arg(100 + s).toLatin1();
    bytes += "W,0,,2\r\nD,0,1,1,300\r\n";
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sourcesOf({{QStringLiteral("many.dat"), bytes}}), QStringLiteral("MANY"));
    choose(window, "cmbSpecies", QStringLiteral("Species"));
    typeAndCompute(window, "txtPlotSize", "100");
    // 70 species rows and the Total.
    QCOMPARE(window.summaryTable()->rowCount(), kSpecies + 1);
    const QString pdf = printToPdf(window, prompter, m_dir->filePath("long.pdf"));
    QVERIFY(isPdf(pdf));
    // Kept to be looked at with the window's pictures.
    if (const QString folder = qEnvironmentVariable("TABLOVANE_STAND_PICTURES"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QFile::remove(QDir(folder).filePath(QStringLiteral("stand-print-long.pdf")));
        QFile::copy(pdf, QDir(folder).filePath(QStringLiteral("stand-print-long.pdf")));
    }
    SKIP_WITHOUT_PDFTOTEXT();
    const QStringList pages = pdfPages(pdf);
    // At least two pages of summary, then the chart and the curves.
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    // The chart and the curves take the last two pages; every page before them carries the table.
    const int summaryPages = int(pages.size()) - 2;
    QTableWidget *table = window.summaryTable();
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(r, c)->text());
        int found = 0;
        for (int p = 0; p < summaryPages; ++p)
            found += hasRow(pages[p], cells) ? 1 : 0;
        // Each row must turn up exactly once: none lost at a page's edge and none repeated on the
        // next page.
        QVERIFY2(found == 1, qPrintable(cells.join(u'|')));
    }
    // No height field: no table of empty height curves.
    QVERIFY(!pages.mid(0, summaryPages).join(QString()).contains(QStringLiteral("Näslund")));
    for (int p = 0; p < summaryPages; ++p) {
        // Every summary page repeats the table's header, with "Stems/ha" among its columns, and
        // carries its own page number out of the total.
        QVERIFY2(pages[p].contains(QStringLiteral("Stems/ha")), qPrintable(pages[p]));
        QVERIFY2(pages[p].contains(QStringLiteral("Page %1 / %2").arg(p + 1).arg(pages.size())), qPrintable(pages[p]));
    }
}

void TestStandWindow::pictures()
{
    const QString folder = qEnvironmentVariable("TABLOVANE_STAND_PICTURES");
    // Without the folder the test is skipped, so it saves nothing in normal runs.
    if (folder.isEmpty())
        QSKIP("TABLOVANE_STAND_PICTURES is not set");
    QDir().mkpath(folder);
    ScriptedPrompter prompter;
    StandWindow window(*m_context, prompter, sampleSources(), QStringLiteral("TROZAL"));
    window.show();
    window.findChild<QLineEdit *>("txtPlotSize")->setText("500");
    window.findChild<QLineEdit *>("txtStandArea")->setText("4.5");
    window.findChild<QLineEdit *>("txtFormFactor")->setText("0.45");
    choose(window, "cmbHeight", QStringLiteral("Height"));
    window.findChild<QPushButton *>("cmdCompute")->click();
    // Spruce's own factor beside the factor for all, so the form-factor table shows a value in the
    // pictures.
    typeFactor(window, QStringLiteral("Spruce"), QStringLiteral("0.42"));
    window.findChild<QPushButton *>("cmdCompute")->click();
    QVERIFY(window.estimate());
    const QStringList names{"stand-table", "stand-chart", "stand-curves", "stand-plots"};
    // One picture per tab, in the order the names list them.
    for (int tab = 0; tab < names.size(); ++tab) {
        window.tabs()->setCurrentIndex(tab);
        // The wait lets the shown tab lay out and draw its charts before the grab.
        QTest::qWait(300);
        QVERIFY(window.grab().save(QDir(folder).filePath(names[tab] + QStringLiteral(".png"))));
    }
    prompter.printAccepted = true;
    prompter.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("stand-print.pdf")));
    };
    window.print();
}

// QTEST_MAIN builds the application object the widgets need and runs every slot of the class.
QTEST_MAIN(TestStandWindow)
#include "tst_standwindow.moc"
