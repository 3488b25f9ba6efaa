// Opening the chart window: for a transfer in memory (the results window,
// the archive) or for a stored transfer file (Report > Chart...).
#pragma once

#include <QByteArray>

class QWidget;

namespace tablovane {

class AppContext;
class Prompter;

// Shows the chart window for `transfer` (the received bytes; a DC3 and what
// follows it are ignored). A transfer the conversion refuses, or one
// without a numeric measure field, is reported instead.
void showStandChart(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &transfer);

// Asks for a stored transfer (.RAW or .dat) and shows its chart.
void chartStoredTransfer(AppContext &context, Prompter &prompter, QWidget *parent);

} // namespace tablovane
