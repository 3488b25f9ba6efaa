// Stock and inventory cubing commands.
#include "gui/calc/calculationcommands.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/calc/calculationdata.h"
#include "core/calc/cubing.h"
#include "core/calc/cubingworkbook.h"
#include "core/calc/stock.h"
#include "core/calc/stockreport.h"
#include "core/i18n/stringids.h"
#include "gui/calc/cubingtablewindow.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"

#include <QGuiApplication>
#include <QLocale>
#include <QUrl>

namespace tablovane {

namespace {

// Takes the first character of the locale's decimal separator, or "." when the locale gives an
// empty string; the cubing run gets it together with the short date format.
QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

// The busy pointer while a workbook is built.
class BusyCursor
{
public:
    // The override cursor is set in the constructor and restored in the destructor, so it lasts
    // only for the enclosing block and is lifted before any message that follows. Copying is
    // deleted because a copy would restore the cursor a second time.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The transfers a calculation reads: the raw copies the reception stores,
// and transfers kept as the caliper sent them (input.dat, the sample
// transfers), which are named .dat. Both are listed by the dialog's one
// filter, so that neither kind is hidden when it opens.
FileKind calculationTransfer()
{
    // Starts from the raw-transfer kind and changes only its filter, so every other property of
    // that kind is kept.
    FileKind kind = filekind::rawTransfer();
    kind.filter = QStringLiteral("Calliper data|*.raw;*.dat");
    return kind;
}

} // namespace

// The default opener hands the saved workbook's path to the prompter; setDocumentOpener replaces
// it.
CalculationCommands::CalculationCommands(AppContext &context, Prompter &prompter, QWidget *parent)
    : m_context(context), m_prompter(prompter), m_parent(parent),
      m_open([&prompter](const QString &path) { prompter.openDocument(path); })
{
}

CalculationCommands::~CalculationCommands()
{
    // Deletes the kept coefficient window, if any, so it does not outlive these commands.
    discardCoefficientWindow();
}

QString CalculationCommands::chooseRawFile()
{
    return chooseOpenFile(m_context, m_prompter, m_parent, QString(), calculationTransfer());
}

// Both overloads decode with the code page of the current language and pass the outcome to
// reportLoad. This one reads the file at path; the other reads bytes already in memory, with name
// standing for the path in messages.
bool CalculationCommands::loadData(qint16 calculationNumber, const QString &path, CalculationData &data)
{
    return reportLoad(
        LoadCalculationData(calculationNumber, path, codePageForLanguage(m_context.language()), data), path);
}

bool CalculationCommands::loadData(qint16 calculationNumber, const QByteArray &raw, const QString &name,
                                   CalculationData &data)
{
    return reportLoad(
        readCalculationData(calculationNumber, raw, codePageForLanguage(m_context.language()), data), name);
}

bool CalculationCommands::reportLoad(const CalculationLoadResult &loaded, const QString &path)
{
    // A successful load returns true without any message.
    if (loaded)
        return true;
    const QString text = loaded.failure(path).text(m_context.language());
    // WrongCalculation is shown without an icon and every other failure with the critical icon.
    // The result is false in both cases, so the caller stops.
    if (loaded.status == CalculationLoadResult::Status::WrongCalculation)
        m_prompter.message(m_parent, applicationTitle(), text, Prompter::Icon::None);
    else
        m_prompter.message(m_parent, applicationTitle(), text, Prompter::Icon::Critical);
    return false;
}

void CalculationCommands::discardCoefficientWindow()
{
    // QPointer turns null when the window is destroyed elsewhere, for example together with its
    // parent, and deleting a null pointer does nothing. clear() makes coefficientWindow() return
    // null afterwards.
    delete m_coefficients.data();
    m_coefficients.clear();
}

void CalculationCommands::showStockReportError(const Message &failure)
{
    m_prompter.message(m_parent, m_context.loadText(Msg::Error), numberedText(failure, m_context.language()),
                       Prompter::Icon::Critical);
}

void CalculationCommands::runStock()
{
    const QString rawPath = chooseRawFile();
    // An empty path means the file dialog was cancelled, and nothing is reported.
    if (rawPath.isEmpty())
        return;
    CalculationData data;
    if (!loadData(kAnyCalculation, rawPath, data))
        return;
    stockFrom(data);
}

void CalculationCommands::runStockOn(const QByteArray &raw, const QString &name)
{
    CalculationData data;
    if (!loadData(kAnyCalculation, raw, name, data))
        return;
    stockFrom(data);
}

void CalculationCommands::stockFrom(CalculationData &data)
{
    const Language language = m_context.language();
    const Result<StockClassTable> classes =
        ReadStockClassTable(m_context.dataFile(QStringLiteral("reports/sovel1.dat")));
    if (!classes.ok()) {
        m_prompter.message(m_parent, applicationTitle(), classTableFailureText(classes.failure(), language),
                           Prompter::Icon::None);
        return;
    }
    const Result<StockTotals> stock = ComputeStock(data, classes.value());
    if (!stock.ok()) {
        // The transfer cannot be counted: say why (the tool prints the same).
        showStockReportError(stock.failure());
        return;
    }
    const QString output =
        chooseSaveFile(m_context, m_prompter, m_parent, QString(), filekind::calculationWorkbook());
    // Unlike the cubing, a cancelled save dialog is reported on the stock error path with the
    // Canceled message.
    if (output.isEmpty()) {
        showStockReportError(Message(Msg::Canceled));
        return;
    }
    Result<void> report;
    {
        BusyCursor busy;
        report = WriteStockReport(data, stock.value(), m_context.dataFile(QStringLiteral("reports/sovel1.dev")), output);
    }
    if (!report.ok()) {
        showStockReportError(report.failure());
        return;
    }
    // The notice is shown only when unclassifiedTreesNotice returns a non-empty message, and only
    // after the report is written; the workbook is opened in any case.
    if (const Message notice = unclassifiedTreesNotice(stock.value()); !notice.isEmpty())
        m_prompter.message(m_parent, applicationTitle(), notice.text(language), Prompter::Icon::Information);
    m_open(output);
}

bool CalculationCommands::askCoefficients()
{
    // A window is built, and cubic.val read into it, only when none is kept. A kept window is
    // shown again with its edits as they were left.
    if (!m_coefficients) {
        m_coefficients = new CubingTableWindow(m_context, m_prompter, m_parent);
        m_coefficients->loadCoefficientFile();
    }
    // Only "Ok" gives -1. Any other way out discards the window, so the next call builds it again
    // from the file. Returning true keeps the window for cubingFrom.
    if (m_coefficients->ask() != -1) {
        discardCoefficientWindow();
        return false;
    }
    return true;
}

void CalculationCommands::runCubing()
{
    if (!askCoefficients())
        return;
    // From here the window stays, hidden with its table, until the cubing runs.
    const QString rawPath = chooseRawFile();
    if (rawPath.isEmpty())
        return;
    CalculationData data;
    if (!loadData(kCubingCalculation, rawPath, data))
        return;
    cubingFrom(data);
}

void CalculationCommands::runCubingOn(const QByteArray &raw, const QString &name)
{
    if (!askCoefficients())
        return;
    CalculationData data;
    if (!loadData(kCubingCalculation, raw, name, data))
        return;
    cubingFrom(data);
}

void CalculationCommands::cubingFrom(CalculationData &data)
{
    // Requires that askCoefficients returned true, so m_coefficients is not null. The window is
    // discarded as soon as its coefficients are read, so the next cubing starts again from
    // cubic.val, whether or not this run succeeds.
    const CubingResult results = RunCubing(data, m_coefficients->coefficients(), localeDecimalPoint(),
                                           QLocale().dateFormat(QLocale::ShortFormat));
    discardCoefficientWindow();
    if (!results.ok) {
        m_prompter.message(m_parent, applicationTitle(), results.failure.text(m_context.language()),
                           Prompter::Icon::None);
        return;
    }
    const QString output =
        chooseSaveFile(m_context, m_prompter, m_parent, QString(), filekind::calculationWorkbook());
    // A cancelled save dialog ends the command silently, and the computed results are dropped.
    if (output.isEmpty())
        return;
    CubingWorkbookResult written;
    {
        BusyCursor busy;
        written = WriteCubingWorkbook(results, data.measureDefCount(), m_context.dataFile(QStringLiteral("Pelmar.jpg")),
                                      output);
    }
    if (!written) {
        m_prompter.message(m_parent, applicationTitle(), written.failure.text(m_context.language()),
                           Prompter::Icon::Critical);
        return;
    }
    // A missing picture still leaves a written workbook: the notice is shown as information and
    // the workbook is opened.
    if (written.pictureMissing)
        m_prompter.message(m_parent, applicationTitle(), written.notice.text(m_context.language()),
                           Prompter::Icon::Information);
    m_open(output);
}

} // namespace tablovane
