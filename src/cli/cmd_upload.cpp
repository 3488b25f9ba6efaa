// tablovane-cli upload: load a program file into the caliper as the upload
// window does (validation, output.prg, wake-up, frames, checksum, "**").
#include "command.h"

#include "app/appcontext.h"
#include "i18n/stringtable.h"
#include "link/caliperport.h"
#include "link/linkmessages.h"
#include "link/uploadfile.h"
#include "link/uploadprotocol.h"
#include "model/programfile.h"
#include "model/validation.h"

#include <QCoreApplication>
#include <QDir>
#include <QSerialPort>

namespace tablovane::cli {

namespace {

constexpr char kUploadUsage[] = "upload PRG --port DEVICE [--language OFFSET] [--wake-timeout SECONDS]";
constexpr double kDefaultWakeTimeout = 30;

int runUpload(const QStringList &argList)
{
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    const bool parsed = parseArgs(argList,
                                  {QStringLiteral("port"), QStringLiteral("language"), QStringLiteral("wake-timeout")},
                                  &args, &error);
    bool timeoutOk = true;
    const double wakeTimeout = args.options.contains(QStringLiteral("wake-timeout"))
                                   ? args.options.value(QStringLiteral("wake-timeout")).toDouble(&timeoutOk)
                                   : kDefaultWakeTimeout;
    if (!parsed || args.positional.size() != 1 || args.options.value(QStringLiteral("port")).isEmpty()
        || !languageOption(args, &language) || !timeoutOk || wakeTimeout < 0 || wakeTimeout > 86400) {
        printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli %1").arg(QLatin1String(kUploadUsage)) : error);
        return kExitUsage;
    }
    const StringTable &strings = StringTable::builtIn();

    const QString path = args.positional.first();
    ProgramReadResult read;
    if (!readCheckedProgram(path, language, &read))
        return kExitFailure;

    const QString output = QDir(AppContext::findWritableDirectory(programDirectory())).filePath(QStringLiteral("output.prg"));
    const UploadFile file = prepareUploadFile(read.program, language, programDirectory(), output);
    if (file.status == UploadFile::Status::Unreadable) {
        printErr(strings.text(language, 260).arg(output));
        return kExitFailure;
    }
    if (file.status != UploadFile::Status::Ready) {
        printErr(file.message);
        return kExitFailure;
    }

    QSerialPort port;
    if (!openCaliperPort(port, args.options.value(QStringLiteral("port")))) {
        printErr(strings.text(language, 145));
        return kExitFailure;
    }
    UploadProtocol::Timing timing;
    timing.wakeTimeoutMs = static_cast<int>(wakeTimeout * 1000);
    UploadProtocol upload(&port, file.content, language, timing);
    int exitCode = kExitFailure;
    QObject::connect(&upload, &UploadProtocol::finished, [&](UploadProtocol::Outcome outcome) {
        const OutcomeMessage shown = uploadMessage(outcome, timing);
        if (!shown.text.isEmpty())
            (shown.success ? printOut : printErr)(shown.text.text(language));
        exitCode = shown.success ? kExitOk : kExitFailure;
        QCoreApplication::exit(exitCode);
    });
    upload.start();
    if (upload.state() != UploadProtocol::State::Finished)
        QCoreApplication::exec();
    port.close();
    return exitCode;
}

const Registration registration({"upload", kUploadUsage, runUpload});

} // namespace

} // namespace tablovane::cli
