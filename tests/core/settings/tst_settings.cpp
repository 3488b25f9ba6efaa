// The settings store: defaults, restoring, masks and failures.
#include "core/settings/settings.h"
#include "testlanguage.h"

#include <QSettings>
#include <QtTest>

using namespace tablovane;

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void firstStartWritesDefaults();
    void storedValuesAreUsed();
    void defaultSettingsOneRestores();
    void missingDefaultSettingsRestores();
    void badNumbersKeepDefaults();
    void masksWriteOnlyTheirValues_data();
    void masksWriteOnlyTheirValues();
    void unwritableStoreReported();
    void languageFallback_data();
    void languageFallback();

private:
    // The temporary directory lasts for the whole test object and is shared by every slot, so each
    // test first removes or rewrites the file.
    QString path() const { return m_dir.filePath(QStringLiteral("Tablovane2.conf")); }
    // The old file is removed first so keys from an earlier test cannot leak in; QSettings writes
    // the values out when s is destroyed at the end of the function.
    void writeStore(const QHash<QString, QString> &values)
    {
        QFile::remove(path());
        QSettings s(path(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(it.key(), it.value());
    }
    // Only top-level keys are read, each as a string.
    QHash<QString, QString> storeContents()
    {
        QSettings s(path(), QSettings::IniFormat);
        QHash<QString, QString> out;
        for (const QString &k : s.childKeys())
            out.insert(k, s.value(k).toString());
        return out;
    }
    QTemporaryDir m_dir;
};

void TestSettings::firstStartWritesDefaults()
{
    QFile::remove(path());
    // With no file, defaults are returned and written out, and a successful write leaves
    // saveFailed false.
    const auto loaded = SettingsStore(path()).LoadSettings();
    QCOMPARE(loaded.settings, Settings{});
    QVERIFY(!loaded.saveFailed);
    const QHash<QString, QString> expected{{"language", "1000"}, {"storingtype", "10"}, {"receivespeed", "9600"},
                                           {"port", "1"},         {"autoscan", "1"},     {"friendlyname", "prolific"},
                                           {"defaultSettings", "0"}};
    QCOMPARE(storeContents(), expected);
}

void TestSettings::storedValuesAreUsed()
{
    writeStore({{"defaultSettings", "0"}, {"language", "3000"}, {"storingtype", "1011"}, {"port", "ttyUSB0"},
                {"Language", "5000"}});
    const Settings s = SettingsStore(path()).LoadSettings().settings;
    // Keys are case-sensitive: "Language" is a different key and is ignored.
    QCOMPARE(s.language, QStringLiteral("3000")); // "Language" in another case is not ours
    QCOMPARE(s.storingtype, qint16(1011));
    QCOMPARE(s.port, QStringLiteral("ttyUSB0"));
    QCOMPARE(languageFromSettings(s), Language::German);
}

void TestSettings::defaultSettingsOneRestores()
{
    // " 1 " counts as 1 after trimming: every value returns to its default, the defaults are
    // written back, and defaultSettings is set to "0" again.
    writeStore({{"defaultSettings", " 1 "}, {"language", "3000"}, {"port", "7"}});
    QCOMPARE(SettingsStore(path()).LoadSettings().settings, Settings{});
    QCOMPARE(storeContents().value("language"), QStringLiteral("1000"));
    QCOMPARE(storeContents().value("defaultSettings"), QStringLiteral("0"));
}

void TestSettings::missingDefaultSettingsRestores()
{
    // A store without a defaultSettings key is reset to defaults as well.
    writeStore({{"language", "3000"}});
    QCOMPARE(SettingsStore(path()).LoadSettings().settings.language, QStringLiteral("1000"));
}

void TestSettings::badNumbersKeepDefaults()
{
    // "abc" is not a number and 40000 does not fit in a qint16 (at most 32767), so each keeps its
    // own default.
    writeStore({{"defaultSettings", "0"}, {"storingtype", "abc"}, {"receivespeed", "40000"}});
    const Settings s = SettingsStore(path()).LoadSettings().settings;
    QCOMPARE(s.storingtype, qint16(10));
    QCOMPARE(s.receivespeed, qint16(9600));
    writeStore({{"defaultSettings", "0"}, {"storingtype", "100.5"}});
    QCOMPARE(SettingsStore(path()).LoadSettings().settings.storingtype, qint16(100)); // half to even
}

void TestSettings::masksWriteOnlyTheirValues_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("written");
    // By these rows, mask 1 writes only language, 2 only port, 6 both port and storingtype, and 0
    // every key.
    QTest::newRow("language dialog") << 1 << QStringList{"language"};
    QTest::newRow("upload window") << 2 << QStringList{"port"};
    QTest::newRow("reception window") << 6 << QStringList{"port", "storingtype"};
    QTest::newRow("all") << 0
                         << QStringList{"autoscan", "defaultSettings", "friendlyname", "language", "port",
                                        "receivespeed", "storingtype"};
}

void TestSettings::masksWriteOnlyTheirValues()
{
    QFETCH(int, mask);
    QFETCH(QStringList, written);
    // Removing the file first means the stored keys are exactly those the mask wrote.
    QFile::remove(path());
    Settings s;
    s.language = QStringLiteral("5000");
    QVERIFY(SettingsStore(path()).SaveSettings(s, mask));
    QStringList keys = storeContents().keys();
    keys.sort();
    QCOMPARE(keys, written);
}

void TestSettings::unwritableStoreReported()
{
    // If even /proc/version is writable, the process may have the rights to create the path below,
    // so the test is skipped.
    if (QFileInfo(QStringLiteral("/proc/version")).isWritable())
        QSKIP("running with rights that can write anywhere");
    // The file cannot be created under /proc, so saving fails, and loading reports the failed
    // write of its defaults through saveFailed.
    QVERIFY(!SettingsStore(QStringLiteral("/proc/tablovane/none.conf")).SaveSettings(Settings{}, 0));
    QVERIFY(SettingsStore(QStringLiteral("/proc/tablovane/none.conf")).LoadSettings().saveFailed);
}

void TestSettings::languageFallback_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("offset");
    QTest::newRow("Finnish") << "0" << 0;
    QTest::newRow("Polish") << "9000" << 9000;
    // 1500 is not one of the language offsets; like text and an empty value, it falls back to
    // 1000.
    QTest::newRow("not an offset") << "1500" << 1000;
    QTest::newRow("text") << "deutsch" << 1000;
    QTest::newRow("empty") << "" << 1000;
}

void TestSettings::languageFallback()
{
    QFETCH(QString, stored);
    const Language offset = fetchLanguage("offset");
    Settings s;
    s.language = stored;
    QCOMPARE(languageFromSettings(s), offset);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
