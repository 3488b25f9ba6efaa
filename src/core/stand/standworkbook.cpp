// The stand estimate as a workbook (libxlsxwriter): the summary, the plots,
// the trees and the height curves, one sheet each.
#include "core/stand/standestimate.h"

#include "core/common/atomicfile.h"
#include "core/common/workbookerror.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <xlsxwriter.h>

namespace tablovane {

namespace {

// Keeps one worksheet and a write cursor. Each text or number call fills the cell under the cursor
// and moves one column right, and endRow goes to column 0 of the next row, so rows are always
// written in order, as constant-memory mode needs.
class Sheet
{
public:
    // The name is cut to 31 characters, the xlsx limit for sheet names. workbook_add_worksheet
    // returns null when the library rejects the name, and ok() reports that.
    Sheet(lxw_workbook *book, const QString &name, lxw_format *heading)
        : m_sheet(workbook_add_worksheet(book, name.left(31).toUtf8().constData())), m_heading(heading)
    {
    }
    bool ok() const { return m_sheet != nullptr; }
    // Writes the bold heading row at row 0 and freezes it so it stays in view. Data then starts at
    // row 1, so this must come before any cell.
    void headings(const QStringList &names)
    {
        for (int c = 0; c < names.size(); ++c)
            worksheet_write_string(m_sheet, 0, lxw_col_t(c), names[c].toUtf8().constData(), m_heading);
        worksheet_freeze_panes(m_sheet, 1, 0);
        m_row = 1;
    }
    Sheet &text(const QString &value)
    {
        // An empty text leaves the cell blank but still takes its column, so later values stay
        // under their headings.
        if (!value.isEmpty())
            worksheet_write_string(m_sheet, m_row, m_column, value.toUtf8().constData(), nullptr);
        ++m_column;
        return *this;
    }
    Sheet &number(double value)
    {
        worksheet_write_number(m_sheet, m_row, m_column, value, nullptr);
        ++m_column;
        return *this;
    }
    // A missing value is a blank cell that still takes its column.
    Sheet &number(const std::optional<double> &value)
    {
        if (value)
            return number(*value);
        ++m_column;
        return *this;
    }
    // When `given` is false the cell is left blank, for example a standard error when there is no
    // spread.
    Sheet &numberIf(bool given, double value) { return given ? number(value) : number(std::optional<double>()); }
    void endRow()
    {
        ++m_row;
        m_column = 0;
    }
    lxw_row_t row() const { return m_row; }

private:
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_heading = nullptr;
    lxw_row_t m_row = 0;
    lxw_col_t m_column = 0;
};

// Owns the lxw_workbook. The destructor closes it, which also frees it, on every early return.
// close() first clears m_book, so the workbook is never closed twice.
class Workbook
{
public:
    // Each sheet is written row by row, one sheet after the other, so the
    // library keeps only the current row in memory (50,000 trees included).
    explicit Workbook(const QByteArray &path)
    {
        // The options are zero-initialised, so every option not set here keeps the library's
        // default.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    lxw_error close()
    {
        lxw_workbook *book = m_book;
        m_book = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook *m_book = nullptr;
};

// Writes one row whose columns must follow summaryHeadings in the same order. Volume cells are
// blank without hasVolume; standard error and interval cells are blank without spread; cv,
// relative error and plots needed are blank without hasRelative.
void summaryRow(Sheet &sheet, const StandSummaryRow &row, const QString &label, bool withTotals)
{
    const SamplingStatistics &error = row.errorFigure();
    sheet.text(label).number(double(row.stems.plots)).number(double(row.trees));
    sheet.number(row.stems.mean).numberIf(row.stems.hasSpread, row.stems.standardError);
    sheet.number(row.basalArea.mean).numberIf(row.basalArea.hasSpread, row.basalArea.standardError);
    sheet.number(row.dgCm).number(row.loreyHeightM);
    sheet.numberIf(row.hasVolume, row.volume.mean)
        .numberIf(row.hasVolume && row.volume.hasSpread, row.volume.standardError)
        .numberIf(row.hasVolume && row.volume.hasSpread, row.volume.ciLow)
        .numberIf(row.hasVolume && row.volume.hasSpread, row.volume.ciHigh);
    sheet.numberIf(error.hasRelative, error.cvPct)
        .numberIf(error.hasRelative, error.relErrorPct)
        .numberIf(error.hasRelative, double(error.plotsNeeded));
    // These five cells match the five extra headings, which are added only when the stand area is
    // given.
    if (withTotals) {
        sheet.number(row.stemsTotal).number(row.basalAreaTotal);
        sheet.numberIf(row.hasVolume, row.volumeTotal)
            .numberIf(row.hasVolume && row.volume.hasSpread, row.volumeTotalLow)
            .numberIf(row.hasVolume && row.volume.hasSpread, row.volumeTotalHigh);
    }
    sheet.endRow();
}

} // namespace

// Builds the workbook in a temporary file and then saves it over `path` in one step. Each failure
// becomes CalcWorkbookNotWritten with the native path and a reason.
Result<void> writeStandWorkbook(const StandEstimate &estimate, const QString &path, Language language)
{
    const StringTable &strings = StringTable::builtIn();
    const auto fail = [&](const QString &reason) {
        return Result<void>(Failure(Msg::CalcWorkbookNotWritten, {QDir::toNativeSeparators(path), reason}));
    };
    const QString folder = QFileInfo(path).absolutePath();
    // Checking the folder first makes a bad path fail before any workbook is built.
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder)));
    // libxlsxwriter writes a file of its own; the chosen file is replaced
    // only by the finished workbook.
    QTemporaryFile scratch(QDir::temp().filePath(QStringLiteral("tablovane-stand-XXXXXX.xlsx")));
    // open() creates the uniquely named file and close() frees it for libxlsxwriter to write to.
    // The QTemporaryFile still removes it when `scratch` goes out of scope.
    if (!scratch.open())
        return fail(scratch.errorString());
    scratch.close();
    Workbook book(QFile::encodeName(scratch.fileName()));
    if (!book.get())
        return fail(QStringLiteral("the workbook could not be created"));
    // One bold format is shared by the heading rows of all four sheets.
    lxw_format *heading = workbook_add_format(book.get());
    format_set_bold(heading);

    // Totals need a positive stand area; with an area of 0 the total columns are left out
    // entirely.
    const bool withTotals = estimate.options.standAreaHa > 0;
    // The sheets appear in the workbook in this order. If any one cannot be added, nothing is
    // written.
    Sheet summary(book.get(), strings.text(language, Msg::StandSheetSummary), heading);
    Sheet plots(book.get(), strings.text(language, Msg::StandSheetPlots), heading);
    Sheet trees(book.get(), strings.text(language, Msg::StandSheetTrees), heading);
    Sheet curves(book.get(), strings.text(language, Msg::StandSheetCurves), heading);
    if (!summary.ok() || !plots.ok() || !trees.ok() || !curves.ok())
        return fail(QStringLiteral("a worksheet could not be added"));

    // The order here must match the cell order in summaryRow.
    QStringList summaryHeadings{"species",        "plots",          "trees",          "stems_ha",
                                "stems_ha_se",    "basal_area_m2_ha", "basal_area_m2_ha_se", "dg_cm",
                                "lorey_height_m", "volume_m3_ha",   "volume_m3_ha_se", "volume_ci_low",
                                "volume_ci_high", "cv_pct",         "rel_error_pct",  "plots_needed"};
    if (withTotals)
        summaryHeadings << "stems_total" << "basal_area_total_m2" << "volume_total_m3" << "volume_total_low"
                        << "volume_total_high";
    summary.headings(summaryHeadings);
    for (const StandSummaryRow &row : estimate.rows)
        summaryRow(summary, row, row.species, withTotals);
    summaryRow(summary, estimate.total, QStringLiteral("total"), withTotals);
    // summaryRow already ended its row, so this extra endRow leaves one blank row. The notes
    // heading follows, then one note per row.
    if (!estimate.notes.isEmpty()) {
        summary.endRow();
        summary.text(strings.text(language, Msg::StandNotes));
        summary.endRow();
        for (const Message &note : estimate.notes) {
            summary.text(note.text(language));
            summary.endRow();
        }
    }

    // There are three columns per species, in the order of estimate.species. The loop below reads
    // plot.perSpecies and estimate.rows by the same index, so these lists must line up.
    QStringList plotHeadings{"transfer", "batch", "lot", "area_m2", "trees", "stems_ha", "basal_area_m2_ha",
                             "volume_m3_ha"};
    for (const QString &species : estimate.species)
        plotHeadings << species + QStringLiteral(" stems_ha") << species + QStringLiteral(" basal_area_m2_ha")
                     << species + QStringLiteral(" volume_m3_ha");
    plots.headings(plotHeadings);
    for (const StandPlot &plot : estimate.plots) {
        // value() gives an empty string for a source index out of range, so that cell stays blank.
        plots.text(estimate.sourceNames.value(plot.source)).text(plot.batch).text(plot.lot);
        // A plot area that is not positive is left blank.
        plots.numberIf(plot.areaM2 > 0, plot.areaM2).number(double(plot.trees));
        plots.number(plot.total.stemsHa).number(plot.total.basalAreaHa);
        // A plot's total volume is shown only when the estimate's total has a volume.
        plots.numberIf(estimate.total.hasVolume, plot.total.volumeHa);
        for (int s = 0; s < plot.perSpecies.size(); ++s) {
            const StandFigures &f = plot.perSpecies[s];
            plots.number(f.stemsHa).number(f.basalAreaHa).numberIf(estimate.rows.value(s).hasVolume, f.volumeHa);
        }
        plots.endRow();
    }

    trees.headings({"transfer", "batch", "lot", "tree", "line", "species", "diameter_mm", "measured_height_m",
                    "height_m", "basal_area_m2", "factor_ha", "form_factor", "volume_m3"});
    for (const StandTree &tree : estimate.trees) {
        // tree.plot indexes estimate.plots with [] and no check, so it must be a valid plot index.
        const StandPlot &plot = estimate.plots[tree.plot];
        trees.text(estimate.sourceNames.value(tree.source)).text(plot.batch).text(plot.lot);
        trees.number(double(tree.number)).number(double(tree.line)).text(tree.species);
        trees.number(tree.diameterMm).number(tree.measuredHeightM).number(tree.heightM);
        trees.number(tree.basalAreaM2).number(tree.factorPerHa).number(tree.formFactor).number(tree.volumeM3);
        trees.endRow();
    }

    curves.headings({"species", "a", "b", "heights", "own_fit"});
    // The overall curve, when there is one, comes first as "total" and is always marked as its own
    // fit.
    if (estimate.overallCurve) {
        curves.text(QStringLiteral("total"))
            .number(estimate.overallCurve->a)
            .number(estimate.overallCurve->b)
            .number(double(estimate.overallCurve->heights))
            .text(QStringLiteral("yes"));
        curves.endRow();
    }
    for (const HeightCurve &curve : estimate.curves) {
        curves.text(curve.species).number(curve.a).number(curve.b).number(double(curve.heights));
        curves.text(curve.ownFit ? QStringLiteral("yes") : QStringLiteral("no"));
        curves.endRow();
    }

    // errno is cleared so that workbookErrorText sees only what the close sets.
    errno = 0;
    // close() is where the workbook is actually written out, so write errors surface here.
    const lxw_error closed = book.close();
    if (closed != LXW_NO_ERROR)
        return fail(workbookErrorText(closed, errno));
    // The finished workbook is read whole into memory and handed to saveFileAtomically.
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    const SaveOutcome saved = saveFileAtomically(path, written.readAll());
    if (!saved)
        return fail(saved.error);
    return {};
}

} // namespace tablovane
