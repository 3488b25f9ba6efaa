// The view the chart window shows its chart in (a QChartView, so that the
// windows need not include Qt Charts).
#pragma once

#include "core/chart/standchart.h"
#include "core/i18n/language.h"

class QWidget;

namespace tablovane {

QWidget *createChartView(QWidget *parent);
// Shows the chart of `table`; the old chart is replaced and deleted.
void showChartInView(QWidget *view, const ChartTable &table, Language language);

} // namespace tablovane
