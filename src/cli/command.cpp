// The one parser of tablovane-cli: finds the command (and a group's
// subcommand) the arguments name, checks every argument against its
// declaration and runs it.
#include "cli/command.h"
#include "cli/help.h"

#include "core/i18n/stringtable.h"

#include <QCoreApplication>

namespace tablovane::cli {

namespace {

// Holds every command and group, keyed by name ("archive list" for a group's command). As a
// function-local static it is built on first use, so the static Registration objects in the
// command files can fill it whatever order those files are initialised in.
std::map<QString, Command> &registry()
{
    static std::map<QString, Command> commands;
    return commands;
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// A group is a registered entry with no run(); it only names the first word that its commands
// share.
bool isGroup(const QString &name)
{
    const auto it = registry().find(name);
    return it != registry().end() && !it->second.run;
}

// Whether "--name" takes a value in any command of `group`.
bool groupOptionTakesValue(const QString &group, QStringView name)
{
    // Only entries whose name starts with the group's word and a space are searched, so "archive"
    // matches "archive list" but not a command named "archived".
    const QString prefix = group + u' ';
    for (const auto &[commandName, command] : registry()) {
        if (!commandName.startsWith(prefix))
            continue;
        for (const OptionDecl &option : command.options)
            if (option.valueName && name == QLatin1String(option.name))
                return true;
    }
    return false;
}

// The position of a group's subcommand word in `args` (after the group's
// word), skipping options and their values; -1 when there is none.
qsizetype subcommandIndex(const QStringList &args)
{
    // Index 0 is the group's word, so the search starts at 1, and a bare "-" counts as a word. A
    // "--name" without "=" whose name takes a value in some command of the group also skips the
    // next argument. For example, "archive --database URL list" gives 3.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(u'-') || arg == QLatin1String("-"))
            return i;
        if (arg.startsWith(QLatin1String("--")) && !arg.contains(u'=')
            && groupOptionTakesValue(args.first(), QStringView(arg).sliced(2)))
            ++i;
    }
    return -1;
}

// True only when the whole text parses as an integer above 0: "12" passes, while "0", "-3" and
// "12a" fail.
bool isId(const QString &text)
{
    bool ok = false;
    return text.toLongLong(&ok) > 0 && ok;
}

// Prints the group's help, then the reason and a hint. The help loses its final line end because
// printErr adds one.
int groupUsageError(const QString &group, const QString &reason)
{
    printErr(groupHelp(group).chopped(1));
    printErr(QStringLiteral("tablovane-cli %1: %2\nTry 'tablovane-cli %1 --help'.").arg(group, reason));
    return kExitUsage;
}

// Parses `args` (the words after the command's name, or after the group's subcommand) against the
// command's declaration. It calls run() only when every check passes; each failed check returns
// kExitUsage through usageError.
int runCommand(const Command &command, const QStringList &args)
{
    QCommandLineParser parser;
    // Single-dash words such as "-database" are read as long options, and options may follow
    // positional arguments, so "keep T --database F" and "keep --database F T" parse alike.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    for (const OptionDecl &option : command.options) {
        if (option.valueName)
            parser.addOption(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description),
                                                QLatin1String(option.valueName)));
        else
            parser.addOption(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description)));
    }
    // This Invocation only prints usage errors found before --language is checked, so its messages
    // are in English.
    Invocation call(command, parser, Language::English);
    // QCommandLineParser expects the program name first, hence the prefix.
    const bool parsed = parser.parse(QStringList{QStringLiteral("tablovane-cli")} + args);
    // Asked for help, the user gets it whatever else the line holds.
    if (parser.isSet(help)) {
        printOut(commandHelp(command).chopped(1));
        return kExitOk;
    }
    // An unknown option is shown with one dash when its name is one letter and with two otherwise:
    // "x" gives "-x", "foo" gives "--foo".
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        return call.usageError(unknown.isEmpty()
                                   ? parser.errorText()
                                   : QStringLiteral("unknown option %1%2")
                                         .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                              unknown.first()));
    }
    const QStringList positional = parser.positionalArguments();
    // Only a last argument marked repeated lets the count exceed the declaration. In that case at
    // least as many values as declared arguments are needed; otherwise exactly as many.
    const bool repeated = !command.arguments.isEmpty() && command.arguments.last().repeated;
    if (repeated ? positional.size() < command.arguments.size() : positional.size() != command.arguments.size()) {
        QStringList names;
        for (const ArgumentDecl &argument : command.arguments)
            names.append(QLatin1String(argument.name));
        // For a lone repeated argument the message names it from its declaration: "ID..." loses
        // its last three characters and is lowered to "id".
        if (repeated && command.arguments.size() == 1)
            return call.usageError(QStringLiteral("expects at least one %1, got none")
                                       .arg(names.first().chopped(3).toLower()));
        // When no arguments are declared, the count check fails only on extra values, so
        // positional.first() exists here.
        return call.usageError(names.isEmpty()
                                   ? QStringLiteral("unexpected argument %1").arg(positional.first())
                                   : QStringLiteral("expects %1, got %2 argument(s)")
                                         .arg(names.join(QStringLiteral(" ")))
                                         .arg(positional.size()));
    }
    for (qsizetype i = 0; i < positional.size(); ++i) {
        // Values beyond the declared list belong to the repeated last argument, hence the clamp to
        // its index. When nothing is declared the loop never runs, because the count check then
        // allows no values.
        const ArgumentDecl &argument = command.arguments[qMin(i, command.arguments.size() - 1)];
        if (argument.kind == ArgumentKind::Id && !isId(positional[i]))
            return call.usageError(QStringLiteral("%1: '%2' is not a transfer id (a whole number above 0)")
                                       .arg(QLatin1String(argument.name), positional[i]));
    }
    Language language = Language::English;
    for (const OptionDecl &option : command.options) {
        const QString name = QLatin1String(option.name);
        // A required option given an empty value, such as "--database=", counts as not given.
        if (option.required && (!parser.isSet(name) || parser.value(name).isEmpty()))
            return call.usageError(QStringLiteral("--%1%2 is required")
                                       .arg(name, option.valueName ? u' ' + QLatin1String(option.valueName)
                                                                   : QString()));
        // The --language value must be a whole number that languageFromOffset accepts; otherwise
        // wrongValue lists the accepted offsets.
        if (name == QLatin1String(kLanguageOption.name) && parser.isSet(name)) {
            bool ok = false;
            const std::optional<Language> chosen = languageFromOffset(parser.value(name).toInt(&ok));
            if (!ok || !chosen)
                return call.wrongValue(option.name, QStringLiteral("0, 1000, 2000, ... 9000"));
            language = *chosen;
        }
    }
    // A second Invocation carries the checked language into run(). It refers to this function's
    // parser, so run() must not keep it after returning.
    Invocation checked(command, parser, language);
    return command.run(checked);
}

} // namespace

Registration::Registration(Command command)
{
    // std::map::emplace keeps the first entry stored under a name, so a second registration with
    // the same name is ignored.
    registry().emplace(QString::fromLatin1(command.name), std::move(command));
}

const std::map<QString, Command> &registeredCommands()
{
    return registry();
}

const Command *commandNamed(const QStringList &args)
{
    // Resolves names the way runCommandLine does, but prints nothing. For example,
    // ["archive","--database","URL","list"] gives "archive list". A group with no subcommand word,
    // an unknown name or an entry without run() gives nullptr.
    if (args.isEmpty())
        return nullptr;
    QString name = args.first();
    if (isGroup(name)) {
        const qsizetype at = subcommandIndex(args);
        if (at < 0)
            return nullptr;
        name += u' ' + args[at];
    }
    const auto it = registry().find(name);
    return it == registry().end() || !it->second.run ? nullptr : &it->second;
}

int runCommandLine(const QStringList &args)
{
    if (args.isEmpty()) {
        printErr(shortUsage());
        return kExitUsage;
    }
    const QString first = args.first();
    // "--help" and "-h" always give the overview. "help" followed by words looks up a group or
    // command, and an unknown name falls back to the overview; every case exits 0.
    if (isHelp(first) || first == QLatin1String("help")) {
        // "help COMMAND" and "help GROUP COMMAND" give that command's help.
        const QStringList named = first == QLatin1String("help") ? args.mid(1) : QStringList();
        if (!named.isEmpty()) {
            // A group's word alone gives the group's help; with more words, commandNamed looks for
            // the command they name.
            if (isGroup(named.first()) && named.size() == 1) {
                printOut(groupHelp(named.first()).chopped(1));
                return kExitOk;
            }
            if (const Command *command = commandNamed(named)) {
                printOut(commandHelp(*command).chopped(1));
                return kExitOk;
            }
        }
        printOut(overview().chopped(1));
        return kExitOk;
    }
    // Prints the version that main() sets on the application before calling this function.
    if (first == QLatin1String("--version")) {
        printOut(QStringLiteral("tablovane-cli %1").arg(QCoreApplication::applicationVersion()));
        return kExitOk;
    }
    const auto it = registry().find(first);
    if (it == registry().end()) {
        printErr(shortUsage());
        // An unknown first word that starts with '-' is reported as an option; anything else is
        // reported as a command.
        printErr(first.startsWith(u'-') ? QStringLiteral("tablovane-cli: unknown option %1").arg(first)
                                        : QStringLiteral("tablovane-cli: unknown command %1").arg(first));
        return kExitUsage;
    }
    if (it->second.run)
        return runCommand(it->second, args.mid(1));

    // A group: its subcommand's word may follow the group's options.
    const qsizetype at = subcommandIndex(args);
    if (at < 0) {
        // Without a subcommand word, an exact -h or --help anywhere after the group gives the
        // group's help; otherwise it is a usage error.
        if (std::any_of(args.begin() + 1, args.end(), isHelp)) {
            printOut(groupHelp(first).chopped(1));
            return kExitOk;
        }
        return groupUsageError(first, QStringLiteral("which command? none was given"));
    }
    const auto sub = registry().find(first + u' ' + args[at]);
    // An entry that is found but has no run() is itself a group, so it is refused like an unknown
    // word.
    if (sub == registry().end() || !sub->second.run)
        return groupUsageError(first, QStringLiteral("unknown command '%1'").arg(args[at]));
    QStringList rest = args.mid(1);
    // rest starts one word later than args, so the subcommand word at index `at` of args sits at
    // at - 1 here. For example, ["archive","--database","URL","list"] gives at = 3 and rest =
    // ["--database","URL"].
    rest.removeAt(at - 1);
    return runCommand(sub->second, rest);
}

Invocation::Invocation(const Command &command, const QCommandLineParser &parser, Language language)
    : m_command(command), m_parser(parser), m_language(language)
{
}

QString Invocation::argument(int index) const
{
    // QStringList::value returns an empty string for an index out of range, so an undeclared index
    // gives "".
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
    // The fallback is used only when the option is absent; a value given as empty stays empty.
    return isSet(option) ? m_parser.value(QLatin1String(option)) : fallback;
}

bool Invocation::number(const char *option, double min, double max, double fallback, double *out) const
{
    // An absent option is not an error: the fallback is stored and true is returned.
    if (!isSet(option)) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    const double value = m_parser.value(QLatin1String(option)).trimmed().toDouble(&ok);
    // The value is trimmed before parsing, and the negated range test also refuses NaN. For
    // example, with min 0 and max 3650, "40" stores 40, while "abc" or 4000 prints the usage and
    // returns false without touching *out.
    if (!ok || !(value >= min && value <= max)) {
        wrongValue(option, QStringLiteral("a number from %1 to %2").arg(min).arg(max));
        return false;
    }
    *out = value;
    return true;
}

int Invocation::wrongValue(const char *option, const QString &accepted) const
{
    // Quotes the option's value exactly as the parser holds it.
    return usageError(QStringLiteral("--%1: '%2' is not accepted; it takes %3")
                          .arg(QLatin1String(option), m_parser.value(QLatin1String(option)), accepted));
}

int Invocation::usageError(const QString &reason) const
{
    // Uses the command's usage line and full name, so a group's command reads "tablovane-cli
    // archive list: ...".
    printErr(QStringLiteral("usage: tablovane-cli %1\ntablovane-cli %2: %3\nTry 'tablovane-cli %2 --help'.")
                 .arg(usageLine(m_command), QLatin1String(m_command.name), reason));
    return kExitUsage;
}

} // namespace tablovane::cli
