// Starts the desktop program: settings, language, then the main window with
// its caliper and calculation commands.
#include "app/commandline.h"
#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/archive/archiveservice.h"
#include "core/i18n/stringids.h"
#include "core/i18n/toolkittranslations.h"
#include "gui/archive/archivesettingswindow.h"
#include "gui/archive/archivewindow.h"
#include "gui/calc/calculationcommands.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/chart/chartcommands.h"
#include "gui/common/prompter.h"
#include "gui/editor/mainwindow.h"
#include "gui/link/receivewindow.h"
#include "gui/link/uploadwindow.h"
#include "gui/map/mapcommands.h"
#include "gui/stand/standwindow.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>
#include <memory>

int main(int argc, char *argv[])
{
    if (tablovane::answeredInformationOption(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tablovane"));
    QApplication::setOrganizationName(QStringLiteral("Kolvex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tablovane/tablovane.png")));

    using namespace tablovane;
    const QString programDir = AppContext::findProgramDirectory(QApplication::applicationDirPath());
    AppContext context(SettingsStore(), programDir, AppContext::findWritableDirectory(programDir));
    WidgetPrompter prompter;
    if (!context.loadSettings())
        prompter.message(nullptr, applicationTitle(), context.loadText(Msg::SettingsSaveError), Prompter::Icon::None);
    // The file dialogs and the message boxes' buttons in the chosen language;
    // without Qt's translations installed they stay English.
    QTranslator toolkitTexts;
    installToolkitTranslations(toolkitTexts, context.language());

    MainWindow window(context, prompter);
    CalculationCommands calculations(context, prompter, &window);

    // The transfer archive. A damaged or unreachable archive is reported and
    // the program goes on without it; transfers that waited locally for the
    // team database are sent as soon as it opens.
    const QString title = applicationTitle();
    auto archive = std::make_unique<ArchiveService>(ArchiveSettings::load(), ArchiveLocation::defaultLocalPath(),
                                                    context.language());
    auto openArchive = [&] {
        if (!archive->open() || !archive->openMessage().isEmpty()) // failed, or opened for reading only
            prompter.message(nullptr, title, archive->openMessage().text(context.language()),
                             Prompter::Icon::Warning);
        if (archive->sentAtOpen() > 0)
            prompter.message(nullptr, title, context.loadText(Msg::SentToTeam).arg(archive->sentAtOpen()),
                             Prompter::Icon::Information);
    };
    openArchive();

    MainWindow::Commands commands;
    commands.stock = [&] { calculations.runStock(); };
    commands.trozal = [&] { calculations.runCubing(); };
    commands.chart = [&] { chartStoredTransfer(context, prompter, &window); };
    commands.stand = [&] { standOfStoredTransfers(context, prompter, &window); };
    commands.gpsSettings = [&] { chooseHemisphere(context, prompter, &window); };
    commands.send = [&](const CaliperProgram &program, const QString &programBox) {
        UploadWindow upload(context, prompter, program, programBox, &window);
        upload.exec();
    };
    commands.receive = [&](const CaliperProgram &program, const QString &programBox) {
        ReceiveWindow reception(context, prompter, program, programBox, &window);
        reception.setArchive(archive.get());
        reception.exec();
    };
    commands.archive = [&] {
        ArchiveWindow archiveWindow(context, prompter, *archive, &window);
        archiveWindow.setCalculations(&calculations);
        archiveWindow.exec();
    };
    commands.sendNotYetSent = [&] {
        const ArchiveService::SendResult sent = archive->sendNotYetSent();
        prompter.message(&window, title, sent.message.text(context.language()),
                         sent.ok ? Prompter::Icon::Information : Prompter::Icon::Warning);
    };
    commands.archiveSettings = [&] {
        ArchiveSettingsWindow settingsWindow(context, prompter, archive->settings(), archive->localPath(), &window);
        if (settingsWindow.exec() != QDialog::Accepted || settingsWindow.settings() == archive->settings())
            return;
        const ArchiveSettings chosen = settingsWindow.settings();
        if (!chosen.save())
            prompter.message(&window, title, context.loadText(Msg::SettingsSaveError), Prompter::Icon::None);
        archive = std::make_unique<ArchiveService>(chosen, ArchiveLocation::defaultLocalPath(),
                                                   context.language());
        openArchive();
    };
    window.setCommands(std::move(commands));
    prompter.setSaveButtonTexts(context.loadText(Msg::Save), context.loadText(Msg::DontSave),
                                context.loadText(Msg::Cancel));
    window.show();
    // A program file given on the command line (a double click on a .prg
    // file) opens at start-up; the window holds one program, so the first.
    const QString file = programFileArgument(QApplication::arguments());
    if (!file.isEmpty())
        window.openProgramFile(file);
    return app.exec();
}
