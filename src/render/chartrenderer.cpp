// Stacked bars and scatters of a stand with Qt Charts, and their rendering
// into images and documents.
#include "render/chartrenderer.h"

#include "core/app/applicationtitle.h"
#include "core/common/atomicfile.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsObject>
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

// The group index wraps around the ten colours, so group 12 gets the same colour as group 2 and
// neighbouring groups always differ.
QColor groupColour(int group)
{
    return kGroupColours[group % int(std::size(kGroupColours))];
}

// The smallest of 1, 2, 5, 10, 20, 50 ... that is at least `atLeast`.
int roundStep(double atLeast)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on in rising order and returns the first that reaches
    // `atLeast`. For example, 3.4 gives 5, 13 gives 20, and anything at or below 1 gives 1.
    // Anything above 500000000 falls through to the fixed top.
    for (int decade = 1; decade <= 100000000; decade *= 10)
        for (int step : {1, 2, 5})
            if (step * decade >= atLeast)
                return step * decade;
    return 1000000000;
}

// The count axis: a round step, at most ten of them, and a top on a tick.
struct CountScale
{
    // The default scale is 0 to 5 in steps of 1. It is used when no class holds more than five
    // trees, so that small stands still get a readable axis.
    int top = 5;
    int step = 1;
};

CountScale countScale(int largest)
{
    if (largest <= 5)
        return {};
    // The step is the round number that splits the largest count into at most ten steps, and the
    // top is the largest count rounded up to a multiple of that step. For example, 137 gives a
    // step of 20 (from 13.7) and a top of (137+19)/20*20 = 140, which is seven ticks.
    const int step = roundStep(largest / 10.0);
    return {(largest + step - 1) / step * step, step};
}

// The class axis labels every n-th class (n of 1, 2, 5, 10 ...), so that
// the labels stand apart at the width the chart is drawn at and are never
// shortened; a label stands under the middle of its class's bar.
class ClassLabels : public QObject
{
public:
    // The object is parented to the axis, so Qt deletes it together with the axis. It keeps its
    // own copy of the class lower bounds in millimetres.
    ClassLabels(QCategoryAxis *axis, QList<int> classFromMm)
        : QObject(axis), m_axis(axis), m_classFromMm(std::move(classFromMm))
    {
    }

    // The spacing is derived from the widest label plus two digits of gap, divided by the width of
    // one class. For example, a room of 38 px with 40 classes on 600 px (15 px each) gives 2.53,
    // which rounds up to labelling every 5th class.
    void fit(qreal plotWidth)
    {
        const int classes = int(m_classFromMm.size());
        if (classes == 0 || plotWidth <= 0)
            return;
        const QFontMetricsF metrics(m_axis->labelsFont());
        qreal widest = 0;
        for (int from : m_classFromMm)
            widest = std::max(widest, metrics.horizontalAdvance(QString::number(from)));
        // A gap of two digits between neighbouring labels.
        const qreal room = widest + metrics.horizontalAdvance(QStringLiteral("00"));
        const int every = roundStep(room / (plotWidth / classes));
        // The axis is left untouched when the spacing has not changed, so repeated plot area
        // signals at a similar width do not rebuild the labels.
        if (every == m_every)
            return;
        m_every = every;
        // The labels are copied first because removing a category changes the axis's list while it
        // is being walked.
        const QStringList old = m_axis->categoriesLabels();
        for (const QString &label : old)
            m_axis->remove(label);
        // Starting at -0.5 and ending at classes-0.5 puts bar c centred on value c. With labels on
        // values, label c then stands under the middle of its bar.
        m_axis->setStartValue(-0.5);
        for (int c = 0; c < classes; c += every)
            m_axis->append(QString::number(m_classFromMm[c]), c);
        m_axis->setRange(-0.5, classes - 0.5);
    }

private:
    QCategoryAxis *m_axis;
    const QList<int> m_classFromMm;
    // Starts at zero, which no round step equals, so the first fit always builds the labels.
    int m_every = 0;
};

// The points of a scatter, drawn in one pass over the plot area: a series
// item per point (as a scatter series makes) takes seconds for a stand's
// hundred thousand trees. The groups' legend entries are empty scatter
// series of the same colours.
class ScatterPoints : public QGraphicsObject
{
public:
    struct Group
    {
        QColor colour;
        QList<QPointF> points;
    };

    // The item is a child of the chart, so it lives in the chart's scene and is deleted with it.
    // The total point count is stored as a property. A z value of 10 lifts the points above the
    // chart's own series. Because the bounding rectangle follows the plot area, each plot area
    // change must announce a geometry change before repainting.
    ScatterPoints(QChart *chart, QValueAxis *x, QValueAxis *y, QList<Group> groups, qreal markerSize)
        : QGraphicsObject(chart), m_chart(chart), m_x(x), m_y(y), m_groups(std::move(groups)),
          m_markerSize(markerSize)
    {
        setObjectName(QStringLiteral("scatterPoints"));
        int count = 0;
        for (const Group &group : m_groups)
            count += int(group.points.size());
        setProperty("pointCount", count);
        setZValue(10);
        connect(chart, &QChart::plotAreaChanged, this, [this] {
            prepareGeometryChange();
            update();
        });
    }

    // Covers the whole plot area, wherever the points actually lie.
    QRectF boundingRect() const override { return m_chart->plotArea(); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF plot = m_chart->plotArea();
        const qreal xSpan = m_x->max() - m_x->min();
        const qreal ySpan = m_y->max() - m_y->min();
        // `!(span > 0)` also catches NaN spans, so a zero, NaN or inverted axis range draws
        // nothing instead of dividing by zero.
        if (plot.isEmpty() || !(xSpan > 0) || !(ySpan > 0))
            return;
        const qreal xScale = plot.width() / xSpan;
        const qreal yScale = plot.height() / ySpan;
        const qreal radius = m_markerSize / 2;
        painter->save();
        // The clip keeps points outside the axis ranges from spilling over the axes and the
        // legend.
        painter->setClipRect(plot);
        for (const Group &group : m_groups) {
            painter->setBrush(group.colour);
            painter->setPen(QPen(group.colour.darker(130), 1));
            for (const QPointF &p : group.points) {
                // Value-to-pixel mapping, with y flipped because screen y grows downward. For
                // example, an x axis of 0 to 500 on a 400 px plot gives a scale of 0.8, so a 250
                // mm diameter lands 200 px from the left edge.
                const QPointF at(plot.left() + (p.x() - m_x->min()) * xScale,
                                 plot.bottom() - (p.y() - m_y->min()) * yScale);
                painter->drawEllipse(at, radius, radius);
            }
        }
        painter->restore();
    }

private:
    QChart *m_chart;
    QValueAxis *m_x;
    QValueAxis *m_y;
    const QList<Group> m_groups;
    const qreal m_markerSize;
};

} // namespace

#ifdef TABLOVANE_HAVE_QTSVG
// Listed in the failure message when a path has an unsupported suffix. It follows whether SVG
// support is built in.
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

// The filter is read as label|pattern pairs. A pair is kept only when its pattern's suffix is a
// chart format this build can write, and a trailing unpaired part is dropped. For example,
// "PNG|*.png|SVG|*.svg" without SVG support becomes "PNG|*.png".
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
    // The suffix is compared in lower case, so "Chart.PDF" is accepted. On false, `out` is left as
    // it was.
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

// Returns a new chart that the caller owns. It takes one of three shapes: a title alone when no
// diameter field is set; a scatter when a second field is named; otherwise stacked bars of tree
// counts per diameter class, with one bar set per group.
QChart *buildStandChart(const ChartTable &table, Language language)
{
    const StringTable &strings = StringTable::builtIn();
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // A legend is only useful when the trees are split into groups.
    chart->legend()->setVisible(table.grouped);
    if (table.diameterName.isEmpty()) {
        // No diameter field chosen: the chart says so instead of guessing one.
        chart->setTitle(strings.text(language, Msg::NoDiameterTypeField));
        chart->legend()->setVisible(false);
        return chart;
    }
    const QStringList labels = chartGroupLabels(table, language);
    QString title = strings.text(language, Msg::DiameterDistribution);
    if (!table.diameterName.isEmpty())
        title += QStringLiteral(" \u2013 ") + table.diameterName;
    if (table.grouped)
        title += QStringLiteral(" / ") + table.groupName;

    if (!table.yName.isEmpty()) {
        // Scatter of the second field over the diameter, a series per group.
        chart->setTitle(table.yName + QStringLiteral(" / ") + table.diameterName);
        auto *x = new QValueAxis;
        x->setTitleText(strings.text(language, Msg::DiameterMm));
        x->setLabelFormat(QStringLiteral("%.0f"));
        auto *y = new QValueAxis;
        y->setTitleText(table.yName);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        double xMax = 0, yMin = 0, yMax = 0;
        bool first = true;
        constexpr qreal kMarkerSize = 9;
        // Each scatter point's group must be a valid index into `table.groups`, because the points
        // are filed by that index without a check.
        QList<ScatterPoints::Group> groups(table.groups.size());
        for (int g = 0; g < table.groups.size(); ++g)
            groups[g].colour = groupColour(g);
        for (const ScatterPoint &p : table.scatter) {
            groups[p.group].points.append(QPointF(p.diameterMm, p.y));
            xMax = std::max(xMax, p.diameterMm);
            // The first point seeds the minimum and maximum, so negative values are not hidden by
            // a zero start.
            yMin = first ? p.y : std::min(yMin, p.y);
            yMax = first ? p.y : std::max(yMax, p.y);
            first = false;
        }
        for (int g = 0; g < table.groups.size(); ++g) {
            // Empty: the legend's entry of the group; the points are drawn below.
            auto *series = new QScatterSeries;
            series->setName(labels[g]);
            series->setMarkerSize(kMarkerSize);
            series->setColor(groupColour(g));
            series->setBorderColor(groupColour(g).darker(130));
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        new ScatterPoints(chart, x, y, std::move(groups), kMarkerSize);
        // The upper end is rounded up to the next 50 mm, with at least 10. For example, 437
        // becomes 450, and an empty scatter gets 0 to 10.
        x->setRange(0, std::max(10.0, std::ceil(xMax / 50.0) * 50.0));
        // Finite whatever the values: the axis cannot span past the doubles.
        constexpr double kFar = 1e300;
        // The y range includes zero and adds 5% headroom above the largest value, with a top of at
        // least 1. For example, values 3.2 to 28 give 0 to ceil(29.4) = 30, and an all-negative
        // top such as -4 gives -3, which is clamped to 1.
        y->setRange(std::clamp(std::min(0.0, std::floor(yMin)), -kFar, 0.0),
                    std::clamp(std::ceil(yMax + std::abs(yMax) * 0.05), 1.0, kFar));
        x->applyNiceNumbers();
        y->applyNiceNumbers();
        chart->legend()->setVisible(table.grouped);
        return chart;
    }

    chart->setTitle(title);
    auto *series = new QStackedBarSeries;
    series->setBarWidth(0.9);
    for (int g = 0; g < table.groups.size(); ++g) {
        auto *set = new QBarSet(labels[g]);
        set->setColor(groupColour(g));
        set->setBorderColor(groupColour(g).darker(130));
        for (int c = 0; c < table.classFromMm.size(); ++c)
            set->append(table.counts[c][g]);
        series->append(set);
    }
    chart->addSeries(series);
    auto *classes = new QCategoryAxis;
    classes->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    classes->setTruncateLabels(false);
    classes->setGridLineVisible(false);
    classes->setTitleText(strings.text(language, Msg::ClassFrom));
    auto *labelsFit = new ClassLabels(classes, table.classFromMm);
    // Fitted first to the size files are drawn at, then to the plot area
    // whenever the chart is laid out again.
    labelsFit->fit(kChartImageSize.width() * 0.85);
    QObject::connect(chart, &QChart::plotAreaChanged, labelsFit,
                     [labelsFit](const QRectF &plot) { labelsFit->fit(plot.width()); });
    auto *counts = new QValueAxis;
    counts->setTitleText(strings.text(language, Msg::Trees));
    counts->setLabelFormat(QStringLiteral("%d"));
    // The tallest stacked bar sets the axis. With no classes it is 0, which gives the default 0 to
    // 5.
    const int largest = table.classTotals.isEmpty() ? 0 : *std::max_element(table.classTotals.begin(), table.classTotals.end());
    const CountScale scale = countScale(largest);
    counts->setRange(0, scale.top);
    // Ticks are anchored at 0 every `step`, and since the top is a multiple of the step, the top
    // always falls on a tick.
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(scale.step);
    chart->addAxis(classes, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(classes);
    series->attachAxis(counts);
    return chart;
}

// The chart is lent to a temporary scene and put back afterwards. A view showing the chart keeps
// it, and the chart must outlive the call.
void paintChart(QChart &chart, QPainter &painter, const QRectF &target)
{
    // The chart lays itself out inside a scene; one of its own keeps the
    // caller's views untouched.
    QGraphicsScene scene;
    QGraphicsScene *previous = chart.scene();
    if (previous)
        previous->removeItem(&chart);
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), target.size()));
    // Qt Charts lays out on posted events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    scene.setSceneRect(QRectF(QPointF(0, 0), target.size()));
    scene.render(&painter, target, scene.sceneRect());
    // The chart is taken out before the local scene is destroyed, since a scene deletes the items
    // it still holds.
    scene.removeItem(&chart);
    if (previous)
        previous->addItem(&chart);
}

void paintChartOnDevice(const ChartTable &table, QPaintDevice &device, Language language, QSize size)
{
    std::unique_ptr<QChart> chart(buildStandChart(table, language));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart keeps its proportions and its screen-sized text on the page.
    const double scale = std::min(device.width() / double(size.width()), device.height() / double(size.height()));
    painter.scale(scale, scale);
    paintChart(*chart, painter, QRectF(QPointF(0, 0), size));
    painter.end();
}

QImage chartImage(const ChartTable &table, Language language, QSize size)
{
    std::unique_ptr<QChart> chart(buildStandChart(table, language));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A white fill gives PNGs an opaque background instead of the image's undefined initial
    // pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChart(*chart, painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

// The file is assembled in memory first. SVG without SVG support, or a failed encoder, leaves the
// bytes empty, which `writeChartFile` reports.
QByteArray chartFileContent(const ChartTable &table, ChartImageFormat format, Language language, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case ChartImageFormat::Png:
        chartImage(table, language, size).save(&buffer, "PNG");
        break;
    case ChartImageFormat::Svg: {
#ifdef TABLOVANE_HAVE_QTSVG
        std::unique_ptr<QChart> chart(buildStandChart(table, language));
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
        pdf.setTitle(StringTable::builtIn().text(language, Msg::DiameterDistribution));
        // PDFs are a single A4 landscape page with 12 mm margins, and the chart is scaled to fit
        // inside them.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                      QPageLayout::Millimeter));
        paintChartOnDevice(table, pdf, language, size);
        break;
    }
    }
    return bytes;
}

// There are three distinct failures: an unsupported suffix, which names the accepted formats;
// empty content, with no detail; and a failed save, which carries the save's own error text.
Result<void> writeChartFile(const ChartTable &table, const QString &path, Language language, QSize size)
{
    ChartImageFormat format = ChartImageFormat::Png;
    const QString shown = QDir::toNativeSeparators(path);
    if (!chartImageFormatOfPath(path, &format))
        return Failure(Msg::ChartNotWritten, {shown, kChartFormats});
    const QByteArray content = chartFileContent(table, format, language, size);
    if (content.isEmpty())
        return Failure(Msg::ChartNotWritten, {shown, QString()});
    const SaveOutcome saved = saveFileAtomically(path, content);
    if (!saved)
        return Failure(Msg::ChartNotWritten, {shown, saved.error});
    return {};
}

} // namespace tablovane
