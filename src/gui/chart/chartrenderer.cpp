// Stacked bars and scatters of a stand with Qt Charts, and their rendering
// into images and documents.
#include "chartrenderer.h"

#include "app/applicationtitle.h"
#include "common/atomicfile.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScatterSeries>
#include <QStackedBarSeries>
#ifdef TABLOVANE_HAVE_QTSVG
#include <QSvgGenerator>
#endif
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tablovane {

namespace {

// Colours that stay apart in print and for most colour-blind readers.
const QColor kGroupColours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x1f, 0x5f, 0xa8), QColor(0xe6, 0x9f, 0x00),
                                QColor(0xc6, 0x28, 0x28), QColor(0x6a, 0x3d, 0x9a), QColor(0x00, 0x96, 0x88),
                                QColor(0x8d, 0x6e, 0x63), QColor(0x60, 0x7d, 0x8b), QColor(0xd8, 0x1b, 0x60),
                                QColor(0x9e, 0x9d, 0x24)};

// The index wraps around the ten colours, so group 10 gets the same colour as group 0 and group 13
// the same as group 3.
QColor groupColour(int group)
{
    return kGroupColours[group % int(std::size(kGroupColours))];
}

// A top for the count axis that ends on a whole tick.
int niceTop(int largest)
{
    // Five or fewer trees still give an axis up to 5. Above that, the largest count is rounded up
    // to a multiple of a step that grows with it: 37 uses step 5 and gives 40; 101 uses step 25
    // and gives 125; anything over 250 uses step 50.
    if (largest <= 5)
        return 5;
    const int step = largest <= 20 ? 2 : largest <= 50 ? 5 : largest <= 100 ? 10 : largest <= 250 ? 25 : 50;
    return (largest + step - 1) / step * step;
}

} // namespace

#ifdef TABLOVANE_HAVE_QTSVG
// The list that goes into the "not written" message when a path has no usable suffix; SVG appears
// only when the build has Qt SVG.
const QString kChartFormats = QStringLiteral("PNG, SVG, PDF");
#else
const QString kChartFormats = QStringLiteral("PNG, PDF");
#endif

QString chartFileEndings()
{
#ifdef TABLOVANE_HAVE_QTSVG
    return QStringLiteral(".png, .svg or .pdf");
#else
    return QStringLiteral(".png or .pdf");
#endif
}

// `filter` is read as pairs of description and pattern joined by '|'. Only pairs whose pattern
// ends in a format this build writes are kept, and a trailing unpaired part is dropped. For
// example, "PNG|*.png|SVG|*.svg" built without Qt SVG gives "PNG|*.png".
QString chartExportFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList kept;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        ChartImageFormat format;
        if (chartImageFormatOfPath(parts[i + 1], &format))
            kept << parts[i] << parts[i + 1];
    }
    return kept.join(u'|');
}

bool chartImageFormatOfPath(const QString &path, ChartImageFormat *out)
{
    // The suffix is compared in lower case, so "Stand.PDF" is a PDF. On an unknown suffix `*out`
    // is left as the caller set it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        *out = ChartImageFormat::Png;
#ifdef TABLOVANE_HAVE_QTSVG
    else if (suffix == QLatin1String("svg"))
        *out = ChartImageFormat::Svg;
#endif
    else if (suffix == QLatin1String("pdf"))
        *out = ChartImageFormat::Pdf;
    else
        return false;
    return true;
}

// The caller owns the returned chart. It draws a scatter when a second field is named, otherwise
// stacked bars of the class counts. The legend is shown only for a grouped table.
QChart *buildStandChart(const ChartTable &table, int languageOffset)
{
    const StringTable &strings = StringTable::builtIn();
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setVisible(table.grouped);
    const QStringList labels = chartGroupLabels(table, languageOffset);
    QString title = strings.text(languageOffset, Msg::DiameterDistribution);
    if (!table.diameterName.isEmpty())
        title += QStringLiteral(" \u2013 ") + table.diameterName;
    if (table.grouped)
        title += QStringLiteral(" / ") + table.groupName;

    // Scatter branch: it returns its own chart, so the bar title built above is not used here.
    if (!table.yName.isEmpty()) {
        // Scatter of the second field over the diameter, a series per group.
        chart->setTitle(table.yName + QStringLiteral(" / ") + table.diameterName);
        auto *x = new QValueAxis;
        x->setTitleText(strings.text(languageOffset, Msg::DiameterMm));
        x->setLabelFormat(QStringLiteral("%.0f"));
        auto *y = new QValueAxis;
        y->setTitleText(table.yName);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        double xMax = 0, yMin = 0, yMax = 0;
        bool first = true;
        // Each group gets one series, filled by a pass over all points that keeps those of that
        // group; `labels` must have an entry for every group.
        for (int g = 0; g < table.groups.size(); ++g) {
            auto *series = new QScatterSeries;
            series->setName(labels[g]);
            series->setMarkerSize(9);
            series->setColor(groupColour(g));
            series->setBorderColor(groupColour(g).darker(130));
            for (const ScatterPoint &p : table.scatter) {
                if (p.group != g)
                    continue;
                series->append(p.diameterMm, p.y);
                xMax = std::max(xMax, p.diameterMm);
                // The y bounds start from the first point of any group; `xMax` instead starts at
                // 0, because the x axis always begins at 0.
                yMin = first ? p.y : std::min(yMin, p.y);
                yMax = first ? p.y : std::max(yMax, p.y);
                first = false;
            }
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        // x ends on the next multiple of 50 and is at least 10 (largest diameter 237 gives 250; no
        // points give 10). y starts at 0 unless values are negative, and tops out 5% above the
        // largest value and at least at 1 (largest 20 gives 21). The nice-number calls below may
        // widen both.
        x->setRange(0, std::max(10.0, std::ceil(xMax / 50.0) * 50.0));
        y->setRange(std::min(0.0, std::floor(yMin)), std::max(1.0, std::ceil(yMax * 1.05)));
        x->applyNiceNumbers();
        y->applyNiceNumbers();
        chart->legend()->setVisible(table.grouped);
        return chart;
    }

    chart->setTitle(title);
    auto *series = new QStackedBarSeries;
    series->setBarWidth(0.9);
    // One bar set per group, holding one value per class; `counts` is indexed by class first, then
    // by group.
    for (int g = 0; g < table.groups.size(); ++g) {
        auto *set = new QBarSet(labels[g]);
        set->setColor(groupColour(g));
        set->setBorderColor(groupColour(g).darker(130));
        for (int c = 0; c < table.classFromMm.size(); ++c)
            set->append(table.counts[c][g]);
        series->append(set);
    }
    chart->addSeries(series);
    auto *classes = new QBarCategoryAxis;
    QStringList categories;
    for (int from : table.classFromMm)
        categories.append(QString::number(from));
    classes->append(categories);
    classes->setTitleText(strings.text(languageOffset, Msg::ClassFrom));
    auto *counts = new QValueAxis;
    counts->setTitleText(strings.text(languageOffset, Msg::Trees));
    counts->setLabelFormat(QStringLiteral("%d"));
    // An empty table gives 0, which niceTop turns into an axis up to 5.
    const int largest = table.classTotals.isEmpty() ? 0 : *std::max_element(table.classTotals.begin(), table.classTotals.end());
    const int top = niceTop(largest);
    counts->setRange(0, top);
    // Whole numbers on every tick.
    int step = 1;
    // The step runs through 1, 2, 5, 10, 20, 40… until at most ten ticks remain. For a top of 40
    // that stops at 5, giving 0, 5, …, 40. For a top of 125 it stops at 20.
    while (top / step > 10)
        step = step == 1 ? 2 : step == 2 ? 5 : step * 2;
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    chart->addAxis(classes, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(classes);
    series->attachAxis(counts);
    return chart;
}

QWidget *createChartView(QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// A view that is not a QChartView is left as it is.
void showChartInView(QWidget *view, const ChartTable &table, int languageOffset)
{
    auto *chartView = qobject_cast<QChartView *>(view);
    if (!chartView)
        return;
    // The old chart is taken before setChart and deleted after, because QChartView releases
    // ownership of the chart it replaces.
    QChart *old = chartView->chart();
    chartView->setChart(buildStandChart(table, languageOffset));
    delete old;
}

void paintChart(QChart &chart, QPainter &painter, const QRectF &target)
{
    // The chart lays itself out inside a scene; one of its own keeps the
    // caller's views untouched.
    QGraphicsScene scene;
    // A chart already shown in a view is moved into the local scene for the drawing and put back
    // afterwards. This way it is not left in a scene that is destroyed when the function returns.
    QGraphicsScene *previous = chart.scene();
    if (previous)
        previous->removeItem(&chart);
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), target.size()));
    // Qt Charts lays out on posted events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    // The scene rectangle starts at the origin with the target's size, so the whole laid-out chart
    // maps onto `target`.
    scene.setSceneRect(QRectF(QPointF(0, 0), target.size()));
    scene.render(&painter, target, scene.sceneRect());
    scene.removeItem(&chart);
    if (previous)
        previous->addItem(&chart);
}

void paintChartOnDevice(const ChartTable &table, QPaintDevice &device, int languageOffset, QSize size)
{
    std::unique_ptr<QChart> chart(buildStandChart(table, languageOffset));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart keeps its proportions and its screen-sized text on the page.
    const double scale = std::min(device.width() / double(size.width()), device.height() / double(size.height()));
    painter.scale(scale, scale);
    paintChart(*chart, painter, QRectF(QPointF(0, 0), size));
    painter.end();
}

QImage chartImage(const ChartTable &table, int languageOffset, QSize size)
{
    std::unique_ptr<QChart> chart(buildStandChart(table, languageOffset));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The white fill keeps the areas the chart does not paint from staying transparent in PNG
    // files and on the clipboard.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChart(*chart, painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

QByteArray chartFileContent(const ChartTable &table, ChartImageFormat format, int languageOffset, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Each case writes into `bytes` through the buffer. When a case writes nothing (SVG in a build
    // without Qt SVG, or a failed PNG save), the result is empty, and writeChartFile reports that.
    switch (format) {
    case ChartImageFormat::Png:
        chartImage(table, languageOffset, size).save(&buffer, "PNG");
        break;
    case ChartImageFormat::Svg: {
#ifdef TABLOVANE_HAVE_QTSVG
        std::unique_ptr<QChart> chart(buildStandChart(table, languageOffset));
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(chart->title());
        svg.setDescription(applicationTitle());
        QPainter painter(&svg);
        painter.setRenderHint(QPainter::Antialiasing);
        paintChart(*chart, painter, QRectF(QPointF(0, 0), size));
        painter.end();
#endif
        break;
    }
    case ChartImageFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setCreator(applicationTitle());
        pdf.setTitle(StringTable::builtIn().text(languageOffset, Msg::DiameterDistribution));
        // A4 landscape with 12 mm margins; paintChartOnDevice then scales the chart to fit the
        // page's printable area.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                      QPageLayout::Millimeter));
        paintChartOnDevice(table, pdf, languageOffset, size);
        break;
    }
    }
    return bytes;
}

ChartFileResult writeChartFile(const ChartTable &table, const QString &path, int languageOffset, QSize size)
{
    ChartImageFormat format = ChartImageFormat::Png;
    const StringTable &strings = StringTable::builtIn();
    // There are three failures, all with the same message. The second argument is the list of
    // supported formats for an unknown suffix, empty for empty content, and the save error
    // otherwise.
    if (!chartImageFormatOfPath(path, &format))
        return {false,
                strings.text(languageOffset, Msg::ChartNotWritten).arg(QDir::toNativeSeparators(path), kChartFormats)};
    const QByteArray content = chartFileContent(table, format, languageOffset, size);
    if (content.isEmpty())
        return {false,
                strings.text(languageOffset, Msg::ChartNotWritten).arg(QDir::toNativeSeparators(path), QString())};
    // Nothing is written to `path` until the content has been fully built in memory.
    const SaveOutcome saved = saveFileAtomically(path, content);
    if (!saved)
        return {false,
                strings.text(languageOffset, Msg::ChartNotWritten).arg(QDir::toNativeSeparators(path), saved.error)};
    return {true, {}};
}

} // namespace tablovane
