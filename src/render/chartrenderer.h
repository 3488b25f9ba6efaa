// Drawing the charts of a stand with Qt Charts into files, pages and
// pictures, without a window: the chart window shows what this builds and
// the command-line tool writes it as PNG, SVG and PDF. This is the one home
// of drawing to files; the windows keep only their views.
#pragma once

#include "core/chart/standchart.h"
#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QSize>
#include <QString>

class QImage;
class QPaintDevice;
class QPainter;
class QRectF;

class QChart;

namespace tablovane {

enum class ChartImageFormat { Png, Svg, Pdf };

// The format a file name's extension names (.png, .svg, .pdf, either case).
// SVG only where the build has Qt SVG (not in the Windows build).
bool chartImageFormatOfPath(const QString &path, ChartImageFormat *out);

// The file endings this build writes, for messages: ".png, .svg or .pdf".
QString chartFileEndings();

// A file dialog filter ("PNG image|*.png|SVG image|*.svg|...") without the
// formats this build does not write.
QString chartExportFilter(const QString &filter);

// The chart of `table`: trees per diameter class stacked by group, or, when
// the table has a second field, its scatter over the diameter. The caller
// owns the chart.
QChart *buildStandChart(const ChartTable &table, Language language);

// The size of the images and pages the charts are rendered at by default.
inline constexpr QSize kChartImageSize{1000, 650};

// Renders a chart onto any paint device's painter, into `target`. The chart
// is laid out at the target's size first.
void paintChart(QChart &chart, QPainter &painter, const QRectF &target);

// Writes the chart of `table` as PNG, SVG or PDF by the path's extension,
// atomically. Needs a QApplication (Qt Charts draws with widgets' graphics
// items); the offscreen platform will do.
Result<void> writeChartFile(const ChartTable &table, const QString &path, Language language,
                            QSize size = kChartImageSize);
// The chart rendered into the bytes of a file of that format.
QByteArray chartFileContent(const ChartTable &table, ChartImageFormat format, Language language,
                            QSize size = kChartImageSize);
// The chart drawn at `size` and scaled to fit a page or any other device,
// keeping its proportions (printing, PDF).
void paintChartOnDevice(const ChartTable &table, QPaintDevice &device, Language language,
                        QSize size = kChartImageSize);
// The chart as a picture (for the clipboard).
QImage chartImage(const ChartTable &table, Language language, QSize size = kChartImageSize);

} // namespace tablovane
