/*
 * Checks where the configuration files live and how their values are read and written. ConfigFiles
 * places each file in the program folder unless setProgramFolder fixes another one, and init and
 * cleanup clear that override around every test. VarenConf and VarenIni return fixed defaults for
 * missing files, sections or keys without creating files, and they read the spellings an earlier
 * installation left. Typed writes store keys under the names other readers expect. LoadSalerInfo
 * fills the dealer details from SaleInfo.ini, falling back to the maker fields of deploy.conf.
 */
#include "app/AppPaths.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/IniFile.h"
#include "app/SharedRecords.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// QTest data columns need a registered metatype, so TSalerInfo is declared for saleInfo_data.
Q_DECLARE_METATYPE(TSalerInfo)

namespace {

// Gives the files CRLF line ends like existing installation files: "A\nB" becomes "A\r\nB".
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

void writeDeploy(const TestEnv& env)
{
    // Writes the maker fields as UTF-8 and reloads DeployConfig so that LoadSalerInfo finds them
    // as fallbacks.
    env.writeFile(QStringLiteral("deploy.conf"), QStringLiteral("[DEPLOY]\n"
                                                                "MAKER_NAME=제작사\n"
                                                                "MAKER_HOMEPAGE=http://maker.example\n"
                                                                "MAKER_EMAIL=help@maker.example\n"
                                                                "MAKER_TEL=1588-0000\n"
                                                                "MAKER_NOTICE=평일 9시-6시\n")
                                                     .toUtf8());
    DeployConfig::reload();
}

TSalerInfo saler(const char* home, const char* email, const char* name, const char* tel, const char* notice)
{
    // The arguments follow the member order TSalerInfo is brace-initialised in.
    return TSalerInfo{QString::fromUtf8(home), QString::fromUtf8(email), QString::fromUtf8(name),
                      QString::fromUtf8(tel), QString::fromUtf8(notice)};
}

} // namespace

class TestConfigFiles : public QObject {
    Q_OBJECT

private slots:
    // An empty folder means no override, so the paths follow the program folder TestEnv sets.
    // Clearing it again in cleanup keeps a folder fixed in one test from reaching the next.
    void init() { ConfigFiles::setProgramFolder(QString()); }
    void cleanup() { ConfigFiles::setProgramFolder(QString()); }

    void pathsFollowTheProgramFolder();
    void defaultsWhenFilesMissing();
    void defaultsWhenSectionsMissing();
    void readsAnExistingInstallation();
    void typedWritesUseTheFileNames();
    void saleInfo_data();
    void saleInfo();
};

void TestConfigFiles::pathsFollowTheProgramFolder()
{
    TestEnv env;
    // Each file sits directly in the program folder, and the default backup location is a backup
    // subfolder there.
    QCOMPARE(ConfigFiles::varenConfPath(), env.file("varenstd.conf"));
    QCOMPARE(ConfigFiles::varenIniPath(), env.file("varenstd.ini"));
    QCOMPARE(ConfigFiles::saleInfoPath(), env.file("SaleInfo.ini"));
    QCOMPARE(ConfigFiles::formIniPath(), env.file("FORM.INI"));
    QCOMPARE(VarenIni::defaultBackupPath(), env.file("backup"));

    // Once fixed, the paths no longer move with the program folder.
    QTemporaryDir other;
    // Once the folder is fixed, moving the AppPaths program folder changes nothing, and a write
    // such as setAppType creates its file in the fixed folder.
    ConfigFiles::setProgramFolder(other.path());
    AppPaths::setProgramFolder(env.programFolder() + "/elsewhere");
    QCOMPARE(ConfigFiles::varenConfPath(), QDir(other.path()).filePath("varenstd.conf"));
    QCOMPARE(VarenIni::backupPath(), QDir(other.path()).filePath("backup"));
    QVERIFY(VarenConf::setAppType(1));
    QVERIFY(QFileInfo::exists(QDir(other.path()).filePath("varenstd.conf")));
}

void TestConfigFiles::defaultsWhenFilesMissing()
{
    TestEnv env;
    // appType is -1 when there is no file to read TYPE from. The database port stays text with
    // "3050" as its default, and the reader window defaults to left 1, length 7.
    QCOMPARE(VarenConf::appType(), -1);
    const auto dbms = VarenConf::readDbms();
    QCOMPARE(dbms.comName, QString());
    QCOMPARE(dbms.ip, QString());
    QCOMPARE(dbms.id, QString());
    QCOMPARE(dbms.storedPw, QString());
    QCOMPARE(dbms.port, QStringLiteral("3050"));
    const auto reader = VarenConf::readReader();
    QCOMPARE(reader.model, QStringLiteral("NONE"));
    QCOMPARE(reader.comPort, QStringLiteral("NONE"));
    QCOMPARE(reader.left, 1);
    QCOMPARE(reader.length, 7);
    QCOMPARE(reader.message, QString());
    const auto cid = VarenConf::readCid();
    QCOMPARE(cid.model, QStringLiteral("NONE"));
    QCOMPARE(cid.comPort, QStringLiteral("NONE"));
    QCOMPARE(VarenConf::printerIndex(), 0);

    QCOMPARE(VarenIni::simpleMode(), false);
    QCOMPARE(VarenIni::printReceipt(), false);
    QCOMPARE(VarenIni::parentsClose(), true);
    QCOMPARE(VarenIni::parentsCloseP(), true);
    QCOMPARE(VarenIni::parentBClose(), true);
    // Window positions and sizes have fixed defaults, and the camera index defaults to -1.
    QCOMPARE(VarenIni::findGoodsPos(), QPoint(40, 70));
    QCOMPARE(VarenIni::findBuyGoodsPos(), QPoint(40, 70));
    QCOMPARE(VarenIni::findCustIndex(), 0);
    QCOMPARE(VarenIni::timeSheetSize(), QSize(1024, 655));
    QCOMPARE(VarenIni::scheduleSize(), QSize(1024, 655));
    QCOMPARE(VarenIni::cameraIndex(), -1);
    const auto backup = VarenIni::readBackup();
    QCOMPARE(backup.path, env.file("backup"));
    QCOMPARE(backup.ftp, false);
    QCOMPARE(backup.varen, false);
    QCOMPARE(backup.host, QString());
    QCOMPARE(backup.port, 21);
    QCOMPARE(backup.uid, QString());
    QCOMPARE(backup.storedUpw, QString());
    // The numbered backup paths default to empty text.
    QCOMPARE(VarenIni::BackupPath1.read(), QString());
    QCOMPARE(VarenIni::BackupPath2.read(), QString());

    // Reading creates nothing.
    QVERIFY(QDir(env.programFolder()).entryList(QDir::Files).isEmpty());
}

void TestConfigFiles::defaultsWhenSectionsMissing()
{
    TestEnv env;
    // Both files exist but hold other sections, so each missing key falls back to its own default,
    // just as with no file.
    env.writeFile("varenstd.ini", crlf("[FrmSales]\nLeft=10\n[SALES]\nColumns=3\n"));
    env.writeFile("varenstd.conf", crlf("[APP]\nTYPE=0\n"));
    QCOMPARE(VarenConf::appType(), 0);
    QCOMPARE(VarenConf::readDbms().port, QStringLiteral("3050"));
    QCOMPARE(VarenConf::readReader().length, 7);
    QCOMPARE(VarenIni::parentsClose(), true);
    QCOMPARE(VarenIni::timeSheetSize(), QSize(1024, 655));
    // With no [BACKUP] section, backupPath gives the default folder inside the program folder.
    QCOMPARE(VarenIni::backupPath(), env.file("backup"));
}

void TestConfigFiles::readsAnExistingInstallation()
{
    TestEnv env;
    // As an earlier installation left them: no byte-order mark, keys spelt as they happened to be.
    env.writeFile("varenstd.conf", crlf("[APP]\nTYPE=0\n"
                                        "[DBMS]\nCOMNAME=SERVER-PC\nIP=192.168.0.10\nID=SYSDBA\n"
                                        "PW=qLw1sJ0xk2NfO0Zy3Z8e6w==\nPORT=3051\n"
                                        "[READER]\nMODEL=TP3800\nCOMPORT=COM3\nLEFT=2\nLENGTH=10\n"
                                        "MESSAGE=Thank you\n"
                                        "[CID]\nMODEL=SEEID\nCOMPORT=COM1\n"
                                        "[PRINTER]\nINDX=2\n"));
    // Spellings such as the [PrnRecipt] section and the lowercase index key under [CAMERA] must be
    // read as they stand. LEFT, PORT and the sizes are parsed to integers, while the DBMS port is
    // kept as text.
    env.writeFile("varenstd.ini", crlf("[SIMPLEMODE]\nENABLED=1\n[PrnRecipt]\nENABLED=1\n"
                                       "[PARENTSCLOSE]\nENABLED=0\n[PARENTSCLOSEP]\nENABLED=0\n"
                                       "[PARENTBCLOSE]\nENABLED=0\n"
                                       "[FINDGD]\nLEFT=100\nTOP=200\n[FINDBUYGD]\nLEFT=5\nTOP=6\n"
                                       "[FINDCUST]\nINDX=3\n[TIMESHEET]\nWIDTH=800\nHEIGHT=600\n"
                                       "[SCHEDULE]\nWIDTH=900\nHEIGHT=700\n[CAMERA]\nindex=1\n"
                                       "[BACKUP]\nPATH=D:\\bak\nFTPB=1\nVAREN=1\nHOST=ftp.shop\nPORT=2121\n"
                                       "UID=shop\nUPW=c2VjcmV0\n"
                                       "[BACKUPPATH]\n1=C:\\srv\n2=D:\\pc\n"));
    QCOMPARE(VarenConf::appType(), 0);
    const auto dbms = VarenConf::readDbms();
    QCOMPARE(dbms.comName, QStringLiteral("SERVER-PC"));
    QCOMPARE(dbms.ip, QStringLiteral("192.168.0.10"));
    QCOMPARE(dbms.id, QStringLiteral("SYSDBA"));
    QCOMPARE(dbms.storedPw, QStringLiteral("qLw1sJ0xk2NfO0Zy3Z8e6w=="));  // as stored, not decrypted
    QCOMPARE(dbms.port, QStringLiteral("3051"));
    const auto reader = VarenConf::readReader();
    QCOMPARE(reader.model, QStringLiteral("TP3800"));
    QCOMPARE(reader.comPort, QStringLiteral("COM3"));
    QCOMPARE(reader.left, 2);
    QCOMPARE(reader.length, 10);
    QCOMPARE(reader.message, QStringLiteral("Thank you"));
    QCOMPARE(VarenConf::readCid().model, QStringLiteral("SEEID"));
    QCOMPARE(VarenConf::readCid().comPort, QStringLiteral("COM1"));
    QCOMPARE(VarenConf::printerIndex(), 2);

    QCOMPARE(VarenIni::simpleMode(), true);
    QCOMPARE(VarenIni::printReceipt(), true);
    QCOMPARE(VarenIni::parentsClose(), false);
    QCOMPARE(VarenIni::parentsCloseP(), false);
    QCOMPARE(VarenIni::parentBClose(), false);
    QCOMPARE(VarenIni::findGoodsPos(), QPoint(100, 200));
    QCOMPARE(VarenIni::findBuyGoodsPos(), QPoint(5, 6));
    QCOMPARE(VarenIni::findCustIndex(), 3);
    QCOMPARE(VarenIni::timeSheetSize(), QSize(800, 600));
    QCOMPARE(VarenIni::scheduleSize(), QSize(900, 700));
    QCOMPARE(VarenIni::cameraIndex(), 1);
    const auto backup = VarenIni::readBackup();
    QCOMPARE(backup.path, QStringLiteral("D:\\bak"));
    QCOMPARE(backup.ftp, true);
    QCOMPARE(backup.varen, true);
    QCOMPARE(backup.host, QStringLiteral("ftp.shop"));
    QCOMPARE(backup.port, 2121);
    QCOMPARE(backup.uid, QStringLiteral("shop"));
    // The backup password is also returned as stored, without decoding.
    QCOMPARE(backup.storedUpw, QStringLiteral("c2VjcmV0"));
    QCOMPARE(VarenIni::BackupPath1.read(), QStringLiteral("C:\\srv"));
    QCOMPARE(VarenIni::BackupPath2.read(), QStringLiteral("D:\\pc"));
}

void TestConfigFiles::typedWritesUseTheFileNames()
{
    TestEnv env;
    VarenConf::ReaderSettings r;
    r.model = QStringLiteral("KB205S");
    r.comPort = QStringLiteral("/dev/ttyUSB0");
    r.left = 3;
    r.length = 12;
    r.message = QStringLiteral(" 감사합니다 ");
    // Each typed write returns true when the file was written.
    QVERIFY(VarenConf::writeReader(r));
    QVERIFY(VarenConf::setAppType(1));
    QVERIFY(VarenIni::setSimpleMode(true));
    QVERIFY(VarenIni::setParentsClose(false));
    QVERIFY(VarenIni::writeBackupLocal(QStringLiteral("/srv/backup"), true));

    // Other readers of these files (an older program on the same PC) see the usual names.
    const IniFile conf(env.file("varenstd.conf"));
    QCOMPARE(conf.readString("READER", "MODEL"), QStringLiteral("KB205S"));
    // The writes keep this key order and spelling, "Message" in mixed case included, so a reader
    // matching exact names still finds them.
    QCOMPARE(conf.keys("READER"), QStringList({"MODEL", "COMPORT", "LEFT", "LENGTH", "Message"}));
    // Leading and trailing spaces in the message survive both the write and the read back.
    QCOMPARE(conf.readString("READER", "Message"), QStringLiteral(" 감사합니다 "));
    // Numbers and booleans are stored as digits: app type 1, true as 1 and false as 0.
    QCOMPARE(conf.readString("APP", "TYPE"), QStringLiteral("1"));
    const IniFile ini(env.file("varenstd.ini"));
    QCOMPARE(ini.readString("SIMPLEMODE", "ENABLED"), QStringLiteral("1"));
    QCOMPARE(ini.readString("PARENTSCLOSE", "ENABLED"), QStringLiteral("0"));
    QCOMPARE(ini.readString("BACKUP", "PATH"), QStringLiteral("/srv/backup"));
    // The test expects FTPB to read 1 after writeBackupLocal with true, alongside PATH.
    QCOMPARE(ini.readString("BACKUP", "FTPB"), QStringLiteral("1"));

    // Reading back through VarenConf and VarenIni returns what was written.
    const auto back = VarenConf::readReader();
    QCOMPARE(back.message, r.message);
    QCOMPARE(back.length, 12);
    QCOMPARE(VarenIni::backupPath(), QStringLiteral("/srv/backup"));
}

void TestConfigFiles::saleInfo_data()
{
    // A null array means no file, while an empty array writes an empty file; saleInfo tells the
    // two apart with isNull.
    QTest::addColumn<QByteArray>("file");  // null: no file
    QTest::addColumn<TSalerInfo>("expected");
    // Without SaleInfo.ini, every field comes from deploy.conf, the notice included.
    QTest::newRow("absent") << QByteArray()
                            << saler("http://maker.example", "help@maker.example", "제작사", "1588-0000",
                                     "평일 9시-6시");
    // Once a file exists, even an empty one, missing fields still fall back to deploy.conf, except
    // the notice, which stays empty.
    QTest::newRow("empty file") << QByteArray("")
                                << saler("http://maker.example", "help@maker.example", "제작사", "1588-0000", "");
    QTest::newRow("only Name") << QStringLiteral("[SalesInfo]\r\nName=우리대리점\r\n").toUtf8()
                               << saler("http://maker.example", "help@maker.example", "우리대리점", "1588-0000", "");
    // The section is found whatever the case of its name, here [salesinfo].
    QTest::newRow("all set") << QStringLiteral("[salesinfo]\r\nHome=http://dealer.example\r\nEmail=d@dealer.example\r\n"
                                               "Name=우리대리점\r\nTel=02-765-4321\r\nNotice=연중무휴\r\n")
                                    .toUtf8()
                             << saler("http://dealer.example", "d@dealer.example", "우리대리점", "02-765-4321",
                                      "연중무휴");
    // Keys that are present with empty values stay empty rather than falling back.
    QTest::newRow("empty values") << QByteArray("[SalesInfo]\r\nHome=\r\nEmail=\r\nName=\r\nTel=\r\nNotice=\r\n")
                                  << saler("", "", "", "", "");
}

void TestConfigFiles::saleInfo()
{
    QFETCH(QByteArray, file);
    QFETCH(TSalerInfo, expected);
    TestEnv env;
    // deploy.conf is written in every row so the fallbacks always exist; SaleInfo.ini is written
    // only for rows with a non-null file.
    writeDeploy(env);
    if (!file.isNull())
        env.writeFile("SaleInfo.ini", file);
    const TSalerInfo got = LoadSalerInfo();
    // Comparing field by field names the differing field when a row fails.
    QCOMPARE(got.FHomepage, expected.FHomepage);
    QCOMPARE(got.FEmail, expected.FEmail);
    QCOMPARE(got.FSangho, expected.FSangho);
    QCOMPARE(got.FTel, expected.FTel);
    QCOMPARE(got.FNotice, expected.FNotice);
}

QTEST_GUILESS_MAIN(TestConfigFiles)
#include "tst_configfiles.moc"
