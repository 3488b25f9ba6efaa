// tablovane-cli: the program's functions without windows, for scripts and tests.
#include "command.h"

#include "app/appcontext.h"
#include "i18n/stringtable.h"
#include "model/programfile.h"
#include "model/validation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <memory>

namespace tablovane::cli {

namespace {
std::map<QString, Command> &registry()
{
    static std::map<QString, Command> commands;
    return commands;
}
} // namespace

Registration::Registration(Command command)
{
    registry().emplace(QString::fromLatin1(command.name), std::move(command));
}

void printOut(const QString &text)
{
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

bool parseArgs(const QStringList &args, const QStringList &knownOptions, ParsedArgs *out, QString *error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (!knownOptions.contains(name)) {
                *error = QStringLiteral("unknown option %1").arg(a);
                return false;
            }
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("option %1 needs a value").arg(a);
                return false;
            }
            out->options.insert(name, args[++i]);
        } else {
            out->positional.append(a);
        }
    }
    return true;
}

bool languageOption(const ParsedArgs &args, int *offset)
{
    if (!args.options.contains(QStringLiteral("language"))) {
        *offset = kEnglishOffset;
        return true;
    }
    bool ok = false;
    const int value = args.options.value(QStringLiteral("language")).toInt(&ok);
    if (!ok || !isLanguageOffset(value))
        return false;
    *offset = value;
    return true;
}

bool readCheckedProgram(const QString &path, int languageOffset, ProgramReadResult *read)
{
    const StringTable &strings = StringTable::builtIn();
    *read = ReadProgramFile(path, languageOffset, strings.text(languageOffset, 204));
    if (read->status == ProgramReadResult::Status::CannotOpen) {
        printErr(strings.text(languageOffset, 260).arg(path));
        return false;
    }
    if (read->status == ProgramReadResult::Status::Partial) {
        printErr(strings.text(languageOffset, 261).arg(path).arg(read->stoppedAtLine));
        return false;
    }
    const ValidationResult valid = ValidateProgram(read->program, strings, languageOffset);
    if (!valid) {
        printErr(valid.message);
        return false;
    }
    return true;
}

QString programDirectory()
{
    return AppContext::findProgramDirectory(QCoreApplication::applicationDirPath());
}

} // namespace tablovane::cli

int main(int argc, char *argv[])
{
    using namespace tablovane::cli;
    const auto wanted = argc > 1 ? registry().find(QString::fromLocal8Bit(argv[1])) : registry().end();
    const bool drawsCharts = wanted != registry().end() && wanted->second.drawsCharts;
    if (drawsCharts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawsCharts ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The same user data folder as the desktop program.
    QCoreApplication::setOrganizationName(QStringLiteral("Kolvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tablovane"));
    QStringList args = QCoreApplication::arguments().mid(1);
    auto usage = [] {
        QString text = QStringLiteral("usage:");
        for (const auto &[name, command] : registry())
            text += QStringLiteral("\n  tablovane-cli %1").arg(QString::fromLatin1(command.usage));
        printErr(text);
        return kExitUsage;
    };
    if (args.isEmpty())
        return usage();
    const auto it = registry().find(args.first());
    if (it == registry().end())
        return usage();
    return it->second.run(args.mid(1));
}
