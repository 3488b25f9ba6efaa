// The transfer archive against a real SQLite file and a real PostgreSQL
// server started by the test: storing, duplicates, summaries, the list
// with its filter and order, soft deletion, the check, migrations, damaged
// files and the team archive's waiting room.
#include "core/archive/archiveimport.h"
#include "core/archive/archiveservice.h"
#include "core/archive/storedmessage.h"
#include "core/archive/transferarchive.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "faultinjection.h"
#include "postgresserver.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>
#include <unistd.h>

using namespace tablovane;

namespace {

// The team database `database` on the test's own PostgreSQL server.
ArchiveSettings teamSettings(int port, const QString &database)
{
    ArchiveSettings settings;
    settings.useTeamDatabase = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.user = QLatin1String(tablovane::test::PostgresServer::kUser);
    settings.database = database;
    return settings;
}

const QString kData = QStringLiteral(TABLOVANE_TEST_DATA);
constexpr Language kEnglish = Language::English;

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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes `bytes` at `offset` into the file, as a failing disk or a stray
// program would, behind SQLite's back.
void overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Whether `path` and its folder hold nothing but the file itself: no log or
// lock file of SQLite's was made.
bool aloneInFolder(const QString &path)
{
    return !QFileInfo::exists(path + QStringLiteral("-wal")) && !QFileInfo::exists(path + QStringLiteral("-shm"))
           && !QFileInfo::exists(path + QStringLiteral("-journal"));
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
    void recognisesMessagesOfEveryLanguage_data();
    void recognisesMessagesOfEveryLanguage();
    void migratesKeptTextsToMessages_data() { backends(); }
    void migratesKeptTextsToMessages();
    void keepsReasonNotItsText_data() { backends(); }
    void keepsReasonNotItsText();
    void countAndWaitingReportFailures_data() { backends(); }
    void countAndWaitingReportFailures();
    void refusesNewerArchive();
    void fullDiskLeavesArchiveSound();
    void damagedFileIsNeverTouched_data();
    void damagedFileIsNeverTouched();

    void damagedPagesAreNeverWritten_data();
    void damagedPagesAreNeverWritten();
    void changedBytesAreRefused_data() { backends(); }
    void changedBytesAreRefused();
    void sameBytesRestoreDeletedTransfer_data() { backends(); }
    void sameBytesRestoreDeletedTransfer();
    void readOnlyArchiveIsReadNotWritten();
    void importKeepsUpToEndMarkAndRefusesEmpty_data();
    void importKeepsUpToEndMarkAndRefusesEmpty();

    void parsesUrls_data();
    void parsesUrls();
    void unreachableTeamArchiveKeepsLocallyAndSendsLater();
    void teamDatabaseComesBackAfterRestart();
    void unreadableWaitingRoomIsReported();

private:
    void backends();
    // A fresh, open archive of the row's backend.
    std::unique_ptr<TransferArchive> freshArchive();
    // A new, empty database of the row's backend (its URL in m_lastUrl).
    void freshDatabase();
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

void TestArchive::freshDatabase()
{
    QFETCH(bool, postgres);
    const QString name = QStringLiteral("a%1").arg(++m_databases);
    QString error;
    if (postgres) {
        if (!m_server.createDatabase(name, &error))
            qWarning() << error;
        m_lastUrl = m_server.url(name);
    } else {
        m_lastUrl = QStringLiteral("sqlite:") + m_dir.filePath(name + QStringLiteral(".sqlite"));
    }
}

std::unique_ptr<TransferArchive> TestArchive::freshArchive()
{
    auto archive = std::make_unique<TransferArchive>(kEnglish);
    freshDatabase();
    QString error;
    const auto location = ArchiveLocation::fromUrl(m_lastUrl, &error);
    if (!location || !archive->open(*location))
        qWarning() << error << archive->lastFailure().text(kEnglish);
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
            // PostgreSQL prepares no schema change: those run as they are.
            bool done = false;
            if (values.isEmpty()) {
                done = q.exec(statement);
            } else {
                q.prepare(statement);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                done = q.exec();
            }
            if (!done)
                qWarning() << statement << q.lastError().text();
            if (done && q.next())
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
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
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
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
    const QByteArray bytes = "V,CAL 2.4.0,OLD,x,0,1\r\nH,1,1\r\nD,0,0,12\r\n";
    const ArchiveStoreResult stored = archive->store(incoming(bytes));
    QCOMPARE(stored.status, ArchiveStoreResult::Status::Stored);
    const auto t = archive->transfer(stored.id);
    QVERIFY(t);
    QVERIFY(!t->summary.laidOut);
    QVERIFY2(t->summary.failure.text(kEnglish).contains(QStringLiteral("Caliper and Pc version not compatible")),
             qPrintable(t->summary.failure.text(kEnglish)));
    QCOMPARE(t->summary.program, QStringLiteral("OLD"));
    QCOMPARE(t->summary.trees, 1);
    QCOMPARE(archive->rawBytes(stored.id).value(), bytes);
}

void TestArchive::storesQuotesAndSqlAsText()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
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
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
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
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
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
    QVERIFY(archive->lastFailure().text(kEnglish).contains(QString::number(a)));
    // Removed for good, the same bytes can come in again.
    QCOMPARE(archive->store(incoming(numbered(1))).status, ArchiveStoreResult::Status::Stored);
    QVERIFY(archive->check().ok);
}

void TestArchive::checkFindsChangedBytes()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
    const qint64 a = archive->store(incoming(numbered(1))).id;
    archive->store(incoming(numbered(2)));
    ArchiveCheckResult checked = archive->check();
    QVERIFY2(checked.ok, qPrintable(checked.faults.value(0).text(kEnglish)));
    QCOMPARE(checked.transfers, 2);

    directSql(QStringLiteral("UPDATE transfer_bytes SET bytes = ? WHERE transfer_id = ?"),
              {QByteArray("changed"), a});
    checked = archive->check();
    QVERIFY(!checked.ok);
    QCOMPARE(checked.faults.size(), 1);
    QVERIFY2(checked.faults.first().text(kEnglish).contains(QStringLiteral("transfer %1:").arg(a)),
             qPrintable(checked.faults.first().text(kEnglish)));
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
    QVERIFY2(archive.open(ArchiveLocation::sqlite(path)), qPrintable(archive.lastFailure().text(kEnglish)));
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

void TestArchive::recognisesMessagesOfEveryLanguage_data()
{
    QTest::addColumn<Language>("language");
    for (const LanguageOption &language : kLanguages)
        QTest::newRow(language.englishName) << language.language;
}

// A message's text in any language gives back the message, its arguments
// too (whatever they hold), and a stored message reads back as itself; a
// text that is not exactly one of the messages gives nothing.
void TestArchive::recognisesMessagesOfEveryLanguage()
{
    QFETCH(Language, language);
    const QList<Message> shapes = {
        Message(Msg::VersionsIncompatible)
            .addDetail(Message(Msg::CaliperVersionLine))
            .addDetail(Message(Msg::ProgramVersionLine)),
        Message(Msg::ArchiveQueryFailed),
        Message(Msg::ArchiveTooNew),
        Message(Msg::TransferFileError),
    };
    const QList<Message> messages = {
        Message(Msg::VersionsIncompatible)
            .addDetail(Message(Msg::CaliperVersionLine, {"2.4"}))
            .addDetail(Message(Msg::ProgramVersionLine, {"2.5"})),
        Message(Msg::ArchiveQueryFailed, {"C:\\Archiv (alt)+[1].sqlite", "near \"%2\": syntax error"}),
        Message(Msg::ArchiveTooNew, {"/srv/a.sqlite", "7", "3"}),
        Message(Msg::TransferFileError),
    };
    for (const Message &message : messages) {
        const QString text = message.text(language);
        const std::optional<Message> recognised = recogniseMessage(text, shapes);
        QVERIFY2(recognised, qPrintable(text));
        QCOMPARE(recognised->text(kEnglish), message.text(kEnglish));
        QCOMPARE(*recognised, message);
        QCOMPARE(decodeStoredMessage(encodeStoredMessage(message)), std::optional<Message>(message));
        // A line more, or a letter less, is another text (an argument at
        // the end of a text may end in anything but a line break).
        QVERIFY2(!recogniseMessage(text + QStringLiteral("\nx"), shapes), qPrintable(text));
        QVERIFY2(!recogniseMessage(text.mid(1), shapes), qPrintable(text));
    }
    QVERIFY(!recogniseMessage(QString(), shapes));
    QVERIFY(!recogniseMessage(Message(Msg::NoSuchTransfer, {"3"}).text(language), shapes));
    QCOMPARE(encodeStoredMessage(Message()), QString());
    // Messages inside messages, and texts kept as they are, read back as
    // themselves.
    for (const Message &kept : {Message(Msg::ImportFailed, {"a.RAW"}).addArg(Message(Msg::ImportEmpty)),
                                Message(Msg::NotAnArchive, {"b"}).addDetail(Message::literal("disk I/O error")),
                                Message::literal(QStringLiteral("Ein alter Text")), Message::literal(QString())})
        QCOMPARE(decodeStoredMessage(encodeStoredMessage(kept)), std::optional<Message>(kept));
    QVERIFY(!decodeStoredMessage(QString()));
    QVERIFY(!decodeStoredMessage(QStringLiteral("{\"args\":[\"x\"]}")));
}

// An archive of the second version kept the reason a transfer could not be
// laid out as text, in the language of whoever stored it. Brought up to
// date, a text of any language that is exactly one of those reasons
// becomes the reason itself, read in the reader's language; any other text
// stays as it was.
void TestArchive::migratesKeptTextsToMessages()
{
    QFETCH(bool, postgres);
    freshDatabase();
    const QString id =
        postgres ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    const QStringList schema = {
        "CREATE TABLE schema_version (version INTEGER NOT NULL)",
        "INSERT INTO schema_version (version) VALUES (2)",
        "CREATE TABLE transfers (id " + id + ", sha256 VARCHAR(64) NOT NULL UNIQUE,"
        " received_utc VARCHAR(32) NOT NULL, source TEXT NOT NULL, complete INTEGER NOT NULL,"
        " size BIGINT NOT NULL, version_line TEXT NOT NULL, program TEXT NOT NULL, batches INTEGER NOT NULL,"
        " lots INTEGER NOT NULL, trees INTEGER NOT NULL, field_names TEXT NOT NULL,"
        " first_date VARCHAR(10) NOT NULL, last_date VARCHAR(10) NOT NULL, laid_out INTEGER NOT NULL,"
        " layout_message TEXT NOT NULL, stand TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '',"
        " deleted INTEGER NOT NULL DEFAULT 0)",
        QString("CREATE TABLE transfer_bytes (transfer_id ") + (postgres ? "BIGINT" : "INTEGER")
            + " PRIMARY KEY REFERENCES transfers(id) ON DELETE CASCADE, bytes " + (postgres ? "BYTEA" : "BLOB")
            + " NOT NULL)",
        "CREATE INDEX transfers_received ON transfers(received_utc)",
        "ALTER TABLE transfers ADD COLUMN not_yet_sent INTEGER NOT NULL DEFAULT 0",
        "CREATE INDEX transfers_not_yet_sent ON transfers(not_yet_sent)",
    };
    for (const QString &statement : schema)
        directSql(statement);
    QCOMPARE(directSql("SELECT version FROM schema_version"), QStringLiteral("2"));

    const Message versions = Message(Msg::VersionsIncompatible)
                                 .addDetail(Message(Msg::CaliperVersionLine, {"2.4.0"}))
                                 .addDetail(Message(Msg::ProgramVersionLine, {"2.5"}));
    struct Kept
    {
        QString text;    // as the second version stored it
        Message message; // what it becomes; none: it stays as it was
        QString german;  // the message in German, where the case shows it
    };
    const QList<Kept> kept = {
        {"Versionen von Kluppe und PC sind nicht kompatibel!\nCal v.2.4.0\nPc v.2.5", versions,
         "Versionen von Kluppe und PC sind nicht kompatibel!\nCal v.2.4.0\nPc v.2.5"},
        {"Mittasaksien ja PC-ohjelman versiot eivät ole yhteensopivia!\nCal v.2.4.0\nPc v.2.5", versions, {}},
        {"Virhe siirtotiedostossa", Message(Msg::TransferFileError), "Fehler in der Übertragungsdatei"},
        {"Ошибка в файле передачи", Message(Msg::TransferFileError), {}},
        {"No record was found in the transfer. Its lines end with LF alone instead of CR LF: the file may have"
         " been changed by another program.",
         Message(Msg::TransferLinesChanged), {}},
        // Near misses: the first line alone, a text with more after it, a
        // line too many, a text of no known reason.
        {"Versionen von Kluppe und PC sind nicht kompatibel!", {}, {}},
        {"Error on transferfile (line 3)", {}, {}},
        {"Virhe siirtotiedostossa\nVirhe siirtotiedostossa", {}, {}},
        {"Caliper and Pc version not compatible!\nCal v.2.4.0\nPc v.2.5\nPc v.2.6", {}, {}},
        {"Das Programm ist zu alt.", {}, {}},
    };
    for (int n = 1; n <= kept.size(); ++n) {
        const QByteArray bytes = numbered(n);
        directSql("INSERT INTO transfers (id, sha256, received_utc, source, complete, size, version_line, program,"
                  " batches, lots, trees, field_names, first_date, last_date, laid_out, layout_message)"
                  " VALUES (?, ?, '2025-01-02T03:04:05.000Z', 'old.RAW', 1, ?, '', 'P', 1, 0, 1, '', '', '', 0, ?)",
                  {n, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                   bytes.size(), kept[n - 1].text});
        directSql("INSERT INTO transfer_bytes (transfer_id, bytes) VALUES (?, ?)", {n, bytes});
    }
    QCOMPARE(directSql("SELECT COUNT(*) FROM transfer_bytes"), QString::number(kept.size()));

    QString error;
    const auto location = ArchiveLocation::fromUrl(m_lastUrl, &error);
    QVERIFY2(location, qPrintable(error));
    {
        TransferArchive archive(kEnglish);
        QVERIFY2(archive.open(*location), qPrintable(archive.lastFailure().text(kEnglish)));
        QCOMPARE(archive.schemaVersion(), TransferArchive::currentSchemaVersion());
        for (int n = 1; n <= kept.size(); ++n) {
            const auto t = archive.transfer(n);
            QVERIFY(t);
            const Kept &expected = kept[n - 1];
            QCOMPARE(t->summary.failure,
                     expected.message.isEmpty() ? Message::literal(expected.text) : expected.message);
            QCOMPARE(t->summary.failure.text(kEnglish),
                     expected.message.isEmpty() ? expected.text : expected.message.text(kEnglish));
            // A recognised text is no longer kept; any other text is kept as it was.
            QCOMPARE(directSql("SELECT layout_message FROM transfers WHERE id = ?", {n}),
                     expected.message.isEmpty() ? expected.text : QString());
        }
        QCOMPARE(archive.transfer(1)->summary.failure.text(kEnglish),
                 QStringLiteral("Caliper and Pc version not compatible!\nCal v.2.4.0\nPc v.2.5"));
        QVERIFY(archive.check().ok);
    }
    // Another desktop reads the same reasons in its own language.
    TransferArchive german(Language::German);
    QVERIFY2(german.open(*location), qPrintable(german.lastFailure().text(Language::German)));
    for (int n = 1; n <= kept.size(); ++n) {
        const Kept &expected = kept[n - 1];
        if (!expected.german.isEmpty())
            QCOMPARE(german.transfer(n)->summary.failure.text(Language::German), expected.german);
        if (expected.message.isEmpty())
            QCOMPARE(german.transfer(n)->summary.failure.text(Language::German), expected.text);
    }
}

// The reason a transfer could not be laid out is kept as a value: a team
// archive filled by a German desktop tells an English one in English.
void TestArchive::keepsReasonNotItsText()
{
    freshDatabase();
    QString error;
    const auto location = ArchiveLocation::fromUrl(m_lastUrl, &error);
    QVERIFY2(location, qPrintable(error));
    const QByteArray old = "V,CAL 2.4.0,OLD,x,0,1\r\nH,1,1\r\nD,0,0,12\r\n";
    const QByteArray lines = "V,CAL 2.5.12,x,y,z,7\nH,1,1\nD,0,0,12\n";
    qint64 oldId = 0;
    qint64 linesId = 0;
    {
        TransferArchive german(Language::German);
        QVERIFY2(german.open(*location), qPrintable(german.lastFailure().text(Language::German)));
        oldId = german.store(incoming(old)).id;
        linesId = german.store(incoming(lines)).id;
        QVERIFY(oldId > 0 && linesId > 0);
        const QString shown = german.transfer(oldId)->summary.failure.text(Language::German);
        QVERIFY2(shown.startsWith(QStringLiteral("Versionen von Kluppe und PC sind nicht kompatibel!")),
                 qPrintable(shown));
    }
    // Nothing in the database is in German.
    for (const QString &column : {QStringLiteral("layout_message"), QStringLiteral("layout_failure")}) {
        const QString stored = directSql("SELECT " + column + " FROM transfers WHERE id = ?", {oldId});
        QVERIFY2(!stored.contains(QStringLiteral("Kluppe")), qPrintable(stored));
    }
    QCOMPARE(directSql("SELECT layout_message FROM transfers WHERE id = ?", {oldId}), QString());

    TransferArchive english(kEnglish);
    QVERIFY2(english.open(*location), qPrintable(english.lastFailure().text(kEnglish)));
    const auto t = english.transfer(oldId);
    QVERIFY(t);
    QVERIFY(!t->summary.laidOut);
    QCOMPARE(t->summary.failure.text(kEnglish),
             QStringLiteral("Caliper and Pc version not compatible!\nCal v.2.4\nPc v.2.5"));
    QCOMPARE(t->summary.failure, Message(Msg::VersionsIncompatible)
                                     .addDetail(Message(Msg::CaliperVersionLine, {"2.4"}))
                                     .addDetail(Message(Msg::ProgramVersionLine, {"2.5"})));
    QCOMPARE(english.transfer(linesId)->summary.failure, Message(Msg::TransferLinesChanged));
    // The summary of a transfer archived by an earlier version whose text was
    // not recognised travels to another archive as that text.
    TransferSummary summary = t->summary;
    summary.failure = Message::literal(QStringLiteral("Ein alter Text"));
    const ArchiveStoreResult copied = english.store(incoming(numbered(1)), summary, false);
    QVERIFY2(copied.ok(), qPrintable(copied.failure.text(kEnglish)));
    QCOMPARE(english.transfer(copied.id)->summary.failure.text(kEnglish), QStringLiteral("Ein alter Text"));
    QCOMPARE(english.transfer(copied.id)->summary.failure, Message::literal(QStringLiteral("Ein alter Text")));
    QCOMPARE(directSql("SELECT layout_message FROM transfers WHERE id = ?", {copied.id}),
             QStringLiteral("Ein alter Text"));
}

// A count or the list of waiting transfers that cannot be read says why,
// instead of passing for none.
void TestArchive::countAndWaitingReportFailures()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
    const ArchiveStoreResult stored = archive->store(incoming(numbered(1)), true);
    QVERIFY(stored.ok());
    QCOMPARE(archive->count({}), 1);
    QCOMPARE(archive->notYetSent(), QList<qint64>{stored.id});

    directSql(QStringLiteral("ALTER TABLE transfers RENAME TO transfers_elsewhere"));
    const QString name = archive->location().displayName();
    const Result<qint64> counted = archive->count({});
    QVERIFY(!counted.ok());
    QCOMPARE(counted.failure().id(), Msg::ArchiveQueryFailed);
    QVERIFY2(counted.failure().text(kEnglish).contains(name), qPrintable(counted.failure().text(kEnglish)));
    const Result<QList<qint64>> waiting = archive->notYetSent();
    QVERIFY(!waiting.ok());
    QCOMPARE(waiting.failure().id(), Msg::ArchiveQueryFailed);
    QVERIFY2(waiting.failure().text(kEnglish).contains(name), qPrintable(waiting.failure().text(kEnglish)));

    directSql(QStringLiteral("ALTER TABLE transfers_elsewhere RENAME TO transfers"));
    QCOMPARE(archive->count({}), 1);
    QCOMPARE(archive->notYetSent(), QList<qint64>{stored.id});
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
    QVERIFY2(archive.lastFailure().text(kEnglish).contains(QStringLiteral("newer version")),
             qPrintable(archive.lastFailure().text(kEnglish)));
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
    QVERIFY2(stored.failure.text(kEnglish).contains(QDir::toNativeSeparators(path)),
             qPrintable(stored.failure.text(kEnglish)));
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
    const QString reason = archive.lastFailure().text(kEnglish);
    QVERIFY2(reason.contains(QDir::toNativeSeparators(path)), qPrintable(reason));
    // The reason is a value: whoever shows it chooses the language.
    const QString german = archive.lastFailure().text(Language::German);
    QVERIFY2(german.contains(QDir::toNativeSeparators(path)) && german != reason, qPrintable(german));
    QVERIFY(!archive.store(incoming(numbered(1))).ok());
    if (kind != QLatin1String("folder")) {
        QCOMPARE(readFile(path), content);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    }
}

void TestArchive::damagedPagesAreNeverWritten_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("random bytes in a page of the transfers") << "page";
    QTest::newRow("schema version 0") << "UPDATE schema_version SET version = 0";
    QTest::newRow("two schema versions") << "INSERT INTO schema_version (version) VALUES (2)";
    QTest::newRow("no schema version") << "DELETE FROM schema_version";
}

// A SQLite file whose header is sound but whose inside is not: the archive
// refuses it with a message naming it, and the file stays byte for byte as
// it was (nothing stored, no log file), while the full check still reads it.
void TestArchive::damagedPagesAreNeverWritten()
{
    QFETCH(QString, damage);
    const QString path =
        m_dir.filePath(QStringLiteral("pages-%1.sqlite").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    {
        TransferArchive archive(kEnglish);
        QVERIFY(archive.open(ArchiveLocation::sqlite(path)));
        for (int n = 1; n <= 100; ++n)
            QVERIFY(archive.store(incoming(numbered(n), QStringLiteral("port-%1").arg(n, 4, 10, QLatin1Char('0')))).ok());
    }
    QVERIFY(aloneInFolder(path));
    if (damage == QLatin1String("page")) {
        // The leaf page that holds transfer 1 gets 2,000 random bytes.
        const QByteArray file = readFile(path);
        const qint64 pageSize = qFromBigEndian<quint16>(file.constData() + 16);
        const qint64 at = file.indexOf("port-0001");
        QVERIFY(at > 0);
        const qint64 page = at / pageSize * pageSize;
        QCOMPARE(file.at(page), char(0x0D)); // a leaf page of a table
        QByteArray noise(2000, '\0');
        QRandomGenerator random(20261217);
        for (char &c : noise)
            c = char(random.bounded(256));
        overwrite(path, page + 24, noise);
    } else {
        m_lastUrl = QStringLiteral("sqlite:") + path;
        directSql(damage);
    }
    QVERIFY(aloneInFolder(path));
    const QByteArray before = readFile(path);

    TransferArchive archive(kEnglish);
    QVERIFY(!archive.open(ArchiveLocation::sqlite(path)));
    QVERIFY(!archive.isOpen());
    QVERIFY2(archive.lastFailure().text(kEnglish).contains(QDir::toNativeSeparators(path))
                 && archive.lastFailure().text(kEnglish).contains(QStringLiteral("damaged")),
             qPrintable(archive.lastFailure().text(kEnglish)));
    QVERIFY(!archive.store(incoming(numbered(500))).ok());

    // The program's own way in: no archive, the reason, nothing kept.
    ArchiveService service(ArchiveSettings(), path, kEnglish);
    QVERIFY(!service.open());
    QVERIFY2(service.openMessage().text(kEnglish).contains(QDir::toNativeSeparators(path)),
             qPrintable(service.openMessage().text(kEnglish)));
    QVERIFY(!service.archive());
    const ArchiveService::KeepResult kept = service.keep(incoming(numbered(501)));
    QVERIFY(!kept.kept);
    QVERIFY2(kept.message.text(kEnglish).contains(QDir::toNativeSeparators(path)),
             qPrintable(kept.message.text(kEnglish)));

    // The full check reads it as it is and finds the fault.
    TransferArchive checking(kEnglish);
    QVERIFY2(checking.open(ArchiveLocation::sqlite(path), TransferArchive::Purpose::Check),
             qPrintable(checking.lastFailure().text(kEnglish)));
    QVERIFY(checking.isReadOnly());
    const ArchiveCheckResult checked = checking.check();
    QVERIFY(!checked.ok);
    QVERIFY(!checked.faults.isEmpty());
    checking.close();

    QCOMPARE(readFile(path), before);
    QVERIFY(aloneInFolder(path));
}

// Bytes changed inside a stored transfer pass the database's own check but
// are never handed out: the read is refused with a message naming it.
void TestArchive::changedBytesAreRefused()
{
    QFETCH(bool, postgres);
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
    const QByteArray original = readFile(kData + QStringLiteral("/transfer/forest.dat"));
    const qint64 changed = archive->store(incoming(original)).id;
    const qint64 sound = archive->store(incoming(numbered(2))).id;
    QByteArray flipped = original;
    for (int i = 0; i < 40; ++i)
        flipped[100 + i] = char(flipped[100 + i] ^ 0x21);
    QVERIFY(flipped != original);
    if (postgres) {
        directSql(QStringLiteral("UPDATE transfer_bytes SET bytes = ? WHERE transfer_id = ?"), {flipped, changed});
    } else {
        archive->close();
        QString error;
        const ArchiveLocation location = ArchiveLocation::fromUrl(m_lastUrl, &error).value();
        const QString path = location.path;
        const QByteArray file = readFile(path);
        const qint64 at = file.indexOf(original);
        QVERIFY(at > 0);
        QCOMPARE(file.indexOf(original, at + 1), -1);
        overwrite(path, at + 100, flipped.mid(100, 40));
        QCOMPARE(directSql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QVERIFY2(archive->open(location), qPrintable(archive->lastFailure().text(kEnglish)));
    }
    QVERIFY(!archive->rawBytes(changed));
    const QString message = archive->lastFailure().text(kEnglish);
    QVERIFY2(message.contains(QStringLiteral("Transfer %1 ").arg(changed)) && message.contains(QStringLiteral("damaged"))
                 && message.contains(archive->location().displayName()),
             qPrintable(message));
    QCOMPARE(archive->rawBytes(sound).value(), numbered(2));
    QVERIFY(archive->transfer(changed)); // its row is still listed
    QVERIFY(!archive->check().ok);
}

// The bytes of a deleted transfer come in again: it is back in the list,
// and emptying the deleted transfers no longer removes it.
void TestArchive::sameBytesRestoreDeletedTransfer()
{
    auto archive = freshArchive();
    QVERIFY2(archive->isOpen(), qPrintable(archive->lastFailure().text(kEnglish)));
    const qint64 a = archive->store(incoming(numbered(1))).id;
    const qint64 b = archive->store(incoming(numbered(2))).id;
    QVERIFY(archive->setDeleted(a, true));
    QVERIFY(archive->setDeleted(b, true));

    const ArchiveStoreResult again = archive->store(incoming(numbered(1), QStringLiteral("again.RAW")));
    QCOMPARE(again.status, ArchiveStoreResult::Status::Duplicate);
    QCOMPARE(again.id, a);
    QVERIFY(again.restored);
    QVERIFY(!archive->transfer(a)->deleted);
    QCOMPARE(archive->count({}), 1);

    // Not deleted: a plain duplicate.
    const ArchiveStoreResult known = archive->store(incoming(numbered(1)));
    QCOMPARE(known.status, ArchiveStoreResult::Status::Duplicate);
    QVERIFY(!known.restored);

    QCOMPARE(archive->emptyDeleted(), 1); // b only
    QCOMPARE(archive->rawBytes(a).value(), numbered(1));
    QVERIFY(!archive->transfer(b));
}

// A sound archive on a file system mounted read-only (or, for a user who is
// not the administrator, in a folder without write permission) opens for
// reading: list, show and raw bytes work, every change is refused with the
// reason, and the file is not changed.
void TestArchive::readOnlyArchiveIsReadNotWritten()
{
    const QString folder = m_dir.filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    const bool administrator = ::geteuid() == 0;
    auto mount = [&](const QStringList &args) {
        return QProcess::execute(QStringLiteral("mount"), args) == 0;
    };
    if (administrator && !mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                 QStringLiteral("size=4m"), QStringLiteral("tmpfs"), folder}))
        QSKIP("the administrator cannot mount a file system here");
    const auto unmount = qScopeGuard([&] {
        if (administrator)
            QProcess::execute(QStringLiteral("umount"), {folder});
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QString path = folder + QStringLiteral("/archive.sqlite");
    qint64 a = 0;
    {
        TransferArchive archive(kEnglish);
        QVERIFY(archive.open(ArchiveLocation::sqlite(path)));
        a = archive.store(incoming(numbered(1))).id;
        QVERIFY(archive.store(incoming(numbered(2))).ok());
        QVERIFY(archive.setNote(a, QStringLiteral("kept")));
    }
    QCOMPARE(TransferArchive::writeBlocker(path).text(kEnglish), QString());
    if (administrator) {
        QVERIFY(mount({QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}));
    } else {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString reason = administrator ? QStringLiteral("the file system is mounted read-only")
                                         : QStringLiteral("there is no permission to write");
    QVERIFY2(TransferArchive::writeBlocker(path).text(kEnglish).startsWith(reason),
             qPrintable(TransferArchive::writeBlocker(path).text(kEnglish)));
    const QByteArray before = readFile(path);

    TransferArchive archive(kEnglish);
    QVERIFY2(archive.open(ArchiveLocation::sqlite(path)), qPrintable(archive.lastFailure().text(kEnglish)));
    QVERIFY(archive.isReadOnly());
    QVERIFY2(archive.readOnlyReason().text(kEnglish).contains(QDir::toNativeSeparators(path))
                 && archive.readOnlyReason().text(kEnglish).contains(reason),
             qPrintable(archive.readOnlyReason().text(kEnglish)));
    QCOMPARE(archive.count({}), 2);
    QCOMPARE(archive.transfer(a)->note, QStringLiteral("kept"));
    QCOMPARE(archive.rawBytes(a).value(), numbered(1));

    const ArchiveStoreResult stored = archive.store(incoming(numbered(3)));
    QCOMPARE(stored.status, ArchiveStoreResult::Status::Failed);
    QVERIFY2(stored.failure.text(kEnglish).contains(reason), qPrintable(stored.failure.text(kEnglish)));
    QVERIFY(!archive.setNote(a, QStringLiteral("changed")));
    QVERIFY2(archive.lastFailure().text(kEnglish).contains(reason), qPrintable(archive.lastFailure().text(kEnglish)));
    QVERIFY(!archive.setDeleted(a, true));
    QCOMPARE(archive.emptyDeleted(), -1);

    // The program opens it and says why nothing new goes in.
    ArchiveService service(ArchiveSettings(), path, kEnglish);
    QVERIFY(service.open());
    QVERIFY2(service.openMessage().text(kEnglish).contains(reason), qPrintable(service.openMessage().text(kEnglish)));
    QCOMPARE(service.archive()->count({}), 2);
    const ArchiveService::KeepResult kept = service.keep(incoming(numbered(4)));
    QVERIFY(!kept.kept);
    QVERIFY2(kept.message.text(kEnglish).contains(reason), qPrintable(kept.message.text(kEnglish)));
    archive.close();
    QCOMPARE(readFile(path), before);
}

void TestArchive::importKeepsUpToEndMarkAndRefusesEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("kept"); // empty: refused
    QTest::newRow("up to the end mark") << numbered(3) + "\x13" + "junk after the end\r\n" << numbered(3);
    QTest::newRow("no end mark") << numbered(4) << numbered(4);
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("nothing before the end mark") << QByteArray("\x13" "D,0,0,1\r\n") << QByteArray();
}

// An imported file is kept as a reception keeps it, up to its end mark; a
// file with nothing before it is no transfer and is not stored.
void TestArchive::importKeepsUpToEndMarkAndRefusesEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, kept);
    const QString path = m_dir.filePath(QStringLiteral("import-%1.RAW").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    writeFile(path, content);
    TransferArchive archive(kEnglish);
    QVERIFY(archive.open(ArchiveLocation::sqlite(m_dir.filePath(QStringLiteral("import-%1.sqlite").arg(++m_databases)))));
    const ArchiveStoreResult stored = importTransferFile(archive, path);
    if (kept.isEmpty()) {
        QCOMPARE(stored.status, ArchiveStoreResult::Status::Failed);
        QVERIFY2(stored.failure.text(kEnglish).contains(QDir::toNativeSeparators(path))
                     && stored.failure.text(kEnglish).contains(QStringLiteral("no transfer")),
                 qPrintable(stored.failure.text(kEnglish)));
        // The reason inside the message is told in the message's language.
        const QString german = stored.failure.text(Language::German);
        QVERIFY2(german.contains(StringTable::builtIn().text(Language::German, Msg::ImportEmpty)), qPrintable(german));
        QCOMPARE(archive.count({}), 0);
    } else {
        QCOMPARE(stored.status, ArchiveStoreResult::Status::Stored);
        QCOMPARE(archive.rawBytes(stored.id).value(), kept);
        QCOMPARE(archive.transfer(stored.id)->size, kept.size());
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
    const ArchiveSettings settings = teamSettings(m_server.port(), QStringLiteral("team_later"));
    const QString localPath = m_dir.filePath(QStringLiteral("waiting.sqlite"));

    ArchiveService service(settings, localPath, kEnglish);
    QVERIFY(!service.open());
    QVERIFY(!service.openMessage().text(kEnglish).isEmpty());
    QVERIFY(!service.archive());

    const ArchiveService::KeepResult kept = service.keep(incoming(numbered(9), QStringLiteral("ttyUSB1")));
    QVERIFY(kept.kept);
    QVERIFY(kept.notYetSent);
    QVERIFY2(kept.message.text(kEnglish).contains(QStringLiteral("not yet sent")),
             qPrintable(kept.message.text(kEnglish)));
    QCOMPARE(service.waitingCount(), 1);
    ArchiveService::SendResult sent = service.sendNotYetSent();
    QVERIFY(!sent.ok);
    QCOMPARE(sent.waiting, 1);

    QString why;
    QVERIFY2(m_server.createDatabase(QStringLiteral("team_later"), &why), qPrintable(why));
    // A new start finds the database and sends what waited.
    ArchiveService restarted(settings, localPath, kEnglish);
    QVERIFY2(restarted.open(), qPrintable(restarted.openMessage().text(kEnglish)));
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

// The team database's server restarts under the running program: the next
// transfer goes to it (one new connection), not to the local archive. While
// it is away, the reason is known and the local archive shows what waits.
void TestArchive::teamDatabaseComesBackAfterRestart()
{
    QString why;
    QVERIFY2(m_server.createDatabase(QStringLiteral("team_restart"), &why), qPrintable(why));
    const ArchiveSettings settings = teamSettings(m_server.port(), QStringLiteral("team_restart"));
    ArchiveService service(settings, m_dir.filePath(QStringLiteral("restart-local.sqlite")), kEnglish);
    QVERIFY2(service.open(), qPrintable(service.openMessage().text(kEnglish)));
    QVERIFY(service.keep(incoming(numbered(20))).kept);

    m_server.stop();
    QVERIFY2(m_server.startAgain(&why), qPrintable(why));
    const ArchiveService::KeepResult afterRestart = service.keep(incoming(numbered(21)));
    QVERIFY(afterRestart.kept);
    QVERIFY2(!afterRestart.notYetSent, qPrintable(afterRestart.message.text(kEnglish)));
    QCOMPARE(service.reach()->count({}), 2);
    QCOMPARE(service.waitingCount(), 0);

    m_server.stop();
    const auto restart = qScopeGuard([&] { m_server.startAgain(&why); });
    QVERIFY(!service.reach());
    QVERIFY(!service.openMessage().text(kEnglish).isEmpty());
    QVERIFY2(service.openMessage().text(kEnglish).contains(settings.teamLocation().displayName()),
             qPrintable(service.openMessage().text(kEnglish)));
    const ArchiveService::KeepResult away = service.keep(incoming(numbered(22)));
    QVERIFY(away.kept);
    QVERIFY(away.notYetSent);
    TransferArchive *local = service.waitingRoom();
    QVERIFY(local);
    QCOMPARE(local->notYetSent(), QList<qint64>{away.id});
    QCOMPARE(local->rawBytes(away.id).value(), numbered(22));
    QVERIFY(!service.openMessage().text(kEnglish).isEmpty());

    QVERIFY2(m_server.startAgain(&why), qPrintable(why));
    QVERIFY(service.reach());
    QVERIFY(!service.waitingRoom());
    QCOMPARE(service.sendNotYetSent().sent, 1);
    QCOMPARE(service.reach()->count({}), 3);
}

// The local archive, where transfers wait for the team archive, can no
// longer be read: counting and sending say why instead of finding nothing
// to send.
void TestArchive::unreadableWaitingRoomIsReported()
{
    const ArchiveSettings settings = teamSettings(m_server.port(), QStringLiteral("team_never"));
    const QString localPath = m_dir.filePath(QStringLiteral("unreadable.sqlite"));
    ArchiveService service(settings, localPath, kEnglish);
    QVERIFY(!service.open());
    QVERIFY(service.keep(incoming(numbered(31))).notYetSent);
    QCOMPARE(service.waitingCount(), 1);

    m_lastUrl = QStringLiteral("sqlite:") + localPath;
    directSql(QStringLiteral("ALTER TABLE transfers RENAME TO transfers_elsewhere"));
    const Result<int> waiting = service.waitingCount();
    QVERIFY(!waiting.ok());
    QVERIFY2(waiting.failure().text(kEnglish).contains(QDir::toNativeSeparators(localPath)),
             qPrintable(waiting.failure().text(kEnglish)));
    const ArchiveService::SendResult sent = service.sendNotYetSent();
    QVERIFY(!sent.ok);
    QVERIFY2(sent.message.text(kEnglish).startsWith("The archive " + QDir::toNativeSeparators(localPath)
                                                     + " could not be read:"),
             qPrintable(sent.message.text(kEnglish)));
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
