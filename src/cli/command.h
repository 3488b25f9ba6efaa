// Subcommands of tablovane-cli register themselves here.
#pragma once

#include <QHash>
#include <QStringList>
#include <functional>

namespace tablovane {
struct ProgramReadResult;
}

namespace tablovane::cli {

// Exit codes shared by every subcommand.
inline constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;

struct Command
{
    const char *name;
    const char *usage; // one line, after "tablovane-cli "
    std::function<int(const QStringList &args)> run; // args after the command name
    // The command draws with widgets' graphics (charts): the tool then runs
    // as a widget application on the offscreen platform unless told otherwise.
    bool drawsCharts = false;
};

// Adds a command to the tool; used by a static Registration in each command's file.
struct Registration
{
    explicit Registration(Command command);
};

// Options parsing shared by the commands: "--name value" pairs and positional
// arguments. Returns false (and prints the usage) on an unknown option or a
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

// Messages to standard output and standard error, in UTF-8.
void printOut(const QString &text);
void printErr(const QString &text);

// Reads a program file as the Open command does and checks it as Save does.
// On failure prints the message and returns false.
bool readCheckedProgram(const QString &path, int languageOffset, ProgramReadResult *read);

// The program directory (word files, templates) for the tool: its own.
QString programDirectory();

} // namespace tablovane::cli
