// The commands of tablovane-cli and what they share: how a command
// declares its arguments and options, how they are parsed (one parser,
// QCommandLineParser, for every command), and how messages are printed.
// The help texts are made in help.cpp.
//
// Adding a command
// ----------------
// Put it in its own file, cmd_<name>.cpp, and register it there:
//
//     namespace {
//     int runKeep(Invocation &call)
//     {
//         const QString transfer = call.argument(0);         // "TRANSFER"
//         const QString database = call.value("database");   // required, so never empty
//         double keep = 0;
//         if (!call.number("keep-days", 0, 3650, 30, &keep))  // prints the usage and why
//             return kExitUsage;
//         ... call.language() is the checked --language ...
//         return kExitOk;
//     }
//     const Registration registration({
//         "keep", "Stores a received transfer in the archive.",
//         {{"TRANSFER", "the received transfer"}},
//         {{"database", "FILE", "the archive database", Required},
//          {"keep-days", "DAYS", "how long entries are kept (default 30)"},
//          kLanguageOption},
//         runKeep});
//     }
//
// A command of a group is named with the group's word first ("archive
// list"); the group's word alone then prints the group's help, and an option
// may come before the subcommand's word ("archive --database URL list").
//
// Positional arguments are required, in the order declared; the last one
// may take several values (ArgumentDecl::repeated). An argument of the kind
// Id must be a whole number above 0. Options are written "--name value" or
// "--name=value"; an option without a value name is a switch
// (call.isSet()). Every command gets -h/--help (its help on standard
// output, exit 0). Every argument is checked before run() is called: a
// missing argument or required option, an unknown option, a wrong id or a
// wrong --language prints the usage line and the reason on standard error
// and exits with kExitUsage; run() reports wrong values of its own options
// the same way (Invocation::wrongValue, usageError). Messages in the user's
// language come from the string table; usage and help texts are in
// English, as the usage lines have always been.
#pragma once

#include "core/i18n/language.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace tablovane {
class ProgramReadResult;
}

namespace tablovane::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;

inline constexpr bool Required = true;
// For Command::drawsCharts.
inline constexpr bool DrawsCharts = true;

// What a positional argument must be; checked before the command runs.
enum class ArgumentKind {
    Text,
    Id, // a whole number above 0 (an archived transfer)
};

struct ArgumentDecl
{
    const char *name;        // as shown in the usage line: "PRG"
    const char *description; // one line of help
    ArgumentKind kind = ArgumentKind::Text;
    bool repeated = false; // the last argument: one or more values ("ID...")
};

struct OptionDecl
{
    const char *name;      // "port" for --port
    const char *valueName; // "DEVICE"; nullptr for a switch
    const char *description;
    bool required = false;
};

// --language OFFSET, the language of the messages (default English).
inline constexpr OptionDecl kLanguageOption{"language", "OFFSET",
                                        "language of the messages: 0 (Finnish), 1000 (English, the default), "
                                        "2000 (Spanish), 3000 (German), 4000 (Czech), 5000 (Russian), "
                                        "6000 (French), 7000 (Latvian), 8000 (Portuguese) or 9000 (Polish)"};

class Invocation;

struct Command
{
    const char *name;    // "convert", or "archive list" for a command of a group
    const char *summary; // one sentence, shown by --help
    QList<ArgumentDecl> arguments;
    QList<OptionDecl> options;
    std::function<int(Invocation &call)> run;
    // The command draws with widgets' graphics (charts): the tool then runs
    // as a widget application on the offscreen platform unless told otherwise.
    bool drawsCharts = false;
    // The usage line, where the one made from the declaration would not show
    // which options go together (after "tablovane-cli ").
    const char *usage = nullptr;
};

// Adds a command to the tool; used by a static Registration in each command's file.
struct Registration
{
    explicit Registration(Command command);
};

// Every registered command by its name ("archive list" for a group's).
const std::map<QString, Command> &registeredCommands();

// Runs the command named by the first word(s) of `args` (the tool's
// arguments without the program name): parses and checks every argument,
// then calls its run(). Prints the help or the usage where asked or wrong.
int runCommandLine(const QStringList &args);

// The command `args` names, for choosing the kind of application before
// the arguments are parsed; nullptr when there is none.
const Command *commandNamed(const QStringList &args);

// One run of a command: its parsed arguments and options.
class Invocation
{
public:
    Invocation(const Command &command, const QCommandLineParser &parser, Language language);

    const Command &command() const { return m_command; }
    // The positional argument `index` (0-based, as declared).
    QString argument(int index) const;
    // Every positional argument, in order (the repeated last one included).
    QStringList arguments() const;
    bool isSet(const char *option) const;
    // The option's value; `fallback` when it was not given.
    QString value(const char *option, const QString &fallback = QString()) const;
    // The language of --language (English when not given).
    Language language() const { return m_language; }

    // A number option between `min` and `max`; `fallback` when not given.
    // On a wrong value prints why and returns false (exit with kExitUsage).
    bool number(const char *option, double min, double max, double fallback, double *out) const;
    // Prints the usage line and "--option: 'value' ..., it accepts `accepted`"
    // on standard error; returns kExitUsage.
    int wrongValue(const char *option, const QString &accepted) const;
    // Prints the usage line and `reason`; returns kExitUsage.
    int usageError(const QString &reason) const;

private:
    const Command &m_command;
    const QCommandLineParser &m_parser;
    Language m_language;
};

// Messages to standard output and standard error, in UTF-8.
void printOut(const QString &text);
void printErr(const QString &text);
// A progress line on standard error that the next one overwrites (carriage
// return, no line end); for terminals only.
void printProgress(const QString &text);
bool standardErrorIsTerminal();

// Reads a program file as the Open command does and checks it as Save does.
// On failure prints the message and returns false.
bool readCheckedProgram(const QString &path, Language language, ProgramReadResult *read);

// The transfer file named by the first argument, cut as a reception keeps
// it. On failure prints the message and returns nothing.
std::optional<QByteArray> transferArgument(const Invocation &call);

// The program directory (word files, templates) for the tool: its own.
QString programDirectory();

} // namespace tablovane::cli
