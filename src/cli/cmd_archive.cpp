// tablovane-cli archive: the transfer archive from the command line: list,
// import, export, show, stand and note, delete and restore, and the check.
#include "command.h"
#include "standcommand.h"

#include "archive/archiveimport.h"
#include "archive/transferarchive.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "transfer/transferoutput.h"

#include <QDir>
#include <QLocale>

namespace tablovane::cli {

namespace {

constexpr char kArchiveUsage[] =
    "archive [--database URL] list [--format tsv] | import FILE... | export ID --format txt|csv|xlsx|raw "
    "--output PATH [--language OFFSET] | show ID | note ID TEXT | stand ID TEXT | delete ID | restore ID | check\n"
    "      URL: sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE (default: the local archive)";

int usage(const QString &error = QString())
{
    printErr(error.isEmpty() ? QStringLiteral("usage: tablovane-cli %1").arg(QLatin1String(kArchiveUsage)) : error);
    return kExitUsage;
}

// A text in one cell of a line: tabs and line ends would split it.
QString cell(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

bool parseId(const QString &text, qint64 *id)
{
    bool ok = false;
    *id = text.toLongLong(&ok);
    return ok && *id > 0;
}

int runList(TransferArchive &archive, const QStringList &argList)
{
    ParsedArgs args;
    QString error;
    if (!parseArgs(argList, {QStringLiteral("format")}, &args, &error) || !args.positional.isEmpty())
        return usage(error);
    const QString format = args.options.value(QStringLiteral("format"));
    if (!format.isEmpty() && format != QLatin1String("tsv"))
        return usage();
    const bool tsv = format == QLatin1String("tsv");
    TransferArchive::ListQuery query;
    query.descending = false;
    query.sortColumn = TransferArchive::Column::Id;
    const QList<ArchivedTransfer> rows = archive.list(query);
    if (rows.isEmpty() && !archive.lastError().isEmpty()) {
        printErr(archive.lastError());
        return kExitFailure;
    }
    if (tsv)
        printOut(QStringLiteral("id\treceived\tsource\tprogram\tbatches\tlots\ttrees\tcomplete\tsha256\tstand\tnote"));
    for (const ArchivedTransfer &t : rows) {
        QStringList fields;
        fields << QString::number(t.id)
               << (tsv ? t.receivedUtc.toString(Qt::ISODate)
                       : t.receivedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
               << cell(t.source) << cell(t.summary.program) << QString::number(t.summary.batches)
               << QString::number(t.summary.lots) << QString::number(t.summary.trees)
               << (tsv ? QString::number(t.complete ? 1 : 0)
                       : (t.complete ? QStringLiteral("complete") : QStringLiteral("incomplete")));
        if (tsv)
            fields << t.sha256;
        fields << cell(t.stand) << cell(t.note);
        printOut(fields.join(u'\t'));
    }
    return kExitOk;
}

int runImport(TransferArchive &archive, const QStringList &files, int language)
{
    if (files.isEmpty())
        return usage();
    bool allKept = true;
    for (const QString &file : files) {
        const ArchiveStoreResult stored = importTransferFile(archive, file, language);
        switch (stored.status) {
        case ArchiveStoreResult::Status::Stored:
            printOut(QStringLiteral("%1\t%2").arg(stored.id).arg(file));
            break;
        case ArchiveStoreResult::Status::Duplicate:
            printOut(QStringLiteral("%1 %2\t%3")
                         .arg(stored.restored ? QStringLiteral("restored") : QStringLiteral("duplicate of"))
                         .arg(stored.id)
                         .arg(file));
            break;
        case ArchiveStoreResult::Status::Failed:
            printErr(stored.message);
            allKept = false;
            break;
        }
    }
    return allKept ? kExitOk : kExitFailure;
}

int runExport(TransferArchive &archive, const QStringList &argList)
{
    ParsedArgs args;
    QString error;
    int language = kEnglishOffset;
    qint64 id = 0;
    const bool parsed = parseArgs(
        argList, {QStringLiteral("format"), QStringLiteral("output"), QStringLiteral("language")}, &args, &error);
    const OutputKind *kind = outputKindNamed(args.options.value(QStringLiteral("format")));
    if (!parsed || args.positional.size() != 1 || !parseId(args.positional.first(), &id) || !kind
        || args.options.value(QStringLiteral("output")).isEmpty() || !languageOption(args, &language))
        return usage(error);
    const std::optional<QByteArray> bytes = archive.rawBytes(id);
    if (!bytes) {
        printErr(archive.lastError());
        return kExitFailure;
    }
    // The same routine as convert: the same bytes for the same transfer.
    const Result<void> written =
        storeOutput(*bytes, kind->storingType, args.options.value(QStringLiteral("output")), language,
                    QLocale::system().dateFormat(QLocale::ShortFormat));
    if (!written) {
        printErr(written.failure().text(language));
        return kExitFailure;
    }
    return kExitOk;
}

int runShow(TransferArchive &archive, qint64 id)
{
    const std::optional<ArchivedTransfer> t = archive.transfer(id);
    if (!t) {
        printErr(archive.lastError());
        return kExitFailure;
    }
    auto line = [](const char *name, const QString &value) {
        printOut(QStringLiteral("%1\t%2").arg(QLatin1String(name), cell(value)));
    };
    line("id", QString::number(t->id));
    line("received", t->receivedUtc.toString(Qt::ISODate));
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
    line("laid out", t->summary.laidOut ? QStringLiteral("yes") : t->summary.message);
    line("stand", t->stand);
    line("note", t->note);
    line("deleted", t->deleted ? QStringLiteral("yes") : QStringLiteral("no"));
    if (t->notYetSent)
        line("not yet sent", QStringLiteral("yes"));
    return kExitOk;
}

int runArchive(const QStringList &argList)
{
    QStringList args = argList;
    QString url;
    if (args.size() >= 2 && args.first() == QLatin1String("--database")) {
        url = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    ArchiveLocation location = ArchiveLocation::sqlite(ArchiveLocation::defaultLocalPath());
    if (!url.isEmpty()) {
        QString error;
        const std::optional<ArchiveLocation> parsed = ArchiveLocation::fromUrl(url, &error);
        if (!parsed)
            return usage(error);
        location = *parsed;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    static const QStringList known = {"list",  "import", "export",  "show", "note",
                                      "stand", "delete", "restore", "check"};
    if (!known.contains(command))
        return usage();

    // Messages of the archive itself follow --language where the command has it.
    int language = kEnglishOffset;
    {
        ParsedArgs scan;
        QString ignored;
        const qsizetype at = rest.indexOf(QStringLiteral("--language"));
        if (at >= 0 && at + 1 < rest.size() && parseArgs(rest.mid(at, 2), {QStringLiteral("language")}, &scan, &ignored)
            && !languageOption(scan, &language))
            return usage();
    }
    // The check reads the file as it is, however damaged; every other
    // command needs a sound archive.
    const bool checking = command == QLatin1String("check");
    TransferArchive archive(language);
    if (!archive.open(location, checking ? TransferArchive::Purpose::Check : TransferArchive::Purpose::Use)) {
        printErr(archive.lastError());
        return kExitFailure;
    }
    // Reading works on an archive that cannot be written; the user learns why
    // a change would not.
    static const QStringList reading = {"list", "export", "show"};
    if (archive.isReadOnly() && reading.contains(command))
        printErr(archive.readOnlyMessage());

    if (command == QLatin1String("list"))
        return runList(archive, rest);
    if (command == QLatin1String("import"))
        return runImport(archive, rest, language);
    if (command == QLatin1String("export"))
        return runExport(archive, rest);
    if (checking) {
        if (!rest.isEmpty())
            return usage();
        const ArchiveCheckResult checked = archive.check();
        for (const QString &fault : checked.faults)
            printErr(fault);
        if (!checked.ok)
            return kExitFailure;
        printOut(StringTable::builtIn()
                     .text(language, Msg::CheckPassed)
                     .arg(location.displayName())
                     .arg(checked.transfers));
        return kExitOk;
    }

    // "stand ID TEXT" names a transfer's stand; other arguments estimate the
    // stand of the archived transfers ID....
    if (command == QLatin1String("stand") && (rest.size() != 2 || rest[1].startsWith(QLatin1String("--"))))
        return runArchiveStandEstimate(archive, rest);

    qint64 id = 0;
    const bool withText = command == QLatin1String("note") || command == QLatin1String("stand");
    if (rest.size() != (withText ? 2 : 1) || !parseId(rest.first(), &id))
        return usage();
    bool ok = false;
    if (command == QLatin1String("show"))
        return runShow(archive, id);
    if (command == QLatin1String("note"))
        ok = archive.setNote(id, rest[1]);
    else if (command == QLatin1String("stand"))
        ok = archive.setStand(id, rest[1]);
    else if (command == QLatin1String("delete"))
        ok = archive.setDeleted(id, true);
    else
        ok = archive.setDeleted(id, false);
    if (!ok) {
        printErr(archive.lastError());
        return kExitFailure;
    }
    return kExitOk;
}

const Registration registration({"archive", kArchiveUsage, runArchive});

} // namespace

} // namespace tablovane::cli
