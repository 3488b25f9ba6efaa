// The stand estimate of tablovane-cli, shared by "stand TRANSFER..." and
// "archive stand ID...": the options are the same, only where the
// transfers come from differs.
#pragma once

#include "command.h"

#include "stand/standestimate.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace tablovane::cli {

// Reads the transfers named by the positional arguments; on failure prints
// why and returns nothing.
using StandTransferLoader = std::function<std::optional<QList<StandTransfer>>(const QStringList &names, int language)>;

// Reads and checks the options of the estimate (those of standOptions())
// from the parsed call, loads the transfers its positional arguments name
// and prints the summary, the plots or the workbook.
int runStandEstimate(Invocation &call, const StandTransferLoader &load);

} // namespace tablovane::cli
