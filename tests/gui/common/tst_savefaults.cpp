// What the user sees when the place a window saves to fails under it: the
// disk fills up between the file dialog and the write, the folder is gone
// (a USB stick pulled out), the location cannot be written, or the chosen
// name is a full device. Every window says so with the system's reason,
// keeps what it holds, and leaves an existing file as it was.
#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/transferoutput.h"
#include "faultinjection.h"
#include "gui/calc/calculationcommands.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/editor/languagewindow.h"
#include "gui/editor/mainwindow.h"
#include "gui/editor/valueswindow.h"
#include "gui/results/resultswindow.h"
#include "gui/transfer/storetransfer.h"
#include "scriptedprompter.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sys/stat.h>

using namespace tablovane;
using namespace tablovane::test;

namespace {

enum class Fault { DiskFills, FolderGone, ReadOnly, FullDevice };

const QByteArray kOld = "the old file, which must survive\r\n";

// The system's words for each fault, as they end the message. A disk that
// fills up is made with the file size limit, whose reason is "File too
// large"; a real full disk says "No space left on device".
QString reasonOf(Fault fault)
{
    switch (fault) {
    case Fault::DiskFills: return QStringLiteral("File too large");
    case Fault::FolderGone: return QStringLiteral("No such file or directory");
    case Fault::ReadOnly: return QStringLiteral("Permission denied");
    case Fault::FullDevice: return QStringLiteral("No space left on device");
    }
    return QString();
}

void addFaultRows(const char *what = "")
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow(qPrintable(QStringLiteral("%1disk fills up after the dialog").arg(what))) << Fault::DiskFills;
    QTest::newRow(qPrintable(QStringLiteral("%1folder gone after the dialog").arg(what))) << Fault::FolderGone;
    QTest::newRow(qPrintable(QStringLiteral("%1read-only location").arg(what))) << Fault::ReadOnly;
    QTest::newRow(qPrintable(QStringLiteral("%1full device").arg(what))) << Fault::FullDevice;
}

// A run whose program directory is the build tree (word files, templates,
// coefficient file, picture) and whose writable directory is a fresh folder.
struct Workspace
{
    QTemporaryDir temp;
    AppContext context{SettingsStore(temp.filePath(QStringLiteral("settings.ini"))),
                       QStringLiteral(TABLOVANE_BIN_DIR), temp.path()};
    ScriptedPrompter prompter;
    std::unique_ptr<DiskFull> disk;
    QString stick = temp.filePath(QStringLiteral("stick"));

    Workspace() { QDir().mkpath(stick); }

    // Queues the save dialog's answer for `fault` and arranges the fault to
    // strike once the dialog has closed. An existing file of that name
    // holds kOld. Returns the chosen path.
    QString chooseTarget(Fault fault, const QString &name)
    {
        QString path = stick + u'/' + name;
        if (fault == Fault::ReadOnly)
            path = readOnlyFolder() + u'/' + name;
        else if (fault == Fault::FullDevice)
            path = fullDevice();
        else if (!writeBytes(path, kOld))
            qFatal("old file not written");
        prompter.fileNames.enqueue(path);
        prompter.onFileChosen = [this, fault, path](const QString &chosen) {
            if (chosen != path)
                return;
            if (fault == Fault::DiskFills)
                disk = std::make_unique<DiskFull>(0);
            else if (fault == Fault::FolderGone)
                QDir(stick).removeRecursively();
        };
        return path;
    }
    void diskBack() { disk.reset(); }

    // Nothing of the old file or the device was harmed, and no scratch file
    // is left beside it.
    void checkTargetUnharmed(Fault fault, const QString &path) const
    {
        if (fault == Fault::DiskFills) {
            QCOMPARE(fileBytes(path), kOld);
            QCOMPARE(folderEntries(stick), QStringList{QFileInfo(path).fileName()});
        } else if (fault == Fault::FullDevice) {
            struct stat info{};
            QCOMPARE(stat(qPrintable(path), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
        } else if (fault == Fault::FolderGone) {
            QVERIFY(!QFileInfo::exists(stick));
        }
    }

    void checkOneMessage(const QString &start, const QString &reason, Prompter::Icon icon) const
    {
        QCOMPARE(prompter.messages.size(), 1);
        const QString text = prompter.messages[0].text;
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QCOMPARE(prompter.messages[0].icon, icon);
    }
};

QByteArray forestTransfer()
{
    return fileBytes(QStringLiteral(TABLOVANE_TEST_DATA "/transfer/forest.dat"));
}

// Runs `during` once the next modal window is showing.
void whileShown(std::function<void()> during)
{
    QTimer::singleShot(0, qApp, std::move(during));
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void programSave_data() { addFaultRows(); }
    void programSave();
    void valueListSave_data() { addFaultRows(); }
    void valueListSave();
    void resultsSave_data() { addFaultRows(); }
    void resultsSave();
    void storedTransfer_data();
    void storedTransfer();
    void cubingWorkbook_data() { addFaultRows(); }
    void cubingWorkbook();
    void stockReport_data() { addFaultRows(); }
    void stockReport();
    void coefficientFile_data() { addFaultRows(); }
    void coefficientFile();
    void settingsStore_data();
    void settingsStore();
};

void TestSaveFaults::programSave()
{
    // The user opened a program and saves it over a file on the stick.
    QFETCH(Fault, fault);
    Workspace w;
    MainWindow window(w.context, w.prompter);
    w.prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/editor/sample.prg"));
    window.openProgram();
    // A first save, which validates (and so tidies) the program, succeeds.
    w.prompter.fileNames.enqueue(w.temp.filePath(QStringLiteral("first.prg")));
    window.saveProgram();
    QVERIFY(w.prompter.messages.isEmpty());
    const CaliperProgram before = window.program();
    const QString title = window.windowTitle();

    const QString path = w.chooseTarget(fault, QStringLiteral("plots.prg"));
    window.saveProgram();
    w.diskBack();
    w.checkOneMessage(QStringLiteral("The program could not be saved to %1: ").arg(path), reasonOf(fault),
                      Prompter::Icon::Warning);
    w.checkTargetUnharmed(fault, path);
    QCOMPARE(window.program(), before);
    QCOMPARE(window.windowTitle(), title); // still the file it was last saved to
}

void TestSaveFaults::valueListSave()
{
    QFETCH(Fault, fault);
    Workspace w;
    ValuesWindow window(w.context, w.prompter);
    ValueList list{};
    list[0] = QStringLiteral("Pine");
    list[1] = QStringLiteral("Spruce");
    window.setList(list);
    const QStringList lines = window.lineTexts();

    const QString path = w.chooseTarget(fault, QStringLiteral("species.lst"));
    window.saveList();
    w.diskBack();
    w.checkOneMessage(QStringLiteral("The value list could not be saved to %1: ").arg(path), reasonOf(fault),
                      Prompter::Icon::Warning);
    w.checkTargetUnharmed(fault, path);
    QCOMPARE(window.lineTexts(), lines);
}

void TestSaveFaults::resultsSave()
{
    QFETCH(Fault, fault);
    Workspace w;
    ResultsWindow window(w.context, w.prompter);
    TextGrid table(2, 2);
    table.setCell(1, 1, QStringLiteral("KOLVEX TABLOVANE"));
    table.setCell(2, 2, QStringLiteral("105"));
    window.setTable(table);

    const QString path = w.chooseTarget(fault, QStringLiteral("results.TXT"));
    window.saveAs();
    w.diskBack();
    w.checkOneMessage(QStringLiteral("The file %1 could not be saved: ").arg(path), reasonOf(fault), Prompter::Icon::Critical);
    w.checkTargetUnharmed(fault, path);
    QCOMPARE(window.table(), table);
}

void TestSaveFaults::storedTransfer_data()
{
    QTest::addColumn<int>("storingType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<Fault>("fault");
    const struct
    {
        int type;
        const char *label;
        const char *name;
        const char *message;
    } kinds[] = {{storingtype::Text, "text report", "trees.TXT", "The file %1 could not be saved: "},
                 {storingtype::Workbook, "workbook", "trees.xlsx", "The workbook %1 could not be written: "},
                 {storingtype::Raw, "raw copy", "trees.RAW", "The file %1 could not be saved: "},
                 {storingtype::TabSeparated, "tab-separated", "trees.CSV", "The file %1 could not be saved: "}};
    for (const auto &kind : kinds)
        for (Fault fault : {Fault::DiskFills, Fault::FolderGone, Fault::ReadOnly, Fault::FullDevice})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind.label), reasonOf(fault))))
                << kind.type << QString::fromLatin1(kind.name) << QString::fromLatin1(kind.message) << fault;
}

void TestSaveFaults::storedTransfer()
{
    // After a reception: the transfer stays in input.dat for another try.
    QFETCH(int, storingType);
    QFETCH(QString, name);
    QFETCH(QString, messageStart);
    QFETCH(Fault, fault);
    Workspace w;
    const QString path = w.chooseTarget(fault, name);
    QString baseName = QStringLiteral("trees");
    const bool stored = storeTransfer(w.context, w.prompter, nullptr, forestTransfer(), storingType, baseName);
    w.diskBack();
    QVERIFY(!stored);
    w.checkOneMessage(messageStart.arg(path), reasonOf(fault), Prompter::Icon::Critical);
    w.checkTargetUnharmed(fault, path);
    QCOMPARE(fileBytes(w.context.workFile(QStringLiteral("input.dat"))), forestTransfer());
    // The text report is still shown, so that Save as can keep it elsewhere.
    QCOMPARE(w.prompter.shownWindows.size(), storingType == storingtype::Text ? 1 : 0);
}

void TestSaveFaults::cubingWorkbook()
{
    QFETCH(Fault, fault);
    Workspace w;
    CalculationCommands commands(w.context, w.prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    w.prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/calc/cubing-basic.raw"));
    const QString path = w.chooseTarget(fault, QStringLiteral("cubing.xlsx"));
    whileShown([&] { commands.coefficientWindow()->okButton()->click(); });
    commands.runCubing();
    w.diskBack();
    // The cubing looks for the folder before it starts the workbook.
    const QString reason =
        fault == Fault::FolderGone ? QStringLiteral("%1 is not a folder").arg(w.stick) : reasonOf(fault);
    w.checkOneMessage(QStringLiteral("The workbook %1 could not be written: ").arg(path), reason,
                      Prompter::Icon::Critical);
    w.checkTargetUnharmed(fault, path);
    QVERIFY(opened.isEmpty());
}

void TestSaveFaults::stockReport()
{
    QFETCH(Fault, fault);
    Workspace w;
    CalculationCommands commands(w.context, w.prompter, nullptr);
    QStringList opened;
    commands.setDocumentOpener([&](const QString &path) { opened.append(path); });
    w.prompter.fileNames.enqueue(QStringLiteral(TABLOVANE_TEST_DATA "/calc/stock-basic.raw"));
    const QString path = w.chooseTarget(fault, QStringLiteral("stock.xlsx"));
    commands.runStock();
    w.diskBack();
    w.checkOneMessage(QStringLiteral("The report %1 could not be written: ").arg(path), reasonOf(fault),
                      Prompter::Icon::Critical);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(w.prompter.messages[0].text.endsWith(QStringLiteral("\n421")));
    QCOMPARE(w.prompter.messages[0].title, QStringLiteral("Error"));
    w.checkTargetUnharmed(fault, path);
    QVERIFY(opened.isEmpty());
}

void TestSaveFaults::coefficientFile()
{
    // "Guardar" writes cubic.val in the writable folder; the window keeps
    // the table it shows.
    QFETCH(Fault, fault);
    QTemporaryDir temp;
    QString work = temp.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QString file = work + QStringLiteral("/cubic.val");
    if (fault == Fault::ReadOnly)
        work = readOnlyFolder();
    else if (fault == Fault::FullDevice)
        QVERIFY(QFile::link(fullDevice(), file));
    else
        QVERIFY(writeBytes(file, kOld));
    AppContext context(SettingsStore(temp.filePath(QStringLiteral("settings.ini"))),
                       QStringLiteral(TABLOVANE_BIN_DIR), work);
    ScriptedPrompter prompter;
    CubingTableWindow window(context, prompter);
    window.loadCoefficientFile();
    QVERIFY(window.setCoefficientText(1, 1, QStringLiteral("12.5")));
    const CubingCoefficients shown = window.coefficients();
    prompter.messages.clear();
    {
        std::optional<DiskFull> disk;
        if (fault == Fault::DiskFills)
            disk.emplace(0);
        if (fault == Fault::FolderGone)
            QVERIFY(QDir(work).removeRecursively());
        window.saveTable();
    }
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, QStringLiteral("Error al guardar archivo!"));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Critical);
    QCOMPARE(window.coefficients(), shown);
    if (fault == Fault::DiskFills)
        QCOMPARE(fileBytes(file), kOld);
    if (fault == Fault::FullDevice)
        QVERIFY(QFileInfo(file).isSymLink());
}

void TestSaveFaults::settingsStore_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("disk full") << Fault::DiskFills;
    QTest::newRow("read-only location") << Fault::ReadOnly;
}

void TestSaveFaults::settingsStore()
{
    // The language window stores the choice; a store that cannot be
    // written is said so, the language is in use for this run, and the
    // settings stored before are kept. (A folder of the store that has gone
    // is made anew, so it is no fault.)
    QFETCH(Fault, fault);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(folder));
    QString file = folder + QStringLiteral("/Tablovane2.conf");
    const QByteArray stored = "[General]\nlanguage=1000\nport=3\ndefaultSettings=0\n";
    QVERIFY(writeBytes(file, stored));
    if (fault == Fault::ReadOnly)
        file = readOnlyFolder() + QStringLiteral("/Tablovane2.conf");
    AppContext context(SettingsStore(file), QStringLiteral(TABLOVANE_BIN_DIR), temp.path());
    // A store that cannot be written at all is already said at start-up
    // (Msg::SettingsSaveError), when the defaults of a missing store cannot be kept.
    QCOMPARE(context.loadSettings(), fault != Fault::ReadOnly);
    ScriptedPrompter prompter;
    LanguageWindow window(context, prompter);
    window.option(3000)->click();
    {
        std::optional<DiskFull> disk;
        if (fault == Fault::DiskFills)
            disk.emplace(0);
        window.okButton()->click();
    }
    QCOMPARE(prompter.messages.size(), 2);
    QCOMPARE(prompter.messages[1].text, StringTable::builtIn().text(Language::German, Msg::SettingsSaveError));
    QCOMPARE(prompter.messages[1].icon, Prompter::Icon::Warning);
    QCOMPARE(context.language(), Language::German);
    if (fault == Fault::DiskFills)
        QCOMPARE(fileBytes(file), stored);
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
