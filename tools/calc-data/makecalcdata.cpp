// Writes the calculation data files that ship with the program into the
// folder given on the command line:
//   Pelmar.jpg           the picture of the cubing workbook
//   cubic.val            the starting cubing coefficients
//   reports/sovel1.dat   the stock class table (a workbook)
//   reports/sovel1.dev   the stock report template (a workbook, 15 worksheets)
// Everything is drawn and computed here, so the files are reproducible.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Fixed document dates keep the workbooks byte for byte the same on every run.
constexpr std::time_t kCreated = 1704067200; // 2024-01-01 00:00 UTC

// Draws the 200 x 48 picture: a green ground band, five conifers standing on it and a caliper
// around a trunk on the right, all with fixed colours and coordinates.
QImage drawPicture()
{
    // 200 x 48 pixels at 96 dpi: a band of conifers beside a caliper.
    QImage image(200, 48, QImage::Format_RGB32);
    // 3780 dots per metre is 96 dpi, since 96 / 0.0254 ≈ 3779.5.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(QColor(0xf4, 0xf8, 0xf0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x6b, 0x34));
    // The ground fills rows 40 to 47 over the full width; every tree's base sits on y = 40.
    p.drawRect(0, 40, 200, 8);
    const int heights[] = {30, 36, 26, 34, 28};
    // The trees start at x = 8, 25, 42, 59 and 76. Each is a triangle 16 pixels wide with its tip
    // h pixels above the ground, in one of two alternating greens, with a 3 x 3 brown trunk
    // centred under it.
    for (int i = 0; i < 5; ++i) {
        const double x = 8 + i * 17;
        const double h = heights[i];
        QPainterPath tree;
        tree.moveTo(x, 40);
        tree.lineTo(x + 8, 40 - h);
        tree.lineTo(x + 16, 40);
        tree.closeSubpath();
        p.setBrush(i % 2 ? QColor(0x3f, 0x8a, 0x46) : QColor(0x24, 0x5c, 0x2b));
        p.drawPath(tree);
        p.setBrush(QColor(0x6b, 0x4a, 0x2b));
        p.drawRect(QRectF(x + 6.5, 37, 3, 3));
    }
    // The caliper: a beam with a fixed and a sliding jaw around a trunk.
    p.setBrush(QColor(0x8a, 0x5a, 0x2e));
    // The trunk cross-section is a circle of diameter 26 centred at (147, 27). The jaws at x 124
    // to 130 and 164 to 170 hang from the grey beam (y 6 to 12) on either side of it, and the
    // yellow block sits on the beam's right end.
    p.drawEllipse(QRectF(134, 14, 26, 26));
    p.setBrush(QColor(0x55, 0x5f, 0x66));
    p.drawRect(QRectF(112, 6, 78, 6));
    p.drawRect(QRectF(124, 12, 6, 24));
    p.drawRect(QRectF(164, 12, 6, 24));
    p.setBrush(QColor(0xe8, 0xb8, 0x30));
    p.drawRect(QRectF(176, 4, 14, 10));
    // end() finishes painting before the image is handed back.
    p.end();
    return image;
}

bool writePicture(const QString &path)
{
    // Writes a JPEG at quality 90; on failure the path and the writer's error string go to stderr
    // and false is returned.
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(drawPicture())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

// Coefficients in dm3 of the mean tree of each diameter class (10 to 70 cm)
// and form of cubing: basal area x height x form factor, with the height
// from a simple height curve and a form factor per form.
bool writeCoefficients(const QString &path)
{
    // One form factor per output column, falling from 0.50 to 0.35 in steps of 0.03.
    const double formFactors[6] = {0.50, 0.47, 0.44, 0.41, 0.38, 0.35};
    QByteArray out;
    // Writes 61 lines for the diameters 10 to 70 cm, each with six values of two decimals
    // separated by ";" and ended by CR LF. For 10 cm the height is 1.3 + 25 × (1 − e^−0.5) ≈ 11.14
    // m and the basal area π/4 × 0.1² ≈ 0.007854 m², so the first value is 0.007854 × 11.14 × 0.50
    // × 1000 ≈ 43.73 dm3.
    for (int c = 1; c <= 61; ++c) {
        const double dCm = c + 9;
        const double height = 1.3 + 25.0 * (1.0 - std::exp(-0.05 * dCm));
        const double basalArea = M_PI / 4.0 * (dCm / 100.0) * (dCm / 100.0);
        for (int f = 0; f < 6; ++f) {
            if (f > 0)
                out += ';';
            out += QByteArray::number(basalArea * height * formFactors[f] * 1000.0, 'f', 2);
        }
        out += "\r\n";
    }
    QFile file(path);
    // A failed open or a short write is reported with the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// One stock class: its code and its inclusive lower and upper diameter limits in millimetres.
struct StockClass
{
    int code, lower, upper;
};

// Diameter classes in millimetres: code 0 for trees below 7 cm, the 2 cm
// classes 8 to 56 (code k from (k - 1) x 10 to (k + 1) x 10 - 1 mm) and 58
// for everything from 57 cm up.
std::vector<StockClass> stockClasses()
{
    // The list holds 27 classes in rising order: code 0 (1 to 69 mm), 25 two-centimetre codes, and
    // 58 (570 to 9999 mm). Code 20, for example, covers 190 to 209 mm. The list's size sets the
    // number of count columns in the report template.
    std::vector<StockClass> classes{{0, 1, 69}};
    for (int k = 8; k <= 56; k += 2)
        classes.push_back({k, (k - 1) * 10, (k + 1) * 10 - 1});
    classes.push_back({58, 570, 9999});
    return classes;
}

lxw_workbook *newWorkbook(const QString &path, const char *title)
{
    // Returns nullptr when the workbook cannot be created; callers then return false without a
    // message of their own.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return nullptr;
    lxw_doc_properties properties = {};
    // The property fields are plain char pointers, hence the const_cast on the string literals.
    properties.title = const_cast<char *>(title);
    properties.author = const_cast<char *>("Kolvex Tablovane");
    properties.created = kCreated;
    workbook_set_properties(book, &properties);
    return book;
}

bool closeWorkbook(lxw_workbook *book, const QString &path)
{
    // workbook_close writes the file and frees the workbook, so book must not be used after this
    // call; lxw_strerror turns the error code into text for the message.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), lxw_strerror(error));
        return false;
    }
    return true;
}

// In spreadsheet rows, the layout is: the title in A1, the class count (27) in A2 with its
// explanation in D2, headings in row 3, one class per row from row 4 to row 30, and a note in row
// 31.
bool writeClassTable(const QString &path)
{
    lxw_workbook *book = newWorkbook(path, "Stock classes");
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Classes");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *note = workbook_add_format(book);
    format_set_italic(note);
    const auto classes = stockClasses();
    worksheet_set_column(sheet, 0, 2, 10, nullptr);
    worksheet_set_column(sheet, 3, 3, 48, nullptr);
    // libxlsxwriter rows and columns are zero-based, so row 1, column 0 is cell A2.
    worksheet_write_number(sheet, 1, 0, double(classes.size()), nullptr);
    worksheet_write_string(sheet, 0, 0, "Stock classes", bold);
    worksheet_write_string(sheet, 1, 3, "A2: number of classes; from row 4: code, lower, upper", note);
    worksheet_write_string(sheet, 2, 0, "Code", bold);
    worksheet_write_string(sheet, 2, 1, "From mm", bold);
    worksheet_write_string(sheet, 2, 2, "To mm", bold);
    for (size_t i = 0; i < classes.size(); ++i) {
        const lxw_row_t row = lxw_row_t(3 + i);
        worksheet_write_number(sheet, row, 0, classes[i].code, nullptr);
        worksheet_write_number(sheet, row, 1, classes[i].lower, nullptr);
        worksheet_write_number(sheet, row, 2, classes[i].upper, nullptr);
    }
    worksheet_write_string(sheet, lxw_row_t(3 + classes.size()), 0,
                           "The classified value is measure field 2 of a tree (its diameter in millimetres).", note);
    return closeWorkbook(book, path);
}

// Takes one-based columns and rows, as writeReportTemplate uses them, and converts them to
// zero-based for lxw_rowcol_to_cell. For example, columnRange(7, 11, 33, 11) gives "G11:AG11".
// Sixteen bytes hold any cell name up to "XFD1048576".
std::string columnRange(int firstColumn, int row1, int lastColumn, int row2)
{
    char first[16], last[16];
    lxw_rowcol_to_cell(first, lxw_row_t(row1 - 1), lxw_col_t(firstColumn - 1));
    lxw_rowcol_to_cell(last, lxw_row_t(row2 - 1), lxw_col_t(lastColumn - 1));
    return std::string(first) + ":" + last;
}

// The report template: worksheet g for header g, with header texts, one
// row per lot (lot texts, trees per class code, volume, total trees) and
// the column totals.
bool writeReportTemplate(const QString &path, const QString &picture)
{
    lxw_workbook *book = newWorkbook(path, "Stock report");
    if (!book)
        return false;
    const auto classes = stockClasses();
    // The count columns follow the 27 classes, so 7 + 27 − 1 = 33 is AG.
    const int firstCount = 7;                                   // G
    const int lastCount = firstCount + int(classes.size()) - 1; // AG
    const int volumeColumn = lastCount + 1;                     // AH
    const int totalColumn = lastCount + 2;                      // AI
    // These rows are one-based: the headings are in row 10 with group labels above them in row 9,
    // lots 1 to 30 fill rows 11 to 40, and the totals are in row 41.
    const int headingRow = 10, firstLotRow = 11, lastLotRow = 40, totalRow = 41;

    // The formats are created once for the workbook and shared by all 15 worksheets.
    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 16);
    format_set_font_color(title, 0x2E6B34);
    lxw_format *subtitle = workbook_add_format(book);
    format_set_italic(subtitle);
    lxw_format *label = workbook_add_format(book);
    format_set_bold(label);
    format_set_align(label, LXW_ALIGN_RIGHT);
    lxw_format *field = workbook_add_format(book);
    format_set_bottom(field, LXW_BORDER_HAIR);
    format_set_align(field, LXW_ALIGN_LEFT);
    lxw_format *group = workbook_add_format(book);
    format_set_bold(group);
    format_set_align(group, LXW_ALIGN_CENTER);
    format_set_bg_color(group, 0xD8E8D0);
    format_set_border(group, LXW_BORDER_THIN);
    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_bg_color(heading, 0xEAF3E4);
    format_set_border(heading, LXW_BORDER_THIN);
    lxw_format *lotNumber = workbook_add_format(book);
    format_set_align(lotNumber, LXW_ALIGN_CENTER);
    format_set_border(lotNumber, LXW_BORDER_THIN);
    lxw_format *text = workbook_add_format(book);
    format_set_border(text, LXW_BORDER_THIN);
    lxw_format *count = workbook_add_format(book);
    format_set_align(count, LXW_ALIGN_CENTER);
    format_set_border(count, LXW_BORDER_THIN);
    lxw_format *volume = workbook_add_format(book);
    format_set_num_format(volume, "0.000");
    format_set_border(volume, LXW_BORDER_THIN);
    format_set_bg_color(volume, 0xFFF8E0);
    lxw_format *total = workbook_add_format(book);
    format_set_bold(total);
    format_set_border(total, LXW_BORDER_THIN);
    format_set_top(total, LXW_BORDER_DOUBLE);
    format_set_align(total, LXW_ALIGN_CENTER);
    lxw_format *totalVolume = workbook_add_format(book);
    format_set_bold(totalVolume);
    format_set_num_format(totalVolume, "0.000");
    format_set_border(totalVolume, LXW_BORDER_THIN);
    format_set_top(totalVolume, LXW_BORDER_DOUBLE);
    lxw_format *note = workbook_add_format(book);
    format_set_italic(note);
    format_set_font_color(note, 0x606060);

    const QByteArray picturePath = QFile::encodeName(picture);
    // Fifteen sheets of the same layout, named "Batch 1" to "Batch 15"; only the name and the
    // title carry g.
    for (int g = 1; g <= 15; ++g) {
        const QByteArray name = QByteArray("Batch ") + QByteArray::number(g);
        lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
        worksheet_set_landscape(sheet);
        worksheet_set_paper(sheet, 9); // A4
        // Each sheet is scaled to fit one landscape page, both wide and tall.
        worksheet_fit_to_pages(sheet, 1, 1);
        worksheet_set_margins(sheet, 0.4, 0.4, 0.5, 0.5);
        worksheet_set_column(sheet, 0, 0, 6, nullptr);
        worksheet_set_column(sheet, 1, 5, 11, nullptr);
        // The class columns are 4.3 characters wide, so all 27 fit beside the lot texts.
        worksheet_set_column(sheet, lxw_col_t(firstCount - 1), lxw_col_t(lastCount - 1), 4.3, nullptr);
        worksheet_set_column(sheet, lxw_col_t(volumeColumn - 1), lxw_col_t(volumeColumn - 1), 9, nullptr);
        worksheet_set_column(sheet, lxw_col_t(totalColumn - 1), lxw_col_t(totalColumn - 1), 7, nullptr);
        worksheet_set_row(sheet, 0, 24, nullptr);

        // The title cells A1 to U1 are first merged with an empty string, and the title is then
        // written into A1 with the same format, which is how text goes into a merged range here.
        worksheet_merge_range(sheet, 0, 0, 0, 20, "", title);
        const QByteArray heading1 = QByteArray("Stock report - batch ") + QByteArray::number(g);
        worksheet_write_string(sheet, 0, 0, heading1.constData(), title);
        worksheet_write_string(sheet, 1, 0, "Trees counted by class code and stock volume of every lot", subtitle);
        lxw_image_options options = {};
        options.x_offset = 4;
        options.y_offset = 2;
        // The picture is anchored in the first row at zero-based column 33 − 12 = 21 (V), the
        // first column right of the merged title, nudged 4 and 2 pixels.
        worksheet_insert_image_opt(sheet, 0, lxw_col_t(lastCount - 12), picturePath.constData(), &options);

        // Batch texts: batch fields 2 to 9.
        for (int n = 1; n <= 8; ++n) {
            // Fields 1 to 4 and fields 5 to 8 share rows 4 to 7. The first four go on the left
            // (label in A:B, placeholder in C:E) and the others on the right (label in G:K,
            // placeholder in L:S). Field n gets the placeholder "#Bn" and the label "Batch field n
            // + 1", so "#B1" is labelled batch field 2.
            const int row = 4 + (n - 1) % 4;
            const int labelColumn = 7;
            const QByteArray fieldLabel = QByteArray("Batch field ") + QByteArray::number(n + 1);
            const QByteArray code = QByteArray("#B") + QByteArray::number(n);
            if (n <= 4) {
                worksheet_merge_range(sheet, lxw_row_t(row - 1), 0, lxw_row_t(row - 1), 1, "", label);
                worksheet_write_string(sheet, lxw_row_t(row - 1), 0, fieldLabel.constData(), label);
                worksheet_merge_range(sheet, lxw_row_t(row - 1), 2, lxw_row_t(row - 1), 4, "", field);
                worksheet_write_string(sheet, lxw_row_t(row - 1), 2, code.constData(), field);
            } else {
                worksheet_merge_range(sheet, lxw_row_t(row - 1), lxw_col_t(labelColumn - 1), lxw_row_t(row - 1),
                                      lxw_col_t(labelColumn + 3), "", label);
                worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(labelColumn - 1), fieldLabel.constData(),
                                       label);
                worksheet_merge_range(sheet, lxw_row_t(row - 1), lxw_col_t(labelColumn + 4), lxw_row_t(row - 1),
                                      lxw_col_t(labelColumn + 11), "", field);
                worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(labelColumn + 4), code.constData(), field);
            }
        }

        // Column headings.
        worksheet_merge_range(sheet, lxw_row_t(headingRow - 2), 0, lxw_row_t(headingRow - 2), 5, "Lot", group);
        // Row 9 groups the headings: "Lot" over A:F, "Trees by class code" over G:AG, then
        // "Volume" in AH and "Trees" in AI.
        worksheet_merge_range(sheet, lxw_row_t(headingRow - 2), lxw_col_t(firstCount - 1), lxw_row_t(headingRow - 2),
                              lxw_col_t(lastCount - 1), "Trees by class code", group);
        worksheet_write_string(sheet, lxw_row_t(headingRow - 2), lxw_col_t(volumeColumn - 1), "Volume", group);
        worksheet_write_string(sheet, lxw_row_t(headingRow - 2), lxw_col_t(totalColumn - 1), "Trees", group);
        worksheet_write_string(sheet, lxw_row_t(headingRow - 1), 0, "No.", heading);
        // Row 10 names the lot columns B to F as lot fields 2 to 6 and puts each class code over
        // its count column.
        for (int f = 1; f <= 5; ++f) {
            const QByteArray fieldLabel = QByteArray("Lot field ") + QByteArray::number(f + 1);
            worksheet_write_string(sheet, lxw_row_t(headingRow - 1), lxw_col_t(f), fieldLabel.constData(), heading);
        }
        for (size_t i = 0; i < classes.size(); ++i)
            worksheet_write_number(sheet, lxw_row_t(headingRow - 1), lxw_col_t(firstCount - 1 + int(i)),
                                   classes[i].code, heading);
        worksheet_write_string(sheet, lxw_row_t(headingRow - 1), lxw_col_t(volumeColumn - 1), "m3", heading);
        worksheet_write_string(sheet, lxw_row_t(headingRow - 1), lxw_col_t(totalColumn - 1), "total", heading);

        // One row per lot.
        for (int l = 1; l <= 30; ++l) {
            const int row = firstLotRow + l - 1;
            const lxw_row_t r = lxw_row_t(row - 1);
            const QByteArray lot = QByteArray::number(l);
            worksheet_write_number(sheet, r, 0, l, lotNumber);
            for (int f = 1; f <= 5; ++f) {
                const QByteArray code = "#L" + lot + "," + QByteArray::number(f);
                worksheet_write_string(sheet, r, lxw_col_t(f), code.constData(), text);
            }
            for (size_t i = 0; i < classes.size(); ++i) {
                const QByteArray code = "#D" + lot + "," + QByteArray::number(classes[i].code);
                worksheet_write_string(sheet, r, lxw_col_t(firstCount - 1 + int(i)), code.constData(), count);
            }
            const QByteArray volumeCode = "#C" + lot;
            worksheet_write_string(sheet, r, lxw_col_t(volumeColumn - 1), volumeCode.constData(), volume);
            const std::string sum = "=SUM(" + columnRange(firstCount, row, lastCount, row) + ")";
            worksheet_write_formula(sheet, r, lxw_col_t(totalColumn - 1), sum.c_str(), count);
        }
        // Totals.
        worksheet_merge_range(sheet, lxw_row_t(totalRow - 1), 0, lxw_row_t(totalRow - 1), 5, "Total", total);
        // Row 41 sums rows 11 to 40 of every column from G to AI, the volume column included
        // (=SUM(AH11:AH40)); only the volume total gets the three-decimal format.
        for (int c = firstCount; c <= totalColumn; ++c) {
            const std::string sum = "=SUM(" + columnRange(c, firstLotRow, c, lastLotRow) + ")";
            worksheet_write_formula(sheet, lxw_row_t(totalRow - 1), lxw_col_t(c - 1), sum.c_str(),
                                    c == volumeColumn ? totalVolume : total);
        }
        // Zero-based row 42 is row 43, so the note leaves row 42 empty below the totals.
        worksheet_write_string(sheet, lxw_row_t(totalRow + 1), 0,
                               "Class codes and their diameter limits: reports/sovel1.dat. "
                               "Volume per tree: lot field 4 x lot field 3 / 1000 x code / 100.",
                               note);
    }
    return closeWorkbook(book, path);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the output folder, is accepted; anything else prints the usage and
    // exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tablovane-calc-data OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath creates the output folder together with its reports subfolder.
    if (!out.mkpath(QStringLiteral("reports"))) {
        std::fprintf(stderr, "cannot create %s/reports\n", argv[1]);
        return 1;
    }
    const QString picture = out.filePath(QStringLiteral("Pelmar.jpg"));
    // The && chain stops at the first file that fails. The picture comes first because the report
    // template embeds that JPEG from its path.
    const bool ok = writePicture(picture) && writeCoefficients(out.filePath(QStringLiteral("cubic.val")))
                    && writeClassTable(out.filePath(QStringLiteral("reports/sovel1.dat")))
                    && writeReportTemplate(out.filePath(QStringLiteral("reports/sovel1.dev")), picture);
    return ok ? 0 : 1;
}
