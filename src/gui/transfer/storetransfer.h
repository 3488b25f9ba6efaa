// One storing run of a received transfer: input.dat, the save dialog with
// its proposed name, the conversion and the writer (and, for the text
// report, the results window).
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace tablovane {

class AppContext;
class Prompter;

// Runs the storing pipeline for `storingType` (see transfer/transferoutput.h)
// with the window's part between its two steps: the save dialog, and the
// results window for the text report. `baseName` is proposed in the save
// dialog and receives the chosen file's base name. Reports its own failures
// through the prompter. Returns true when the output file was written.
bool storeTransfer(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &received,
                   int storingType, QString &baseName);

} // namespace tablovane
