// The Calculation menu's commands: Stock and Inventory > "Trozal" (the
// inventory cubing). Each asks for its stored .RAW transfer, reports its
// failures, saves its workbook and opens it in the desktop's spreadsheet
// program.
#pragma once

#include "core/common/failure.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace tablovane {

class AppContext;
class CalculationData;
struct CalculationLoadResult;
class CubingTableWindow;
class Prompter;

class CalculationCommands
{
public:
    CalculationCommands(AppContext &context, Prompter &prompter, QWidget *parent);
    ~CalculationCommands();
    CalculationCommands(const CalculationCommands &) = delete;
    CalculationCommands &operator=(const CalculationCommands &) = delete;

    // Calculation > Stock.
    void runStock();
    // Calculation > Inventory > "Trozal".
    void runCubing();
    // The same on a raw transfer already in memory (an archived one): no
    // file is asked for; `name` stands for the file in messages.
    void runStockOn(const QByteArray &raw, const QString &name);
    void runCubingOn(const QByteArray &raw, const QString &name);

    // How a saved workbook is opened: through the prompter (the desktop's
    // program for the file) unless replaced.
    void setDocumentOpener(std::function<void(const QString &path)> opener) { m_open = std::move(opener); }

    // The coefficient window while it is kept between showings, else null.
    CubingTableWindow *coefficientWindow() const { return m_coefficients; }

private:
    QString chooseRawFile();
    bool loadData(qint16 calculationNumber, const QString &path, CalculationData &data);
    bool loadData(qint16 calculationNumber, const QByteArray &raw, const QString &name, CalculationData &data);
    bool reportLoad(const CalculationLoadResult &loaded, const QString &path);
    void stockFrom(CalculationData &data);
    // Asks for the coefficients; false when the user went back.
    bool askCoefficients();
    void cubingFrom(CalculationData &data);
    void discardCoefficientWindow();
    void showStockReportError(const Message &failure);

    AppContext &m_context;
    Prompter &m_prompter;
    QWidget *m_parent;
    QPointer<CubingTableWindow> m_coefficients;
    std::function<void(const QString &)> m_open;
};

} // namespace tablovane
