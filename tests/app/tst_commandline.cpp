// The desktop program's command line: the program file it opens at start-up.
#include "app/commandline.h"

#include <QTest>

using namespace tablovane;

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void commandLineArgument_data();
    void commandLineArgument();
};

// Each row pairs a full argument list, program name first, with the file path that
// programFileArgument must pick from it.
void TestCommandLine::commandLineArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    // With only the program name there is no file, and the expected result is an empty string.
    QTest::newRow("none") << QStringList{"tablovane"} << "";
    QTest::newRow("a path") << QStringList{"tablovane", "/home/u/plot 1.prg"} << "/home/u/plot 1.prg";
    // Arguments starting with "--" are passed over, and only the first remaining path is taken, so
    // "other.prg" is ignored.
    QTest::newRow("options skipped") << QStringList{"tablovane", "--reverse", "plot.prg", "other.prg"} << "plot.prg";
    // A file URL comes back as a local path, with its "%20" turned into a space.
    QTest::newRow("a file URL") << QStringList{"tablovane", "file:///home/u/plot%201.prg"} << "/home/u/plot 1.prg";
}

void TestCommandLine::commandLineArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(programFileArgument(arguments), file);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
