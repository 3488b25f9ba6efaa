// The cubing coefficient window.
#include "gui/calc/cubingtablewindow.h"

#include "core/calc/cubingtexts.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/calc/strictnumber.h"
#include "core/common/atomicfile.h"
#include "core/common/readfile.h"
#include "gui/common/prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tablovane {

using namespace cubingtexts;


namespace {

// Converts the window's fixed size, which is given in twips, to pixels.
constexpr int kTwipsPerPixel = 15;

// Takes the first character of the locale's decimal separator, or "." when it is empty. It is used
// both to read typed values and to write cubic.val.
QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

// Typing in the grid: digits, ",", "-", "." and the control characters
// backspace, tab, 11 and enter; every other character is dropped. Escape
// and Delete stay editing keys.
class CoefficientKeyFilter : public QObject
{
public:
    using QObject::QObject;

    // A control character (below 32, or 127) passes only if it is 8, 9, 11, 13, 27 or 127. A
    // printable one passes only as a digit, ",", "-" or ".", so letters and spaces are dropped.
    static bool accepts(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 32 || u == 127)
            return u == 8 || u == 9 || u == 11 || u == 13 || u == 27 || u == 127;
        return (u >= u'0' && u <= u'9') || u == u',' || u == u'-' || u == u'.';
    }

protected:
    // A key press is swallowed when any character of its text is refused. Presses with empty text,
    // such as arrow keys, and all other events go on to the default handling. The same filter is
    // installed on the grid and on each cell editor.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            for (QChar c : text)
                if (!accepts(c))
                    return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Number cells of the six forms: two decimals, 0 to 9999.99.
class CoefficientDelegate : public QStyledItemDelegate
{
public:
    CoefficientDelegate(QObject *keyFilter, QObject *parent) : QStyledItemDelegate(parent), m_keyFilter(keyFilter) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // Limits the editor to 12 characters and applies the key filter to it.
            line->setMaxLength(12);
            line->installEventFilter(m_keyFilter);
        }
        return editor;
    }

    // On commit the text goes through coefficientCellText. A refused text leaves the model
    // unchanged, so the cell keeps its earlier value. An accepted one is stored normalised: "3"
    // becomes "3.00" in a locale whose decimal point is ".".
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        if (const auto text = CubingTableWindow::coefficientCellText(line->text()))
            model->setData(index, *text);
    }

private:
    QObject *m_keyFilter;
};

} // namespace

CubingTableWindow::CubingTableWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmCubic"));
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // The size is fixed: 6990 / 15 = 466 by 8595 / 15 = 573 pixels.
    setFixedSize(6990 / kTwipsPerPixel, 8595 / kTwipsPerPixel);

    auto *label1 = new QLabel(QString::fromUtf8(kVolumeLabel), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    auto *label2 = new QLabel(QString::fromUtf8(kFormLabel), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignCenter);
    label2->setFrameShape(QFrame::Box);

    // Column 0 holds the class label, so form n sits in column n and class r in row r - 1.
    m_grid = new QTableWidget(CubingCoefficients::kClasses, 1 + CubingCoefficients::kForms, this);
    m_grid->setObjectName(QStringLiteral("vaSpread1"));
    QStringList headings = {QString::fromUtf8(kClassHeading)};
    for (int form = 1; form <= CubingCoefficients::kForms; ++form)
        headings.append(QString::number(form));
    m_grid->setHorizontalHeaderLabels(headings);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    auto *keyFilter = new CoefficientKeyFilter(this);
    m_grid->installEventFilter(keyFilter);
    auto *delegate = new CoefficientDelegate(keyFilter, m_grid);
    // The loop sets the delegate on columns 1 to kForms; the label column keeps the default
    // delegate.
    for (int column = 2; column <= 1 + CubingCoefficients::kForms; ++column)
        m_grid->setItemDelegateForColumn(column - 1, delegate);
    for (int row = 1; row <= CubingCoefficients::kClasses; ++row) {
        // Row r is labelled r + 9, so row 1 reads "10". The label item is only enabled, so it can
        // be neither edited nor selected.
        auto *label = new QTableWidgetItem(QString::number(row + 9));
        label->setFlags(Qt::ItemIsEnabled);
        label->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row - 1, 0, label);
        for (int form = 1; form <= CubingCoefficients::kForms; ++form) {
            auto *cell = new QTableWidgetItem();
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row - 1, form, cell);
        }
    }

    m_back = new QPushButton(QString::fromUtf8(kBack), this);
    m_back->setObjectName(QStringLiteral("Command3"));
    m_ok = new QPushButton(QString::fromUtf8(kOk), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_save = new QPushButton(QString::fromUtf8(kSave), this);
    m_save->setObjectName(QStringLiteral("Command2"));
    QFont bold = m_save->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    m_save->setFont(bold);
    // Auto-default is turned off so that Enter, which the key filter lets through, does not press
    // one of the buttons.
    for (QPushButton *button : {m_back, m_ok, m_save})
        button->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &CubingTableWindow::goBack);
    connect(m_ok, &QPushButton::clicked, this, &CubingTableWindow::acceptTable);
    connect(m_save, &QPushButton::clicked, this, &CubingTableWindow::saveTable);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_save);
    auto *gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(label2);
    gridColumn->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addLayout(gridColumn, 1);
    layout->addLayout(buttons);
}

std::optional<QString> CubingTableWindow::coefficientCellText(const QString &typed)
{
    // A blank entry is accepted as "", which clears the cell.
    QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    // The user's decimal separator, or either of "," and ".".
    const qsizetype at = text.indexOf(localeDecimalPoint());
    // Example in a "." locale: "12,5" has no "." and one comma, so it becomes "12.5". In a ","
    // locale, the comma is found and replaced directly. A text with two commas, or with both
    // signs, keeps its commas and is left to decimalNumberOf.
    if (at >= 0)
        text[at] = u'.';
    else if (text.count(u',') == 1 && !text.contains(u'.'))
        text.replace(u',', u'.');
    const auto value = decimalNumberOf(text);
    // Refuses a text that does not parse, a negative value, and anything above 9999.995.
    if (!value || *value < 0 || *value > 9999.995)
        return std::nullopt;
    QLocale locale;
    // Group separators are left out, so 1234.5 becomes "1234.50" rather than "1,234.50" in a "."
    // locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(*value, 'f', 2);
}

QString CubingTableWindow::coefficientFile() const
{
    return m_context.workFile(QStringLiteral("cubic.val"));
}

void CubingTableWindow::loadCoefficientFile()
{
    const QString path = coefficientFile();
    const QString shipped = m_context.dataFile(QStringLiteral("cubic.val"));
    // The shipped table is copied only when the working copy is missing and the two paths differ.
    // When the writable folder is the data folder, nothing is copied onto itself.
    if (!QFileInfo::exists(path) && QFileInfo(shipped).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        QFile::copy(shipped, path);
    const ReadOutcome read = readWholeFile(path);
    // If the file cannot be read, the error is shown and the grid is left as it was.
    if (!read) {
        m_prompter.message(this, applicationTitle(), QString::fromUtf8(kOpenError), Prompter::Icon::Critical);
        return;
    }
    const CubingCoefficients table = parseCubicFile(read.bytes);
    // Only non-empty texts are written, and they go through setCoefficientText. A text it refuses
    // leaves that cell unchanged.
    for (int row = 1; row <= CubingCoefficients::kClasses; ++row)
        for (int form = 1; form <= CubingCoefficients::kForms; ++form)
            if (!table.text(row, form).isEmpty())
                setCoefficientText(row, form, table.text(row, form));
}

qint16 CubingTableWindow::ask()
{
    // The value is reset before every showing, so leaving by the close button or Escape reports 0,
    // since these reject without going through goBack. Only acceptTable sets -1.
    m_accepted = 0;
    exec();
    return m_accepted;
}

CubingCoefficients CubingTableWindow::coefficients() const
{
    CubingCoefficients table;
    for (int row = 1; row <= CubingCoefficients::kClasses; ++row)
        for (int form = 1; form <= CubingCoefficients::kForms; ++form)
            table.setText(row, form, coefficientText(row, form));
    return table;
}

QString CubingTableWindow::coefficientText(int diameterClass, int form) const
{
    // The row is diameterClass - 1 and the column is form, since column 0 is the label. Indices
    // outside the grid give no item and therefore "".
    const QTableWidgetItem *item = m_grid->item(diameterClass - 1, form);
    return item ? item->text() : QString();
}

bool CubingTableWindow::setCoefficientText(int diameterClass, int form, const QString &text)
{
    QTableWidgetItem *item = m_grid->item(diameterClass - 1, form);
    const auto cell = coefficientCellText(text);
    // A missing cell and a refused value both leave the grid unchanged.
    if (!item || !cell)
        return false;
    item->setText(*cell);
    return true;
}

void CubingTableWindow::goBack()
{
    m_accepted = 0;
    reject();
}

void CubingTableWindow::acceptTable()
{
    m_accepted = -1;
    accept();
}

void CubingTableWindow::saveTable()
{
    // The whole grid is written to the working copy, formatted with the locale's decimal point.
    // The window stays open, and the outcome is shown in either case.
    const SaveOutcome saved = saveFileAtomically(coefficientFile(), formatCubicFile(coefficients(), localeDecimalPoint()));
    if (saved)
        m_prompter.message(this, applicationTitle(), QString::fromUtf8(kSaved), Prompter::Icon::Information);
    else
        m_prompter.message(this, applicationTitle(), QString::fromUtf8(kSaveError), Prompter::Icon::Critical);
}

} // namespace tablovane
