// tablovane-cli upload: load a program file into the caliper as the upload
// window does (validation, output.prg, wake-up, frames, checksum, "**").
#include "cli/command.h"

#include "core/app/appcontext.h"
#include "core/i18n/stringtable.h"
#include "core/link/caliperport.h"
#include "core/link/linkmessages.h"
#include "core/link/uploadfile.h"
#include "core/link/uploadprotocol.h"
#include "core/model/programfile.h"
#include "core/model/validation.h"

#include <QCoreApplication>
#include <QDir>
#include <QSerialPort>

namespace tablovane::cli {

namespace {

constexpr double kDefaultWakeTimeout = 30;

int runUpload(Invocation &call)
{
    const Language language = call.language();
    double wakeTimeout = kDefaultWakeTimeout;
    // The value must lie between 0 and 86400 seconds. When call.number returns false, the exit is
    // a usage exit with no message added here.
    if (!call.number("wake-timeout", 0, 86400, kDefaultWakeTimeout, &wakeTimeout))
        return kExitUsage;

    const QString path = call.argument(0);
    ProgramReadResult read;
    if (!readCheckedProgram(path, language, &read))
        return kExitFailure;

    // output.prg goes into the writable directory that AppContext finds for programDirectory(). It
    // is then prepared from the checked program.
    const QString output = QDir(AppContext::findWritableDirectory(programDirectory())).filePath(QStringLiteral("output.prg"));
    const UploadFile file = prepareUploadFile(read.program, language, programDirectory(), output);
    // Any status other than Ready ends the command before the serial port is opened.
    if (file.status != UploadFile::Status::Ready) {
        printErr(file.failure.text(language));
        return kExitFailure;
    }

    QSerialPort port;
    if (!openCaliperPort(port, call.value("port"))) {
        printErr(portOpenFailureText(port, call.value("port"), language));
        return kExitFailure;
    }
    UploadProtocol::Timing timing;
    // Seconds become milliseconds, so 30 gives 30000. Per the option's help, 0 waits forever.
    timing.wakeTimeoutMs = static_cast<int>(wakeTimeout * 1000);
    UploadProtocol upload(&port, file.content, language, timing);
    // The exit code stays 1 unless the finished handler runs and reports success.
    int exitCode = kExitFailure;
    QObject::connect(&upload, &UploadProtocol::finished, [&](UploadProtocol::Outcome outcome) {
        const OutcomeMessage shown =
            uploadMessage(outcome, timing, upload.ackAnswer(), caliperLoadWord(programDirectory(), language));
        if (!shown.text.isEmpty())
            (shown.success ? printOut : printErr)(shown.text.text(language));
        exitCode = shown.success ? kExitOk : kExitFailure;
        QCoreApplication::exit(exitCode);
    });
    upload.start();
    // If the upload already finished inside start(), the event loop is skipped.
    // QCoreApplication::exit does nothing when no loop is running, so a later exec() would not
    // return.
    if (upload.state() != UploadProtocol::State::Finished)
        QCoreApplication::exec();
    port.close();
    return exitCode;
}

const Registration registration(
    {"upload",
     "Checks a program as Send does, writes output.prg and loads it into the caliper; prints \"Program is "
     "loaded\" (exit 0) or why it was not (exit 1).",
     {{"PRG", "the program file (.prg)"}},
     {{"port", "DEVICE", "the caliper's serial device, for example /dev/ttyUSB0", Required},
      kLanguageOption,
      {"wake-timeout", "SECONDS", "the longest wait for the caliper's first answer (default 30; 0 waits forever)"}},
     runUpload});

} // namespace

} // namespace tablovane::cli
