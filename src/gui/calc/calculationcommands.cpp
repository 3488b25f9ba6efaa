// Stock and inventory cubing commands.
#include "calculationcommands.h"

#include "app/appcontext.h"
#include "calc/calculationdata.h"
#include "calc/cubing.h"
#include "calc/cubingworkbook.h"
#include "calc/stock.h"
#include "calc/stockreport.h"
#include "calc/cubingtablewindow.h"
#include "common/filedialogs.h"
#include "common/prompter.h"

#include <QGuiApplication>
#include <QLocale>
#include <QUrl>

namespace tablovane {

namespace {

const QString kApplicationTitle = QStringLiteral("Kolvex Tablovane");

QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

// The busy pointer while a workbook is built.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

CalculationCommands::CalculationCommands(AppContext &context, Prompter &prompter, QWidget *parent)
    : m_context(context), m_prompter(prompter), m_parent(parent),
      m_open([&prompter](const QString &path) { prompter.openDocument(path); })
{
}

CalculationCommands::~CalculationCommands()
{
    discardCoefficientWindow();
}

bool CalculationCommands::chooseAndLoad(qint16 calculationNumber, CalculationData &data)
{
    const QString path = chooseOpenFile(m_context, m_prompter, m_parent, QString(), filekind::rawTransfer());
    if (path.isEmpty())
        return false;
    const CalculationLoadResult loaded =
        LoadCalculationData(calculationNumber, path, codePageForLanguage(m_context.languageOffset()), data);
    if (loaded)
        return true;
    // The reason, with the line where reading stopped, as the tool prints it.
    m_prompter.message(m_parent, kApplicationTitle, loaded.failure(path).text(m_context.languageOffset()),
                       loaded.status == CalculationLoadResult::Status::WrongCalculation ? Prompter::Icon::None
                                                                                     : Prompter::Icon::Critical);
    return false;
}

void CalculationCommands::discardCoefficientWindow()
{
    delete m_coefficients.data();
    m_coefficients.clear();
}

void CalculationCommands::showStockReportError(int number, const QString &description)
{
    m_prompter.message(m_parent, m_context.loadText(413), description + u'\n' + QString::number(number),
                       Prompter::Icon::Critical);
}

void CalculationCommands::runStock()
{
    CalculationData data;
    if (!chooseAndLoad(kAnyCalculation, data))
        return;
    const int language = m_context.languageOffset();
    const StockClassTableResult classes =
        ReadStockClassTable(m_context.dataFile(QStringLiteral("reports/sovel1.dat")), language);
    if (!classes.ok) {
        m_prompter.message(m_parent, kApplicationTitle, classTableFailure(classes.error).text(language),
                           Prompter::Icon::None);
        return;
    }
    const StockResult stock = ComputeStock(data, classes.table, language);
    if (!stock.ok) {
        // No report; the reason is shown as the tool prints it.
        m_prompter.message(m_parent, kApplicationTitle, stock.error.message.text(language), Prompter::Icon::Critical);
        return;
    }
    const QString output =
        chooseSaveFile(m_context, m_prompter, m_parent, QString(), filekind::calculationWorkbook());
    if (output.isEmpty()) {
        showStockReportError(177, m_context.loadText(177));
        return;
    }
    StockReportResult report;
    {
        BusyCursor busy;
        report = WriteStockReport(data, stock.totals, m_context.dataFile(QStringLiteral("reports/sovel1.dev")), output,
                                  language);
    }
    if (!report.ok) {
        showStockReportError(report.error.id, report.error.text);
        return;
    }
    if (stock.totals.unclassifiedTrees > 0)
        m_prompter.message(m_parent, kApplicationTitle,
                           m_context.loadText(411).arg(stock.totals.unclassifiedTrees), Prompter::Icon::Information);
    m_open(output);
}

void CalculationCommands::runCubing()
{
    if (!m_coefficients) {
        m_coefficients = new CubingTableWindow(m_context, m_prompter, m_parent);
        m_coefficients->loadCoefficientFile();
    }
    if (m_coefficients->ask() != -1) {
        discardCoefficientWindow();
        return;
    }
    // From here the window stays, hidden with its table, until the cubing runs.
    CalculationData data;
    if (!chooseAndLoad(kCubingCalculation, data))
        return;
    const CubingResult results = RunCubing(data, m_coefficients->coefficients(), localeDecimalPoint(),
                                           QLocale().dateFormat(QLocale::ShortFormat));
    discardCoefficientWindow();
    if (!results.ok) {
        m_prompter.message(m_parent, kApplicationTitle, m_context.loadText(186), Prompter::Icon::None);
        return;
    }
    const QString output =
        chooseSaveFile(m_context, m_prompter, m_parent, QString(), filekind::calculationWorkbook());
    if (output.isEmpty())
        return;
    CubingWorkbookResult written;
    {
        BusyCursor busy;
        written = WriteCubingWorkbook(results, data.measureDefCount(), m_context.dataFile(QStringLiteral("Pelmar.jpg")),
                                      output);
    }
    if (!written) {
        m_prompter.message(m_parent, kApplicationTitle, m_context.loadText(410).arg(output, written.error),
                           Prompter::Icon::Critical);
        return;
    }
    if (written.pictureMissing)
        m_prompter.message(m_parent, kApplicationTitle,
                           m_context.loadText(426).arg(m_context.dataFile(QStringLiteral("Pelmar.jpg"))),
                           Prompter::Icon::Information);
    m_open(output);
}

} // namespace tablovane
