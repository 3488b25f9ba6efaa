/*
 * Builds every help and usage text from the Command declarations in the registry, so a command's
 * help follows its declaration and has no text of its own. usageLine, commandHelp, groupHelp and
 * overview lay out rows of names and descriptions with table() and wrap summaries with wrapped(),
 * both at 79 columns. The texts that callers pass to printOut end with a line end, which those
 * callers chop; shortUsage ends without one. A group's commands are recognised by the first word
 * of their registered name.
 */
#include "cli/help.h"

#include "cli/command.h"

#include "core/app/applicationtitle.h"

#include <algorithm>

namespace tablovane::cli {

namespace {

QString optionText(const OptionDecl &option)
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
    // The description column starts two spaces after the widest left text, with the width capped
    // at 28. For example, lefts "ID" and "--database FILE" (15 characters) give an indent of 19.
    qsizetype width = 0;
    for (const auto &[left, text] : rows)
        width = std::max(width, left.size());
    width = std::min<qsizetype>(width, 28);
    QString out;
    for (const auto &[left, text] : rows) {
        QString line = QStringLiteral("  ") + left;
        const qsizetype indent = 2 + width + 2;
        // A left text too wide for the column goes on its own line, and its description starts on
        // the next line. For example, a 30-character left text against the capped width of 28
        // (indent 32) does this.
        if (line.size() + 2 > indent) {
            out += line + u'\n';
            line = QString(indent, u' ');
        } else {
            line = line.leftJustified(indent);
        }
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
            // A word that would pass column 79 starts a new indented line, unless the line holds
            // no description yet. A word longer than the room is therefore still placed.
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
        // Words are never split, so a word longer than 79 characters sits on its own line. An
        // empty paragraph gives just a line end.
        if (!line.isEmpty() && line.size() + 1 + word.size() > 79) {
            out += line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line + u'\n';
}

// The group a command belongs to ("archive" of "archive list"), or its name.
QString firstWord(const Command &command)
{
    return QString::fromLatin1(command.name).section(u' ', 0, 0);
}

} // namespace

QString usageLine(const Command &command)
{
    // A declared usage replaces the generated line. Otherwise the name, arguments and options
    // follow in declaration order, with optional options bracketed, e.g. "keep TRANSFER --database
    // FILE [--keep-days DAYS]".
    if (command.usage)
        return QLatin1String(command.usage);
    QStringList parts{QLatin1String(command.name)};
    for (const ArgumentDecl &argument : command.arguments)
        parts.append(QLatin1String(argument.name));
    for (const OptionDecl &option : command.options)
        parts.append(option.required ? optionText(option) : u'[' + optionText(option) + u']');
    return parts.join(u' ');
}

QString commandHelp(const Command &command)
{
    QString text = QStringLiteral("usage: tablovane-cli %1\n\n").arg(usageLine(command))
                   + wrapped(QLatin1String(command.summary));
    if (!command.arguments.isEmpty()) {
        QList<std::pair<QString, QString>> rows;
        for (const ArgumentDecl &argument : command.arguments)
            rows.append({QLatin1String(argument.name), QLatin1String(argument.description)});
        text += QStringLiteral("\nArguments:\n") + table(rows);
    }
    QList<std::pair<QString, QString>> rows;
    for (const OptionDecl &option : command.options)
        rows.append({optionText(option), QLatin1String(option.description)
                                             + (option.required ? QStringLiteral(" (required)") : QString())});
    // Every command's table gets -h/--help, because runCommand accepts it for every command.
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("show this help and exit")});
    text += QStringLiteral("\nOptions:\n") + table(rows);
    return text;
}

QString groupHelp(const QString &group)
{
    QString text = QStringLiteral("usage: tablovane-cli %1 COMMAND [ARGUMENTS] [OPTIONS]\n"
                                  "       tablovane-cli %1 COMMAND --help\n\nCommands:\n")
                       .arg(group);
    QList<std::pair<QString, QString>> rows;
    for (const auto &[name, command] : registeredCommands()) {
        // The group's own entry is skipped, and each row shows the words after the group's word:
        // "list" for "archive list".
        if (firstWord(command) == group && name != group)
            rows.append({name.section(u' ', 1), QLatin1String(command.summary)});
    }
    return text + table(rows);
}

QString overview()
{
    QString text = QStringLiteral("usage: tablovane-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
                                  "       tablovane-cli COMMAND --help\n"
                                  "       tablovane-cli --help | --version\n\n")
                   + QStringLiteral("The functions of %1 without windows.\n\nCommands:\n").arg(applicationTitle());
    // A group is listed by its own row (a command without a run()).
    QList<std::pair<QString, QString>> rows;
    for (const auto &[name, command] : registeredCommands()) {
        // A name equal to its first word is either a group or a command outside any group;
        // commands of groups are left to groupHelp.
        if (firstWord(command) == name)
            rows.append({name, QLatin1String(command.summary)});
    }
    text += table(rows);
    text += QStringLiteral("\nExit codes: 0 success, 1 failure, 2 wrong arguments.\n");
    return text;
}

QString shortUsage()
{
    QString text = QStringLiteral("usage:");
    for (const auto &[name, command] : registeredCommands()) {
        // Groups have no usage line of their own and are left out.
        if (command.run)
            text += QStringLiteral("\n  tablovane-cli %1").arg(usageLine(command));
    }
    text += QStringLiteral("\n  tablovane-cli COMMAND --help | --help | --version");
    return text;
}

} // namespace tablovane::cli
