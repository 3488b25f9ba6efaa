// tablovane-cli: the program's functions without windows, for scripts and tests.
#include "command.h"

#include "app/appcontext.h"
#include "app/applicationtitle.h"
#include "app/version.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "model/programfile.h"
#include "model/validation.h"
#include "transfer/transferfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif
#include <algorithm>
#include <map>
#include <memory>

namespace tablovane::cli {

namespace {

std::map<QString, Command> &registry()
{
    static std::map<QString, Command> commands;
    return commands;
}

QString optionText(const OptionSpec &option)
{
    QString text = QStringLiteral("--") + QLatin1String(option.name);
    if (option.valueName)
        text += u' ' + QLatin1String(option.valueName);
    return text;
}

// Lines of "  left  description", the descriptions in one column and
// wrapped at 79 characters.
QString table(const QList<std::pair<QString, QString>> &rows)
{
    qsizetype width = 0;
    for (const auto &[left, text] : rows)
        width = std::max(width, left.size());
    width = std::min<qsizetype>(width, 28);
    QString out;
    for (const auto &[left, text] : rows) {
        QString line = QStringLiteral("  ") + left;
        const qsizetype indent = 2 + width + 2;
        if (line.size() + 2 > indent) {
            out += line + u'\n';
            line = QString(indent, u' ');
        } else {
            line = line.leftJustified(indent);
        }
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
            if (line.size() + word.size() + 1 > 79 && line.size() > indent) {
                out += line.trimmed().isEmpty() ? QString() : line + u'\n';
                line = QString(indent, u' ');
            }
            if (line.size() > indent)
                line += u' ';
            line += word;
        }
        out += line + u'\n';
    }
    return out;
}

// A paragraph wrapped at 79 characters.
QString wrapped(const QString &paragraph)
{
    QString out;
    QString line;
    for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > 79) {
            out += line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line + u'\n';
}

QString commandHelp(const Command &command)
{
    QString text = QStringLiteral("usage: tablovane-cli %1\n\n").arg(usageLine(command))
                   + wrapped(QLatin1String(command.summary));
    if (!command.arguments.isEmpty()) {
        QList<std::pair<QString, QString>> rows;
        for (const ArgumentSpec &argument : command.arguments)
            rows.append({QLatin1String(argument.name), QLatin1String(argument.description)});
        text += QStringLiteral("\nArguments:\n") + table(rows);
    }
    QList<std::pair<QString, QString>> rows;
    for (const OptionSpec &option : command.options)
        rows.append({optionText(option), QLatin1String(option.description)
                                             + (option.required ? QStringLiteral(" (required)") : QString())});
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("show this help and exit")});
    text += QStringLiteral("\nOptions:\n") + table(rows);
    return text;
}

QString overview()
{
    QString text = QStringLiteral("usage: tablovane-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
                                  "       tablovane-cli COMMAND --help\n"
                                  "       tablovane-cli --help | --version\n\n")
                   + QStringLiteral("The functions of %1 without windows.\n\nCommands:\n").arg(applicationTitle());
    QList<std::pair<QString, QString>> rows;
    for (const auto &[name, command] : registry())
        rows.append({name, QLatin1String(command.summary)});
    text += table(rows);
    text += QStringLiteral("\nExit codes: 0 success, 1 failure, 2 wrong arguments.\n");
    return text;
}

QString shortUsage()
{
    QString text = QStringLiteral("usage:");
    for (const auto &[name, command] : registry())
        text += QStringLiteral("\n  tablovane-cli %1").arg(usageLine(command));
    text += QStringLiteral("\n  tablovane-cli COMMAND --help | --help | --version");
    return text;
}

int runCommand(const Command &command, const QStringList &args)
{
    if (command.runArguments) {
        if (args.value(0) == QLatin1String("--help") || args.value(0) == QLatin1String("-h")) {
            printOut(QStringLiteral("usage: tablovane-cli %1").arg(usageLine(command)));
            return kExitOk;
        }
        return command.runArguments(args);
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    for (const OptionSpec &option : command.options) {
        if (option.valueName)
            parser.addOption(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description),
                                                QLatin1String(option.valueName)));
        else
            parser.addOption(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description)));
    }
    Invocation call(command, parser, kEnglishOffset);
    const bool parsed = parser.parse(QStringList{QStringLiteral("tablovane-cli")} + args);
    // Asked for help, the user gets it whatever else the line holds.
    if (parser.isSet(help)) {
        printOut(commandHelp(command).chopped(1));
        return kExitOk;
    }
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        return call.usageError(unknown.isEmpty()
                                   ? parser.errorText()
                                   : QStringLiteral("unknown option %1%2")
                                         .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                              unknown.first()));
    }
    const QStringList positional = parser.positionalArguments();
    const bool countFits = command.repeatsLastArgument && !command.arguments.isEmpty()
                               ? positional.size() >= command.arguments.size()
                               : positional.size() == command.arguments.size();
    if (!countFits) {
        QStringList names;
        for (const ArgumentSpec &argument : command.arguments)
            names.append(QLatin1String(argument.name));
        return call.usageError(names.isEmpty()
                                   ? QStringLiteral("unexpected argument %1").arg(positional.first())
                                   : QStringLiteral("expects %1, got %2 argument(s)")
                                         .arg(names.join(QStringLiteral(" ")))
                                         .arg(positional.size()));
    }
    int language = kEnglishOffset;
    for (const OptionSpec &option : command.options) {
        const QString name = QLatin1String(option.name);
        if (option.required && (!parser.isSet(name) || parser.value(name).isEmpty()))
            return call.usageError(QStringLiteral("%1 is required").arg(optionText(option)));
        if (name == QLatin1String(kLanguageOption.name) && parser.isSet(name)) {
            bool ok = false;
            language = parser.value(name).toInt(&ok);
            if (!ok || !isLanguageOffset(language))
                return call.wrongValue(option.name, QStringLiteral("0, 1000, 2000, ... 9000"));
        }
    }
    Invocation checked(command, parser, language);
    return command.run(checked);
}

} // namespace

Registration::Registration(Command command)
{
    registry().emplace(QString::fromLatin1(command.name), std::move(command));
}

Registration::Registration(SelfParsedCommand command)
{
    Command entry{command.name, command.usage, {}, {}, {}};
    entry.usage = command.usage;
    entry.runArguments = std::move(command.run);
    registry().emplace(QString::fromLatin1(command.name), std::move(entry));
}

bool parseArgs(const QStringList &args, const QStringList &knownOptions, ParsedArgs *out, QString *error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            QString name = a.mid(2);
            QString value;
            const qsizetype equals = name.indexOf(u'=');
            const bool inline_ = equals >= 0;
            if (inline_) {
                value = name.mid(equals + 1);
                name.truncate(equals);
            }
            if (!knownOptions.contains(name)) {
                *error = QStringLiteral("unknown option --%1").arg(name);
                return false;
            }
            if (!inline_) {
                if (i + 1 >= args.size()) {
                    *error = QStringLiteral("option %1 needs a value").arg(a);
                    return false;
                }
                value = args[++i];
            }
            out->options.insert(name, value);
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

QString usageLine(const Command &command)
{
    if (command.usage)
        return QLatin1String(command.usage);
    QStringList parts{QLatin1String(command.name)};
    for (const ArgumentSpec &argument : command.arguments)
        parts.append(QLatin1String(argument.name));
    for (const OptionSpec &option : command.options)
        parts.append(option.required ? optionText(option) : u'[' + optionText(option) + u']');
    return parts.join(u' ');
}

Invocation::Invocation(const Command &command, const QCommandLineParser &parser, int language)
    : m_command(command), m_parser(parser), m_language(language)
{
}

QString Invocation::argument(int index) const
{
    return m_parser.positionalArguments().value(index);
}

QStringList Invocation::arguments() const
{
    return m_parser.positionalArguments();
}

bool Invocation::isSet(const char *option) const
{
    return m_parser.isSet(QLatin1String(option));
}

QString Invocation::value(const char *option, const QString &fallback) const
{
    return isSet(option) ? m_parser.value(QLatin1String(option)) : fallback;
}

bool Invocation::number(const char *option, double min, double max, double fallback, double *out) const
{
    if (!isSet(option)) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    const double value = m_parser.value(QLatin1String(option)).trimmed().toDouble(&ok);
    if (!ok || !(value >= min && value <= max)) {
        wrongValue(option, QStringLiteral("a number from %1 to %2").arg(min).arg(max));
        return false;
    }
    *out = value;
    return true;
}

int Invocation::wrongValue(const char *option, const QString &accepted) const
{
    return usageError(QStringLiteral("--%1: '%2' is not accepted; it takes %3")
                          .arg(QLatin1String(option), m_parser.value(QLatin1String(option)), accepted));
}

int Invocation::usageError(const QString &reason) const
{
    printErr(QStringLiteral("usage: tablovane-cli %1\ntablovane-cli %2: %3\nTry 'tablovane-cli %2 --help'.")
                 .arg(usageLine(m_command), QLatin1String(m_command.name), reason));
    return kExitUsage;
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

void printProgress(const QString &text)
{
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

bool readCheckedProgram(const QString &path, int languageOffset, ProgramReadResult *read)
{
    const StringTable &strings = StringTable::builtIn();
    *read = ReadProgramFile(path, languageOffset, strings.text(languageOffset, Msg::Gps));
    if (!read->ok()) {
        printErr(read->failure().text(languageOffset));
        return false;
    }
    const ValidationResult valid = ValidateProgram(read->program, strings, languageOffset);
    if (!valid) {
        printErr(valid.message);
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
    const auto wanted = argc > 1 ? registry().find(QString::fromLocal8Bit(argv[1])) : registry().end();
    const bool drawsCharts = wanted != registry().end() && wanted->second.drawsCharts;
    if (drawsCharts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawsCharts ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The same user data folder as the desktop program.
    QCoreApplication::setOrganizationName(QStringLiteral("Kolvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tablovane"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tablovane::kVersionText));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        printErr(shortUsage());
        return kExitUsage;
    }
    const QString first = args.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        if (first == QLatin1String("help") && args.size() > 1) {
            const auto it = registry().find(args[1]);
            if (it != registry().end()) {
                printOut(commandHelp(it->second).chopped(1));
                return kExitOk;
            }
        }
        printOut(overview().chopped(1));
        return kExitOk;
    }
    if (first == QLatin1String("--version")) {
        printOut(QStringLiteral("tablovane-cli %1").arg(QCoreApplication::applicationVersion()));
        return kExitOk;
    }
    const auto it = registry().find(first);
    if (it == registry().end()) {
        printErr(shortUsage());
        printErr(first.startsWith(u'-') ? QStringLiteral("tablovane-cli: unknown option %1").arg(first)
                                        : QStringLiteral("tablovane-cli: unknown command %1").arg(first));
        return kExitUsage;
    }
    return runCommand(it->second, args.mid(1));
}
