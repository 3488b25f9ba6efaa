// tablovane-cli stand: stems, basal area and volume per hectare of a stand
// measured on sample plots, with their sampling errors, as tab-separated
// text or a workbook.
#include "cli/archivecommand.h"
#include "cli/command.h"
#include "cli/standcommand.h"

#include "core/archive/transferarchive.h"
#include "core/common/atomicfile.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/transferfile.h"

#include <cmath>

namespace tablovane::cli {

namespace {

// The command's own options after those of the estimate.
const QList<OptionDecl> &standOutputOptions()
{
    // The list is built once, on the first call, and returned by reference. It goes after the
    // estimate's options in standOptions.
    static const QList<OptionDecl> options = {
        {"format", "tsv|xlsx", "tab-separated text (default) or a workbook"},
        {"output", "PATH", "the file to write (required with xlsx; default for tsv: standard output)"},
        {"plots", nullptr, "print one row per plot instead of the summary"},
        kLanguageOption,
    };
    return options;
}

QList<OptionDecl> standOptions()
{
    return standEstimateOptions() + standOutputOptions();
}

// The five mutually exclusive plot designs. readStandOptions needs exactly one of them, and
// runArchiveStand uses their presence to choose between its two meanings.
const char *const kDesignOptions[] = {"plot-area", "plot-radius", "plot-radius-field", "plot-area-field", "baf"};

bool positiveNumber(const QString &text, double *out)
{
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 2.5 " gives 2.5.
    const double value = text.trimmed().toDouble(&ok);
    // !(value > 0) also refuses NaN, and isfinite refuses a text that parses to infinity. "0",
    // "-3" and "abc" all fail, and *out is left untouched when they do.
    if (!ok || !(value > 0) || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

} // namespace

// The paths are read in order, and each transfer is named by its path. The first unreadable file
// is printed and ends the whole read with nullopt, so no partial list is returned. An empty path
// list gives an empty list.
std::optional<QList<StandTransfer>> readStandTransferFiles(const QStringList &paths, Language language)
{
    QList<StandTransfer> transfers;
    for (const QString &path : paths) {
        Result<QByteArray> read = readTransferFile(path);
        if (!read) {
            printErr(read.failure().text(language));
            return std::nullopt;
        }
        transfers.append({path, std::move(read).value()});
    }
    return transfers;
}

const QList<OptionDecl> &standEstimateOptions()
{
    static const QList<OptionDecl> options = {
        {"plot-area", "M2", "fixed-area plots of this area in square metres"},
        {"plot-radius", "M", "fixed-area plots of this radius in metres"},
        {"plot-radius-field", "NAME", "the lot field that holds each plot's radius in metres"},
        {"plot-area-field", "NAME", "the lot field that holds each plot's area in square metres"},
        {"baf", "BAF", "angle-count plots with this basal area factor in m2/ha"},
        {"stand-area", "HA", "the stand's area in hectares: totals and the finite population correction"},
        {"diameter", "FIELD", "the diameter field in millimetres (default: the first DIA or MDIA field)"},
        {"species", "FIELD", "the species field (default: the first field with a value list)"},
        {"height", "FIELD", "the height field in metres (default: none)"},
        {"form-factor", "F", "the form factor of every species"},
        {"form-factors", "SPECIES=F,...", "form factors per species"},
        {"confidence", "PCT", "the confidence level: 90, 95 (default) or 99"},
        {"target-error", "PCT", "the relative error the plots needed are counted for (default 10)"},
    };
    return options;
}

// The design options are included, because they are part of standEstimateOptions. first may be
// null when only the yes/no answer is wanted.
bool anyStandOptionSet(const OptionIsSet &isSet, const char **first)
{
    for (const OptionDecl &option : standEstimateOptions())
        if (isSet(option.name)) {
            if (first)
                *first = option.name;
            return true;
        }
    return false;
}

std::optional<StandOptions> readStandOptions(const OptionIsSet &isSet, const OptionValue &value,
                                             StandOptionsProblem *problem)
{
    // wrong fills option and accepted. refuse fills only reason. The callers tell the two apart by
    // whether problem.option is set.
    const auto wrong = [&](const char *option, const QString &accepted) -> std::optional<StandOptions> {
        problem->option = option;
        problem->accepted = accepted;
        return std::nullopt;
    };
    const auto refuse = [&](const QString &reason) -> std::optional<StandOptions> {
        problem->reason = reason;
        return std::nullopt;
    };
    StandOptions options;
    // Zero designs sets noDesign, which runPlotsLayer uses for its prefix. Two or more give the
    // same reason with noDesign false.
    int designs = 0;
    for (const char *design : kDesignOptions)
        designs += isSet(design) ? 1 : 0;
    if (designs != 1) {
        problem->noDesign = designs == 0;
        return refuse(QStringLiteral("give exactly one of --plot-area, --plot-radius, --plot-radius-field, "
                                     "--plot-area-field and --baf"));
    }
    // Exactly one design is set by now, so only one branch applies. The final else covers the two
    // field designs.
    if (isSet("plot-area")) {
        options.design = PlotDesign::FixedArea;
        if (!positiveNumber(value("plot-area"), &options.plotAreaM2))
            return wrong("plot-area", QStringLiteral("an area in square metres above 0"));
    } else if (isSet("plot-radius")) {
        options.design = PlotDesign::FixedRadius;
        if (!positiveNumber(value("plot-radius"), &options.plotRadiusM))
            return wrong("plot-radius", QStringLiteral("a radius in metres above 0"));
    } else if (isSet("baf")) {
        options.design = PlotDesign::AngleCount;
        if (!positiveNumber(value("baf"), &options.baf))
            return wrong("baf", QStringLiteral("a basal area factor in m2/ha above 0"));
    } else {
        const bool radius = isSet("plot-radius-field");
        options.design = radius ? PlotDesign::RadiusField : PlotDesign::AreaField;
        options.plotField = value(radius ? "plot-radius-field" : "plot-area-field");
        // A name made only of spaces is refused. A name that passes is stored untrimmed.
        if (options.plotField.trimmed().isEmpty())
            return wrong(radius ? "plot-radius-field" : "plot-area-field", QStringLiteral("a lot field's name"));
    }
    if (isSet("stand-area") && !positiveNumber(value("stand-area"), &options.standAreaHa))
        return wrong("stand-area", QStringLiteral("an area in hectares above 0"));
    // The field names are copied as given, with no check here.
    options.diameterField = value("diameter");
    options.speciesField = value("species");
    options.heightField = value("height");
    // Both form-factor options together are refused before either one is parsed.
    if (isSet("form-factor") && isSet("form-factors"))
        return refuse(QStringLiteral("give --form-factor or --form-factors, not both"));
    if (isSet("form-factor")) {
        double f = 0;
        if (!positiveNumber(value("form-factor"), &f))
            return wrong("form-factor", QStringLiteral("a number above 0"));
        options.formFactor = f;
    }
    if (isSet("form-factors")) {
        for (const QString &pair : value("form-factors").split(u',', Qt::SkipEmptyParts)) {
            // A pair splits at its last '='. "Pine=0.45" maps "Pine" to 0.45, and "a=b=0.4" gives
            // the key "a=b". "=0.5" has '=' at 0 and is refused, as is a pair with no '=' (index
            // -1). The species name is trimmed, and so is the number through positiveNumber.
            const qsizetype equals = pair.lastIndexOf(u'=');
            double f = 0;
            if (equals <= 0 || !positiveNumber(pair.mid(equals + 1), &f))
                return wrong("form-factors", QStringLiteral("SPECIES=F pairs separated by commas, F above 0"));
            options.speciesFormFactors.insert(pair.left(equals).trimmed(), f);
        }
        // A value made only of commas, such as ",,", yields no pair and is refused.
        if (options.speciesFormFactors.isEmpty())
            return wrong("form-factors", QStringLiteral("SPECIES=F pairs separated by commas, F above 0"));
    }
    const QString confidence = value("confidence");
    if (isSet("confidence")) {
        // Only the exact texts are accepted, so "95.0" or " 95" is refused.
        if (confidence != QLatin1String("90") && confidence != QLatin1String("95") && confidence != QLatin1String("99"))
            return wrong("confidence", QStringLiteral("90, 95 or 99"));
        options.confidencePct = confidence.toDouble();
    }
    if (isSet("target-error")) {
        // The range is open at both ends: 100 and 0 are refused, 99.9 passes.
        if (!positiveNumber(value("target-error"), &options.targetErrorPct) || options.targetErrorPct >= 100)
            return wrong("target-error", QStringLiteral("a percentage above 0 and below 100"));
    }
    return options;
}

std::optional<EstimatedStand> estimateTransfers(const QList<StandTransfer> &transfers, const StandOptions &options,
                                                Language language)
{
    Result<QList<StandSource>> sources = loadStandSources(transfers, language);
    if (!sources) {
        printErr(sources.failure().text(language));
        return std::nullopt;
    }
    Result<StandEstimate> estimate = estimateStand(sources.value(), options);
    if (!estimate) {
        printErr(estimate.failure().text(language));
        return std::nullopt;
    }
    const StringTable &strings = StringTable::builtIn();
    // Every left-out tree and the count line are printed even when no tree is usable. The notes
    // follow only when the estimate goes on.
    for (const LeftOutTree &tree : estimate->leftOut)
        printErr(leftOutMessage(estimate.value(), tree).text(language));
    printErr(strings.text(language, Msg::StandTreeCount)
                 .arg(estimate->plots.size())
                 .arg(estimate->trees.size())
                 .arg(estimate->leftOut.size()));
    if (estimate->trees.isEmpty()) {
        printErr(strings.text(language, Msg::StandNoUsableTree));
        return std::nullopt;
    }
    for (const Message &note : estimate->notes)
        printErr(note.text(language));
    return EstimatedStand{std::move(sources).value(), std::move(estimate).value()};
}

// Shared by "stand" and "archive stand". load is the only part that differs: it fetches the
// transfers from files or from the archive. All option checks come before load, so a bad option
// never reaches a file or the archive.
int runStandEstimate(Invocation &call, const StandTransferLoader &load)
{
    const auto value = [&](const char *option) { return call.value(option); };
    const auto isSet = [&](const char *option) { return call.isSet(option); };
    const auto wrongValue = [&](const char *option, const QString &accepted) {
        return call.wrongValue(option, accepted);
    };
    const auto usageError = [&](const QString &reason) { return call.usageError(reason); };
    const Language language = call.language();
    const QStringList names = call.arguments();

    StandOptionsProblem problem;
    const std::optional<StandOptions> read = readStandOptions(isSet, value, &problem);
    if (!read)
        return problem.option ? wrongValue(problem.option, problem.accepted) : usageError(problem.reason);
    const StandOptions &options = *read;
    // An empty --format value means tsv.
    const QString format = value("format").isEmpty() ? QStringLiteral("tsv") : value("format");
    if (format != QLatin1String("tsv") && format != QLatin1String("xlsx"))
        return wrongValue("format", QStringLiteral("tsv or xlsx"));
    const bool workbook = format == QLatin1String("xlsx");
    const QString output = value("output");
    if (workbook && output.isEmpty())
        return usageError(QStringLiteral("--format xlsx needs --output PATH"));
    // The workbook already holds a sheet of plots, so --plots is refused with xlsx.
    if (workbook && isSet("plots"))
        return usageError(QStringLiteral("--plots is for tsv; the workbook has a sheet of plots"));

    const std::optional<QList<StandTransfer>> transfers = load(names, language);
    if (!transfers)
        return kExitFailure;
    const std::optional<EstimatedStand> stand = estimateTransfers(*transfers, options, language);
    if (!stand)
        return kExitFailure;
    const StandEstimate &estimate = stand->estimate;

    if (workbook) {
        const Result<void> written = writeStandWorkbook(estimate, output, language);
        if (!written) {
            printErr(written.failure().text(language));
            return kExitFailure;
        }
        return kExitOk;
    }
    QString text = isSet("plots") ? standPlotsText(estimate) : standSummaryText(estimate);
    if (!output.isEmpty()) {
        // A named output file is saved through saveFileAtomically. Otherwise the text goes to
        // standard output.
        const SaveOutcome saved = saveFileAtomically(output, text.toUtf8());
        if (!saved) {
            printErr(fileSaveFailure(output, saved.error).text(language));
            return kExitFailure;
        }
        return kExitOk;
    }
    text.chop(1); // printOut ends the line
    printOut(text);
    return kExitOk;
}

namespace {

// The ids are not checked here. runArchiveStand has already accepted each one as a whole number
// above 0. Each transfer is named by its id text.
std::optional<QList<StandTransfer>> readArchivedTransfers(TransferArchive &archive, const QStringList &ids,
                                                          Language language)
{
    QList<StandTransfer> transfers;
    for (const QString &text : ids) {
        const std::optional<QByteArray> bytes = archive.rawBytes(text.toLongLong());
        if (!bytes) {
            printErr(archive.lastFailure().text(language));
            return std::nullopt;
        }
        transfers.append({text, *bytes});
    }
    return transfers;
}

int runStand(Invocation &call)
{
    // Transfers come from the files named on the command line.
    return runStandEstimate(call, readStandTransferFiles);
}

// "archive stand ID TEXT" names a transfer's stand, as it always has;
// with a plot design the ids are the transfers of the estimate.
int runArchiveStand(Invocation &call)
{
    const QStringList ids = call.arguments();
    bool design = false;
    // Any one of the five design options turns on the estimate meaning.
    for (const char *option : kDesignOptions)
        design = design || call.isSet(option);
    bool firstIsId = false;
    const qint64 first = ids.first().toLongLong(&firstIsId);
    // Exactly two arguments and no design mean setting a stand name. "archive stand 12 North" sets
    // transfer 12's stand to "North". Any other count without a design falls through to the
    // estimate, where readStandOptions refuses the missing design after the archive is opened.
    if (!design && ids.size() == 2) {
        if (!firstIsId || first <= 0)
            return call.usageError(
                QStringLiteral("ID: '%1' is not a transfer id (a whole number above 0)").arg(ids.first()));
        const QString stand = ids[1];
        // Setting a name needs write access. The estimate below only reads.
        return withArchive(call, Access::Write, [&](TransferArchive &archive) {
            if (!archive.setStand(first, stand)) {
                printErr(archive.lastFailure().text(call.language()));
                return kExitFailure;
            }
            return kExitOk;
        });
    }
    // Every id is checked before the archive is opened.
    for (const QString &id : ids) {
        bool ok = false;
        // This refuses a non-number (ok false) and 0 or any negative number.
        if (id.toLongLong(&ok) <= 0 || !ok)
            return call.usageError(QStringLiteral("'%1' is not a transfer id").arg(id));
    }
    // The loader captures the archive by reference, so the transfers are read while withArchive
    // still holds it open.
    return withArchive(call, Access::Read, [&](TransferArchive &archive) {
        return runStandEstimate(call, [&archive](const QStringList &names, Language language) {
            return readArchivedTransfers(archive, names, language);
        });
    });
}

// The usage lines show the plot designs as the one choice they are.
constexpr char kStandUsage[] =
    "stand TRANSFER... (--plot-area M2 | --plot-radius M | --plot-radius-field NAME | --plot-area-field NAME | "
    "--baf BAF) [--stand-area HA] [--diameter FIELD] [--species FIELD] [--height FIELD] [--form-factor F | "
    "--form-factors SPECIES=F,...] [--confidence 90|95|99] [--target-error PCT] [--format tsv|xlsx] "
    "[--output PATH] [--plots] [--language OFFSET]";
// The same as the stand usage, with TRANSFER replaced by ID and --database added.
constexpr char kArchiveStandUsage[] =
    "archive stand ID... (--plot-area M2 | --plot-radius M | --plot-radius-field NAME | --plot-area-field NAME | "
    "--baf BAF) [--stand-area HA] [--diameter FIELD] [--species FIELD] [--height FIELD] [--form-factor F | "
    "--form-factors SPECIES=F,...] [--confidence 90|95|99] [--target-error PCT] [--format tsv|xlsx] "
    "[--output PATH] [--plots] [--database URL] [--language OFFSET]";

Command standCommand()
{
    Command command{"stand",
                    "Stems, basal area and volume per hectare of the stand measured on the plots of the transfers, "
                    "with standard errors, confidence intervals and the plots needed for a target error. Give "
                    "exactly one plot design: --plot-area, --plot-radius, --plot-radius-field, --plot-area-field "
                    "or --baf.",
                    {{"TRANSFER...", "the received transfers, taken together as one stand", ArgumentKind::Text,
                      true}},
                    standOptions(),
                    runStand};
    command.usage = kStandUsage;
    return command;
}

Command archiveStandCommand()
{
    Command command{"archive stand",
                    "The stand estimate of archived transfers taken together (the options are those of the stand "
                    "command); 'archive stand ID TEXT' without a plot design sets transfer ID's stand name "
                    "instead.",
                    {{"ID...", "the archived transfers' numbers (or ID TEXT: a transfer and its stand name)",
                      ArgumentKind::Text, true}},
                    standOptions() + QList<OptionDecl>{kDatabaseOption},
                    runArchiveStand};
    command.usage = kArchiveStandUsage;
    return command;
}

// Both commands are registered when this file's statics are initialised.
const Registration registration(standCommand());
const Registration archiveRegistration(archiveStandCommand());

} // namespace

} // namespace tablovane::cli
