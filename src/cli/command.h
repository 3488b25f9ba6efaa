// The commands of tablovane-cli and what they share: how a command
// declares its arguments and options, how they are parsed (QCommandLineParser),
// and how help, wrong values and messages are printed.
//
// Adding a command
// ----------------
// Put it in its own file, cmd_<name>.cpp, and register it there:
//
//     namespace {
//     int runArchive(Invocation &call)
//     {
//         const QString transfer = call.argument(0);         // "TRANSFER"
//         const QString database = call.value("database");   // required, so never empty
//         double keep = 0;
//         if (!call.number("keep-days", 0, 3650, 30, &keep))  // prints the usage and why
//             return kExitUsage;
//         ... call.language() is the checked --language offset ...
//         return kExitOk;
//     }
//     const Registration registration({
//         "archive", "Stores a received transfer in the archive.",
//         {{"TRANSFER", "the received transfer"}},
//         {{"database", "FILE", "the archive database", Required},
//          {"keep-days", "DAYS", "how long entries are kept (default 30)"},
//          kLanguageOption},
//         runArchive});
//     }
//
// Positional arguments are all required, in the order declared. Options are
// written "--name value" or "--name=value"; an option without a value name
// is a switch (call.isSet()). Every command gets -h/--help (its help on
// standard output, exit 0); a missing argument or required option, an
// unknown option or a wrong value prints the usage line and the reason on
// standard error and exits with kExitUsage, before run() is called for the
// first two. A declared kLanguageOption is checked before run() as well.
// Messages in the user's language come from the string table; usage and
// help texts are in English, as the usage lines have always been.
#pragma once

#include <QByteArray>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tablovane {
class ProgramReadResult;
}

namespace tablovane::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;

inline constexpr bool Required = true;

struct ArgumentSpec
{
    const char *name;        // as shown in the usage line: "PRG"
    const char *description; // one line of help
};

struct OptionSpec
{
    const char *name;      // "port" for --port
    const char *valueName; // "DEVICE"; nullptr for a switch
    const char *description;
    bool required = false;
};

// --language OFFSET, the language of the messages (default English).
inline constexpr OptionSpec kLanguageOption{"language", "OFFSET",
                                        "language of the messages: 0 (Finnish), 1000 (English, the default), "
                                        "2000 (Spanish), 3000 (German), 4000 (Czech), 5000 (Russian), "
                                        "6000 (French), 7000 (Latvian), 8000 (Portuguese) or 9000 (Polish)"};

class Invocation;

struct Command
{
    const char *name;
    const char *summary; // one sentence, shown by --help
    QList<ArgumentSpec> arguments;
    QList<OptionSpec> options;
    std::function<int(Invocation &call)> run;
    // The command draws with widgets' graphics (charts): the tool then runs
    // as a widget application on the offscreen platform unless told otherwise.
    bool drawsCharts = false;
    // The last positional argument may be given more than once
    // ("TRANSFER..."); the others stay required, in their order.
    bool repeatsLastArgument = false;
    // Set for a command that reads its own arguments (see SelfParsedCommand).
    const char *usage = nullptr;
    std::function<int(const QStringList &args)> runArguments = {};
};

// A command with subcommands of its own that reads its arguments itself
// (with parseArgs below); --help prints its usage line. New commands declare
// their options with Command instead.
struct SelfParsedCommand
{
    const char *name;
    const char *usage; // one line, after "tablovane-cli "
    std::function<int(const QStringList &args)> run; // args after the command name
};

// Adds a command to the tool; used by a static Registration in each command's file.
struct Registration
{
    explicit Registration(Command command);
    explicit Registration(SelfParsedCommand command);
};

// For self-parsed commands: "--name value" pairs and positional arguments.
// Returns false (with the reason in `error`) on an unknown option or a
// missing value.
struct ParsedArgs
{
    QStringList positional;
    QHash<QString, QString> options;
};
bool parseArgs(const QStringList &args, const QStringList &knownOptions, ParsedArgs *out, QString *error);
// The language offset from --language (default English); false when it is
// not one of the ten offsets.
bool languageOption(const ParsedArgs &args, int *offset);

// One run of a command: its parsed arguments and options.
class Invocation
{
public:
    Invocation(const Command &command, const QCommandLineParser &parser, int language);

    const Command &command() const { return m_command; }
    // The positional argument `index` (0-based, as declared).
    QString argument(int index) const;
    // Every positional argument, the repeated last one included.
    QStringList arguments() const;
    bool isSet(const char *option) const;
    // The option's value; `fallback` when it was not given.
    QString value(const char *option, const QString &fallback = QString()) const;
    // The --language offset (English when not given).
    int language() const { return m_language; }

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
    int m_language;
};

// "receive --port DEVICE ... [--language OFFSET]", built from the declaration.
QString usageLine(const Command &command);

// Messages to standard output and standard error, in UTF-8.
void printOut(const QString &text);
void printErr(const QString &text);
// A progress line on standard error that the next one overwrites (carriage
// return, no line end); for terminals only.
void printProgress(const QString &text);
bool standardErrorIsTerminal();

// Reads a program file as the Open command does and checks it as Save does.
// On failure prints the message and returns false.
bool readCheckedProgram(const QString &path, int languageOffset, ProgramReadResult *read);

// The transfer file named by the first argument, cut as a reception keeps
// it. On failure prints the message and returns nothing.
std::optional<QByteArray> transferArgument(const Invocation &call);

// The program directory (word files, templates) for the tool: its own.
QString programDirectory();

} // namespace tablovane::cli
