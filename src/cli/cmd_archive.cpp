// tablovane-cli archive: the transfer archive from the command line: list,
// import, export, show, note, delete and restore, and the check; each a
// command of the group "archive" (archive stand is with the stand command).
#include "cli/archivecommand.h"
#include "cli/command.h"

#include "core/archive/archiveimport.h"
#include "core/archive/transferarchive.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/transferoutput.h"

#include <QDir>
#include <QLocale>

namespace tablovane::cli {

namespace {

// A text in one cell of a line: tabs and line ends would split it.
QString cell(QString text)
{
    // The text is taken by value, so only the copy is changed. For example, a note "a<TAB>b"
    // becomes "a b" and no longer splits the line into an extra column.
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace

// The location defaults to the SQLite file at the default local path, and --database replaces it.
// The value that body returns becomes the command's exit code.
int withArchive(const Invocation &call, Access access, const std::function<int(TransferArchive &)> &body)
{
    ArchiveLocation location = ArchiveLocation::sqlite(ArchiveLocation::defaultLocalPath());
    if (call.isSet("database")) {
        QString error;
        const std::optional<ArchiveLocation> parsed = ArchiveLocation::fromUrl(call.value("database"), &error);
        // A URL that cannot be parsed stops the command before anything is opened.
        if (!parsed)
            return call.usageError(QStringLiteral("--database: %1").arg(error));
        location = *parsed;
    }
    // The check reads the file as it is, however damaged; every other
    // command needs a sound archive.
    TransferArchive archive(call.language());
    // Check access opens with Purpose::Check, and Read and Write both use Purpose::Use.
    if (!archive.open(location,
                      access == Access::Check ? TransferArchive::Purpose::Check : TransferArchive::Purpose::Use)) {
        // When the archive cannot be opened, the failure text in the chosen language goes to
        // standard error and body never runs.
        printErr(archive.lastFailure().text(call.language()));
        return kExitFailure;
    }
    // Reading works on an archive that cannot be written; the user learns why
    // a change would not.
    if (archive.isReadOnly() && access == Access::Read)
        printErr(archive.readOnlyReason().text(call.language()));
    // For Write access on a read-only archive nothing is printed here, and body runs all the same.
    return body(archive);
}

namespace {

// The --format value is checked before the archive is opened, so a wrong value is reported without
// touching the database.
int runList(Invocation &call)
{
    const QString format = call.value("format");
    if (!format.isEmpty() && format != QLatin1String("tsv"))
        return call.wrongValue("format", QStringLiteral("tsv (without it: lines for reading)"));
    const bool tsv = format == QLatin1String("tsv");
    return withArchive(call, Access::Read, [&](TransferArchive &archive) {
        // The rows are sorted by id in ascending order, so the oldest numbers come first.
        TransferArchive::ListQuery query;
        query.descending = false;
        query.sortColumn = TransferArchive::Column::Id;
        const QList<ArchivedTransfer> rows = archive.list(query);
        // An empty result counts as an error only when the archive reports a failure. An empty
        // archive prints nothing, or only the header line with tsv.
        if (rows.isEmpty() && !archive.lastFailure().isEmpty()) {
            printErr(archive.lastFailure().text(call.language()));
            return kExitFailure;
        }
        // The header has 11 columns and matches the tsv rows, which include sha256. The readable
        // form has no header and no hash column.
        if (tsv)
            printOut(QStringLiteral("id\treceived\tsource\tprogram\tbatches\tlots\ttrees\tcomplete\tsha256\tstand\tnote"));
        for (const ArchivedTransfer &t : rows) {
            QStringList fields;
            // In tsv the received time is UTC in ISO form and complete is 1 or 0. In the readable
            // form the time is local and complete is a word.
            fields << QString::number(t.id)
                   << (tsv ? t.receivedUtc.toString(Qt::ISODate)
                           : t.receivedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                   << cell(t.source) << cell(t.summary.program) << QString::number(t.summary.batches)
                   << QString::number(t.summary.lots) << QString::number(t.summary.trees)
                   << (tsv ? QString::number(t.complete ? 1 : 0)
                           : (t.complete ? QStringLiteral("complete") : QStringLiteral("incomplete")));
            // The hash is added only in tsv, which keeps the readable line shorter than the tsv
            // line by that one column.
            if (tsv)
                fields << t.sha256;
            fields << cell(t.stand) << cell(t.note);
            printOut(fields.join(u'\t'));
        }
        return kExitOk;
    });
}

// Each file is imported on its own, and a failed file does not stop the ones after it. The exit
// code is 1 if any file failed; duplicates count as kept.
int runImport(Invocation &call)
{
    const QStringList files = call.arguments();
    const Language language = call.language();
    return withArchive(call, Access::Write, [&](TransferArchive &archive) {
        bool allKept = true;
        for (const QString &file : files) {
            const ArchiveStoreResult stored = importTransferFile(archive, file);
            switch (stored.status) {
            case ArchiveStoreResult::Status::Stored:
                // A newly stored file prints its new id, a tab, and the file name.
                printOut(QStringLiteral("%1\t%2").arg(stored.id).arg(file));
                break;
            case ArchiveStoreResult::Status::Duplicate:
                // A duplicate prints "restored N" when the earlier copy was brought back, and
                // "duplicate of N" otherwise, followed by the id and the file name.
                printOut(QStringLiteral("%1 %2\t%3")
                             .arg(stored.restored ? QStringLiteral("restored") : QStringLiteral("duplicate of"))
                             .arg(stored.id)
                             .arg(file));
                break;
            case ArchiveStoreResult::Status::Failed:
                printErr(stored.failure.text(language));
                allKept = false;
                break;
            }
        }
        return allKept ? kExitOk : kExitFailure;
    });
}

// The format is looked up before the archive is opened, so an unknown --format is rejected early.
int runExport(Invocation &call)
{
    const OutputKind *kind = outputKindNamed(call.value("format"));
    if (!kind)
        return call.wrongValue("format", QStringLiteral("txt, csv, xlsx or raw"));
    const qint64 id = call.argument(0).toLongLong();
    const Language language = call.language();
    return withArchive(call, Access::Read, [&](TransferArchive &archive) {
        // The stored raw bytes are read back, and nullopt means the archive could not return them.
        const std::optional<QByteArray> bytes = archive.rawBytes(id);
        if (!bytes) {
            printErr(archive.lastFailure().text(call.language()));
            return kExitFailure;
        }
        // The same routine as convert: the same bytes for the same transfer.
        const Result<void> written = storeOutput(*bytes, kind->storingType, call.value("output"), language,
                                                 QLocale::system().dateFormat(QLocale::ShortFormat));
        if (!written) {
            printErr(written.failure().text(language));
            return kExitFailure;
        }
        return kExitOk;
    });
}

// Prints one "name<TAB>value" line per fact. Each value goes through cell, so every line keeps
// exactly two columns.
int showTransfer(TransferArchive &archive, qint64 id, Language language)
{
    const std::optional<ArchivedTransfer> t = archive.transfer(id);
    if (!t) {
        printErr(archive.lastFailure().text(language));
        return kExitFailure;
    }
    auto line = [](const char *name, const QString &value) {
        printOut(QStringLiteral("%1\t%2").arg(QLatin1String(name), cell(value)));
    };
    line("id", QString::number(t->id));
    line("received", t->receivedUtc.toString(Qt::ISODate));
    // The received time is shown both in UTC and converted to local time.
    line("received (local)", t->receivedUtc.toLocalTime().toString(Qt::ISODate));
    line("source", t->source);
    line("complete", t->complete ? QStringLiteral("yes") : QStringLiteral("no"));
    line("bytes", QString::number(t->size));
    line("sha256", t->sha256);
    line("version", t->summary.versionLine);
    line("program", t->summary.program);
    line("batches", QString::number(t->summary.batches));
    line("lots", QString::number(t->summary.lots));
    line("trees", QString::number(t->summary.trees));
    line("fields", t->summary.fieldNames.join(QStringLiteral(", ")));
    line("first date", t->summary.firstDate.toString(Qt::ISODate));
    line("last date", t->summary.lastDate.toString(Qt::ISODate));
    // When the transfer could not be laid out, this line shows the failure text instead of "yes".
    line("laid out", t->summary.laidOut ? QStringLiteral("yes") : t->summary.failure.text(language));
    line("stand", t->stand);
    line("note", t->note);
    line("deleted", t->deleted ? QStringLiteral("yes") : QStringLiteral("no"));
    // This line appears only for transfers still waiting to be sent; otherwise it is left out.
    if (t->notYetSent)
        line("not yet sent", QStringLiteral("yes"));
    return kExitOk;
}

// The id comes from the first argument; the archive is opened read-only for the display.
int runShow(Invocation &call)
{
    const qint64 id = call.argument(0).toLongLong();
    return withArchive(call, Access::Read, [&](TransferArchive &archive) { return showTransfer(archive, id, call.language()); });
}

// The commands that change one transfer: note, delete, restore.
int changeTransfer(Invocation &call, const std::function<bool(TransferArchive &, qint64)> &change)
{
    // Shared by note, delete and restore. The id is argument 0 and the archive is opened for
    // writing.
    const qint64 id = call.argument(0).toLongLong();
    return withArchive(call, Access::Write, [&](TransferArchive &archive) {
        // A change that returns false is reported with the archive's own failure text and exit
        // code 1.
        if (!change(archive, id)) {
            printErr(archive.lastFailure().text(call.language()));
            return kExitFailure;
        }
        return kExitOk;
    });
}

// The note text is the second argument, after the id.
int runNote(Invocation &call)
{
    const QString text = call.argument(1);
    return changeTransfer(call, [&](TransferArchive &archive, qint64 id) { return archive.setNote(id, text); });
}

// Deleting only sets the mark, so restore can clear it again with the same call.
int runDelete(Invocation &call)
{
    return changeTransfer(call, [](TransferArchive &archive, qint64 id) { return archive.setDeleted(id, true); });
}

int runRestore(Invocation &call)
{
    return changeTransfer(call, [](TransferArchive &archive, qint64 id) { return archive.setDeleted(id, false); });
}

// Check access opens even a damaged file. Every fault found goes to standard error before the
// verdict.
int runCheck(Invocation &call)
{
    const Language language = call.language();
    return withArchive(call, Access::Check, [&](TransferArchive &archive) {
        const ArchiveCheckResult checked = archive.check();
        for (const Failure &fault : checked.faults)
            printErr(fault.text(language));
        if (!checked.ok)
            return kExitFailure;
        // The success line goes to standard output only when ok is set. It names the archive's
        // display name and the number of transfers checked.
        printOut(StringTable::builtIn()
                     .text(language, Msg::CheckPassed)
                     .arg(archive.location().displayName())
                     .arg(checked.transfers));
        return kExitOk;
    });
}

// This argument is shared by export, show, note, delete and restore.
const ArgumentDecl kIdArgument{"ID", "the archived transfer's number (archive list shows them)", ArgumentKind::Id};

// The group entry has no arguments, options or runner, and its text points to 'archive --help' for
// the subcommands.
const Registration archiveGroup({"archive",
                                 "The transfer archive: list, import, export, show, note, stand, delete, restore "
                                 "and check ('archive --help' lists them).",
                                 {},
                                 {},
                                 {}});
// list takes the optional tsv format and the shared database and language options.
const Registration listRegistration({"archive list",
                                     "Lists the archived transfers, one line each (tab-separated with "
                                     "--format tsv).",
                                     {},
                                     {{"format", "tsv", "tab-separated with a header line"}, kDatabaseOption,
                                      kLanguageOption},
                                     runList});
const Registration importRegistration(
    {"archive import",
     "Stores transfer files in the archive, each up to its end mark, as a reception keeps it.",
     {{"FILE...", "the transfer files", ArgumentKind::Text, true}},
     {kDatabaseOption, kLanguageOption},
     runImport});
// Both --format and --output are required for export; the id comes from kIdArgument.
const Registration exportRegistration(
    {"archive export",
     "Writes an archived transfer as the text report, tab-separated text, workbook or its raw bytes.",
     {kIdArgument},
     {{"format", "txt|csv|xlsx|raw", "the kind of file", Required},
      {"output", "PATH", "the file to write", Required},
      kDatabaseOption,
      kLanguageOption},
     runExport});
const Registration showRegistration({"archive show",
                                     "Shows what the archive knows of a transfer.",
                                     {kIdArgument},
                                     {kDatabaseOption, kLanguageOption},
                                     runShow});
const Registration noteRegistration({"archive note",
                                     "Sets a transfer's note.",
                                     {kIdArgument, {"TEXT", "the note"}},
                                     {kDatabaseOption, kLanguageOption},
                                     runNote});
const Registration deleteRegistration({"archive delete",
                                       "Marks a transfer deleted (restore brings it back).",
                                       {kIdArgument},
                                       {kDatabaseOption, kLanguageOption},
                                       runDelete});
const Registration restoreRegistration({"archive restore",
                                        "Brings a deleted transfer back.",
                                        {kIdArgument},
                                        {kDatabaseOption, kLanguageOption},
                                        runRestore});
// check takes no arguments and accepts only the database and language options.
const Registration checkRegistration({"archive check",
                                      "Checks the whole archive: the database and every stored transfer's "
                                      "SHA-256; reads a damaged file as it is.",
                                      {},
                                      {kDatabaseOption, kLanguageOption},
                                      runCheck});

} // namespace

} // namespace tablovane::cli
