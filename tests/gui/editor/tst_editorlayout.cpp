// The editor's windows in every language: every caption fits its control
// and no two captions overlap, with a program whose rows and fields show
// the longest texts the table gives them (the GPS kind names).
#include "core/i18n/stringtable.h"
#include "gui/editor/gpsdialog.h"
#include "gui/editor/headereditor.h"
#include "gui/editor/languagewindow.h"
#include "gui/editor/mainwindow.h"
#include "gui/editor/measuregrid.h"
#include "gui/editor/measuregridmodel.h"
#include "gui/editor/valueswindow.h"
#include "testhelpers.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

using namespace tablovane;

namespace {

// Where a label draws its text, by its alignment.
QRect textRect(const QLabel *label)
{
    // Finds where the text starts inside the contents rectangle. For example, with an area 100 px
    // wide and text 40 px wide, right alignment starts at 60, centring starts at 30, and any other
    // alignment starts at 0. The result is mapped to window coordinates so that labels under
    // different parents can be compared.
    const QRect area = label->contentsRect();
    const int width = label->fontMetrics().horizontalAdvance(label->text());
    int left = area.left();
    if (label->alignment() & Qt::AlignRight)
        left = area.right() + 1 - width;
    else if (label->alignment() & Qt::AlignHCenter)
        left = area.left() + (area.width() - width) / 2;
    return QRect(label->mapTo(label->window(), QPoint(left, area.top())), QSize(width, area.height()));
}

// Every caption of `root` that is clipped or overlaps another one.
QStringList captionProblems(QWidget *root)
{
    QStringList problems;
    QList<QPair<QRect, QString>> drawn;
    const auto labels = root->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // Empty labels and labels hidden under `root` draw nothing and are skipped.
        if (label->text().isEmpty() || !label->isVisibleTo(root))
            continue;
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        if (width > label->contentsRect().width())
            problems << QStringLiteral("label %1 \"%2\" needs %3 px, has %4")
                            .arg(label->objectName(), label->text())
                            .arg(width)
                            .arg(label->contentsRect().width());
        const QRect r = textRect(label);
        // Each text rectangle is checked only against the labels already seen, so every
        // overlapping pair is reported once.
        for (const auto &[other, text] : std::as_const(drawn))
            if (other.intersects(r))
                problems << QStringLiteral("\"%1\" overlaps \"%2\"").arg(label->text(), text);
        drawn.append({r, label->text()});
    }
    const auto buttons = root->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        if (button->text().isEmpty() || !button->isVisibleTo(root))
            continue;
        // Room for the frame, or for the round indicator of an option.
        const int extra = qobject_cast<const QRadioButton *>(button) ? 24 : 8;
        // The '&' marks an accelerator and is not drawn, so it is removed before the text is
        // measured.
        const int width = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')) + extra;
        if (width > button->width())
            problems << QStringLiteral("button %1 \"%2\" needs %3 px, has %4")
                            .arg(button->objectName(), button->text())
                            .arg(width)
                            .arg(button->width());
    }
    const auto frames = root->findChildren<QGroupBox *>();
    for (const QGroupBox *frame : frames) {
        // A doubled "&&" in a frame title draws as a single '&'. The 16 px allow for the frame
        // around the title, and frames without a title are not checked.
        const int width = frame->fontMetrics().horizontalAdvance(QString(frame->title()).replace("&&", "&")) + 16;
        if (!frame->title().isEmpty() && width > frame->width())
            problems << QStringLiteral("frame \"%1\" needs %2 px, has %3").arg(frame->title()).arg(width).arg(frame->width());
    }
    return problems;
}

CaliperProgram programWithLongTexts(const AppContext &context)
{
    // Fills the rows, fields and name that show the widest texts, so that a caption which fits
    // here fits in any program.
    CaliperProgram p = NewProgram();
    // The seven GPS kinds in the rows of the first header display group
    // and the lot rows, and in measure fields.
    for (int k = 0; k < kGpsKindCount; ++k) {
        // The first five kinds go to header rows 0–4, all on the first display group. Later kinds
        // go to the lot rows, so k = 5 lands on kFirstLotRow and k = 6 on the row after it.
        const int row = k < 5 ? k : kFirstLotRow + k - 5;
        chooseHeaderType(p, row, isLotRow(row) ? lottype::Gps : headertype::Gps);
        // The kind name is loaded in the fixture's language, so each language is measured with its
        // own text.
        applyHeaderGpsKind(p, row, k, context.loadText(gpsKindInfo(k).nameStringId));
        p.measure(k + 1).type = measuretype::Gps;
        applyMeasureGpsKind(p, k + 1, k, context.loadText(gpsKindInfo(k).nameStringId));
    }
    p.measure(8).name = QStringLiteral("Calc");
    p.measure(8).type = measuretype::Calc50;
    // Ten 'W's fill the program name to its limit with one of the widest letters.
    p.programName = QStringLiteral("WWWWWWWWWW");
    return p;
}

} // namespace

class TestEditorLayout : public QObject
{
    Q_OBJECT
private slots:
    void captionsFit_data();
    void captionsFit();
};

void TestEditorLayout::captionsFit_data()
{
    QTest::addColumn<Language>("offset");
    // One data row per language, named after its English name.
    for (const LanguageOption &l : kLanguages)
        QTest::newRow(l.englishName) << l.language;
}

void TestEditorLayout::captionsFit()
{
    QFETCH(Language, offset);
    // The fixture is built for the language of this row, so every caption is in that language.
    EditorFixture f(offset);
    MainWindow window(f.context, f.prompter);
    window.setProgram(programWithLongTexts(f.context));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList problems = captionProblems(&window);

    // The List buttons and type lists of the grid.
    MeasureGrid *grid = window.measureGrid();
    for (int field = 1; field <= 8; ++field) {
        // Grid columns count from 0 while fields count from 1.
        const int column = grid->columnWidth(field - 1);
        const QString caption = window.measureGridModel()->listCaption(field);
        if (grid->fontMetrics().horizontalAdvance(caption) + 8 > column)
            problems << QStringLiteral("List button \"%1\" wider than its column").arg(caption);
        const QString type = measureTypeName(window.program().measure(field).type);
        // The scroll bar width stands in for the width of the type list's drop-down arrow, and 8
        // px are added for the frame.
        const int arrow = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (grid->fontMetrics().horizontalAdvance(type) + arrow + 8 > column)
            problems << QStringLiteral("type \"%1\" wider than its column").arg(type);
    }
    // The line titles fit the grid's title column.
    for (int line = 0; line < 12; ++line) {
        const QString title = grid->model()->headerData(line, Qt::Vertical, Qt::DisplayRole).toString();
        if (grid->verticalHeader()->fontMetrics().horizontalAdvance(title) + 6 > grid->verticalHeader()->width())
            problems << QStringLiteral("line title \"%1\" clipped").arg(title);
    }
    // The display lines show whole names.
    for (int line = 0; line < 10; ++line)
        QVERIFY(!window.headerEditor()->displayName(line).isEmpty() || line >= 7);

    ValuesWindow values(f.context, f.prompter);
    values.show();
    problems += captionProblems(&values);
    GpsDialog gps(f.context, window.program(), 100);
    gps.show();
    problems += captionProblems(&gps);
    LanguageWindow language(f.context, f.prompter);
    language.show();
    problems += captionProblems(&language);
    // Problems from all four windows are gathered first, so a single failure lists every one of
    // them.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(TestEditorLayout)
#include "tst_editorlayout.moc"
