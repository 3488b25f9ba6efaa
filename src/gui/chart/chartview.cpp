/*
 * Creates the widget the chart window draws in, and replaces the chart it shows with one newly
 * built from a table, deleting the chart it replaces.
 */
#include "gui/chart/chartview.h"

#include "render/chartrenderer.h"

#include <QChart>
#include <QChartView>
#include <QPainter>

namespace tablovane {

QWidget *createChartView(QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void showChartInView(QWidget *view, const ChartTable &table, Language language)
{
    auto *chartView = qobject_cast<QChartView *>(view);
    if (!chartView)
        return;
    QChart *old = chartView->chart();
    chartView->setChart(buildStandChart(table, language));
    delete old;
}

} // namespace tablovane
