// Opens the program's windows with a filled program and saves a picture of
// each: the main window in several languages, the value list, GPS and
// language windows, the Calculation menu, the caliper windows, the results
// window with a received transfer and the cubing coefficient window.
//
// Usage: tablovane-screenshots <output folder>
#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferconversion.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/common/prompter.h"
#include "gui/editor/gpsdialog.h"
#include "gui/editor/headereditor.h"
#include "gui/editor/languagewindow.h"
#include "gui/editor/mainwindow.h"
#include "gui/editor/measuredisplay.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "gui/editor/valueswindow.h"
#include "gui/link/receivewindow.h"
#include "gui/link/uploadwindow.h"
#include "gui/results/resultswindow.h"

#include "core/model/programfile.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tablovane;

namespace {

// Field names and the four list values for one language's pictures.
struct Names
{
    const char *program, *description;
    const char *plot, *species, *operatorName, *date, *lot, *kind;
    const char *dbh, *height, *quality, *remark;
    std::array<const char *, 4> speciesValues;
};

// Field names in the language of the picture, with Czech and Polish
// letters in the lists so that every alphabet of the program shows.
const Names kEnglish{"SPRUCE", "Test plot",   "Plot",   "Species",  "Operator", "Date",
                     "Lot nr", "Kind",        "Dbh",    "Height",   "Quality",  "Remark",
                     {"Pine", "Dřevina", "Sosna żół", "Birch"}};
// For the first-hour pictures, whose programs are saved and opened again:
// an English program file holds Western European letters only.
const Names kEnglishFile{"SPRUCE", "Test plot", "Plot",   "Species", "Operator", "Date",
                         "Lot nr", "Kind",      "Dbh",    "Height",  "Quality",  "Remark",
                         {"Pine", "Spruce", "Birch", "Alder"}};
// Czech and Polish letters stay in the species values here too.
const Names kRussian{"ЕЛЬ",     "Пробная площадь", "Участок", "Порода",  "Таксатор", "Дата",
                     "Лот",     "Вид",             "Диаметр", "Высота",  "Качество", "Заметка",
                     {"Сосна", "Dřevina", "Sosna żół", "Берёза"}};

// A new program filled for pictures: header rows 0 to 5 in the first group, lot rows 20 to 22, and
// measure fields 1 to 6 (diameter, height, quality, GPS, remark, a calculated volume).
CaliperProgram filledProgram(const AppContext &context, const Names &n)
{
    auto s = [](const char *text) { return QString::fromUtf8(text); };
    CaliperProgram p = NewProgram();
    p.programName = s(n.program);
    p.programDescription = s(n.description);
    auto header = [&](int row, const char *name, int type, const char *length, const char *decimals) {
        p.headers[row].name = s(name);
        chooseHeaderType(p, row, type);
        p.headers[row].length = s(length);
        p.headers[row].decimals = s(decimals);
    };
    header(0, n.plot, headertype::Num, "5", "2");
    header(1, n.species, headertype::Txt, "7", "");
    for (int i = 0; i < 4; ++i)
        p.headerList(1)[i] = s(n.speciesValues[i]);
    header(2, n.operatorName, headertype::Sms, "3", "");
    header(3, n.date, headertype::Dat, "8", "");
    chooseHeaderType(p, 4, headertype::Gps);
    applyHeaderGpsKind(p, 4, 1, context.loadText(Msg::Latitude));
    header(5, n.plot, headertype::Num, "4", "");
    header(20, n.lot, lottype::Num, "4", "1");
    header(21, n.kind, lottype::Txt, "6", "");
    p.headerList(21)[0] = s(n.speciesValues[1]);
    header(22, n.date, lottype::Dat, "8", "");

    auto measure = [&](int field, const char *name, int type) {
        p.measure(field).name = s(name);
        p.measure(field).type = type;
        SetupMeasureColumn(p, field, context.loadText(Msg::Gps));
    };
    measure(1, n.dbh, measuretype::Dia);
    p.measure(1).minValue = QStringLiteral("50");
    p.measure(1).maxValue = QStringLiteral("999");
    measure(2, n.height, measuretype::Num);
    p.measure(2).length = QStringLiteral("4");
    p.measure(2).decimals = QStringLiteral("1");
    p.measure(2).unit = QStringLiteral("m");
    p.measure(2).askIf = QStringLiteral("1>200");
    measure(3, n.quality, measuretype::Txt);
    p.measure(3).length = QStringLiteral("1");
    for (int i = 0; i < 3; ++i)
        p.measureList(3)[i] = QString(QChar(u'A' + i));
    measure(4, "", measuretype::Gps);
    applyMeasureGpsKind(p, 4, 2, context.loadText(Msg::Longitude));
    measure(5, n.remark, measuretype::Input);
    measure(6, "Vol", measuretype::Calc1);
    p.measure(6).length = QStringLiteral("5");
    p.measure(6).decimals = QStringLiteral("2");
    return p;
}

// Grabs the widget's own contents, without the window frame, and prints "saved" or "FAILED" with
// the path so a run shows which picture failed.
bool save(QWidget *widget, const QString &path)
{
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "saved " : "FAILED ") << path << '\n';
    return ok;
}

// Five rounds of pending events, without waiting.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The whole screen, window frames and title bars included (they belong to
// the window manager, not to the program), cut to `area`.
bool captureScreen(const QRect &area, const QString &path)
{
    // Events, a 400 ms pause, events again, so the window manager has drawn frames and title bars
    // before the screen is read.
    settle();
    QThread::msleep(400);
    settle();
    // Qt does not learn the size of a simple window manager's frame: leave
    // room above the window for its title bar.
    const QRect cut = area.adjusted(-8, -32, 8, 8).intersected(QRect(0, 0, 4096, 4096));
    // Runs ImageMagick's import on the root window, passing the crop as "816x640+32+28"; only an
    // exit code of 0 counts as saved.
    const int rc = QProcess::execute(QStringLiteral("import"),
                                     {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                      QStringLiteral("%1x%2+%3+%4").arg(cut.width()).arg(cut.height())
                                          .arg(cut.x()).arg(cut.y()),
                                      QStringLiteral("+repage"), path});
    QTextStream(stdout) << (rc == 0 ? "saved " : "FAILED ") << path << '\n';
    return rc == 0;
}

// While a modal box is open: capture it with the window, then close it.
void captureModalThenClose(QWidget *window, const QString &path, bool *ok)
{
    // Must be called before the call that opens the box, because that call only returns once the
    // box is closed; the timer fires within the box's event loop after 700 ms.
    QTimer::singleShot(700, window, [window, path, ok] {
        QWidget *box = QApplication::activeModalWidget();
        window->repaint();
        QRect area = window->frameGeometry();
        if (box)
            area = area.united(box->frameGeometry());
        *ok &= captureScreen(area, path);
        // Closing the box answers it as Cancel.
        if (box)
            box->close();
    });
}

// The first hour with the editor: the modified title, the question before
// unsaved changes are lost, the Edit menu, the recent tables and a failed
// check with its field marked. Needs an X server with a window manager
// (title bars) and ImageMagick's import.
bool firstHourPictures(const QDir &out, const QString &programDir, const QString &workDir)
{
    // A settings file of its own in the work folder, and English throughout.
    bool ok = true;
    AppContext context(SettingsStore(QDir(workDir).filePath(QStringLiteral("first-hour.ini"))), programDir,
                       workDir);
    context.setLanguage(Language::English);
    WidgetPrompter prompter;
    prompter.setSaveButtonTexts(context.loadText(Msg::Save), context.loadText(Msg::DontSave),
                                context.loadText(Msg::Cancel));
    MainWindow window(context, prompter);
    window.show();
    window.move(40, 60);
    settle();
    // A few programs saved, so that the recent list has entries.
    const QString folder = QDir(workDir).filePath(QStringLiteral("plots"));
    QDir().mkpath(folder);
    // Each program is saved and then opened, so the recent list ends with three entries.
    for (const char *name : {"north-2025.prg", "birch-stand.prg", "spruce-12.prg"}) {
        window.setProgram(filledProgram(context, kEnglishFile));
        const QString path = QDir(folder).filePath(QLatin1String(name));
        WriteProgramFile(path, window.program(), Language::English, programDir);
        window.openProgramFile(path);
    }
    // Typing into row 5's name changes the program, which the title then shows.
    window.headerEditor()->nameBox(5)->setFocus();
    window.headerEditor()->nameBox(5)->selectAll();
    for (const QChar c : QStringLiteral("Stand"))
        QTest::keyClick(window.headerEditor()->nameBox(5), c.toLatin1());
    settle();
    ok &= captureScreen(window.frameGeometry(), out.filePath(QStringLiteral("first-hour-modified-title.png")));

    captureModalThenClose(&window, out.filePath(QStringLiteral("first-hour-save-changes.png")), &ok);
    window.newProgram(); // the question; closing it answers Cancel

    // A menu not found by object name skips its picture without failing the run.
    if (auto *edit = window.findChild<QMenu *>(QStringLiteral("mnuEdit"))) {
        window.menuBar()->setActiveAction(edit->menuAction());
        settle();
        ok &= captureScreen(window.frameGeometry().united(edit->geometry()),
                            out.filePath(QStringLiteral("first-hour-edit-menu.png")));
        edit->hide();
    }
    if (auto *file = window.findChild<QMenu *>(QStringLiteral("mnuFile"))) {
        window.menuBar()->setActiveAction(file->menuAction());
        settle();
        QMenu *recent = window.recentMenu();
        file->setActiveAction(recent->menuAction());
        // The recent submenu is placed at the top right of its entry in the File menu.
        recent->popup(file->mapToGlobal(file->actionGeometry(recent->menuAction()).topRight()));
        settle();
        ok &= captureScreen(window.frameGeometry().united(file->geometry()).united(recent->geometry()),
                            out.filePath(QStringLiteral("first-hour-recent-tables.png")));
        recent->hide();
        file->hide();
    }

    // A NUM row of the third group without a length.
    CaliperProgram faulty = filledProgram(context, kEnglishFile);
    faulty.headers[12].name = QStringLiteral("Stand");
    chooseHeaderType(faulty, 12, headertype::Num);
    faulty.headers[12].length.clear();
    window.setProgram(faulty);
    // The group holding row 12 is shown, so the marked field is on screen.
    window.headerEditor()->showGroup(1);
    captureModalThenClose(&window, out.filePath(QStringLiteral("first-hour-check-failed.png")), &ok);
    // Blocks in the failed-check box until the timer captures and closes it.
    window.saveProgram();
    settle();
    ok &= captureScreen(window.frameGeometry(), out.filePath(QStringLiteral("first-hour-marked-field.png")));
    window.setProgram(NewProgram());
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: tablovane-screenshots [--first-hour] <output folder>\n";
        return 2;
    }
    // "--first-hour" counts only as the first argument with a folder after it; on its own it is
    // taken as the folder.
    const bool firstHour = argc > 2 && QByteArray(argv[1]) == "--first-hour";
    const QDir out(QString::fromLocal8Bit(argv[firstHour ? 2 : 1]));
    QDir().mkpath(out.absolutePath());
    // The work folder and every settings file in it are deleted when the program ends.
    QTemporaryDir work;
    const QString programDir = AppContext::findProgramDirectory(QApplication::applicationDirPath());
    if (firstHour)
        return firstHourPictures(out, programDir, work.path()) ? 0 : 1;
    WidgetPrompter prompter;
    bool ok = true;

    // Czech, Polish, German and French pictures use the English field names, and only the
    // program's own texts change.
    const struct { Language language; const char *tag; const Names *names; } runs[] = {
        {Language::English, "en", &kEnglish}, {Language::Russian, "ru", &kRussian},
        {Language::Czech, "cs", &kEnglish},   {Language::Polish, "pl", &kEnglish},
        {Language::German, "de", &kEnglish},  {Language::French, "fr", &kEnglish}};
    for (const auto &run : runs) {
        // Each language gets a new context on the same settings file.
        AppContext context(SettingsStore(work.filePath(QStringLiteral("settings.ini"))), programDir, work.path());
        context.setLanguage(run.language);
        const QString tag = QString::fromLatin1(run.tag);

        MainWindow window(context, prompter);
        window.show();
        settle();
        // The empty main window is saved for English only.
        if (run.language == Language::English)
            ok &= save(&window, out.filePath(QStringLiteral("main-%1-empty.png").arg(tag)));
        window.setProgram(filledProgram(context, *run.names));
        window.headerEditor()->showGroup(1);
        // Puts the cursor on field 2's unit and shows field 2, so these appear in every
        // main-window picture.
        window.measureGrid()->setActiveCell(2, MeasureLine::Unit);
        window.measureDisplay()->showField(2);
        settle();
        ok &= save(&window, out.filePath(QStringLiteral("main-%1.png").arg(tag)));

        // The other windows are pictured in English and Russian only.
        if (run.language != Language::English && run.language != Language::Russian)
            continue;
        ValuesWindow values(context, prompter, &window);
        values.setWindowTitle(window.program().headers[1].name);
        values.setList(window.program().headerList(1));
        values.show();
        settle();
        ok &= save(&values, out.filePath(QStringLiteral("values-%1.png").arg(tag)));

        GpsDialog gps(context, window.program(), 104, &window);
        gps.show();
        settle();
        ok &= save(&gps, out.filePath(QStringLiteral("gps-%1.png").arg(tag)));

        LanguageWindow language(context, prompter, &window);
        language.show();
        settle();
        ok &= save(&language, out.filePath(QStringLiteral("language-%1.png").arg(tag)));

        if (auto *calc = window.findChild<QMenu *>(QStringLiteral("mnuCalculation"))) {
            calc->popup(window.mapToGlobal(QPoint(0, 0)));
            settle();
            ok &= save(calc, out.filePath(QStringLiteral("menu-calculation-%1.png").arg(tag)));
            calc->hide();
        }

        UploadWindow upload(context, prompter, window.program(), QStringLiteral("[SPRUCE.prg]"), &window);
        upload.show();
        settle();
        ok &= save(&upload, out.filePath(QStringLiteral("upload-%1.png").arg(tag)));

        ReceiveWindow reception(context, prompter, window.program(), QStringLiteral("[SPRUCE.prg]"), &window);
        reception.show();
        settle();
        ok &= save(&reception, out.filePath(QStringLiteral("receive-%1.png").arg(tag)));

        // The results picture needs the sample transfer in the program folder; when it is missing,
        // the picture is skipped and the run does not fail.
        QFile sample(QDir(programDir).filePath(QStringLiteral("caliper-sim-sample.dat")));
        if (sample.open(QIODevice::ReadOnly)) {
            const TransferConversion converted =
                convertTransfer(sample.readAll(), layoutForStoringType(0), run.language, QStringLiteral("d.M.yyyy"));
            ResultsWindow results(context, prompter, &window);
            results.setWindowTitle(context.loadText(Msg::Results));
            results.setTable(converted.table.cells);
            results.show();
            settle();
            ok &= save(&results, out.filePath(QStringLiteral("results-%1.png").arg(tag)));
        }

        // The coefficient file is loaded before the window is shown, so the picture holds its
        // values.
        CubingTableWindow cubing(context, prompter, &window);
        cubing.loadCoefficientFile();
        cubing.show();
        settle();
        ok &= save(&cubing, out.filePath(QStringLiteral("cubing-%1.png").arg(tag)));
    }
    return ok ? 0 : 1;
}
