// The chart commands of the main window, the results window and the archive.
#include "gui/chart/chartcommands.h"

#include "core/app/appcontext.h"
#include "core/chart/standchart.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferfile.h"
#include "gui/chart/chartwindow.h"
#include "gui/common/prompter.h"

#include <QDir>

namespace tablovane {

void showStandChart(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &transfer)
{
    const QByteArray bytes = receivedPart(transfer);
    const QString title = context.loadText(Msg::DiameterDistribution);
    // The window reads the trees from the bytes for each chart it makes.
    StreamedChartSource source = loadStreamedChartSource(bytes, context.language());
    if (!source.ok) {
        prompter.message(parent, title, source.failure.text(context.language()), Prompter::Icon::Critical);
        return;
    }
    // Without any number there is nothing to choose as the diameter; with
    // numbers but no diameter field the window asks for the field.
    if (numericMeasureFields(source.trees.definitions()).isEmpty()) {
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
    const Result<QByteArray> transfer = readTransferFile(path);
    if (!transfer) {
        prompter.message(parent, context.loadText(Msg::DiameterDistribution),
                         transfer.failure().text(context.language()), Prompter::Icon::Critical);
        return;
    }
    showStandChart(context, prompter, parent, transfer.value());
}

} // namespace tablovane
