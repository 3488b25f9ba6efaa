// The stand estimate of tablovane-cli, shared by "stand TRANSFER..." and
// "archive stand ID...": the options are the same, only where the
// transfers come from differs.
#pragma once

#include "cli/command.h"
#include "core/stand/standestimate.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace tablovane::cli {

// Reads the transfers named by the positional arguments; on failure prints
// why and returns nothing.
using StandTransferLoader = std::function<std::optional<QList<StandTransfer>>(const QStringList &names, Language language)>;

// Reads and checks the options of the estimate from the parsed call, loads
// the transfers its positional arguments name and prints the summary, the
// plots or the workbook.
int runStandEstimate(Invocation &call, const StandTransferLoader &load);

// The options that say how the stand is estimated (the plot design, the
// stand area, the fields, the form factors, the confidence and the target
// error), taken by "stand" and by "gis --plots" alike.
const QList<OptionDecl> &standEstimateOptions();

// Why the estimate's options cannot be used: an option whose value is not
// accepted (with what it takes), or a reason of its own.
struct StandOptionsProblem
{
    const char *option = nullptr;
    QString accepted;
    QString reason;
    bool noDesign = false; // no plot design was given at all
};
using OptionIsSet = std::function<bool(const char *option)>;
using OptionValue = std::function<QString(const char *option)>;
std::optional<StandOptions> readStandOptions(const OptionIsSet &isSet, const OptionValue &value,
                                             StandOptionsProblem *problem);
// Whether any of standEstimateOptions() is given.
bool anyStandOptionSet(const OptionIsSet &isSet, const char **first);

// Reads transfer files for an estimate; on failure prints why and returns nothing.
std::optional<QList<StandTransfer>> readStandTransferFiles(const QStringList &paths, Language language);

// The transfers read as a stand and its estimate.
struct EstimatedStand
{
    QList<StandSource> sources;
    StandEstimate estimate;
};
// Reads the transfers as a stand and estimates it; prints on standard error
// the trees left out, the count line and the notes. On a failure, or when
// no tree could be used, prints why and returns nothing.
std::optional<EstimatedStand> estimateTransfers(const QList<StandTransfer> &transfers, const StandOptions &options,
                                                Language language);

} // namespace tablovane::cli
