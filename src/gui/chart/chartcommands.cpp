// The chart commands of the main window, the results window and the archive.
#include "chartcommands.h"

#include "app/appcontext.h"
#include "chart/chartwindow.h"
#include "chart/standchart.h"
#include "common/prompter.h"
#include "common/readfile.h"
#include "i18n/stringids.h"

#include <QDir>

namespace tablovane {

namespace {
constexpr char kDC3 = 0x13; // the caliper's end-of-transfer mark
}

void showStandChart(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &transfer)
{
    QByteArray bytes = transfer;
    const qsizetype end = bytes.indexOf(kDC3);
    if (end >= 0)
        bytes.truncate(end);
    const QString title = context.loadText(Msg::DiameterDistribution);
    ChartSource source = loadChartSource(bytes, context.languageOffset());
    if (!source.ok) {
        prompter.message(parent, title, source.message, Prompter::Icon::Critical);
        return;
    }
    if (defaultDiameterField(source.trees) == kNoField) {
        prompter.message(parent, title, context.loadText(Msg::NoDiameterField), Prompter::Icon::Information);
        return;
    }
    ChartWindow window(context, prompter, std::move(source.trees), parent);
    prompter.showModal(window);
}

void chartStoredTransfer(AppContext &context, Prompter &prompter, QWidget *parent)
{
    const QString path = prompter.openFileName(parent, context.loadText(Msg::DiameterDistribution),
                                               QDir(context.writableDirectory()).filePath(QStringLiteral("*.RAW")),
                                               context.loadText(Msg::TransferFileFilter));
    if (path.isEmpty())
        return;
    const ReadOutcome read = readWholeFile(path);
    if (!read) {
        prompter.message(parent, context.loadText(Msg::DiameterDistribution), context.loadText(Msg::TransferFileUnreadable).arg(QDir::toNativeSeparators(path)),
                         Prompter::Icon::Critical);
        return;
    }
    showStandChart(context, prompter, parent, read.bytes);
}

} // namespace tablovane
