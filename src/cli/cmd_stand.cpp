// tablovane-cli stand: stems, basal area and volume per hectare of a stand
// measured on sample plots, with their sampling errors, as tab-separated
// text or a workbook.
#include "command.h"
#include "standcommand.h"

#include "archive/transferarchive.h"
#include "common/atomicfile.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "transfer/transferfile.h"

#include <QCommandLineParser>
#include <cmath>

namespace tablovane::cli {

namespace {

// The command's own options after those of the estimate.
const QList<OptionSpec> &standOutputOptions()
{
    static const QList<OptionSpec> options = {
        {"format", "tsv|xlsx", "tab-separated text (default) or a workbook"},
        {"output", "PATH", "the file to write (required with xlsx; default for tsv: standard output)"},
        {"plots", nullptr, "print one row per plot instead of the summary"},
        {"language", "OFFSET", "language of the messages (0, 1000 English, ... 9000)"},
    };
    return options;
}

QList<OptionSpec> standOptions()
{
    return standEstimateOptions() + standOutputOptions();
}

const char *const kDesignOptions[] = {"plot-area", "plot-radius", "plot-radius-field", "plot-area-field", "baf"};

bool positiveNumber(const QString &text, double *out)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value > 0) || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

} // namespace

std::optional<QList<StandTransfer>> readStandTransferFiles(const QStringList &paths, int language)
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

QString standOptionsUsage()
{
    return QStringLiteral("(--plot-area M2 | --plot-radius M | --plot-radius-field NAME | --plot-area-field NAME | "
                          "--baf BAF) [--stand-area HA] [--diameter FIELD] [--species FIELD] [--height FIELD] "
                          "[--form-factor F | --form-factors SPECIES=F,...] [--confidence 90|95|99] "
                          "[--target-error PCT] [--format tsv|xlsx] [--output PATH] [--plots] [--language OFFSET]");
}

const QList<OptionSpec> &standEstimateOptions()
{
    static const QList<OptionSpec> options = {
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

bool anyStandOptionSet(const OptionIsSet &isSet, const char **first)
{
    for (const OptionSpec &option : standEstimateOptions())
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
    int designs = 0;
    for (const char *design : kDesignOptions)
        designs += isSet(design) ? 1 : 0;
    if (designs != 1) {
        problem->noDesign = designs == 0;
        return refuse(QStringLiteral("give exactly one of --plot-area, --plot-radius, --plot-radius-field, "
                                     "--plot-area-field and --baf"));
    }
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
        if (options.plotField.trimmed().isEmpty())
            return wrong(radius ? "plot-radius-field" : "plot-area-field", QStringLiteral("a lot field's name"));
    }
    if (isSet("stand-area") && !positiveNumber(value("stand-area"), &options.standAreaHa))
        return wrong("stand-area", QStringLiteral("an area in hectares above 0"));
    options.diameterField = value("diameter");
    options.speciesField = value("species");
    options.heightField = value("height");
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
            const qsizetype equals = pair.lastIndexOf(u'=');
            double f = 0;
            if (equals <= 0 || !positiveNumber(pair.mid(equals + 1), &f))
                return wrong("form-factors", QStringLiteral("SPECIES=F pairs separated by commas, F above 0"));
            options.speciesFormFactors.insert(pair.left(equals).trimmed(), f);
        }
        if (options.speciesFormFactors.isEmpty())
            return wrong("form-factors", QStringLiteral("SPECIES=F pairs separated by commas, F above 0"));
    }
    const QString confidence = value("confidence");
    if (isSet("confidence")) {
        if (confidence != QLatin1String("90") && confidence != QLatin1String("95") && confidence != QLatin1String("99"))
            return wrong("confidence", QStringLiteral("90, 95 or 99"));
        options.confidencePct = confidence.toDouble();
    }
    if (isSet("target-error")) {
        if (!positiveNumber(value("target-error"), &options.targetErrorPct) || options.targetErrorPct >= 100)
            return wrong("target-error", QStringLiteral("a percentage above 0 and below 100"));
    }
    return options;
}

bool reportStandEstimate(const StandEstimate &estimate, int language)
{
    const StringTable &strings = StringTable::builtIn();
    for (const LeftOutTree &tree : estimate.leftOut)
        printErr(leftOutMessage(estimate, tree).text(language));
    printErr(strings.text(language, Msg::StandTreeCount)
                 .arg(estimate.plots.size())
                 .arg(estimate.trees.size())
                 .arg(estimate.leftOut.size()));
    if (estimate.trees.isEmpty()) {
        printErr(strings.text(language, Msg::StandNoUsableTree));
        return false;
    }
    for (const Message &note : estimate.notes)
        printErr(note.text(language));
    return true;
}

int runStandEstimate(const QStringList &args, const QString &usage, const StandTransferLoader &load)
{
    const QString name = usage.startsWith(QLatin1String("archive")) ? QStringLiteral("archive stand") : QStringLiteral("stand");
    const auto usageError = [&](const QString &reason) {
        printErr(QStringLiteral("usage: tablovane-cli %1\ntablovane-cli %2: %3\nTry 'tablovane-cli %2 --help'.")
                     .arg(usage, name, reason));
        return kExitUsage;
    };
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    for (const OptionSpec &option : standOptions()) {
        if (option.valueName)
            parser.addOption(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description),
                                                QLatin1String(option.valueName)));
        else
            parser.addOption(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description)));
    }
    if (!parser.parse(QStringList{QStringLiteral("tablovane-cli")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        return usageError(unknown.isEmpty() ? parser.errorText()
                                            : QStringLiteral("unknown option --%1").arg(unknown.first()));
    }
    if (parser.isSet(help)) {
        QString text = QStringLiteral("usage: tablovane-cli %1\n\nStems, basal area and volume per hectare of the "
                                      "stand measured on the plots of the transfers, with standard errors, "
                                      "confidence intervals and the plots needed for a target error.\n\nOptions:\n")
                           .arg(usage);
        for (const OptionSpec &option : standOptions())
            text += QStringLiteral("  --%1%2\n      %3\n")
                        .arg(QLatin1String(option.name),
                             option.valueName ? u' ' + QLatin1String(option.valueName) : QString(),
                             QLatin1String(option.description));
        text += QStringLiteral("  -h, --help\n      show this help and exit");
        printOut(text);
        return kExitOk;
    }
    const auto value = [&](const char *option) { return parser.value(QLatin1String(option)); };
    const auto isSet = [&](const char *option) { return parser.isSet(QLatin1String(option)); };
    const auto wrongValue = [&](const char *option, const QString &accepted) {
        return usageError(QStringLiteral("--%1: '%2' is not accepted; it takes %3")
                              .arg(QLatin1String(option), value(option), accepted));
    };

    int language = kEnglishOffset;
    if (isSet("language")) {
        bool ok = false;
        language = value("language").toInt(&ok);
        if (!ok || !isLanguageOffset(language))
            return wrongValue("language", QStringLiteral("0, 1000, 2000, ... 9000"));
    }
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        return usageError(QStringLiteral("expects at least one transfer"));

    StandOptionsProblem problem;
    const std::optional<StandOptions> read = readStandOptions(isSet, value, &problem);
    if (!read)
        return problem.option ? wrongValue(problem.option, problem.accepted) : usageError(problem.reason);
    const StandOptions &options = *read;
    const QString format = value("format").isEmpty() ? QStringLiteral("tsv") : value("format");
    if (format != QLatin1String("tsv") && format != QLatin1String("xlsx"))
        return wrongValue("format", QStringLiteral("tsv or xlsx"));
    const bool workbook = format == QLatin1String("xlsx");
    const QString output = value("output");
    if (workbook && output.isEmpty())
        return usageError(QStringLiteral("--format xlsx needs --output PATH"));
    if (workbook && isSet("plots"))
        return usageError(QStringLiteral("--plots is for tsv; the workbook has a sheet of plots"));

    const std::optional<QList<StandTransfer>> transfers = load(names, language);
    if (!transfers)
        return kExitFailure;
    const Result<QList<StandSource>> sources = loadStandSources(*transfers, language);
    if (!sources) {
        printErr(sources.failure().text(language));
        return kExitFailure;
    }
    const Result<StandEstimate> estimate = estimateStand(sources.value(), options);
    if (!estimate) {
        printErr(estimate.failure().text(language));
        return kExitFailure;
    }
    if (!reportStandEstimate(estimate.value(), language))
        return kExitFailure;

    if (workbook) {
        const Result<void> written = writeStandWorkbook(estimate.value(), output, language);
        if (!written) {
            printErr(written.failure().text(language));
            return kExitFailure;
        }
        return kExitOk;
    }
    QString text = isSet("plots") ? standPlotsText(estimate.value()) : standSummaryText(estimate.value());
    if (!output.isEmpty()) {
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

std::optional<QList<StandTransfer>> readArchivedTransfers(TransferArchive &archive, const QStringList &ids)
{
    QList<StandTransfer> transfers;
    for (const QString &text : ids) {
        const std::optional<QByteArray> bytes = archive.rawBytes(text.toLongLong());
        if (!bytes) {
            printErr(archive.lastError());
            return std::nullopt;
        }
        transfers.append({text, *bytes});
    }
    return transfers;
}

int runStand(const QStringList &args)
{
    return runStandEstimate(args, QStringLiteral("stand TRANSFER... ") + standOptionsUsage(), readStandTransferFiles);
}

} // namespace

int runArchiveStandEstimate(TransferArchive &archive, const QStringList &args)
{
    const QString usage = QStringLiteral("archive [--database URL] stand ID... ") + standOptionsUsage();
    // Every argument that is neither an option nor an option's value is an id.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg.startsWith(u'-')) {
            const bool takesValue = !arg.contains(u'=') && arg != QLatin1String("--plots")
                                    && arg != QLatin1String("--help") && arg != QLatin1String("-h");
            i += takesValue ? 1 : 0;
            continue;
        }
        bool ok = false;
        if (arg.toLongLong(&ok) <= 0 || !ok) {
            printErr(QStringLiteral("usage: tablovane-cli %1\ntablovane-cli archive stand: '%2' is not a transfer id")
                         .arg(usage, arg));
            return kExitUsage;
        }
    }
    return runStandEstimate(args, usage, [&archive](const QStringList &ids, int) {
        return readArchivedTransfers(archive, ids);
    });
}

namespace {

const Registration registration(SelfParsedCommand{
    "stand",
    "stand TRANSFER... (--plot-area M2 | --plot-radius M | --plot-radius-field NAME | --plot-area-field NAME | "
    "--baf BAF) [--stand-area HA] [--diameter FIELD] [--species FIELD] [--height FIELD] [--form-factor F | "
    "--form-factors SPECIES=F,...] [--confidence 90|95|99] [--target-error PCT] [--format tsv|xlsx] "
    "[--output PATH] [--plots] [--language OFFSET]",
    runStand});

} // namespace

} // namespace tablovane::cli
