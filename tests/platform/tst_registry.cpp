/*
 * Checks Registry, which keeps registry-style keys and values in an INI store file. init points
 * each test at a fresh file in its own temporary directory. cleanup resets the store to its
 * default before that directory is removed, so no test sees another's values. The tests cover the
 * default file location, key normalisation, typed values read back through a second instance,
 * case-insensitive key paths, key existence and listing, separate roots, and deleting a key with
 * its subkeys.
 */
#include "app/IniFile.h"
#include "platform/Registry.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultStoreInUserConfigFolder();
    void normalizeKey_data();
    void normalizeKey();
    void valuesRoundTrip();
    void keyPathsCompareWithoutCase();
    void keyExistsOnlyWhenWritten();
    void rootsAreSeparate();
    void deleteKeyRemovesSubkeysOnly();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestRegistry::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    Registry::setStoreFile(dir_->filePath("registry.ini"));
}

void TestRegistry::cleanup()
{
    // The store is reset before the directory goes, so nothing keeps pointing at a deleted file.
    Registry::setStoreFile(QString());
    dir_.reset();
}

void TestRegistry::defaultStoreInUserConfigFolder()
{
    Registry::setStoreFile(QString());
    // An empty path selects the default file in a folder under the user's generic config location.
    QCOMPARE(Registry::storeFile(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Varen/registry.ini");
    Registry::setStoreFile(dir_->filePath("other.ini"));
    QCOMPARE(Registry::storeFile(), dir_->filePath("other.ini"));
}

void TestRegistry::normalizeKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Software\\Varen\\FrmMain" << "Software\\Varen\\FrmMain";
    // Backslashes separate the parts: slashes become backslashes, repeated separators collapse,
    // and leading and trailing ones are trimmed. An empty key stays empty.
    QTest::newRow("leading and trailing") << "\\Software\\Varen\\" << "Software\\Varen";
    QTest::newRow("slashes and doubles") << "/Software//Varen/FrmMain" << "Software\\Varen\\FrmMain";
    QTest::newRow("empty") << "" << "";
}

void TestRegistry::normalizeKey()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(Registry::normalizeKey(key), expected);
}

void TestRegistry::valuesRoundTrip()
{
    Registry reg;
    const QString key = "Software\\Varen\\FrmMain";
    QVERIFY(reg.writeString(key, "Caption", "  Varen 고객관리  "));
    QVERIFY(reg.writeInteger(key, "Left", -12));
    QVERIFY(reg.writeBool(key, "Maximized", true));
    QVERIFY(reg.writeString(key, QString(), "default value"));

    // A second instance reads the same file, so the values are shown to persist beyond the
    // instance that wrote them. Blanks around a string and negative integers come back unchanged.
    const Registry again;
    QCOMPARE(again.readString(key, "Caption"), QString("  Varen 고객관리  "));
    QCOMPARE(again.readInteger(key, "Left", 0), -12);
    QVERIFY(again.readBool(key, "Maximized", false));
    QCOMPARE(again.readString(key, QString()), QString("default value"));
    QCOMPARE(again.readInteger(key, "Missing", 77), 77);
    QCOMPARE(again.readString(key, "Caption2", "none"), QString("none"));
    QVERIFY(again.valueExists(key, "Left"));
    // Names come back in write order, with the empty default name included.
    QCOMPARE(again.valueNames(key), (QStringList{"Caption", "Left", "Maximized", QString()}));

    QVERIFY(reg.deleteValue(key, "Left"));
    QVERIFY(!again.valueExists(key, "Left"));
    QCOMPARE(again.readInteger(key, "Left", 5), 5);
    // Deleting a value that is already gone still reports success.
    QVERIFY(reg.deleteValue(key, "Left"));   // already gone is fine
}

void TestRegistry::keyPathsCompareWithoutCase()
{
    Registry reg;
    QVERIFY(reg.writeInteger("Software\\Varen\\FrmMain", "Top", 40));
    QCOMPARE(reg.readInteger("/SOFTWARE/varen/frmmain/", "TOP", 0), 40);
    QVERIFY(reg.writeInteger("software\\VAREN\\FRMMAIN", "top", 41));
    QCOMPARE(reg.readInteger("Software\\Varen\\FrmMain", "Top", 0), 41);
    // Both spellings land in one INI section, so the second write replaces the first instead of
    // adding a key.
    QCOMPARE(IniFile(Registry::storeFile()).sections().size(), 1);
}

void TestRegistry::keyExistsOnlyWhenWritten()
{
    Registry reg;
    const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    QVERIFY(!reg.keyExists(key));
    QVERIFY(!reg.keyExists("Software\\Microsoft"));
    // Reading never creates.
    QVERIFY(reg.readBool(key, "EnableLUA", true));
    QVERIFY(!reg.keyExists(key));

    QVERIFY(reg.writeBool(key, "EnableLUA", false));
    QVERIFY(reg.keyExists(key));
    // A parent of a written key exists, but a key that only matches the first letters of a name
    // does not.
    QVERIFY(reg.keyExists("Software\\Microsoft"));   // a parent of a written key
    QVERIFY(!reg.keyExists("Software\\Micro"));       // not a prefix of a name
    // subKeys lists only the direct children of the given key.
    QCOMPARE(reg.subKeys("Software"), QStringList{"Microsoft"});
}

void TestRegistry::rootsAreSeparate()
{
    Registry user;
    Registry machine(Registry::Root::LocalMachine);
    QVERIFY(machine.writeString("SOFTWARE\\Firebird Project\\Firebird Server\\Instances", "DefaultInstance",
                                "/opt/firebird/"));
    // A LocalMachine write is not visible through the default user root.
    QVERIFY(!user.keyExists("SOFTWARE\\Firebird Project"));
    QCOMPARE(machine.readString("SOFTWARE\\Firebird Project\\Firebird Server\\Instances", "DefaultInstance"),
             QString("/opt/firebird/"));
}

void TestRegistry::deleteKeyRemovesSubkeysOnly()
{
    Registry reg;
    QVERIFY(reg.writeInteger("Software\\Varen\\FrmMain", "Left", 1));
    QVERIFY(reg.writeInteger("Software\\Varen\\FrmMain\\Grid", "Width", 2));
    QVERIFY(reg.writeInteger("Software\\Varen\\FrmMainOther", "Left", 3));
    // Case is ignored. The key and its subkeys are removed, while a sibling whose name merely
    // starts the same way stays.
    QVERIFY(reg.deleteKey("software\\varen\\frmmain"));
    QVERIFY(!reg.keyExists("Software\\Varen\\FrmMain"));
    QVERIFY(!reg.keyExists("Software\\Varen\\FrmMain\\Grid"));
    QCOMPARE(reg.readInteger("Software\\Varen\\FrmMainOther", "Left", 0), 3);
    // The root cannot be removed.
    QVERIFY(!reg.deleteKey("\\"));
    // The refused root delete leaves every key in place.
    QVERIFY(reg.keyExists("Software"));
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
