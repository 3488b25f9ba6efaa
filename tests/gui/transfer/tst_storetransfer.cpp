// A storing run of a received transfer as the reception window runs it:
// input.dat, the save dialog and its proposed name, the writers, the
// results window and every way the run can end.
#include "core/app/appcontext.h"
#include "core/transfer/transferoutput.h"
#include "gui/results/resultswindow.h"
#include "gui/transfer/storetransfer.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace tablovane;

namespace {

const QString kData = QStringLiteral(TABLOVANE_TEST_DATA "/transfer/");

} // namespace

// Each test function gets a fresh temporary directory and AppContext from init and loses them in
// cleanup, so files written by one test never show up in another's directory listing;
// cancelledDialog relies on that.
class TestStoreTransfer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void allFourOutputs();
    void typedNameIsKept();
    void conversionFailures_data();
    void conversionFailures();
    void cancelledDialog();
    void writeFailures_data();
    void writeFailures();

private:
    // The work file path as the context resolves it. Tests check that it still holds the transfer
    // after a failed or cancelled run, and that it is gone after a successful one.
    QString inputDat() const { return m_context->workFile("input.dat"); }
    // Gives an absolute path inside the temporary directory. It is used both for the names queued
    // in the prompter and for reading the written outputs back.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // These are plain pointers created in init and deleted in cleanup, so every test function
    // starts from an empty directory and a new context.
    QTemporaryDir *m_dir = nullptr;
    AppContext *m_context = nullptr;
    QByteArray m_forest;
};

// Runs before each test function. The settings file and both context directories point into the
// temporary directory, which is why allFourOutputs expects the first save dialog to propose a path
// there.
void TestStoreTransfer::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_context = new AppContext(SettingsStore(m_dir->filePath("settings.conf")), m_dir->path(), m_dir->path());
    m_forest = readFile(kData + "forest.dat");
    // A missing or empty fixture stops the test here, instead of letting every later comparison
    // run against an empty transfer.
    QVERIFY(!m_forest.isEmpty());
}

void TestStoreTransfer::cleanup()
{
    // The context goes first, while the directory its paths name still exists; deleting the
    // QTemporaryDir then removes the directory and everything the test wrote.
    delete m_context;
    delete m_dir;
}

// The reception's order: text report, workbook, raw, tab-separated; the
// name chosen first is proposed for the others.
void TestStoreTransfer::allFourOutputs()
{
    // The four names are dequeued one per save dialog, in the same order as the storing types 0 to
    // 3 below.
    ScriptedPrompter prompter;
    for (const char *name : {"forest.june.TXT", "forest.xlsx", "forest.RAW", "forest.CSV"})
        prompter.fileNames.enqueue(path(name));
    TextGrid shown;
    // Called when the run shows a modal dialog; the cast assumes the results window is the only
    // modal dialog in these runs.
    prompter.onShowModal = [&](QDialog &window) {
        shown = qobject_cast<ResultsWindow *>(&window)->table();
        // The report is on disk before the window shows it.
        QVERIFY(QFile::exists(path("forest.june.TXT")));
    };

    // baseName is empty at first and passed by reference through all four runs. The first run
    // turns "forest.june.TXT" into "forest", and later dialogs build their proposals from that.
    QString baseName;
    for (int type : {0, 1, 2, 3})
        QVERIFY(storeTransfer(*m_context, prompter, nullptr, m_forest, type, baseName));
    QCOMPARE(baseName, "forest");
    QVERIFY(prompter.messages.isEmpty());

    // The first dialog has no name yet: it proposes the reception's date
    // and time rather than a bare (hidden) ".TXT".
    const QString first = QFileInfo(prompter.fileRequests.value(0).initialPath).fileName();
    // The proposal must look like "2014-03-15_09-30.TXT": the year, month and day, an underscore,
    // then the hour and minute.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.TXT$")).match(first).hasMatch(),
             qPrintable(first));
    QCOMPARE(QFileInfo(prompter.fileRequests[0].initialPath).absolutePath(), m_dir->path());
    // The first entry has no proposed name because it depends on the clock and is checked by the
    // pattern above. Filters are compared as exact strings.
    const struct { const char *proposed, *filter; } dialogs[] = {
        {nullptr, "Text Files|*.txt"},
        {"forest.xlsx", "Excel Files|*.xlsx"},
        {"forest.RAW", "Raw data|*.raw"},
        {"forest.CSV", "Text Files (tab-delimiter)|*.CSV"},
    };
    QCOMPARE(prompter.fileRequests.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(prompter.fileRequests[i].save);
        if (dialogs[i].proposed)
            QCOMPARE(prompter.fileRequests[i].initialPath, path(dialogs[i].proposed));
        QCOMPARE(prompter.fileRequests[i].filter, dialogs[i].filter);
    }

    // The results window showed the report layout once.
    QCOMPARE(prompter.shownWindows, QStringList{"Results"});
    // 25 rows match the 25 CRLF line ends counted in the report file below: one line per grid row.
    QCOMPARE(shown.rowCount(), 25);
    QCOMPARE(shown.columnCount(), 5);
    QCOMPARE(shown.cell(1, 3), "Stand");
    QCOMPARE(shown.cell(2, 4), QString::fromUtf8("Yhtiö"));
    // The expected date uses the system locale's short format, so the cell follows the machine's
    // locale rather than a fixed string.
    QCOMPARE(shown.cell(3, 4), QDate(2014, 3, 15).toString(QLocale::system().dateFormat(QLocale::ShortFormat)));

    const QByteArray report = readFile(path("forest.june.TXT"));
    QCOMPARE(report.count("\r\n"), 25);
    // The first report line is padded with 48 spaces before its CRLF.
    QVERIFY(report.startsWith("KOLVEX TABLO" + QByteArray(48, ' ') + "\r\n"));
    QVERIFY(readFile(path("forest.xlsx")).startsWith("PK"));
    // Only the workbook goes on to the desktop's spreadsheet program.
    QCOMPARE(prompter.openedDocuments, QStringList{path("forest.xlsx")});
    // The raw output is the transfer, byte for byte.
    QCOMPARE(readFile(path("forest.RAW")), m_forest);
    QVERIFY(readFile(path("forest.CSV")).startsWith("KOLVEX TABLOVANE\t\t\t\t\t\t\t\t\t\r\nStand\tOwner\t"));
    QVERIFY(!QFile::exists(inputDat()));
}

void TestStoreTransfer::typedNameIsKept()
{
    // A name typed without an extension gets the output's own; one typed
    // with an extension is kept as typed.
    ScriptedPrompter prompter;
    prompter.fileNames.enqueue(path("trees"));
    prompter.fileNames.enqueue(path("trees.dat"));
    // Starting from "old" shows that an existing base name, not the date, seeds the first
    // proposal.
    QString baseName = "old";
    QVERIFY(storeTransfer(*m_context, prompter, nullptr, m_forest, storingtype::Workbook, baseName));
    QCOMPARE(prompter.fileRequests[0].initialPath, path("old.xlsx"));
    QVERIFY(readFile(path("trees.xlsx")).startsWith("PK"));
    QVERIFY(!QFile::exists(path("trees")));
    QCOMPARE(baseName, "trees");
    // This run proposes trees.RAW from the base name the workbook run set.
    QVERIFY(storeTransfer(*m_context, prompter, nullptr, m_forest, storingtype::Raw, baseName));
    QCOMPARE(prompter.fileRequests[1].initialPath, path("trees.RAW"));
    QCOMPARE(readFile(path("trees.dat")), m_forest);
    QVERIFY(!QFile::exists(path("trees.dat.RAW")));
}

void TestStoreTransfer::conversionFailures_data()
{
    QTest::addColumn<QByteArray>("transfer");
    QTest::addColumn<int>("storingType");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Prompter::Icon>("icon");
    // Only the version mismatch is reported with the critical icon; the other rows use the
    // information icon. The version "CAL 2.4.0" appears in the message as Cal v.2.4.
    const QByteArray mismatch = "V,CAL 2.4.0\r\nH,k,M\x84nty\r\n";
    QTest::newRow("version mismatch, text report")
        << mismatch << int(storingtype::Text) << "Caliper and Pc version not compatible!\nCal v.2.4\nPc v.2.5"
        << Prompter::Icon::Critical;
    // A header record of k followed by 22 fields of 1.
    QTest::newRow("malformed record, workbook")
        << QByteArray("H,k" + QByteArray(",1").repeated(22)) << int(storingtype::Workbook) << "Error on transferfile"
        << Prompter::Icon::Information;
    QTest::newRow("malformed record, tab-separated")
        << QByteArray("T,F,3\r\nH,k,2014") << int(storingtype::TabSeparated) << "Error on transferfile"
        << Prompter::Icon::Information;
    // Bare LF line ends get a message of their own rather than the generic transfer error.
    QTest::newRow("lines ending with LF alone, text report")
        << QByteArray("V,CAL 2.5.12\nM,Dia,2\nH,1,12\nD,1,1,254\n") << int(storingtype::Text)
        << "No record was found in the transfer. Its lines end with LF alone instead of CR LF: the file may have "
           "been changed by another program."
        << Prompter::Icon::Information;
}

// A transfer that cannot be laid out asks for no file and leaves input.dat;
// its raw copy is stored all the same.
void TestStoreTransfer::conversionFailures()
{
    QFETCH(QByteArray, transfer);
    QFETCH(int, storingType);
    QFETCH(QString, message);
    QFETCH(Prompter::Icon, icon);
    ScriptedPrompter prompter;
    QString baseName = "keep";
    QVERIFY(!storeTransfer(*m_context, prompter, nullptr, transfer, storingType, baseName));
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, message);
    QCOMPARE(prompter.messages[0].icon, icon);
    QCOMPARE(prompter.messages[0].title, "Kolvex Tablovane");
    QVERIFY(prompter.fileRequests.isEmpty());
    QCOMPARE(baseName, "keep");
    QCOMPARE(readFile(inputDat()), transfer);

    // A fresh prompter keeps the failed run's message and requests out of the raw run's checks.
    // The raw run also removes the input.dat that the failed run left behind.
    ScriptedPrompter raw;
    raw.fileNames.enqueue(path("kept.RAW"));
    QVERIFY(storeTransfer(*m_context, raw, nullptr, transfer, storingtype::Raw, baseName));
    QVERIFY(raw.messages.isEmpty());
    QCOMPARE(readFile(path("kept.RAW")), transfer);
    QVERIFY(!QFile::exists(inputDat()));
}

void TestStoreTransfer::cancelledDialog()
{
    ScriptedPrompter prompter; // no name queued: the dialog is cancelled
    QString baseName = "keep";
    // Cancelling returns false without a message and leaves baseName unchanged.
    QVERIFY(!storeTransfer(*m_context, prompter, nullptr, m_forest, storingtype::TabSeparated, baseName));
    QCOMPARE(baseName, "keep");
    QCOMPARE(prompter.fileRequests.size(), 1);
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(readFile(inputDat()), m_forest);
    // Only input.dat is in the directory: no output was created and the settings file was not
    // written either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList{"input.dat"}));
}

void TestStoreTransfer::writeFailures_data()
{
    // windowsShown is 1 only for the text report, whose results window is still shown after the
    // write fails. %1 in messageStart takes the target path in native separators.
    QTest::addColumn<int>("storingType");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<int>("windowsShown");
    QTest::newRow("text report: reported, the window still shown")
        << int(storingtype::Text) << "The file %1 could not be saved: " << 1;
    QTest::newRow("workbook") << int(storingtype::Workbook) << "The workbook %1 could not be written: " << 0;
    QTest::newRow("raw copy") << int(storingtype::Raw) << "The file %1 could not be saved: " << 0;
    QTest::newRow("tab-separated") << int(storingtype::TabSeparated) << "The file %1 could not be saved: " << 0;
}

void TestStoreTransfer::writeFailures()
{
    QFETCH(int, storingType);
    QFETCH(QString, messageStart);
    QFETCH(int, windowsShown);
    ScriptedPrompter prompter;
    // The target lies in a subdirectory that does not exist, so every writer fails. Its name still
    // sets the base name to "out".
    const QString target = path("missing/out.file");
    prompter.fileNames.enqueue(target);
    QString baseName;
    QVERIFY(!storeTransfer(*m_context, prompter, nullptr, m_forest, storingType, baseName));
    QCOMPARE(baseName, "out");
    QCOMPARE(prompter.messages.size(), 1);
    // Only the start of the message is compared, with the target written in native separators.
    QVERIFY2(prompter.messages[0].text.startsWith(messageStart.arg(QDir::toNativeSeparators(target))), qPrintable(prompter.messages[0].text));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
    QCOMPARE(prompter.shownWindows.size(), windowsShown);
    QVERIFY(prompter.openedDocuments.isEmpty()); // nothing half-written is opened
    // input.dat still holds the transfer.
    QCOMPARE(readFile(inputDat()), m_forest);
}

QTEST_MAIN(TestStoreTransfer)
#include "tst_storetransfer.moc"
