// The desktop integration as installed: the file type of program files, read
// by the desktop's own MIME database, and the launcher that hands the files
// to the program.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kDesktopFiles = QStringLiteral(TABLOVANE_TEST_DATA "/../../data/desktop");
const QString kProgramType = QStringLiteral("application/x-kolvex-tablovane-program");

// The launcher's key=value lines of its [Desktop Entry] group.
QHash<QString, QString> desktopEntry()
{
    QHash<QString, QString> entry;
    QFile file(kDesktopFiles + QStringLiteral("/tablovane.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inGroup = line == u"[Desktop Entry]";
        else if (inGroup && line.contains(u'='))
            entry.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return entry;
}

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void programFilesHaveTheirType_data();
    void programFilesHaveTheirType();
    void launcherTakesTheFiles();

private:
    QTemporaryDir m_share;
};

// A data folder holding only our package, where the installation puts it
// (share/mime/packages), as the only folder the MIME database reads.
void TestDesktopEntry::initTestCase()
{
    QVERIFY(m_share.isValid());
    QVERIFY(QDir().mkpath(m_share.filePath("mime/packages")));
    QVERIFY(QFile::copy(kDesktopFiles + QStringLiteral("/tablovane-program.xml"),
                        m_share.filePath("mime/packages/tablovane-program.xml")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_share.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_share.filePath("home")));
}

void TestDesktopEntry::programFilesHaveTheirType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("program");
    const QByteArray program = "V,2.5,PLOT,Test plot,0,0,1,0000,\r\nT,Plot,0,3,,,,,,,\r\n";
    QTest::newRow("by its ending") << "plot1.prg" << program << true;
    QTest::newRow("ending in capitals, as the caliper software writes it") << "PLOT1.PRG" << program << true;
    QTest::newRow("empty .prg file") << "new.prg" << QByteArray() << true;
    QTest::newRow("no ending: by its first line") << "plot1" << program << true;
    QTest::newRow("a received transfer is not a program")
        << "input.dat" << QByteArray("V,CAL 2.5.12,TROZAL,Sample inventory,0,1\r\nT,Stand,0,4\r\n") << false;
    QTest::newRow("a value list is not a program") << "values.lst" << QByteArray("Pine\r\nSpruce\r\n") << false;
    QTest::newRow("plain text without an ending") << "notes" << QByteArray("a note\n") << false;
}

void TestDesktopEntry::programFilesHaveTheirType()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, program);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QCOMPARE(type.name() == kProgramType, program);
    if (program)
        QVERIFY(type.inherits(QStringLiteral("text/plain")));
}

// The desktop starts the program with the files the user opened, and offers
// it for the program file type.
void TestDesktopEntry::launcherTakesTheFiles()
{
    const QHash<QString, QString> entry = desktopEntry();
    QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
    const QStringList exec = entry.value("Exec").split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(exec.value(0), QStringLiteral("tablovane"));
    QVERIFY2(exec.contains(QStringLiteral("%F")) || exec.contains(QStringLiteral("%f")),
             qPrintable(entry.value("Exec")));
    QVERIFY(entry.value("MimeType").split(u';', Qt::SkipEmptyParts).contains(kProgramType));
    QVERIFY(QMimeDatabase().mimeTypeForName(kProgramType).isValid());
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
