// The archive in the windows: the reception keeps every transfer before its
// first save dialog (also when every dialog is cancelled, when the team
// database is away, and not at all when the archive file is damaged); the
// archive window's table, filter, order and commands; Settings > Archive.
#include "calipersim.h"
#include "clirun.h"
#include "faultinjection.h"
#include "postgresserver.h"
#include "scriptedprompter.h"
#include "workbookentries.h"

#include "core/app/appcontext.h"
#include "core/archive/archiveservice.h"
#include "core/model/caliperprogram.h"
#include "gui/archive/archivemodel.h"
#include "gui/archive/archivesettingswindow.h"
#include "gui/archive/archivewindow.h"
#include "gui/calc/calculationcommands.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/chart/chartwindow.h"
#include "gui/link/receivewindow.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

// The transfers the cases store, receive and convert: kTransfer is what the simulator sends,
// kForest feeds the save chain and the imports, kGpsSample (built beside the binaries) carries
// positions for the chart and map data, and kStock feeds the stock calculation.
const QString kTransfer = QStringLiteral(TABLOVANE_TEST_DATA "/link/transfer.dat");
const QString kForest = QStringLiteral(TABLOVANE_TEST_DATA "/transfer/forest.dat");
const QString kGpsSample = QStringLiteral(TABLOVANE_BIN_DIR "/caliper-sim-gps-sample.dat");
const QString kStock = QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw");

// Writes the bytes for a case; a failing QVERIFY here fails the running case and returns from this
// helper only, so the caller goes on to its own checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small transfer that differs for each n, so storing many never hits "already in the archive":
// the program field is `program` followed by n, the header holds n, and there are n % 5 + 1 D
// lines. For n = 7 that is P7 with 3 D lines; for n = 600 one D line, for n = 4 five.
QByteArray numbered(int n, const QByteArray &program = "P")
{
    return "V,CAL 2.5.12," + program + QByteArray::number(n) + ",d,0,1\r\nT,Plot,0,3\r\nM,Dbh,2,3\r\nH,1,"
           + QByteArray::number(n) + "\r\n" + QByteArray("D,0,0,1\r\n").repeated(n % 5 + 1);
}

// Notes what the archive held when each save dialog opened.
class CheckingPrompter : public ScriptedPrompter
{
public:
    // Run at the start of every save dialog, before the scripted answer is taken; cases use it to
    // look at the archive, or to end a simulated full disk, at that moment.
    std::function<void()> beforeSave;
    // The hook first, then the queued file name of the scripted prompter, which cancels the dialog
    // when the queue is empty.
    QString saveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                         const QString &filter) override
    {
        if (beforeSave)
            beforeSave();
        return ScriptedPrompter::saveFileName(parent, title, initialPath, filter);
    }
};

// Replaces the stored bytes of a transfer behind the archive's back.
bool changeStoredBytes(const QString &path, qint64 id, const QByteArray &bytes)
{
    // Opens the archive file on a second connection of its own, "behind", so the archive service's
    // connection is not touched; true only when exactly one row, the one of `id`, was changed.
    bool changed = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("behind"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE transfer_bytes SET bytes = ? WHERE transfer_id = ?"));
            q.addBindValue(bytes);
            q.addBindValue(id);
            changed = q.exec() && q.numRowsAffected() == 1;
        }
        // The inner block ends the database handle and the query before removeDatabase, which Qt
        // expects once no handle to the connection is left.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("behind"));
    return changed;
}

} // namespace

// Each case gets a fresh folder, prompter and AppContext, while one PostgreSQL server serves the
// whole run; the PostgreSQL cases each create a database of their own on it, named from
// m_databases.
class TestArchiveWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receptionKeepsBeforeSaveDialogs_data();
    void receptionKeepsBeforeSaveDialogs();
    void receptionWithTeamAwayKeepsLocally();
    void receptionWithDamagedArchiveStillStores();
    void receptionWithFullDiskStillStores();
    void receptionRestoresDeletedTransfer();
    void changedBytesAreNotHandedOut();
    void teamAwayShowsReasonAndLocalTransfers();

    void tableFetchesSortsAndFilters();
    void importsByCommandAndDrop();
    void storeAsExportAndResults();
    void standNoteDeleteRestoreEmpty();
    void emptyingTellsWhyItCannotCount();
    void stockReadsArchivedBytes();
    void chartAndMapDataOfArchivedTransfer();

    void settingsWindow();

private:
    // Builds a new AppContext for the case and sets storingtype, which decides the save dialogs
    // that follow a reception or Store as: the cases answer one .RAW dialog with 100 and four
    // dialogs with 1111.
    AppContext &context(qint16 storingtype = 100);
    ArchiveSettings teamSettings(const QString &database) const;
    // Receives `file` from the simulator; `started` runs once the port is
    // open and the reception under way. Returns the archive label's text.
    QString receive(ArchiveService *archive, const QString &file, const std::function<void()> &started = {});
    // tablovane-cli with its settings and local archive in the case's folder.
    QHash<QString, QString> cliEnvironment() const
    {
        return {{"XDG_DATA_HOME", m_case->filePath("data")}, {"XDG_CONFIG_HOME", m_case->filePath("config")}};
    }

    // Each case's settings, local archive and written files live in m_case, made in init and
    // removed in cleanup.
    QTemporaryDir m_dir;
    tablovane::test::PostgresServer m_server;
    std::unique_ptr<QTemporaryDir> m_case;
    std::unique_ptr<AppContext> m_context;
    CheckingPrompter m_prompter;
    // Counts the databases made so far, giving gui1, gui2 and so on, so no PostgreSQL case sees
    // another case's transfers.
    int m_databases = 0;
};

// Starts the server once for the run; if it cannot start, QtTest runs none of the cases and the
// reason is printed.
void TestArchiveWindow::initTestCase()
{
    QString why;
    QVERIFY2(m_server.start(&why), qPrintable(why));
}

// A new folder and a fresh prompter per case, so queued answers and recorded messages never carry
// over into the next case.
void TestArchiveWindow::init()
{
    m_case = std::make_unique<QTemporaryDir>();
    m_prompter = CheckingPrompter();
}

// The context works on files inside the case folder, so it goes first and the folder after it.
void TestArchiveWindow::cleanup()
{
    m_context.reset();
    m_case.reset();
}

AppContext &TestArchiveWindow::context(qint16 storingtype)
{
    // Settings are read from and kept in settings.ini in the case folder, with the binaries'
    // folder and the case folder as the context's other paths.
    m_context = std::make_unique<AppContext>(SettingsStore(m_case->filePath("settings.ini")),
                                             QStringLiteral(TABLOVANE_BIN_DIR), m_case->path());
    m_context->settings().storingtype = storingtype;
    return *m_context;
}

ArchiveSettings TestArchiveWindow::teamSettings(const QString &database) const
{
    ArchiveSettings settings;
    settings.useTeamDatabase = true;
    settings.host = "127.0.0.1";
    settings.port = m_server.port();
    settings.database = database;
    settings.user = tablovane::test::PostgresServer::kUser;
    return settings;
}

// Starts the simulator sending `file` (a 50 delay at 115200 bit/s), points the port setting at its
// device, presses Receive and waits up to 10 seconds for "Transfer ready". A failure comes back as
// text, so the caller's QCOMPARE shows what went wrong.
QString TestArchiveWindow::receive(ArchiveService *archive, const QString &file, const std::function<void()> &started)
{
    CaliperSim sim;
    if (!sim.start({"send", file, "--delay", "50", "--bitrate", "115200"}))
        return "no simulator";
    m_context->settings().port = sim.device();
    ReceiveWindow window(*m_context, m_prompter, NewProgram(), "[Noname.prg]");
    window.setArchive(archive);
    window.show();
    window.findChild<QPushButton *>("cmdReceive")->click();
    if (started)
        started();
    auto *status = window.findChild<QLabel *>("lblstatus");
    if (!QTest::qWaitFor([&] { return status->text() == "Transfer ready"; }, 10000))
        return "not received: " + status->text();
    return window.findChild<QLabel *>("lblArchive")->text();
}

// The same reception against the local SQLite archive and against a fresh PostgreSQL database.
void TestArchiveWindow::receptionKeepsBeforeSaveDialogs_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

// Every save dialog cancelled: the transfer is still in the archive, exactly.
void TestArchiveWindow::receptionKeepsBeforeSaveDialogs()
{
    QFETCH(bool, postgres);
    context(1111);
    ArchiveSettings settings;
    if (postgres) {
        const QString name = QStringLiteral("gui%1").arg(++m_databases);
        QString why;
        QVERIFY2(m_server.createDatabase(name, &why), qPrintable(why));
        settings = teamSettings(name);
    }
    ArchiveService archive(settings, m_case->filePath("local.sqlite"), Language::English);
    QVERIFY2(archive.open(), qPrintable(archive.openMessage().text(Language::English)));
    QList<qint64> countAtDialogs;
    // Records the archive's count at each dialog, or -1 when counting fails, so the list shows the
    // transfer was stored before the first dialog opened.
    m_prompter.beforeSave = [&] {
        const Result<qint64> count = archive.archive()->count({});
        countAtDialogs << (count ? count.value() : -1);
    };

    QCOMPARE(receive(&archive, kTransfer), QStringLiteral("Kept in the archive as transfer 1"));
    // Four dialogs at storingtype 1111, each of which already saw the one transfer.
    QCOMPARE(countAtDialogs, (QList<qint64>{1, 1, 1, 1}));
    QCOMPARE(m_prompter.fileRequests.size(), 4); // all four cancelled
    QCOMPARE(archive.archive()->rawBytes(1).value(), readFile(kTransfer));
    const ArchivedTransfer kept = archive.archive()->transfer(1).value();
    QVERIFY(kept.complete);
    // The transfer's source is the simulator's device path given as the port.
    QVERIFY(kept.source.startsWith("/dev/"));
    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(archive.waitingCount(), 0); // nothing waits in the local archive

    // The command-line tool gives back exactly the received bytes.
    const QString url = postgres ? m_server.url(settings.database) : "sqlite:" + m_case->filePath("local.sqlite");
    const QString exported = m_case->filePath("exported.raw");
    const CliRun run = runCli({"archive", "--database", url, "export", "1", "--format", "raw", "--output", exported},
                              cliEnvironment());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(exported), readFile(kTransfer));
}

void TestArchiveWindow::receptionWithTeamAwayKeepsLocally()
{
    // The database "nowhere" does not exist, so opening fails; the reception still keeps the
    // transfer locally, tells the user once that it is not yet sent, and writes the chosen .RAW.
    context(100);
    ArchiveService archive(teamSettings("nowhere"), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(!archive.open());
    m_prompter.fileNames.enqueue(m_case->filePath("plot.RAW"));
    QCOMPARE(receive(&archive, kTransfer), QStringLiteral("Kept in the archive as transfer 1 (not yet sent)"));
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY2(m_prompter.messages[0].text.contains("not yet sent"), qPrintable(m_prompter.messages[0].text));
    QCOMPARE(archive.waitingCount(), 1);
    QCOMPARE(readFile(m_case->filePath("plot.RAW")), readFile(kTransfer));
}

// A damaged archive file: the reception and its save chain go on, the user
// is told, and the file stays as it was.
void TestArchiveWindow::receptionWithDamagedArchiveStillStores()
{
    context(100);
    const QString damaged = m_case->filePath("local.sqlite");
    // Fifty lines of plain text, which the open must refuse and whose path its message must name.
    const QByteArray junk = QByteArray("not a database at all\r\n").repeated(50);
    writeFile(damaged, junk);
    ArchiveService archive(ArchiveSettings(), damaged, Language::English);
    QVERIFY(!archive.open());
    QVERIFY(archive.openMessage().text(Language::English).contains(damaged));
    m_prompter.fileNames.enqueue(m_case->filePath("plot.RAW"));
    // Nothing was kept, so the archive label stays empty; the save chain still writes plot.RAW.
    QCOMPARE(receive(&archive, kTransfer), QString());
    QCOMPARE(readFile(m_case->filePath("plot.RAW")), readFile(kTransfer));
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY(m_prompter.messages[0].text.contains(damaged));
    QVERIFY(m_prompter.messages[0].text.contains("input.dat"));
    // The damaged file is left byte for byte as it was.
    QCOMPARE(readFile(damaged), junk);
}

// The disk is full when the reception ends: the archive cannot keep the
// transfer and says why, the save chain still runs (the disk has room again
// by the time the user picks a file), and the archive is sound afterwards.
void TestArchiveWindow::receptionWithFullDiskStillStores()
{
    context(100);
    const QString path = m_case->filePath("local.sqlite");
    ArchiveService archive(ArchiveSettings(), path, Language::English);
    QVERIFY(archive.open());
    // An earlier transfer, so the count and the check afterwards show that the full disk cost
    // nothing already kept.
    QVERIFY(archive.archive()->store({numbered(1), QDateTime::currentDateTimeUtc(), "earlier.RAW", true}).ok());
    std::optional<tablovane::test::DiskFull> full;
    m_prompter.beforeSave = [&] { full.reset(); };
    m_prompter.fileNames.enqueue(m_case->filePath("plot.RAW"));
    // The disk fills once the reception is under way, and the first save dialog frees it again
    // through beforeSave, so plot.RAW can still be written.
    const QString label = receive(&archive, kTransfer, [&] { full.emplace(0); });
    // Frees the disk also when no dialog came, so the later checks run with room.
    full.reset();

    QCOMPARE(label, QString()); // not kept, so nothing claims it is
    QCOMPARE(m_prompter.messages.size(), 1);
    const QString message = m_prompter.messages[0].text;
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains("The transfer is still in memory, and the save dialogs follow."), qPrintable(message));
    QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(readFile(m_case->filePath("plot.RAW")), readFile(kTransfer));

    TransferArchive *kept = archive.archive();
    // Only the earlier transfer: the received one was not kept.
    QCOMPARE(kept->count({}), 1);
    QVERIFY(kept->check().ok);
    // Storing works again after the full disk, and the stored bytes read back unchanged.
    const ArchiveStoreResult again = kept->store({readFile(kTransfer), QDateTime::currentDateTimeUtc(), "x", true});
    QCOMPARE(again.status, ArchiveStoreResult::Status::Stored);
    QCOMPARE(kept->rawBytes(again.id).value(), readFile(kTransfer));
}

// The bytes of a deleted transfer arrive again: it is back (and the window
// says so), so emptying the deleted transfers keeps it; importing it again
// restores it too.
void TestArchiveWindow::receptionRestoresDeletedTransfer()
{
    context(100);
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    m_prompter.fileNames.enqueue(m_case->filePath("plot.RAW"));
    // Two deleted transfers: the received bytes match `id` exactly, while `other` stays deleted
    // and shows what emptying removes.
    const qint64 id = archive.archive()->store({readFile(kTransfer), QDateTime::currentDateTimeUtc(), "x", true}).id;
    const qint64 other = archive.archive()->store({numbered(1), QDateTime::currentDateTimeUtc(), "y", true}).id;
    QVERIFY(archive.archive()->setDeleted(id, true));
    QVERIFY(archive.archive()->setDeleted(other, true));

    QCOMPARE(receive(&archive, kTransfer),
             QStringLiteral("Restored in the archive as transfer %1 (it had been deleted)").arg(id));
    QVERIFY(!archive.archive()->transfer(id)->deleted);
    ArchiveWindow window(*m_context, m_prompter, archive);
    QVERIFY(window.selectTransfer(id));
    // Yes answers the question before the deleted transfers are removed for good; `id`, restored
    // by the reception, must survive it.
    m_prompter.answers << Prompter::Answer::Yes;
    window.emptyDeleted();
    QCOMPARE(archive.archive()->rawBytes(id).value(), readFile(kTransfer));
    QVERIFY(!archive.archive()->transfer(other));

    // Imported again after deletion: restored, and the report says so.
    QVERIFY(archive.archive()->setDeleted(id, true));
    window.importFiles({kTransfer});
    QVERIFY2(m_prompter.messages.last().text.startsWith(
                 "0 stored, 1 already in the archive, 0 failed. 1 deleted transfers were restored"),
             qPrintable(m_prompter.messages.last().text));
    QVERIFY(!archive.archive()->transfer(id)->deleted);
    QVERIFY(window.selectTransfer(id));
}

// Bytes changed behind the archive's back: none of the commands that use
// them hands them on; the message names the transfer.
void TestArchiveWindow::changedBytesAreNotHandedOut()
{
    context(1111);
    const QString path = m_case->filePath("local.sqlite");
    ArchiveService archive(ArchiveSettings(), path, Language::English);
    QVERIFY(archive.open());
    const qint64 id = archive.archive()->store({readFile(kForest), QDateTime::currentDateTimeUtc(), "f", true}).id;
    // XOR with 0x21 changes each of the 40 bytes from offset 60 to 99, so the stored bytes are no
    // longer those stored; kForest must hold at least 100 bytes.
    QByteArray changed = readFile(kForest);
    for (int i = 0; i < 40; ++i)
        changed[60 + i] = char(changed[60 + i] ^ 0x21);
    QVERIFY(changeStoredBytes(path, id, changed));
    ArchiveWindow window(*m_context, m_prompter, archive);

    // Each command that hands out or uses the stored bytes, called through a pointer to member so
    // all share one loop.
    const QList<std::pair<const char *, void (ArchiveWindow::*)()>> commands = {
        {"Export raw", &ArchiveWindow::exportRaw}, {"Store as", &ArchiveWindow::storeAs},
        {"Show", &ArchiveWindow::showResults}, {"Chart", &ArchiveWindow::showChart},
        {"Map data", &ArchiveWindow::saveMapData}};
    for (const auto &[name, command] : commands) {
        m_prompter.messages.clear();
        // A file name is queued in case a command asks for one; none must ask, which the checks
        // after the loop confirm.
        m_prompter.fileNames << m_case->filePath("out.raw");
        QVERIFY(window.selectTransfer(id));
        (window.*command)();
        QCOMPARE(m_prompter.messages.size(), 1);
        QVERIFY2(m_prompter.messages[0].text.contains(QStringLiteral("Transfer %1 in the archive").arg(id))
                     && m_prompter.messages[0].text.contains("damaged"),
                 name);
        // Drops any name left unused, so the next command starts with exactly one queued.
        m_prompter.fileNames.clear();
    }
    QVERIFY(m_prompter.fileRequests.isEmpty());
    QVERIFY(m_prompter.shownWindows.isEmpty());
    QVERIFY(!QFile::exists(m_case->filePath("out.raw")));
}

// The team database's server stops after the start: the window tells why it
// cannot show the team archive and shows the transfers kept locally.
void TestArchiveWindow::teamAwayShowsReasonAndLocalTransfers()
{
    context();
    const QString name = QStringLiteral("gui%1").arg(++m_databases);
    QString why;
    QVERIFY2(m_server.createDatabase(name, &why), qPrintable(why));
    ArchiveService archive(teamSettings(name), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY2(archive.open(), qPrintable(archive.openMessage().text(Language::English)));
    // Kept while the server is up, so it is in the team database.
    QVERIFY(archive.keep({numbered(1), QDateTime::currentDateTimeUtc(), "team", true}).kept);

    m_server.stop();
    // Restarts the server whenever the case returns, also on a failed check, so the later
    // PostgreSQL cases still find it.
    const auto restart = qScopeGuard([&] { m_server.startAgain(&why); });
    // Kept while the server is stopped: it waits in the local archive, not yet sent.
    const ArchiveService::KeepResult waiting = archive.keep({numbered(2), QDateTime::currentDateTimeUtc(), "away", true});
    QVERIFY(waiting.notYetSent);
    {
        ArchiveWindow window(*m_context, m_prompter, archive);
        const QString label = window.findChild<QLabel *>("lblLocation")->text();
        const QString prefix = QStringLiteral("The archive is not available: ");
        // The label must give a reason of more than ten characters after the prefix, not only the
        // prefix.
        QVERIFY2(label.startsWith(prefix) && label.mid(prefix.size()).trimmed().size() > 10, qPrintable(label));
        QVERIFY2(label.contains(m_case->filePath("local.sqlite")), qPrintable(label));
        // Only the waiting transfer, from the local archive; the team one cannot be shown.
        QCOMPARE(window.model()->rowCount(), 1);
        QCOMPARE(window.model()->transferAt(0)->source, QStringLiteral("away"));
        QVERIFY(!window.findChild<QPushButton *>("cmdImport")->isEnabled());
        QVERIFY(window.selectTransfer(waiting.id));
        m_prompter.fileNames << m_case->filePath("waiting.raw");
        // Exporting still works on the locally kept bytes.
        window.exportRaw();
        QCOMPARE(readFile(m_case->filePath("waiting.raw")), numbered(2));
    }

    // Back: the window shows the team archive again.
    QVERIFY2(m_server.startAgain(&why), qPrintable(why));
    // The one waiting transfer goes to the team database once it is back.
    QCOMPARE(archive.sendNotYetSent().sent, 1);
    ArchiveWindow window(*m_context, m_prompter, archive);
    QCOMPARE(window.findChild<QLabel *>("lblLocation")->text(), teamSettings(name).teamLocation().displayName());
    // The transfer kept at the start and the one sent just now.
    QCOMPARE(window.model()->rowCount(), 2);
}

void TestArchiveWindow::tableFetchesSortsAndFilters()
{
    context();
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    TransferArchive *store = archive.archive();
    // 600 transfers received a minute apart from a fixed time, so the order by reception follows
    // n; every seventh is marked incomplete.
    for (int n = 1; n <= 600; ++n) {
        IncomingTransfer t{numbered(n), QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(60 * n),
                           QStringLiteral("file%1.RAW").arg(n), n % 7 != 0};
        QVERIFY(store->store(t).ok());
    }
    store->setStand(250, "North ridge");
    store->setNote(17, "north plots again");

    ArchiveWindow window(*m_context, m_prompter, archive);
    window.show();
    ArchiveModel *model = window.model();
    // Only the first page is fetched until the view scrolls.
    QCOMPARE(model->rowCount(), ArchiveModel::kPageSize); // only what is shown is fetched
    QVERIFY(model->canFetchMore({}));
    QCOMPARE(model->transferAt(0)->id, 600); // newest first
    QCOMPARE(model->data(model->index(0, ArchiveModel::Source)).toString(), QStringLiteral("file600.RAW"));
    // Transfer 600 has 600 % 5 + 1 = 1 D line, shown as one tree.
    QCOMPARE(model->data(model->index(0, ArchiveModel::Trees)).toInt(), 1);
    QCOMPARE(model->data(model->index(0, ArchiveModel::Complete)).toString(), QStringLiteral("Yes"));
    QCOMPARE(model->headerData(ArchiveModel::Stand, Qt::Horizontal).toString(), QStringLiteral("Stand"));
    // Scrolling to the bottom makes the view fetch the next page; QTRY_VERIFY waits for it.
    window.view()->scrollToBottom();
    QTRY_VERIFY(model->rowCount() > ArchiveModel::kPageSize);
    while (model->canFetchMore({}))
        model->fetchMore({});
    QCOMPARE(model->rowCount(), 600);

    window.view()->sortByColumn(ArchiveModel::Trees, Qt::DescendingOrder);
    // The most trees any transfer has: five, for n % 5 == 4, such as n = 4.
    QCOMPARE(model->data(model->index(0, ArchiveModel::Trees)).toInt(), 5);
    window.view()->sortByColumn(ArchiveModel::Received, Qt::AscendingOrder);
    // Each n was received 60 seconds after n - 1, so n = 1 comes first.
    QCOMPARE(model->transferAt(0)->id, 1);

    // The upper-case filter matches the stand "North ridge" of 250 and the note "north plots
    // again" of 17; the ascending order by reception still holds, so 17 comes first.
    window.findChild<QLineEdit *>("txtFilter")->setText("NORTH");
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->transferAt(0)->id, 17);
    QCOMPARE(model->transferAt(1)->id, 250);
    window.setFilter("file59");
    QCOMPARE(model->rowCount(), 11); // 59 and 590..599
    window.setFilter("P7,"); // matches nothing
    QCOMPARE(model->rowCount(), 0);
}

void TestArchiveWindow::importsByCommandAndDrop()
{
    context();
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    ArchiveWindow window(*m_context, m_prompter, archive);
    const QString missing = m_case->filePath("gone.RAW");
    // kForest twice, so the second is already in the archive, and a file that does not exist,
    // which fails and is named in the report.
    window.importFiles({kForest, kTransfer, kForest, missing});
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY2(m_prompter.messages[0].text.startsWith("2 stored, 1 already in the archive, 1 failed."),
             qPrintable(m_prompter.messages[0].text));
    QVERIFY(m_prompter.messages[0].text.contains(missing));
    QCOMPARE(window.model()->rowCount(), 2);

    // Files dropped on the window.
    const QString dropped = m_case->filePath("dropped.dat");
    writeFile(dropped, numbered(3));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(kTransfer)});
    // The window must accept the drag enter before the drop is sent.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QCOMPARE(m_prompter.messages.size(), 2);
    // dropped.dat is new and kTransfer was imported above.
    QVERIFY(m_prompter.messages[1].text.startsWith("1 stored, 1 already in the archive, 0 failed."));
    QCOMPARE(window.model()->rowCount(), 3);
    qint64 droppedId = 0;
    // The source holds the file name without its folder.
    for (int row = 0; row < window.model()->rowCount(); ++row)
        if (window.model()->transferAt(row)->source == QLatin1String("dropped.dat"))
            droppedId = window.model()->transferAt(row)->id;
    QVERIFY(droppedId > 0);
    QCOMPARE(archive.archive()->rawBytes(droppedId).value(), numbered(3));

    // By the dialog, one file at a time with the scripted answers.
    m_prompter.fileNames.enqueue(kStock);
    window.importByDialog();
    QCOMPARE(window.model()->rowCount(), 4);
}

// Store as runs the reception's save chain on the archived bytes: the four
// forms are what `tablovane-cli convert` writes for the same transfer.
void TestArchiveWindow::storeAsExportAndResults()
{
    context(1111);
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    const qint64 id = archive.archive()->store({readFile(kForest), QDateTime::currentDateTimeUtc(), "f", true}).id;
    ArchiveWindow window(*m_context, m_prompter, archive);
    QVERIFY(window.selectTransfer(id));

    const QStringList formats{"txt", "xlsx", "raw", "csv"}; // in the order of the dialogs
    for (const QString &format : formats)
        m_prompter.fileNames << m_case->filePath("kept." + format);
    // Four dialogs at storingtype 1111, answered in the order of `formats`.
    window.storeAs();
    QCOMPARE(m_prompter.fileRequests.size(), 4);
    // The save chain proposes the first name for the next forms.
    QCOMPARE(QFileInfo(m_prompter.fileRequests[1].initialPath).completeBaseName(), QStringLiteral("kept"));
    // After saving, the results window is shown and the workbook is opened.
    QCOMPARE(m_prompter.shownWindows, QStringList{"Results"});
    QCOMPARE(m_prompter.openedDocuments, QStringList{m_case->filePath("kept.xlsx")});
    QVERIFY2(m_prompter.messages.isEmpty(), qPrintable(m_prompter.messages.value(0).text));
    // The window's language as the tool's language offset, so both write the same texts.
    const QString language = QString::number(languageOffset(m_context->language()));
    for (const QString &format : formats) {
        const QString converted = m_case->filePath("converted." + format);
        const CliRun run =
            runCli({"convert", kForest, "--format", format, "--output", converted, "--language", language},
                   cliEnvironment());
        QCOMPARE(run.exitCode, 0);
        const QByteArray kept = readFile(m_case->filePath("kept." + format));
        // The workbook is compared through test::workbookEntries and must hold the first
        // worksheet; the other forms must be non-empty and equal byte for byte.
        if (format == QLatin1String("xlsx")) {
            const auto entries = test::workbookEntries(kept);
            QVERIFY(entries.contains("xl/worksheets/sheet1.xml"));
            QCOMPARE(entries, test::workbookEntries(readFile(converted)));
        } else {
            QVERIFY2(!kept.isEmpty() && kept == readFile(converted), qPrintable(format));
        }
    }
    QCOMPARE(readFile(m_case->filePath("kept.raw")), readFile(kForest));

    m_prompter.fileNames << m_case->filePath("exported.raw");
    window.exportRaw();
    QCOMPARE(readFile(m_case->filePath("exported.raw")), readFile(kForest));
    // A new file name asks no question about replacing.
    QVERIFY(m_prompter.replaceQuestions.isEmpty());

    // Exporting over an existing file asks first; No goes back to the
    // dialog, and cancelling it there leaves the file as it was.
    writeFile(m_case->filePath("other.raw"), "other bytes");
    // No at the replace question goes back to the dialog, whose empty name then cancels it.
    m_prompter.fileNames << m_case->filePath("other.raw") << QString();
    m_prompter.replaceAnswers << false;
    window.exportRaw();
    QCOMPARE(m_prompter.replaceQuestions.size(), 1);
    QVERIFY(m_prompter.replaceQuestions.constFirst().text.contains(QLatin1String("other.raw")));
    QCOMPARE(readFile(m_case->filePath("other.raw")), QByteArray("other bytes"));

    // Results open again from the archived bytes without any message.
    window.showResults();
    QCOMPARE(m_prompter.shownWindows.size(), 2);
    QVERIFY(m_prompter.messages.isEmpty());
}

void TestArchiveWindow::standNoteDeleteRestoreEmpty()
{
    context();
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    // Three transfers a second apart, so transfer 2 is the one in the middle.
    for (int n = 1; n <= 3; ++n)
        archive.archive()->store({numbered(n), QDateTime::currentDateTimeUtc().addSecs(n), "f", true});
    ArchiveWindow window(*m_context, m_prompter, archive);
    QVERIFY(window.selectTransfer(2));

    m_prompter.onShowModal = [](QDialog &dialog) {
        // Quotes, a semicolon and dashes in the stand must come back as typed.
        dialog.findChild<QLineEdit *>("txtStand")->setText("Stand 'B'; --");
        dialog.findChild<QLineEdit *>("txtNote")->setText("fence broken");
        dialog.accept();
    };
    window.editStandAndNote();
    QCOMPARE(archive.archive()->transfer(2)->stand, QStringLiteral("Stand 'B'; --"));
    QCOMPARE(archive.archive()->transfer(2)->note, QStringLiteral("fence broken"));
    QCOMPARE(window.model()->data(window.model()->index(window.model()->rowOf(2), ArchiveModel::Note)).toString(),
             QStringLiteral("fence broken"));
    // A rejected dialog keeps nothing that was typed into it.
    m_prompter.onShowModal = [](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("txtNote")->setText("not kept");
        dialog.reject();
    };
    QVERIFY(window.selectTransfer(2));
    window.editStandAndNote();
    QCOMPARE(archive.archive()->transfer(2)->note, QStringLiteral("fence broken"));

    // Delete asks; No keeps it.
    QVERIFY(window.selectTransfer(2));
    m_prompter.answers << Prompter::Answer::No;
    window.deleteOrRestore();
    QCOMPARE(window.model()->rowCount(), 3);
    m_prompter.answers << Prompter::Answer::Yes;
    window.deleteOrRestore();
    QCOMPARE(window.model()->rowCount(), 2);
    QVERIFY(archive.archive()->transfer(2)->deleted);

    // With deleted transfers shown, only the deleted one is listed and the button turns into
    // Restore.
    window.findChild<QCheckBox *>("chkShowDeleted")->setChecked(true);
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(window.findChild<QPushButton *>("cmdDelete")->text(), QStringLiteral("Restore"));
    QVERIFY(window.selectTransfer(2));
    window.deleteOrRestore(); // restores without asking
    // Restored, it leaves the list of deleted transfers, which is now empty.
    QCOMPARE(window.model()->rowCount(), 0);
    QVERIFY(!archive.archive()->transfer(2)->deleted);

    window.findChild<QCheckBox *>("chkShowDeleted")->setChecked(false);
    QVERIFY(window.selectTransfer(3));
    // The first Yes deletes transfer 3; the second confirms removing the deleted transfers for
    // good.
    m_prompter.answers << Prompter::Answer::Yes << Prompter::Answer::Yes;
    window.deleteOrRestore();
    window.emptyDeleted();
    QVERIFY(m_prompter.messages.last().text.contains("Remove the 1 deleted transfers for good?"));
    QVERIFY(!archive.archive()->transfer(3));
    // Transfers 1 and 2 remain.
    QCOMPARE(window.model()->rowCount(), 2);
}

// The deleted transfers cannot be counted: the window says why instead of
// doing nothing.
void TestArchiveWindow::emptyingTellsWhyItCannotCount()
{
    context();
    const QString path = m_case->filePath("local.sqlite");
    ArchiveService archive(ArchiveSettings(), path, Language::English);
    QVERIFY(archive.open());
    QVERIFY(archive.archive()->store({numbered(1), QDateTime::currentDateTimeUtc(), "f", true}).ok());
    ArchiveWindow window(*m_context, m_prompter, archive);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "behind");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Renaming the table behind the archive's back makes counting the deleted transfers fail.
        QVERIFY2(q.exec("ALTER TABLE transfers RENAME TO transfers_elsewhere"), qPrintable(q.lastError().text()));
        // The query is ended before the connection closes, so no statement is left open on it.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("behind");
    m_prompter.messages.clear();
    window.emptyDeleted();
    QCOMPARE(m_prompter.messages.size(), 1);
    // The message names the archive file and is shown as critical.
    QVERIFY2(m_prompter.messages[0].text.startsWith("The archive " + path + " could not be read:"),
             qPrintable(m_prompter.messages[0].text));
    QCOMPARE(m_prompter.messages[0].icon, Prompter::Icon::Critical);
}

// Stock on an archived transfer: no file is asked for, the workbook is written.
void TestArchiveWindow::stockReadsArchivedBytes()
{
    context();
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    const qint64 id = archive.archive()->store({readFile(kStock), QDateTime::currentDateTimeUtc(), "s", true}).id;
    ArchiveWindow window(*m_context, m_prompter, archive);
    CalculationCommands calculations(*m_context, m_prompter, &window);
    QStringList opened;
    // Records the workbook to open instead of launching it.
    calculations.setDocumentOpener([&](const QString &path) { opened << path; });
    window.setCalculations(&calculations);
    QVERIFY(window.selectTransfer(id));
    m_prompter.fileNames << m_case->filePath("stock.xlsx");
    window.runStock();
    QCOMPARE(m_prompter.fileRequests.size(), 1); // the workbook's name only
    QVERIFY(m_prompter.fileRequests[0].save);
    QCOMPARE(opened, QStringList{m_case->filePath("stock.xlsx")});
    // The written workbook begins with the ZIP signature.
    QVERIFY(readFile(m_case->filePath("stock.xlsx")).startsWith("PK"));
}

// Chart and Save as map data work on the archived bytes, from the archive
// window and from the results window it opens.
void TestArchiveWindow::chartAndMapDataOfArchivedTransfer()
{
    context();
    ArchiveService archive(ArchiveSettings(), m_case->filePath("local.sqlite"), Language::English);
    QVERIFY(archive.open());
    const QByteArray gps = readFile(kGpsSample);
    QVERIFY(!gps.isEmpty());
    const qint64 id = archive.archive()->store({gps, QDateTime::currentDateTimeUtc(), "gps.RAW", true}).id;
    // A second transfer, so the commands must follow the selection and not simply take the only
    // row.
    archive.archive()->store({numbered(1), QDateTime::currentDateTimeUtc().addSecs(60), "other.RAW", true});
    ArchiveWindow window(*m_context, m_prompter, archive);
    auto *chart = window.findChild<QPushButton *>("cmdChart");
    auto *mapData = window.findChild<QPushButton *>("cmdMapData");
    QVERIFY(chart && mapData);
    QVERIFY(!chart->isEnabled() && !mapData->isEnabled()); // nothing selected
    QVERIFY(window.selectTransfer(id));
    QVERIFY(chart->isEnabled() && mapData->isEnabled());

    int total = 0;
    QStringList groups;
    // Takes the figures from the chart window as it is shown.
    m_prompter.onShowModal = [&](QDialog &shown) {
        if (auto *chartWindow = qobject_cast<ChartWindow *>(&shown)) {
            total = chartWindow->table().total;
            groups = chartWindow->table().groups;
        }
    };
    chart->click();
    QCOMPARE(m_prompter.shownWindows, QStringList{"Diameter distribution"});
    // The GPS sample's 46 trees in three groups, in this order.
    QCOMPARE(total, 46);
    QCOMPARE(groups, (QStringList{"Pine", "Spruce", "Birch"}));

    const QString gpx = m_case->filePath("stand.gpx");
    m_prompter.fileNames << gpx;
    mapData->click();
    // Every one of the 46 records has a position, and each becomes one waypoint in the file.
    QCOMPARE(m_prompter.messages.last().text, QStringLiteral("46 points, 0 records without a position"));
    QCOMPARE(readFile(gpx).count("<wpt "), 46);

    // The results window opened from the archive offers both as well.
    total = 0;
    // The results window presses its own chart button; that opens a chart window, which comes back
    // here and only takes the total.
    m_prompter.onShowModal = [&](QDialog &shown) {
        if (auto *chartWindow = qobject_cast<ChartWindow *>(&shown)) {
            total = chartWindow->table().total;
            return;
        }
        auto *fromResults = shown.findChild<QPushButton *>("cmdChart");
        QVERIFY(fromResults && !fromResults->isHidden());
        fromResults->click(); // opens the chart window in turn
    };
    window.showResults();
    // The chart shown earlier, then the results window and the chart opened from it.
    QCOMPARE(m_prompter.shownWindows, (QStringList{"Diameter distribution", "Results", "Diameter distribution"}));
    QCOMPARE(total, 46);
}

void TestArchiveWindow::settingsWindow()
{
    context();
    ArchiveSettings chosen = teamSettings("postgres");
    ArchiveSettingsWindow window(*m_context, m_prompter, chosen, m_case->filePath("local.sqlite"));
    QCOMPARE(window.settings(), chosen);
    // The connection test reports in a message, for a reachable and for a missing database, and
    // returns whether it succeeded.
    QVERIFY(window.testConnection());
    QCOMPARE(m_prompter.messages.last().text, QStringLiteral("The team archive can be reached."));
    window.findChild<QLineEdit *>("txtDatabase")->setText("no_such_database");
    QVERIFY(!window.testConnection());
    QVERIFY(m_prompter.messages.last().text.contains("no_such_database"));

    // Kept under our own names, never with a password.
    const QString file = m_case->filePath("archive.conf");
    // Saved and loaded back equal; the file holds neither a password nor the storing type.
    QVERIFY(window.settings().save(file));
    QCOMPARE(ArchiveSettings::load(file), window.settings());
    const QByteArray stored = readFile(file);
    QVERIFY(!stored.toLower().contains("password"));
    QVERIFY(!stored.contains("storingtype"));
}

// Runs every case with an application object, which the windows need.
QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
