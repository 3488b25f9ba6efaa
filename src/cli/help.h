// The help and usage texts of tablovane-cli, made from the commands'
// declarations: the overview, a group's and a command's help, usage lines.
#pragma once

#include <QString>

namespace tablovane::cli {

struct Command;

// "receive --port DEVICE ... [--language OFFSET]", built from the declaration.
QString usageLine(const Command &command);
// A command's --help.
QString commandHelp(const Command &command);
// The help of a group of commands ("archive"): its commands' usage lines
// and summaries.
QString groupHelp(const QString &group);
// tablovane-cli --help.
QString overview();
// Every command's usage line, for a line the tool cannot read at all.
QString shortUsage();

} // namespace tablovane::cli
