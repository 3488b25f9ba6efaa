// Field splitting, lenient numbers, rounding and the table of texts.
#include "core/common/fields.h"
#include "core/common/textgrid.h"

#include <QtTest>

using namespace tablovane;

class TestFields : public QObject
{
    Q_OBJECT
private slots:
    void splitSequence_data();
    void splitSequence();
    void splitPositionRules();
    void readNumber_data();
    void readNumber();
    void roundHalfEven_data();
    void roundHalfEven();
    void fixedWidth();
    void gridInsertRow();
};

// Positions are 1-based, and finalPosition is where the position stands after the last call: the
// line's length plus one. For example, "a,b," is 4 characters and ends at 5, and "T,Tree,0,3,,x"
// is 13 characters and ends at 14. Spaces around a field are trimmed but tabs are not. An empty
// field between separators comes back as a blank " ", while the calls past the end give "".
void TestFields::splitSequence_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("finalPosition");
    // After the last field every further call returns "".
    QTest::newRow("empty field is a blank") << "T,Tree,0,3,,x"
                                            << QStringList{"T", "Tree", "0", "3", " ", "x", "", ""} << 14;
    QTest::newRow("spaces trimmed") << "  a  ,   ,b" << QStringList{"a", " ", "b", ""} << 12;
    QTest::newRow("trailing separator") << "a,b," << QStringList{"a", "b", "", ""} << 5;
    QTest::newRow("tabs kept") << "\ta\t,b" << QStringList{"\ta\t", "b"} << 6;
    QTest::newRow("empty line") << "" << QStringList{"", ""} << 1;
}

void TestFields::splitSequence()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QFETCH(int, finalPosition);
    // The position is 1-based, and SplitNextField moves this variable on in place with each call.
    qint16 pos = 1;
    QStringList got;
    // There is one call per expected field, so the rows that list extra "" entries also check that
    // calls past the end keep returning "" without moving the position on.
    for (qsizetype i = 0; i < fields.size(); ++i)
        got.append(SplitNextField(line, pos, u','));
    QCOMPARE(got, fields);
    QCOMPARE(int(pos), finalPosition);
}

void TestFields::splitPositionRules()
{
    // A position before the start or more than one past the end gives a blank
    // and leaves the position alone.
    qint16 pos = 0;
    QCOMPARE(SplitNextField(QStringLiteral("a,b"), pos, u','), QStringLiteral(" "));
    QCOMPARE(int(pos), 0);
    pos = 9;
    QCOMPARE(SplitNextField(QStringLiteral("a,b"), pos, u','), QStringLiteral(" "));
    QCOMPARE(int(pos), 9);
    // The coefficient file's separator.
    pos = 1;
    // With ';' as the separator, the comma stays inside the field. The position ends at 5, just
    // after the ';' at position 4.
    QCOMPARE(SplitNextField(QStringLiteral("1,5;2"), pos, u';'), QStringLiteral("1,5"));
    QCOMPARE(int(pos), 5);
}

// The longest leading number is read, and it stops at the first character that cannot continue it.
// Text with no number gives 0. For example, "1.2.3" stops at the second point and gives 1.2, and
// in "5e" the exponent has no digits, so it is dropped and the result is 5.
void TestFields::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blank") << " " << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("leading blanks") << "   42" << 42.0;
    QTest::newRow("stops at junk") << "12abc" << 12.0;
    QTest::newRow("decimal") << "2.5" << 2.5;
    QTest::newRow("two points") << "1.2.3" << 1.2;
    QTest::newRow("negative") << "-7" << -7.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("bare e") << "5e" << 5.0;
    QTest::newRow("comma stops") << "3,5" << 3.0;
    QTest::newRow("leading zeros") << "001" << 1.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("leading point") << ".5" << 0.5;
}

void TestFields::readNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(tablovane::readNumber(text), value);
}

// Only exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0 and -2.5 gives
// -2. Other values round to the nearest, so 2.6 gives 3.
void TestFields::roundHalfEven_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
}

void TestFields::roundHalfEven()
{
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(tablovane::roundHalfEven(in), out);
}

// The expected lines show that setCell takes the column first and then the row. Each column is 12
// characters wide, so the 13-character text is cut to 12. Every row is padded to all three
// columns, 36 characters, and ends with CR LF.
void TestFields::fixedWidth()
{
    TextGrid g;
    g.setCell(1, 1, QStringLiteral("123456789012"));
    g.setCell(2, 1, QStringLiteral("1234567890123"));
    g.setCell(3, 2, QString());
    const QString text = fixedWidthText(g);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3); // two rows and the empty rest after the last CR LF
    QCOMPARE(lines[0], QStringLiteral("123456789012") + QStringLiteral("123456789012") + QString(12, u' '));
    QCOMPARE(lines[1], QString(36, u' '));
    QCOMPARE(fixedWidthText(TextGrid()), QString());
}

// insertRow(1) pushes the old row 1 down to row 2 and adds a row to the count. A cell outside the
// grid reads as an empty string.
void TestFields::gridInsertRow()
{
    TextGrid g;
    g.setCell(1, 1, QStringLiteral("a"));
    g.setCell(2, 2, QStringLiteral("b"));
    g.insertRow(1);
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.cell(1, 1), QString());
    QCOMPARE(g.cell(1, 2), QStringLiteral("a"));
    QCOMPARE(g.cell(2, 3), QStringLiteral("b"));
    QCOMPARE(g.cell(9, 9), QString());
}

QTEST_APPLESS_MAIN(TestFields)
#include "tst_fields.moc"
