// tablovane-cli archive against a real SQLite file and a real PostgreSQL
// server: import, list, export (the same bytes convert writes), show, stand,
// note, delete, restore and check; two importers at once; an importer
// killed in the middle; a damaged archive file; receive archiving what
// arrived.
#include "clirun.h"

#include "calipersim.h"
#include "postgresserver.h"
#include "workbookentries.h"

#include "core/archive/archivelocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>

using namespace tablovane;

namespace {

// The folder of the test data, given at build time by the TABLOVANE_TEST_DATA macro.
const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);

// QVERIFY and QCOMPARE inside this void helper return only from the helper on failure; the test
// records the failure but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lowercase hex of the SHA-256, the same form the archive prints in its sha256 column, so the two
// can be compared as strings.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A transfer of `trees` trees, different for every `n`.
QByteArray bigTransfer(int n, int trees)
{
    // The plot name is PLOT<n>, and the tree values 1+i%3, 100+(i*7+n)%400 and 150+i%90 also
    // depend on n, so no two files hash alike; for n=0 and i=0 the first tree line is
    // "D,0,0,1,100,150".
    QByteArray t = "V,CAL 2.5.12,PLOT" + QByteArray::number(n) + ",desc,0,1\r\nT,Plot,0,3\r\nT,Date,3,8\r\n"
                   "M,Species,1,0,0,0,0,0,0,0,0,0,Pine,Spruce,Birch\r\nM,Dbh,2,3\r\nM,Height,0,3,1\r\n";
    t += "H,0," + QByteArray::number(n) + ",20240601\r\n";
    for (int i = 0; i < trees; ++i)
        t += "D,0,0," + QByteArray::number(1 + i % 3) + "," + QByteArray::number(100 + (i * 7 + n) % 400) + ","
             + QByteArray::number(150 + i % 90) + "\r\n";
    return t;
}

} // namespace

class TestCliArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Each _data function calls backends(), so every such test runs once against SQLite and once
    // against PostgreSQL.
    void importListExport_data() { backends(); }
    void importListExport();
    void editsShowsDeletesRestores_data() { backends(); }
    void editsShowsDeletesRestores();
    void twoImportersStoreEachFileOnce();
    void killedImportLeavesSoundArchive_data() { backends(); }
    void killedImportLeavesSoundArchive();
    void damagedArchiveFile();
    void damagedPagesAreNeverWritten();
    void changedBytesAreNotExported_data() { backends(); }
    void changedBytesAreNotExported();
    void receiveArchives_data() { backends(); }
    void receiveArchives();
    void usage_data();
    void usage();
    void argumentsCheckedBeforeOpening_data();
    void argumentsCheckedBeforeOpening();
    void optionsBeforeOrAfterTheCommand();

private:
    void backends();
    QString freshDatabase(); // the URL of an empty archive of the row's backend
    // Puts "archive --database URL" in front of the given words, so the test bodies list only the
    // command and its own arguments.
    CliRun archive(const QString &url, const QStringList &args, int timeoutMs = 60000)
    {
        return runCli(QStringList{"archive", "--database", url} + args, m_env, timeoutMs);
    }

    QTemporaryDir m_dir;
    tablovane::test::PostgresServer m_server;
    QHash<QString, QString> m_env;
    // Counts the databases handed out, so each data row gets a new archive named cli1, cli2 and so
    // on.
    int m_databases = 0;
};

void TestCliArchive::initTestCase()
{
    // The SQLite archives, the written files and the tool's own folders all live in this temporary
    // folder.
    QVERIFY(m_dir.isValid());
    QString why;
    // The PostgreSQL server is started once for the whole test case; every PostgreSQL row and
    // twoImportersStoreEachFileOnce use it.
    QVERIFY2(m_server.start(&why), qPrintable(why));
    // The tool's own folders (settings, local archive) lie in the test's folder.
    m_env = {{"XDG_DATA_HOME", m_dir.filePath("data")}, {"XDG_CONFIG_HOME", m_dir.filePath("config")},
             {"LANG", "en_US.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
}

void TestCliArchive::cleanupTestCase()
{
    m_server.stop();
}

void TestCliArchive::backends()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

QString TestCliArchive::freshDatabase()
{
    // Must be called from a test whose _data function ran backends(); otherwise the "postgres"
    // column does not exist.
    QFETCH(bool, postgres);
    const QString name = QStringLiteral("cli%1").arg(++m_databases);
    if (!postgres)
        return QStringLiteral("sqlite:") + m_dir.filePath(name + ".sqlite");
    QString why;
    // A failed creation only warns; the test then fails later, when the tool cannot open the URL.
    if (!m_server.createDatabase(name, &why))
        qWarning() << why;
    return m_server.url(name);
}

void TestCliArchive::importListExport()
{
    const QString url = freshDatabase();
    const QString forest = kData + "/transfer/forest.dat";
    const QString garbage = kData + "/link/garbage.dat";
    // A capture with the end mark and what followed it: kept up to the mark.
    const QString captured = m_dir.filePath("captured.dat");
    writeFile(captured, readFile(kData + "/link/transfer.dat") + "\x13" "noise after the end\r\n");
    const QString missing = m_dir.filePath("missing.RAW");

    // The ids are given in the order of the arguments, and the missing file gets no line on
    // standard output; only its name appears on standard error.
    CliRun run = archive(url, {"import", forest, garbage, captured, missing});
    // The three readable files are still stored; one unreadable file is enough to make the exit
    // code 1.
    QCOMPARE(run.exitCode, 1); // one file could not be read
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{"1\t" + forest, "2\t" + garbage, "3\t" + captured}));
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(missing)), qPrintable(run.err));

    // Importing stored bytes again adds nothing and names the earlier id, and duplicates alone
    // still give exit code 0.
    run = archive(url, {"import", captured, forest});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "duplicate of 3\t" + captured + "\nduplicate of 1\t" + forest + "\n");

    run = archive(url, {"list", "--format", "tsv"});
    QCOMPARE(run.exitCode, 0);
    lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The heading plus the three stored transfers; the duplicates added no rows.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "id\treceived\tsource\tprogram\tbatches\tlots\ttrees\tcomplete\tsha256\tstand\tnote");
    const QStringList first = lines[1].split('\t');
    QCOMPARE(first.size(), 11);
    QCOMPARE(first[0], "1");
    // The received time is ISO 8601 in UTC, so it ends in 'Z'.
    QVERIFY2(QDateTime::fromString(first[1], Qt::ISODate).isValid() && first[1].endsWith('Z'), qPrintable(first[1]));
    // Fields 2 to 7 are source, program, batches, lots, trees and complete, as in the heading.
    QCOMPARE(first.mid(2, 6), (QStringList{"forest.dat", "x", "2", "3", "4", "1"}));
    QCOMPARE(first[8], sha256(readFile(forest)));
    // Transfer 3, the capture, hashes like transfer.dat itself, so what followed the end mark was
    // not stored.
    QCOMPARE(lines[3].split('\t')[8], sha256(readFile(kData + "/link/transfer.dat")));

    // Export gives what convert gives for the same transfer.
    for (const QString format : {"txt", "csv", "xlsx", "raw"}) {
        const QString exported = m_dir.filePath("exported." + format);
        const QString converted = m_dir.filePath("converted." + format);
        run = archive(url, {"export", "1", "--format", format, "--output", exported});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(runCli({"convert", forest, "--format", format, "--output", converted}, m_env).exitCode, 0);
        // Workbooks are compared by their entries rather than by their raw bytes.
        if (format == QLatin1String("xlsx")) {
            const auto entries = test::workbookEntries(readFile(exported));
            QVERIFY(entries.contains("xl/worksheets/sheet1.xml"));
            QCOMPARE(entries, test::workbookEntries(readFile(converted)));
        } else {
            QVERIFY2(readFile(exported) == readFile(converted), qPrintable(format));
        }
    }
    // The raw export of the capture is the transfer without the noise after the end mark.
    run = archive(url, {"export", "3", "--format", "raw", "--output", m_dir.filePath("3.raw")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(m_dir.filePath("3.raw")), readFile(kData + "/link/transfer.dat"));
    // Garbage is kept and exported raw, but cannot be laid out.
    run = archive(url, {"export", "2", "--format", "txt", "--output", m_dir.filePath("2.txt")});
    // Laying the garbage out fails with exit code 1 and a message, while its raw export below
    // still works.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    run = archive(url, {"export", "2", "--format", "raw", "--output", m_dir.filePath("2.raw")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(m_dir.filePath("2.raw")), readFile(garbage));
    // An id that was never given is refused with this exact sentence.
    run = archive(url, {"export", "99", "--format", "raw", "--output", m_dir.filePath("99.raw")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "There is no transfer 99 in the archive.\n");

    // The check counts all three stored transfers, garbage included.
    run = archive(url, {"check"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("passed its check: 3 transfers"), qPrintable(run.out));
}

void TestCliArchive::editsShowsDeletesRestores()
{
    const QString url = freshDatabase();
    QCOMPARE(archive(url, {"import", kData + "/transfer/forest.dat"}).exitCode, 0);
    // A stand name holding SQL syntax must be stored and shown word for word, so the tool has to
    // pass it as a value and not as part of a statement.
    const QString hostile = "North'; DELETE FROM transfers; --";
    QCOMPARE(archive(url, {"stand", "1", hostile}).exitCode, 0);
    // The note holds a tab; show prints it with a space in place of the tab, since its own output
    // separates fields with tabs.
    QCOMPARE(archive(url, {"note", "1", "tab\there"}).exitCode, 0);
    CliRun run = archive(url, {"show", "1"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("stand\t" + hostile + "\n"), qPrintable(run.out));
    QVERIFY2(run.out.contains("note\ttab here\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("trees\t4\n"));
    QVERIFY(run.out.contains("sha256\t" + sha256(readFile(kData + "/transfer/forest.dat"))));

    // Deleting hides a transfer from the list but keeps it: show still finds it and reports
    // "deleted\tyes", and restore brings it back.
    QCOMPARE(archive(url, {"delete", "1"}).exitCode, 0);
    run = archive(url, {"list", "--format", "tsv"});
    // Only the heading is left in the list, so the deleted transfer is not listed.
    QCOMPARE(run.out.count('\n'), 1); // the heading only
    QVERIFY(archive(url, {"show", "1"}).out.contains("deleted\tyes"));
    QCOMPARE(archive(url, {"restore", "1"}).exitCode, 0);
    // Without --format the list has no heading, so its one line is transfer 1 itself.
    run = archive(url, {"list"});
    QCOMPARE(run.out.count('\n'), 1);
    QVERIFY(run.out.startsWith("1\t"));
    QVERIFY(run.out.contains(hostile));

    // Editing an id that does not exist fails with the same message as export.
    run = archive(url, {"note", "7", "x"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "There is no transfer 7 in the archive.\n");
}

// Two desktops import the same 50 files into one new team archive at once.
void TestCliArchive::twoImportersStoreEachFileOnce()
{
    QString why;
    // Runs against PostgreSQL only, the backend that two machines can share; the database is made
    // here instead of by freshDatabase, which needs a data row.
    QVERIFY2(m_server.createDatabase("shared", &why), qPrintable(why));
    const QString url = m_server.url("shared");
    QStringList files;
    QDir().mkpath(m_dir.filePath("fifty"));
    for (int n = 0; n < 50; ++n) {
        files << m_dir.filePath(QStringLiteral("fifty/t%1.RAW").arg(n));
        // 40 trees each keeps the files small, so the two importers overlap over many files.
        writeFile(files.last(), bigTransfer(n, 40));
    }
    QList<QProcess *> importers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = m_env.begin(); it != m_env.end(); ++it)
            env.insert(it.key(), it.value());
        p->setProcessEnvironment(env);
        // The second goes through the files backwards, so that they meet.
        QStringList order = files;
        // The second importer starts at the last file, so the two reach the same files near the
        // middle at about the same time.
        if (i == 1)
            std::reverse(order.begin(), order.end());
        // Both processes start before either one is waited for, so they run at the same time.
        p->start(TABLOVANE_BIN_DIR "/tablovane-cli", QStringList{"archive", "--database", url, "import"} + order);
        importers << p;
    }
    // Every file is named by both importers, as stored or as a duplicate, and both must give the
    // same id.
    QMap<QString, QString> idOf; // file -> id, from both importers
    int stored = 0;
    for (QProcess *p : importers) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        const QString err = QString::fromUtf8(p->readAllStandardError());
        // No line on standard error: neither importer met a failure while the other was writing.
        QCOMPARE(err, QString());
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QString id = line.section('\t', 0, 0);
            const QString file = line.section('\t', 1);
            // Lines starting with "duplicate of " are files the other importer had already stored;
            // every other line is a new row.
            if (!id.startsWith("duplicate of "))
                ++stored;
            const QString plainId = QString(id).remove("duplicate of ");
            if (idOf.contains(file))
                QCOMPARE(idOf[file], plainId);
            idOf[file] = plainId;
        }
    }
    // 50 new rows across both importers, one per file, so no file was stored twice and none was
    // lost.
    QCOMPARE(stored, 50);
    QCOMPARE(idOf.size(), 50);
    CliRun run = archive(url, {"list", "--format", "tsv"});
    // The heading plus one row for each of the 50 files.
    QCOMPARE(run.out.count('\n'), 51);
    QCOMPARE(archive(url, {"check"}).exitCode, 0);
}

// Killed in the middle of importing 100 files: the archive passes its check
// and every file in it is whole.
void TestCliArchive::killedImportLeavesSoundArchive()
{
    const QString url = freshDatabase();
    QFETCH(bool, postgres);
    const QString folder = m_dir.filePath(postgres ? "hundred-pg" : "hundred-sqlite");
    QDir().mkpath(folder);
    QStringList files;
    QSet<QString> hashes;
    for (int n = 0; n < 100; ++n) {
        files << QDir(folder).filePath(QStringLiteral("t%1.RAW").arg(n));
        // 500 trees per file makes the import long enough to still be running when it is killed.
        const QByteArray bytes = bigTransfer(n, 500);
        writeFile(files.last(), bytes);
        hashes.insert(sha256(bytes));
    }
    QProcess importer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = m_env.begin(); it != m_env.end(); ++it)
        env.insert(it.key(), it.value());
    importer.setProcessEnvironment(env);
    importer.start(TABLOVANE_BIN_DIR "/tablovane-cli", QStringList{"archive", "--database", url, "import"} + files);
    QVERIFY(importer.waitForStarted());
    QByteArray out;
    // Output is gathered until five files are reported or the tool ends, waiting at most 60
    // seconds.
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += importer.readAllStandardOutput();
            return out.count('\n') >= 5 || importer.state() == QProcess::NotRunning;
        },
        60000));
    // The tool must still be running, so that the kill lands in the middle of the import.
    QCOMPARE(importer.state(), QProcess::Running);
    ::kill(pid_t(importer.processId()), SIGKILL);
    QVERIFY(importer.waitForFinished());
    // Lines the tool printed just before the kill are counted too.
    out += importer.readAllStandardOutput();
    const int reported = int(out.count('\n'));

    CliRun run = archive(url, {"check"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = archive(url, {"list", "--format", "tsv"});
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts).mid(1);
    // Every file that was reported must be in the archive; more may be stored than reported if the
    // kill came between storing and printing.
    QVERIFY(lines.size() >= reported);
    QVERIFY2(lines.size() < 100, "the import ended before it was killed");
    for (const QString &line : lines) {
        const QStringList fields = line.split('\t');
        // Every stored row hashes like one of the written files and holds all 500 trees, so no
        // file was stored in part.
        QVERIFY2(hashes.contains(fields[8]), qPrintable(line));
        QCOMPARE(fields[6], "500");
    }
    // What was not stored is stored by the next import; nothing twice.
    run = archive(url, QStringList{"import"} + files, 300000);
    QCOMPARE(run.exitCode, 0);
    // Exactly the files stored before the kill come back as duplicates; the rest are stored now.
    QCOMPARE(run.out.count("duplicate of"), lines.size());
    QCOMPARE(archive(url, {"check"}).exitCode, 0);
}

// A damaged archive file is named, never written, and the other commands
// go on without it.
// A sound header over damaged pages: every command but the check refuses
// the file with its name, the check reports the fault, and the file is as
// it was.
void TestCliArchive::damagedPagesAreNeverWritten()
{
    const QString path = m_dir.filePath("pages.sqlite");
    const QString url = "sqlite:" + path;
    QStringList files;
    for (int n = 1; n <= 100; ++n) {
        // Names run plot-001.RAW to plot-100.RAW, three digits with leading zeros.
        files << m_dir.filePath(QStringLiteral("plot-%1.RAW").arg(n, 3, 10, QLatin1Char('0')));
        writeFile(files.last(), bigTransfer(n, 2));
    }
    QCOMPARE(archive(url, QStringList{"import"} + files).exitCode, 0);
    QByteArray file = readFile(path);
    // The SQLite file header holds the page size as a big-endian 16-bit number at byte 16.
    const qint64 pageSize = qFromBigEndian<quint16>(file.constData() + 16);
    // The offset of the first file's name rounded down to the start of its page; with 4096-byte
    // pages and the name at 9000 the page starts at 8192.
    const qint64 page = file.indexOf("plot-001.RAW") / pageSize * pageSize;
    // The name must lie past the first page, so the database header itself stays sound.
    QVERIFY(page > 0);
    QCOMPARE(file.at(page), char(0x0D)); // a leaf page of the transfers
    // Overwrites 2000 bytes inside that page with a fixed pattern, leaving the page type byte as
    // it was.
    for (int i = 0; i < 2000; ++i)
        file[page + 24 + i] = char((i * 131 + 7) % 251);
    writeFile(path, file);

    // Reading, showing, exporting and importing each have to refuse the file.
    for (const QStringList &command : {QStringList{"list"}, QStringList{"show", "1"},
                                       QStringList{"export", "2", "--format", "raw", "--output", m_dir.filePath("x.raw")},
                                       QStringList{"import", kData + "/transfer/forest.dat"}}) {
        const CliRun run = archive(url, command);
        QCOMPARE(run.exitCode, 1);
        // The message names the archive file and calls it damaged, and nothing is printed on
        // standard output.
        QVERIFY2(run.err.contains(path) && run.err.contains("damaged"), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }
    const CliRun checked = archive(url, {"check"});
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.err.contains("The archive check found a fault"), qPrintable(checked.err));
    // Not one byte of the file changed, and no write-ahead log was made beside it.
    QCOMPARE(readFile(path), file);
    QVERIFY(!QFile::exists(path + "-wal"));
    // The refused export did not leave an output file.
    QVERIFY(!QFile::exists(m_dir.filePath("x.raw")));
}

// Bytes changed inside a stored transfer: export refuses them in every
// form, naming the transfer; the others export as before.
void TestCliArchive::changedBytesAreNotExported()
{
    QFETCH(bool, postgres);
    const QString url = freshDatabase();
    const QString forest = kData + "/transfer/forest.dat";
    // The row's backend, 0 or 1, goes into the file name so the two rows do not share a file.
    const QString other = m_dir.filePath(QStringLiteral("other-%1.RAW").arg(postgres));
    writeFile(other, bigTransfer(7, 4));
    QCOMPARE(archive(url, {"import", forest, other}).exitCode, 0);
    QByteArray changed = readFile(forest);
    // Flips bits in 40 bytes from offset 120, so the stored bytes no longer match the hash the
    // archive keeps for them.
    for (int i = 0; i < 40; ++i)
        changed[120 + i] = char(changed[120 + i] ^ 0x21);
    {
        QString error;
        // The archive's table is changed directly, not through the tool, on a connection of its
        // own named "behind".
        const auto location = ArchiveLocation::fromUrl(url, &error).value();
        QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? "QPSQL" : "QSQLITE", "behind");
        if (postgres) {
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.database);
            db.setUserName(location.user);
        } else {
            db.setDatabaseName(location.path);
        }
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            q.prepare("UPDATE transfer_bytes SET bytes = ? WHERE transfer_id = 1");
            q.addBindValue(changed);
            QVERIFY(q.exec());
        }
        db.close();
    }
    // Removed only after the QSqlDatabase object has left its scope, since Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase("behind");
    // Both the raw bytes and a laid-out form are refused, and neither leaves an output file.
    for (const char *format : {"raw", "txt"}) {
        const QString output = m_dir.filePath(QStringLiteral("changed-%1.%2").arg(postgres).arg(format));
        const CliRun run = archive(url, {"export", "1", "--format", format, "--output", output});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Transfer 1 in the archive") && run.err.contains("damaged"), qPrintable(run.err));
        QVERIFY(!QFile::exists(output));
    }
    const QString sound = m_dir.filePath(QStringLiteral("sound-%1.raw").arg(postgres));
    // Transfer 2, left as it was, still exports its original bytes.
    QCOMPARE(archive(url, {"export", "2", "--format", "raw", "--output", sound}).exitCode, 0);
    QCOMPARE(readFile(sound), bigTransfer(7, 4));
}

void TestCliArchive::damagedArchiveFile()
{
    const QString path = m_dir.filePath("damaged.sqlite");
    // The SQLite file signature followed by 4000 filler bytes, so the file looks like SQLite but
    // cannot be read.
    const QByteArray damage = QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\xA5');
    writeFile(path, damage);
    // Each command fails with exit code 1 and names the path.
    for (const QStringList &command :
         {QStringList{"check"}, QStringList{"list"}, QStringList{"import", kData + "/transfer/forest.dat"}}) {
        const CliRun run = archive("sqlite:" + path, command);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(path), qPrintable(run.err));
    }
    // The file is left exactly as written, and no write-ahead log was made beside it.
    QCOMPARE(readFile(path), damage);
    QVERIFY(!QFile::exists(path + "-wal"));
    // Converting needs no archive, so it still works beside the damaged file.
    const QString converted = m_dir.filePath("still.txt");
    QCOMPARE(runCli({"convert", kData + "/transfer/forest.dat", "--format", "txt", "--output", converted}, m_env)
                 .exitCode,
             0);
}

// What the caliper sent is in the archive, exactly, unless --no-archive.
void TestCliArchive::receiveArchives()
{
    QFETCH(bool, postgres);
    const QString url = freshDatabase();
    // A home of its own, so the local archive starts empty and the other tests' settings do not
    // count here.
    QTemporaryDir home;
    QHash<QString, QString> env = m_env;
    env["XDG_DATA_HOME"] = home.filePath("data");
    env["XDG_CONFIG_HOME"] = home.filePath("config");
    // Where receive keeps its local archive when no team database is set up.
    QString localUrl = "sqlite:" + home.filePath("data/Kolvex/Tablovane/archive.sqlite");
    if (postgres) {
        // For PostgreSQL, the settings turn the team database on and point it at the test server's
        // database, whose name is the last part of the URL.
        QSettings settings(home.filePath("config/Kolvex/Tablovane-archive.conf"), QSettings::IniFormat);
        settings.setValue("teamDatabase", true);
        settings.setValue("teamHost", "127.0.0.1");
        settings.setValue("teamPort", m_server.port());
        settings.setValue("teamDatabaseName", url.section('/', -1));
        settings.setValue("teamUser", tablovane::test::PostgresServer::kUser);
    }
    const QString archiveUrl = postgres ? url : localUrl;
    const QString sample = TABLOVANE_BIN_DIR "/caliper-sim-sample.dat";
    {
        CaliperSim sim;
        // The simulated caliper sends the sample once at 115200 bit/s.
        QVERIFY(sim.start({"send", sample, "--once", "--bitrate", "115200"}));
        const CliRun run = runCli({"receive", "--port", sim.device(), "--format", "raw", "--output",
                                   home.filePath("got")},
                                  env, 60000);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
    }
    CliRun run = runCli({"archive", "--database", archiveUrl, "list", "--format", "tsv"}, env);
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The heading plus the one received transfer.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].section('\t', 7, 7), "1"); // complete
    // Field 7 marks the transfer complete, and the source, field 2, is the serial device it came
    // through.
    QVERIFY(lines[1].section('\t', 2, 2).startsWith("/dev/"));
    run = runCli({"archive", "--database", archiveUrl, "export", "1", "--format", "raw", "--output",
                  home.filePath("back.raw")},
                 env);
    QCOMPARE(run.exitCode, 0);
    // The raw export from the archive equals the raw file receive wrote; the tool wrote it as
    // got.raw for the output "got".
    QCOMPARE(readFile(home.filePath("back.raw")), readFile(home.filePath("got.raw")));
    // Neither file is empty, so the match is not between two empty files.
    QVERIFY(!readFile(home.filePath("back.raw")).isEmpty());

    {
        CaliperSim sim;
        QVERIFY(sim.start({"send", kData + "/transfer/forest.dat", "--once", "--bitrate", "115200"}));
        run = runCli({"receive", "--port", sim.device(), "--format", "raw", "--output", home.filePath("again"),
                      "--no-archive"},
                     env, 60000);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
    }
    run = runCli({"archive", "--database", archiveUrl, "list", "--format", "tsv"}, env);
    // Still the heading plus one line: the second transfer was not archived.
    QCOMPARE(run.out.count('\n'), 2);
}

void TestCliArchive::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList{"archive"};
    QTest::newRow("unknown command") << QStringList{"archive", "frobnicate"};
    QTest::newRow("bad url") << QStringList{"archive", "--database", "mysql://x/y", "list"};
    // A URL carrying a password is refused like any other wrong argument.
    QTest::newRow("password in url") << QStringList{"archive", "--database", "postgresql://u:pw@h/d", "list"};
    QTest::newRow("bad id") << QStringList{"archive", "show", "abc"};
    QTest::newRow("bad list format") << QStringList{"archive", "list", "--format", "xml"};
    QTest::newRow("export without output") << QStringList{"archive", "export", "1", "--format", "raw"};
}

void TestCliArchive::usage()
{
    QFETCH(QStringList, args);
    const CliRun run = runCli(args, m_env);
    // Exit code 2 marks a usage error, apart from the 1 that a failed command gives.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

// Every argument is read before the archive is opened: a wrong one names
// the reason and leaves no archive file behind.
void TestCliArchive::argumentsCheckedBeforeOpening_data()
{
    QTest::addColumn<QStringList>("args");
    // The tool prints the usage line first and the reason on the line after it.
    QTest::addColumn<QString>("reason"); // the line after the usage
    QTest::newRow("id not a number") << QStringList{"show", "abc"}
                                     << "tablovane-cli archive show: ID: 'abc' is not a transfer id (a whole "
                                        "number above 0)";
    QTest::newRow("id zero") << QStringList{"delete", "0"}
                             << "tablovane-cli archive delete: ID: '0' is not a transfer id (a whole number above 0)";
    QTest::newRow("export id") << QStringList{"export", "x", "--format", "raw", "--output", "o"}
                               << "tablovane-cli archive export: ID: 'x' is not a transfer id (a whole number "
                                  "above 0)";
    QTest::newRow("export format") << QStringList{"export", "1", "--format", "doc", "--output", "o"}
                                   << "tablovane-cli archive export: --format: 'doc' is not accepted; it takes "
                                      "txt, csv, xlsx or raw";
    QTest::newRow("list format") << QStringList{"list", "--format", "xml"}
                                 << "tablovane-cli archive list: --format: 'xml' is not accepted; it takes tsv "
                                    "(without it: lines for reading)";
    QTest::newRow("import nothing") << QStringList{"import"}
                                    << "tablovane-cli archive import: expects at least one file, got none";
    QTest::newRow("note without text") << QStringList{"note", "3"}
                                       << "tablovane-cli archive note: expects ID TEXT, got 1 argument(s)";
    QTest::newRow("stand id") << QStringList{"stand", "1", "x2", "--plot-area", "100"}
                              << "tablovane-cli archive stand: 'x2' is not a transfer id";
    QTest::newRow("unknown option") << QStringList{"check", "--force"}
                                    << "tablovane-cli archive check: unknown option --force";
    QTest::newRow("language") << QStringList{"list", "--language", "12"}
                              << "tablovane-cli archive list: --language: '12' is not accepted; it takes 0, 1000, "
                                 "2000, ... 9000";
}

void TestCliArchive::argumentsCheckedBeforeOpening()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    // A temporary folder of its own for each row, so a file left by one row cannot hide behind
    // another's.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("never.sqlite"));
    // The URL names an SQLite file that does not exist yet; opening the archive would create it.
    const CliRun run = runCli(QStringList{"archive", "--database", "sqlite:" + file} + args, m_env);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    const QStringList lines = run.err.split(u'\n');
    QVERIFY2(lines.size() >= 2, qPrintable(run.err));
    // The usage line is for the command the row gives, such as "show" or "delete".
    QVERIFY2(lines[0].startsWith(QStringLiteral("usage: tablovane-cli archive %1").arg(args.first())),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], reason);
    // The file still does not exist, so the arguments were read before the archive was opened.
    QVERIFY2(!QFileInfo::exists(file), "the archive was opened before the arguments were checked");
}

// --database and --language may stand before or after the command's word;
// the help of the group lists its commands, a command's help its options.
void TestCliArchive::optionsBeforeOrAfterTheCommand()
{
    QTemporaryDir dir;
    const QString url = "sqlite:" + dir.filePath(QStringLiteral("a.sqlite"));
    const QString transfer = dir.filePath(QStringLiteral("t.dat"));
    writeFile(transfer, bigTransfer(1, 3));
    // --database after the files is still taken as the option and not as one more file to import.
    CliRun run = runCli({"archive", "import", transfer, "--database", url}, m_env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("1\t%1\n").arg(transfer));
    // The option before the command, "--name=value" after it, and --language between the group and
    // the command all give the same list.
    for (const QStringList &args : {QStringList{"archive", "--database", url, "list", "--format", "tsv"},
                                    QStringList{"archive", "list", "--format=tsv", "--database=" + url},
                                    QStringList{"archive", "--language", "3000", "list", "--database", url,
                                                "--format", "tsv"}}) {
        run = runCli(args, m_env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count(u'\n'), 2);
        // bigTransfer(1, 3) names its plot PLOT1, which the list shows as a field of its own.
        QVERIFY(run.out.contains(QStringLiteral("\tPLOT1\t")));
    }

    run = runCli({"archive", "--help"}, m_env);
    QCOMPARE(run.exitCode, 0);
    for (const char *command : {"list", "import", "export", "show", "note", "stand", "delete", "restore", "check"})
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("\\n  %1 +\\S").arg(QLatin1String(command)))),
                 command);
    // Three ways to ask for one command's help must all give the usage of export, with the shared
    // --database option.
    for (const QStringList &args : {QStringList{"archive", "export", "--help"}, QStringList{"help", "archive", "export"},
                                    QStringList{"archive", "--database", url, "export", "-h"}}) {
        run = runCli(args, m_env);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QLatin1String("usage: tablovane-cli archive export ID --format txt|csv|xlsx|raw "
                                                  "--output PATH")),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(QLatin1String("--database URL")));
    }
    // The group with no command is a usage error that says no command was given.
    run = runCli({"archive", "--database", url}, m_env);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("tablovane-cli archive: which command? none was given")),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliArchive)
#include "tst_cli_archive.moc"
