// The stand estimate of tablovane-cli, shared by "stand TRANSFER..." and
// "archive stand ID...": the options are the same, only where the
// transfers come from differs.
#pragma once

#include "stand/standestimate.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace tablovane {
class TransferArchive;
}

namespace tablovane::cli {

// Reads the transfers named by the positional arguments; on failure prints
// why and returns nothing.
using StandTransferLoader = std::function<std::optional<QList<StandTransfer>>(const QStringList &names, int language)>;

// `args` are the arguments after the command's name(s); `usage` is the
// usage line printed with a wrong argument.
int runStandEstimate(const QStringList &args, const QString &usage, const StandTransferLoader &load);

// "archive stand ID... OPTIONS" on the open archive; `args` follow "stand".
int runArchiveStandEstimate(TransferArchive &archive, const QStringList &args);

// The options of the estimate, after the transfers.
QString standOptionsUsage();

} // namespace tablovane::cli
