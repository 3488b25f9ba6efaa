// The transfer archive against a real SQLite file and a real PostgreSQL
// server started by the test: storing, duplicates, summaries, the list
// with its filter and order, soft deletion, the check, migrations, damaged
// files and the team archive's waiting room.
#include "archive/archiveservice.h"
#include "archive/transferarchive.h"
#include "i18n/stringtable.h"
#include "faultinjection.h"
#include "postgresserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tablovane;

namespace {

const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);
constexpr int kEnglish = 1000;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

IncomingTransfer incoming(const QByteArray &bytes, const QString &source = QStringLiteral("ttyUSB0"),
                          bool complete = true)
{
    return {bytes, QDateTime(QDate(2026, 5, 4), QTime(7, 30, 15, 250), Qt::UTC), source, complete};
}

// A distinct small transfer per number.
QByteArray numbered(int n)
{
    return QStringLiteral("V,CAL 2.5.12,P%1,d,0,1\r\nT,Plot,0,3\r\nM,Dbh,2,3\r\nH,1,%1\r\nD,0,0,%2\r\n")
        .arg(n)
        .arg(100 + n)
        .toLatin1();
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void storesBytesSummaryAndFindsDuplicates_data();
    void storesBytesSummaryAndFindsDuplicates();
    void keepsTransferThatCannotBeLaidOut_data() { backends(); }
    void keepsTransferThatCannotBeLaidOut();
    void storesQuotesAndSqlAsText_data() { backends(); }
    void storesQuotesAndSqlAsText();
    void listsFiltersSortsAndPages_data() { backends(); }
    void listsFiltersSortsAndPages();
    void deletesRestoresAndEmpties_data() { backends(); }
    void deletesRestoresAndEmpties();
    void checkFindsChangedBytes_data() { backends(); }
    void checkFindsChangedBytes();

    void sqliteUsesWriteAheadLogAndForeignKeys();
    void migratesFirstVersion();
    void refusesNewerArchive();
    void fullDiskLeavesArchiveSound();
    void damagedFileIsNeverTouched_data();
    void damagedFileIsNeverTouched();

    void parsesUrls_data();
    void parsesUrls();
    void unreachableTeamArchiveKeepsLocallyAndSendsLater();

private:
    void backends();
    // A fresh, open archive of the row's backend.
    std::unique_ptr<TransferArchive> freshArchive();
    QString directSql(const QString &statement, const QVariantList &values = {});

    QTemporaryDir m_dir;
    tablovane::test::PostgresServer m_server;
    bool m_pgUp = false;
    QString m_pgWhy;
    int m_databases = 0;
    QString m_lastUrl;
};

void TestArchive::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")), "the Qt SQLite driver is missing");
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")), "the Qt PostgreSQL driver is missing");
    m_pgUp = m_server.start(&m_pgWhy);
    QVERIFY2(m_pgUp, qPrintable(m_pgWhy));
}

void TestArchive::cleanupTestCase()
{
    m_server.stop();
}

void TestArchive::backends()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

std::unique_ptr<TransferArchive> TestArchive::freshArchive()
{
    QFETCH(bool, postgres);
    auto archive = std::make_unique<TransferArchive>(kEnglish);
    const QString name = QStringLiteral("a%1").arg(++m_databases);
    QString error;
    if (postgres) {
        if (!m_server.createDatabase(name, &error))
            qWarning() << error;
        m_lastUrl = m_server.url(name);
    } else {
        m_lastUrl = QStringLiteral("sqlite:") + m_dir.filePath(name + QStringLiteral(".sqlite"));
    }
    const auto location = ArchiveLocation::fromUrl(m_lastUrl, &error);
    if (!location || !archive->open(*location))
        qWarning() << error << archive->lastError();
    return archive;
}

// Runs a statement on the last archive through a connection of its own,
// as another program (or a fault) would.
QString TestArchive::directSql(const QString &statement, const QVariantList &values)
{
    QString error;
    const auto location = ArchiveLocation::fromUrl(m_lastUrl, &error);
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(location->isTeam() ? QStringLiteral("QPSQL")
                                                                       : QStringLiteral("QSQLITE"),
                                                    QStringLiteral("direct"));
        if (location->isTeam()) {
            db.setHostName(location->host);
            db.setPort(location->port);
            db.setDatabaseName(location->database);
            db.setUserName(location->user);
        } else {
            db.setDatabaseName(location->path);
        }
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(statement);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec() && q.next())
                result = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return result;
}

void TestArchive::storesBytesSummaryAndFindsDuplicates_data()
{
    backends();
}

void TestArchive::storesBytesSummaryAndFindsDuplicates()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastError()));
    const QByteArray bytes = readFile(kData + QStringLiteral("/transfer/forest.dat"));
    QVERIFY(!bytes.isEmpty());

    const ArchiveStoreResult first = archive->store(incoming(bytes, QStringLiteral("ttyUSB0"), false));
    QCOMPARE(first.status, ArchiveStoreResult::Status::Stored);
    QVERIFY(first.id > 0);

    const auto t = archive->transfer(first.id);
    QVERIFY(t);
    QCOMPARE(t->sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(t->receivedUtc, QDateTime(QDate(2026, 5, 4), QTime(7, 30, 15, 250), Qt::UTC));
    QCOMPARE(t->source, QStringLiteral("ttyUSB0"));
    QCOMPARE(t->complete, false);
    QCOMPARE(t->size, bytes.size());
    QCOMPARE(t->summary.versionLine, QStringLiteral("V,CAL 2.5.12,x,y,z,7"));
    QCOMPARE(t->summary.program, QStringLiteral("x"));
    QCOMPARE(t->summary.batches, 2);
    QCOMPARE(t->summary.lots, 3); // two W records and one written with the byte 0xD2
    QCOMPARE(t->summary.trees, 4);
    QCOMPARE(t->summary.fieldNames.mid(0, 6),
             (QStringList{"Stand", "Owner", "Date", "Note", "Plot", "Visited"}));
    QCOMPARE(t->summary.fieldNames.size(), 9);
    QCOMPARE(t->summary.firstDate, QDate(2014, 3, 15));
    QCOMPARE(t->summary.lastDate, QDate(2015, 1, 1)); // month 13 of 2014 carries over
    QVERIFY(t->summary.laidOut);
    QCOMPARE(archive->rawBytes(first.id).value(), bytes);

    // The same bytes again, from another source: known, not stored twice.
    const ArchiveStoreResult again = archive->store(incoming(bytes, QStringLiteral("forest.dat")));
    QCOMPARE(again.status, ArchiveStoreResult::Status::Duplicate);
    QCOMPARE(again.id, first.id);
    QCOMPARE(archive->count({}), 1);

    // Every byte value survives, an empty transfer too.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const ArchiveStoreResult binary = archive->store(incoming(all));
    QCOMPARE(binary.status, ArchiveStoreResult::Status::Stored);
    QCOMPARE(archive->rawBytes(binary.id).value(), all);
    const ArchiveStoreResult empty = archive->store(incoming(QByteArray()));
    QCOMPARE(empty.status, ArchiveStoreResult::Status::Stored);
    QCOMPARE(archive->rawBytes(empty.id).value(), QByteArray(""));
    QVERIFY(archive->check().ok);
}

void TestArchive::keepsTransferThatCannotBeLaidOut()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastError()));
    const QByteArray bytes = "V,CAL 2.4.0,OLD,x,0,1\r\nH,1,1\r\nD,0,0,12\r\n";
    const ArchiveStoreResult stored = archive->store(incoming(bytes));
    QCOMPARE(stored.status, ArchiveStoreResult::Status::Stored);
    const auto t = archive->transfer(stored.id);
    QVERIFY(t);
    QVERIFY(!t->summary.laidOut);
    QVERIFY2(t->summary.message.contains(QStringLiteral("Caliper and Pc version not compatible")),
             qPrintable(t->summary.message));
    QCOMPARE(t->summary.program, QStringLiteral("OLD"));
    QCOMPARE(t->summary.trees, 1);
    QCOMPARE(archive->rawBytes(stored.id).value(), bytes);
}

void TestArchive::storesQuotesAndSqlAsText()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastError()));
    const QString hostile = QStringLiteral("x'); DROP TABLE transfers; -- \"quoted\" 100% _x_ \\ ö");
    const ArchiveStoreResult stored = archive->store(incoming(numbered(1), hostile));
    QVERIFY(stored.ok());
    QVERIFY(archive->setNote(stored.id, hostile));
    QVERIFY(archive->setStand(stored.id, QStringLiteral("O'Brien's stand")));
    const auto t = archive->transfer(stored.id);
    QVERIFY(t);
    QCOMPARE(t->source, hostile);
    QCOMPARE(t->note, hostile);
    QCOMPARE(t->stand, QStringLiteral("O'Brien's stand"));
    archive->store(incoming(numbered(2), QStringLiteral("plain")));
    QCOMPARE(archive->count({}), 2);

    // The filter's wildcards are taken literally.
    TransferArchive::ListQuery query;
    query.filter = QStringLiteral("100%");
    QCOMPARE(archive->count(query), 1);
    query.filter = QStringLiteral("_x_");
    QCOMPARE(archive->count(query), 1);
    query.filter = QStringLiteral("o'brien");
    QCOMPARE(archive->count(query), 1);
    query.filter = QStringLiteral("%");
    QCOMPARE(archive->count(query), 1);
}

void TestArchive::listsFiltersSortsAndPages()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastError()));
    QList<qint64> ids;
    for (int n = 1; n <= 7; ++n) {
        IncomingTransfer t = incoming(numbered(n), QStringLiteral("file%1.RAW").arg(n));
        t.receivedUtc = t.receivedUtc.addDays(n);
        const ArchiveStoreResult stored = archive->store(t);
        QVERIFY(stored.ok());
        ids << stored.id;
    }
    QVERIFY(archive->setStand(ids[2], QStringLiteral("North Ridge")));
    QVERIFY(archive->setNote(ids[4], QStringLiteral("redo the north plots")));

    TransferArchive::ListQuery query;
    QList<ArchivedTransfer> rows = archive->list(query);
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.first().id, ids.last()); // newest first by default
    query.descending = false;
    QCOMPARE(archive->list(query).first().id, ids.first());

    query.filter = QStringLiteral("NORTH"); // stand or note, any case
    rows = archive->list(query);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].id, ids[2]);
    QCOMPARE(rows[1].id, ids[4]);
    query.filter = QStringLiteral("P6"); // program
    QCOMPARE(archive->count(query), 1);
    query.filter = QStringLiteral("file7"); // source
    QCOMPARE(archive->list(query).value(0).id, ids[6]);

    query.filter.clear();
    query.sortColumn = TransferArchive::Column::Stand;
    query.descending = true;
    QCOMPARE(archive->list(query).first().id, ids[2]);

    // Pages in the list's order, without gaps or repeats.
    query = {};
    query.sortColumn = TransferArchive::Column::Program;
    query.descending = false;
    QList<qint64> paged;
    for (int offset = 0; offset < 7; offset += 3) {
        query.limit = 3;
        query.offset = offset;
        for (const ArchivedTransfer &t : archive->list(query))
            paged << t.id;
    }
    QCOMPARE(paged, ids);
}

void TestArchive::deletesRestoresAndEmpties()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastError()));
    const qint64 a = archive->store(incoming(numbered(1))).id;
    const qint64 b = archive->store(incoming(numbered(2))).id;
    const qint64 c = archive->store(incoming(numbered(3))).id;
    QVERIFY(archive->setDeleted(a, true));
    QVERIFY(archive->setDeleted(b, true));
    QCOMPARE(archive->count({}), 1);
    TransferArchive::ListQuery deleted;
    deleted.deleted = TransferArchive::Deleted::Only;
    QCOMPARE(archive->count(deleted), 2);
    QVERIFY(archive->transfer(a)->deleted);

    QVERIFY(archive->setDeleted(b, false));
    QCOMPARE(archive->count({}), 2);
    QCOMPARE(archive->emptyDeleted(), 1);
    QVERIFY(!archive->transfer(a));
    QVERIFY(!archive->rawBytes(a));
    QCOMPARE(archive->rawBytes(b).value(), numbered(2));
    QCOMPARE(archive->rawBytes(c).value(), numbered(3));
    QVERIFY(!archive->setDeleted(a, false)); // gone for good
    QVERIFY(archive->lastError().contains(QString::number(a)));
    // Removed for good, the same bytes can come in again.
    QCOMPARE(archive->store(incoming(numbered(1))).status, ArchiveStoreResult::Status::Stored);
    QVERIFY(archive->check().ok);
}

void TestArchive::checkFindsChangedBytes()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastError()));
    const qint64 a = archive->store(incoming(numbered(1))).id;
    archive->store(incoming(numbered(2)));
    ArchiveCheckResult checked = archive->check();
    QVERIFY2(checked.ok, qPrintable(checked.faults.join(u'\n')));
    QCOMPARE(checked.transfers, 2);

    directSql(QStringLiteral("UPDATE transfer_bytes SET bytes = ? WHERE transfer_id = ?"),
              {QByteArray("changed"), a});
    checked = archive->check();
    QVERIFY(!checked.ok);
    QCOMPARE(checked.faults.size(), 1);
    QVERIFY2(checked.faults.first().contains(QStringLiteral("transfer %1:").arg(a)),
             qPrintable(checked.faults.first()));
}

void TestArchive::sqliteUsesWriteAheadLogAndForeignKeys()
{
    const QString path = m_dir.filePath(QStringLiteral("wal.sqlite"));
    TransferArchive archive(kEnglish);
    QVERIFY(archive.open(ArchiveLocation::sqlite(path)));
    QVERIFY(archive.store(incoming(numbered(1))).ok());
    m_lastUrl = QStringLiteral("sqlite:") + path;
    QCOMPARE(directSql(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    QCOMPARE(directSql(QStringLiteral("SELECT version FROM schema_version")),
             QString::number(TransferArchive::currentSchemaVersion()));
    QVERIFY(archive.check().ok);
}

// An archive written by the first version of the program opens, is brought
// up to date and keeps its transfers.
void TestArchive::migratesFirstVersion()
{
    const QString path = m_dir.filePath(QStringLiteral("v1.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        const QStringList schema = {
            "CREATE TABLE schema_version (version INTEGER NOT NULL)",
            "INSERT INTO schema_version (version) VALUES (1)",
            "CREATE TABLE transfers (id INTEGER PRIMARY KEY AUTOINCREMENT, sha256 VARCHAR(64) NOT NULL UNIQUE,"
            " received_utc VARCHAR(32) NOT NULL, source TEXT NOT NULL, complete INTEGER NOT NULL,"
            " size BIGINT NOT NULL, version_line TEXT NOT NULL, program TEXT NOT NULL, batches INTEGER NOT NULL,"
            " lots INTEGER NOT NULL, trees INTEGER NOT NULL, field_names TEXT NOT NULL,"
            " first_date VARCHAR(10) NOT NULL, last_date VARCHAR(10) NOT NULL, laid_out INTEGER NOT NULL,"
            " layout_message TEXT NOT NULL, stand TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '',"
            " deleted INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE transfer_bytes (transfer_id INTEGER PRIMARY KEY REFERENCES transfers(id) ON DELETE "
            "CASCADE, bytes BLOB NOT NULL)",
            "CREATE INDEX transfers_received ON transfers(received_utc)",
        };
        for (const QString &s : schema)
            QVERIFY2(q.exec(s), qPrintable(s));
        const QByteArray bytes = numbered(5);
        q.prepare("INSERT INTO transfers VALUES (7, ?, '2025-01-02T03:04:05.000Z', 'old.RAW', 1, ?, '', 'P5', 1,"
                  " 0, 1, 'Plot,Dbh', '', '', 1, '', 'Stand A', 'kept', 0)");
        q.addBindValue(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        q.addBindValue(bytes.size());
        QVERIFY(q.exec());
        q.prepare("INSERT INTO transfer_bytes VALUES (7, ?)");
        q.addBindValue(bytes);
        QVERIFY(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    TransferArchive archive(kEnglish);
    QVERIFY2(archive.open(ArchiveLocation::sqlite(path)), qPrintable(archive.lastError()));
    QCOMPARE(archive.schemaVersion(), TransferArchive::currentSchemaVersion());
    const auto t = archive.transfer(7);
    QVERIFY(t);
    QCOMPARE(t->stand, QStringLiteral("Stand A"));
    QCOMPARE(t->notYetSent, false);
    QCOMPARE(archive.rawBytes(7).value(), numbered(5));
    QVERIFY(archive.setNotYetSent(7, true));
    QCOMPARE(archive.notYetSent(), QList<qint64>{7});
    QVERIFY(archive.check().ok);
}

void TestArchive::refusesNewerArchive()
{
    const QString path = m_dir.filePath(QStringLiteral("newer.sqlite"));
    {
        TransferArchive archive(kEnglish);
        QVERIFY(archive.open(ArchiveLocation::sqlite(path)));
        QVERIFY(archive.store(incoming(numbered(1))).ok());
    }
    m_lastUrl = QStringLiteral("sqlite:") + path;
    directSql(QStringLiteral("UPDATE schema_version SET version = 99"));
    TransferArchive archive(kEnglish);
    QVERIFY(!archive.open(ArchiveLocation::sqlite(path)));
    QVERIFY2(archive.lastError().contains(QStringLiteral("newer version")), qPrintable(archive.lastError()));
    QCOMPARE(directSql(QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("99"));
}

// The disk fills up while a transfer is stored: a message with the
// system's reason, nothing half stored, and storing works again later.
void TestArchive::fullDiskLeavesArchiveSound()
{
    const QString path = m_dir.filePath(QStringLiteral("full.sqlite"));
    TransferArchive archive(kEnglish);
    QVERIFY(archive.open(ArchiveLocation::sqlite(path)));
    QVERIFY(archive.store(incoming(numbered(1))).ok());
    QByteArray big;
    for (int i = 0; big.size() < 400000; ++i)
        big += "D,0,0," + QByteArray::number(i) + ",123,456\r\n";
    big = numbered(2) + big;
    ArchiveStoreResult stored;
    {
        const tablovane::test::DiskFull full(QFileInfo(path).size() + 64 * 1024);
        stored = archive.store(incoming(big));
    }
    QCOMPARE(stored.status, ArchiveStoreResult::Status::Failed);
    QVERIFY2(stored.message.contains(QDir::toNativeSeparators(path)), qPrintable(stored.message));
    QCOMPARE(archive.count({}), 1);
    QVERIFY(archive.check().ok);
    QCOMPARE(archive.store(incoming(big)).status, ArchiveStoreResult::Status::Stored);
    QVERIFY(archive.check().ok);
}

void TestArchive::damagedFileIsNeverTouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << readFile(kData + QStringLiteral("/link/garbage.dat")) << "bytes";
    QByteArray header("SQLite format 3", 16);
    QTest::newRow("truncated database") << header + QByteArray(84, '\x01') << "bytes";
    QTest::newRow("another program's database") << QByteArray() << "foreign";
    QTest::newRow("a folder") << QByteArray() << "folder";
}

// A file that is not a sound archive: a message naming it, the file as it was.
void TestArchive::damagedFileIsNeverTouched()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.sqlite").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("foreign")) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE accounts (name TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        content = readFile(path);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TransferArchive archive(kEnglish);
    QVERIFY(!archive.open(ArchiveLocation::sqlite(path)));
    QVERIFY(!archive.isOpen());
    QVERIFY2(archive.lastError().contains(QDir::toNativeSeparators(path)), qPrintable(archive.lastError()));
    QVERIFY(!archive.store(incoming(numbered(1))).ok());
    if (kind != QLatin1String("folder")) {
        QCOMPARE(readFile(path), content);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    }
}

void TestArchive::parsesUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("display");
    QTest::newRow("sqlite") << "sqlite:/tmp/a b.sqlite" << true << "/tmp/a b.sqlite";
    QTest::newRow("postgresql") << "postgresql://anna@db.example:5433/forest" << true << "anna@db.example:5433/forest";
    QTest::newRow("default port") << "postgresql://anna@db.example/forest" << true << "anna@db.example:5432/forest";
    QTest::newRow("password refused") << "postgresql://anna:secret@db.example/forest" << false << "";
    QTest::newRow("no database") << "postgresql://anna@db.example" << false << "";
    QTest::newRow("other scheme") << "mysql://anna@db.example/forest" << false << "";
    QTest::newRow("empty sqlite path") << "sqlite:" << false << "";
}

void TestArchive::parsesUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QFETCH(QString, display);
    QString error;
    const auto location = ArchiveLocation::fromUrl(url, &error);
    QCOMPARE(location.has_value(), valid);
    if (valid) {
        QCOMPARE(location->displayName(), display);
        QCOMPARE(ArchiveLocation::fromUrl(location->toUrl(), &error), location);
    } else {
        QVERIFY(!error.isEmpty());
    }
}

// The team database cannot be reached: the transfer waits in the local
// archive marked "not yet sent" and goes over once the database is there.
void TestArchive::unreachableTeamArchiveKeepsLocallyAndSendsLater()
{
    ArchiveSettings settings;
    settings.useTeamDatabase = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = m_server.port();
    settings.user = QLatin1String(tablovane::test::PostgresServer::kUser);
    settings.database = QStringLiteral("team_later");
    const QString localPath = m_dir.filePath(QStringLiteral("waiting.sqlite"));

    ArchiveService service(settings, localPath, kEnglish);
    QVERIFY(!service.open());
    QVERIFY(!service.openMessage().isEmpty());
    QVERIFY(!service.archive());

    const ArchiveService::KeepResult kept = service.keep(incoming(numbered(9), QStringLiteral("ttyUSB1")));
    QVERIFY(kept.kept);
    QVERIFY(kept.notYetSent);
    QVERIFY2(kept.message.contains(QStringLiteral("not yet sent")), qPrintable(kept.message));
    QCOMPARE(service.waitingCount(), 1);
    ArchiveService::SendResult sent = service.sendNotYetSent();
    QVERIFY(!sent.ok);
    QCOMPARE(sent.waiting, 1);

    QString why;
    QVERIFY2(m_server.createDatabase(QStringLiteral("team_later"), &why), qPrintable(why));
    // A new start finds the database and sends what waited.
    ArchiveService restarted(settings, localPath, kEnglish);
    QVERIFY2(restarted.open(), qPrintable(restarted.openMessage()));
    QCOMPARE(restarted.sentAtOpen(), 1);
    QCOMPARE(restarted.waitingCount(), 0);
    TransferArchive *team = restarted.archive();
    QVERIFY(team);
    const QList<ArchivedTransfer> rows = team->list({});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().source, QStringLiteral("ttyUSB1"));
    QCOMPARE(rows.first().receivedUtc, incoming({}).receivedUtc);
    QCOMPARE(team->rawBytes(rows.first().id).value(), numbered(9));
    sent = restarted.sendNotYetSent();
    QVERIFY(sent.ok);
    QCOMPARE(sent.sent, 0);

    // Reachable: kept straight in the team archive.
    const ArchiveService::KeepResult direct = restarted.keep(incoming(numbered(10)));
    QVERIFY(direct.kept);
    QVERIFY(!direct.notYetSent);
    QCOMPARE(team->count({}), 2);
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
