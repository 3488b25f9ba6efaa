// tablovane-cli: the program's functions without windows, for scripts and tests.
#include "cli/command.h"

#include "core/app/appcontext.h"
#include "core/app/version.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/model/programfile.h"
#include "core/model/validation.h"
#include "core/transfer/transferfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif
#include <memory>

namespace tablovane::cli {

void printOut(const QString &text)
{
    // Each message gets its own line end and a flush, so lines sent to standard output and
    // standard error appear in the order they were written.
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printErr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void printProgress(const QString &text)
{
    // The carriage return comes first so that the text overwrites the previous progress line on a
    // terminal.
    std::fputc('\r', stderr);
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

bool standardErrorIsTerminal()
{
#ifdef Q_OS_WIN
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(::fileno(stderr)) != 0;
#endif
}

bool readCheckedProgram(const QString &path, Language language, ProgramReadResult *read)
{
    const StringTable &strings = StringTable::builtIn();
    *read = ReadProgramFile(path, language, strings.text(language, Msg::Gps));
    if (!read->ok()) {
        printErr(read->failure().text(language));
        return false;
    }
    const ValidationResult valid = ValidateProgram(read->program);
    if (!valid) {
        printErr(valid.failure.text(language));
        return false;
    }
    return true;
}

std::optional<QByteArray> transferArgument(const Invocation &call)
{
    Result<QByteArray> read = readTransferFile(call.argument(0));
    if (!read) {
        printErr(read.failure().text(call.language()));
        return std::nullopt;
    }
    return std::move(read).value();
}

QString programDirectory()
{
    return AppContext::findProgramDirectory(QCoreApplication::applicationDirPath());
}

} // namespace tablovane::cli

int main(int argc, char *argv[])
{
    using namespace tablovane::cli;
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    // The command is looked up from the raw arguments before any application exists, because the
    // kind of application depends on it.
    const Command *wanted = commandNamed(words);
    const bool drawsCharts = wanted && wanted->drawsCharts;
    // The offscreen platform is set only when the user has not chosen one. It must be set before
    // QApplication is constructed, since the platform is picked at construction.
    if (drawsCharts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawsCharts ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The same user data folder as the desktop program.
    QCoreApplication::setOrganizationName(QStringLiteral("Kolvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tablovane"));
    // runCommandLine prints this version for --version, so it is set before that call.
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tablovane::kVersionText));
    // The program name is dropped, as runCommandLine expects.
    return runCommandLine(QCoreApplication::arguments().mid(1));
}
