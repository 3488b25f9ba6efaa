// Writing the cubing workbook with libxlsxwriter.
#include "core/calc/cubingworkbook.h"

#include "core/calc/cubing.h"
#include "core/calc/spreadsheetcell.h"
#include "core/common/atomicfile.h"
#include "core/common/cellvalue.h"
#include "core/common/workbookerror.h"
#include "core/i18n/stringids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

namespace tablovane {

// Returns 2 + measureDefinitionCount, but never less than 7 (column G): 5 definitions give 7, 9
// give 11 (K) and 0 still gives 7.
int cubingLastColumn(int measureDefinitionCount)
{
    return std::max(7, 2 + measureDefinitionCount);
}

namespace {

// Every row from 4 on gets cells A to H written; rows inside a species table reach further when
// cubingLastColumn lies past H.
constexpr int kTableColumns = 8;
// Points to pixels at 96 pixels per 72 points, so the 280 pt shift becomes lround(373.33) = 373
// px.
constexpr double kPointsToPixels = 96.0 / 72.0;

// A row between a header row and its total row is Data, the header row itself Title and the total
// row Total; rows outside every table stay Plain.
enum class RowKind { Plain, Title, Data, Total };

struct RowRole
{
    RowKind kind = RowKind::Plain;
    int table = -1; // index into hdrRows / totRows
};

// Picture placement: at A1, moved 280 pt right and 9.75 pt down, then
// scaled to 0.83 of its width (top-left corner kept) and of its height
// (bottom-right corner kept), so its top moves down by 0.17 of its height.
struct PicturePlacement
{
    int xOffset = 0;
    int yOffset = 0;
    double scale = 0.83;
};

// Gives nothing when the path is empty, is not a file or holds no readable image. Example: a 300
// px tall image at 96 dpi is 225 pt high, so the y offset is (9.75 + 0.17 × 225) × 4/3 = 48 × 4/3
// = 64 px.
std::optional<PicturePlacement> placePicture(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Dots per metre times 0.0254 gives dots per inch; an image that records no resolution reads
    // below 1 and is taken as 96 dpi.
    double dpiY = image.dotsPerMeterY() * 0.0254;
    if (dpiY < 1)
        dpiY = 96;
    const double heightPt = image.height() * 72.0 / dpiY;
    PicturePlacement placement;
    placement.xOffset = int(std::lround(280.0 * kPointsToPixels));
    placement.yOffset = int(std::lround((9.75 + (1.0 - placement.scale) * heightPt) * kPointsToPixels));
    return placement;
}

// Blank text and text that is not a number both count as 0, so a formula's cached result can
// always be computed.
double numberOrZero(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    return typedNumber(text).value_or(0);
}

// Owns the library workbook: close() hands the pointer over, so the destructor only closes a
// workbook that was never closed explicitly.
class Workbook
{
public:
    // Rows are written in order, so the library keeps only the current row
    // in memory (texts are then stored in the cells themselves).
    explicit Workbook(const QByteArray &path)
    {
        // Zeroed so that every option except constant_memory keeps the library default.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        // The library returns NULL when the workbook cannot be created; WriteCubingWorkbook checks
        // get() before using it.
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book); // abandoned after a failure
    }
    lxw_workbook *get() const { return m_book; }
    lxw_error close()
    {
        // Cleared first so that the destructor does not close the same workbook a second time.
        lxw_workbook *book = m_book;
        m_book = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook *m_book = nullptr;
};

} // namespace

// Writes the sheet into a scratch file, closes it, reads the bytes back and only then replaces
// outputPath, so a failure at any step leaves the chosen file as it was.
CubingWorkbookResult WriteCubingWorkbook(const CubingResult &results, int measureDefinitionCount,
                                         const QString &picturePath, const QString &outputPath)
{
    CubingWorkbookResult outcome;
    // Keeps pictureMissing and notice already set, so a failed write still reports an unreadable
    // picture.
    const auto fail = [&](const QString &reason) {
        outcome.error = reason;
        outcome.failure = Failure(Msg::CalcWorkbookNotWritten, {outputPath, reason});
        return outcome;
    };
    const QString folder = QFileInfo(outputPath).absolutePath();
    // Checked before the scratch file is made, so a missing folder fails without any workbook
    // being written.
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(folder));
    // libxlsxwriter writes a file of its own; the chosen file is replaced
    // only by the finished workbook.
    QTemporaryFile scratch(QDir::temp().filePath(QStringLiteral("tablovane-cubing-XXXXXX.xlsx")));
    // Opening creates the file and reserves its name; it is closed again so that libxlsxwriter can
    // write to it by name.
    if (!scratch.open())
        return fail(scratch.errorString());
    scratch.close();

    // The name is converted with the file system's encoding because the library takes a plain C
    // string.
    Workbook book(QFile::encodeName(scratch.fileName()));
    if (!book.get())
        return fail(QStringLiteral("the workbook could not be created"));
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "Calliper");
    lxw_format *left = workbook_add_format(book.get());
    format_set_align(left, LXW_ALIGN_LEFT);
    lxw_format *boxed = workbook_add_format(book.get());
    format_set_align(boxed, LXW_ALIGN_LEFT);
    format_set_border(boxed, LXW_BORDER_THIN);
    lxw_format *title = workbook_add_format(book.get());
    format_set_align(title, LXW_ALIGN_LEFT);
    format_set_font_size(title, 16);
    format_set_italic(title);

    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
    // Columns A to CA are 13 wide, C 15 and G 15.3; every column aligns left.
    worksheet_set_column(sheet, 0, 1, 13, left);
    worksheet_set_column(sheet, 2, 2, 15, left);
    worksheet_set_column(sheet, 3, 5, 13, left);
    worksheet_set_column(sheet, 6, 6, 15.3, left);
    worksheet_set_column(sheet, 7, 78, 13, left);

    // The title goes in A3 (zero-based row 2, column 0).
    worksheet_write_string(sheet, 2, 0, "Cubicación Forestal Selvarion", title);

    // Both an unreadable picture and a library failure to insert it leave the workbook without a
    // picture and set pictureMissing.
    if (const auto placement = placePicture(picturePath)) {
        lxw_image_options options = {};
        options.x_offset = placement->xOffset;
        options.y_offset = placement->yOffset;
        options.x_scale = placement->scale;
        options.y_scale = placement->scale;
        const QByteArray path = QFile::encodeName(picturePath);
        if (worksheet_insert_image_opt(sheet, 0, 0, path.constData(), &options) != LXW_NO_ERROR)
            outcome.pictureMissing = true;
    } else {
        outcome.pictureMissing = true;
    }
    if (outcome.pictureMissing)
        outcome.notice = Message(Msg::PictureUnreadable, {picturePath});

    const TextGrid &table = results.table;
    // Table rows are 1-based; roles and volumes get lastRow + 1 entries so that row r is index r.
    const int lastRow = table.rowCount();
    const int lastColumn = cubingLastColumn(measureDefinitionCount);
    std::vector<RowRole> roles(size_t(lastRow + 1));
    // Header and total rows are paired by index; entries beyond the shorter list are ignored. When
    // h equals t the row is a Title. A later pair overwrites the roles of rows it shares with an
    // earlier one.
    for (int i = 0; i < results.hdrRows.size() && i < results.totRows.size(); ++i) {
        const int h = results.hdrRows[i];
        const int t = results.totRows[i];
        for (int r = h; r <= t && r <= lastRow; ++r)
            roles[size_t(r)] = {r == h ? RowKind::Title : (r == t ? RowKind::Total : RowKind::Data), i};
    }

    // The volume of a data row (trees x coefficient x height), kept as the
    // formula's cached result so that programs that do not compute still
    // show it.
    std::vector<double> volumes(size_t(lastRow + 1), 0.0);
    // Rows 1 to 3 of the table are not copied; row 3 of the sheet holds the title.
    for (int r = 4; r <= lastRow; ++r) {
        const RowRole role = roles[size_t(r)];
        const int columns = role.table >= 0 ? std::max(kTableColumns, lastColumn) : kTableColumns;
        for (int c = 1; c <= columns; ++c) {
            // The table is 1-based, the library 0-based: table cell (3, 10) is written at row 9,
            // column 2.
            const lxw_row_t row = lxw_row_t(r - 1);
            const lxw_col_t col = lxw_col_t(c - 1);
            // Borders only inside a species table and only up to its last column.
            lxw_format *format = role.table >= 0 && c <= lastColumn ? boxed : left;
            // Every column from G to the last column of a data row gets the same formula; in row
            // 10 it is "=$C10*$E10*$F10", and the values 4, 12.5 and 3 give a cached 150.
            if (role.kind == RowKind::Data && c >= 7 && c <= lastColumn) {
                // =RC3*RC5*RC6: the same row, columns C, E and F.
                const QString formula = QStringLiteral("=$C%1*$E%1*$F%1").arg(r);
                volumes[size_t(r)] = numberOrZero(table.cell(3, r)) * numberOrZero(table.cell(5, r))
                                     * numberOrZero(table.cell(6, r));
                worksheet_write_formula_num(sheet, row, col, formula.toUtf8().constData(), format, volumes[size_t(r)]);
                continue;
            }
            // Example: header row 10 and total row 14 give "=SUM(C11:C13)"; column C adds the
            // table texts of those rows, column G the volumes cached above.
            if (role.kind == RowKind::Total && (c == 3 || c == 7)) {
                // =SUM(R[-k]C:R[-1]C), k = t - h - 1: the data rows above.
                const int first = results.hdrRows[role.table] + 1;
                const int lastData = r - 1;
                double sum = 0;
                for (int d = first; d <= lastData; ++d)
                    sum += c == 3 ? numberOrZero(table.cell(3, d)) : volumes[size_t(d)];
                const QString formula =
                    QStringLiteral("=SUM(%1:%2)").arg(cellName(c, first), cellName(c, lastData));
                worksheet_write_formula_num(sheet, row, col, formula.toUtf8().constData(), format, sum);
                continue;
            }
            const QString text = table.cell(c, r);
            // Empty cells are written only when bordered, so that the border shows; other empty
            // cells stay absent.
            if (text.isEmpty()) {
                if (format == boxed)
                    worksheet_write_blank(sheet, row, col, format);
            } else if (const auto number = typedNumber(text)) {
                worksheet_write_number(sheet, row, col, *number, format);
            } else {
                worksheet_write_string(sheet, row, col, workbookCellText(text).toUtf8().constData(), format);
            }
        }
    }

    // Cleared so that the error text reports only an errno set while closing.
    errno = 0;
    const lxw_error closed = book.close();
    if (closed != LXW_NO_ERROR)
        return fail(workbookErrorText(closed, errno));
    // The finished scratch file is read back whole and handed to saveFileAtomically, which
    // replaces outputPath.
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    const SaveOutcome saved = saveFileAtomically(outputPath, written.readAll());
    if (!saved)
        return fail(saved.error);
    outcome.ok = true;
    return outcome;
}

} // namespace tablovane
