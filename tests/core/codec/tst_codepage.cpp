// Code pages and the caliper letter mapping.
#include "core/codec/codepage.h"
#include "testlanguage.h"

#include <QtTest>

using namespace tablovane;

class TestCodePage : public QObject
{
    Q_OBJECT
private slots:
    void toCaliper_data();
    void toCaliper();
    void roundTripEveryByte_data();
    void roundTripEveryByte();
    void fromCaliperUndoesToCaliper();
    void languageCodePages();
};

void TestCodePage::toCaliper_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QString maara = QStringLiteral("M\u00e4\u00e4r\u00e4");
    QTest::newRow("English maps") << 1000 << maara << QByteArray("M\x84\x84r\x84");
    QTest::newRow("Polish maps") << 9000 << maara << QByteArray("M\x84\x84r\x84");
    QTest::newRow("Czech does not map") << 4000 << maara << QByteArray("M\xe4\xe4r\xe4");
    QTest::newRow("all six") << 0 << QStringLiteral("\u00c4\u00d6\u00c5\u00e4\u00f6\u00e5")
                             << QByteArray("\x8e\x99\x8f\x84\x94\x86");
    QTest::newRow("Russian Cyrillic") << 5000 << QStringLiteral("\u042f\u0437\u044b\u043a")
                                      << QByteArray("\xdf\xe7\xfb\xea");
    QTest::newRow("unencodable") << 1000 << QStringLiteral("a\u042fb") << QByteArray("a?b");
}

void TestCodePage::toCaliper()
{
    const Language language = fetchLanguage("language");
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToCaliperChars(text, language), bytes);
}

void TestCodePage::roundTripEveryByte_data()
{
    QTest::addColumn<int>("language");
    for (int l : {0, 4000, 5000, 9000})
        QTest::newRow(qPrintable(QString::number(l))) << l;
}

void TestCodePage::roundTripEveryByte()
{
    // Every byte the caliper may send decodes and encodes back to itself, so
    // nothing received is ever altered on the way through the program.
    const Language language = fetchLanguage("language");
    const CodePage cp = codePageForLanguage(language);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(encodeText(decodeText(all, cp), cp), all);
    // With the caliper mapping, the code page's own bytes of the six letters
    // turn into the caliper codes; every other byte comes back unchanged.
    QByteArray others;
    const QString six = QStringLiteral("\u00c4\u00d6\u00c5\u00e4\u00f6\u00e5");
    for (int b = 0; b < 256; ++b)
        if (!caliperMappingApplies(language) || !six.contains(decodeText(QByteArray(1, char(b)), cp)))
            others.append(char(b));
    QCOMPARE(ToCaliperChars(FromCaliperChars(others, language), language), others);
}

void TestCodePage::fromCaliperUndoesToCaliper()
{
    const QString text = QStringLiteral("\u00c5bo \u00f6rn \u00c4lg \u00e4\u00e5\u00d6 x");
    QCOMPARE(FromCaliperChars(ToCaliperChars(text, Language::English), Language::English), text);
    QCOMPARE(FromCaliperChars(QByteArray("\x8e"), Language::English), QStringLiteral("\u00c4"));
    // Russian leaves the caliper codes to the code page (0x8E is a Cyrillic letter there).
    QCOMPARE(FromCaliperChars(QByteArray("\x8e"), Language::Russian), QStringLiteral("\u040b"));
}

void TestCodePage::languageCodePages()
{
    QCOMPARE(codePageForLanguage(Language::Czech), CodePage::Windows1250);
    QCOMPARE(codePageForLanguage(Language::Polish), CodePage::Windows1250);
    QCOMPARE(codePageForLanguage(Language::Russian), CodePage::Windows1251);
    QCOMPARE(codePageForLanguage(Language::German), CodePage::Windows1252);
    QCOMPARE(decodeText(QByteArray("\xb3\xb9"), CodePage::Windows1250), QStringLiteral("\u0142\u0105"));
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
