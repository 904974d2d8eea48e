/*
 * Drives the server settings dialog TFrmServerInfo through its named child widgets. Each test
 * builds a TestEnv, may write the deployment config and varenstd.conf, and constructs the dialog.
 * It then sets line edits, clicks buttons and checks the field values, the messages recorded by
 * env.dialogs(), the dialog result and the file that was written. Stored passwords are encrypted
 * and decrypted with the same kKey the deployment config is written with. A RecordingLauncher is
 * installed before each test, so starting the server utility is recorded instead of run, and it is
 * removed afterwards.
 */
#include "app/ConfigCipher.h"
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "db/FrmServerInfo.h"
#include "platform/ProcessLauncher.h"
#include "support/Child.h"
#include "support/RecordingLauncher.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// One key for the whole run: the deployment config written by each test and the PW values
// encrypted or decrypted here must share it, or a stored password would not round-trip.
const QString kKey = TestEnv::ConfigKey();
}

// The server settings dialog, driven through its controls.
class TstFrmServerInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A fresh recorder per test starts with an empty launches list, so the launch counts
        // checked later cover only that test's clicks.
        launcher_ = std::make_shared<RecordingLauncher>();
        // Installed before the dialog exists, so any launch made on save goes to the recorder
        // instead of starting a process.
        ProcessLauncher::install(launcher_);
    }
    // Installing nullptr removes the recorder so it does not outlive the test that owns it.
    void cleanup() { ProcessLauncher::install(nullptr); }

    void loadsStoredSettingsButNotThePassword();
    void lookupsNeedTheirInput();
    void lookupsResolveLocalhost();
    void saveChecksFieldsInOrder_data();
    void saveChecksFieldsInOrder();
    void saveEncryptsThePassword();
    void serverPcStartsTheUtility();
    void cancelSavesNothing();

private:
    std::shared_ptr<RecordingLauncher> launcher_;
};

void TstFrmServerInfo::loadsStoredSettingsButNotThePassword()
{
    TestEnv env;
    env.writeDeployConf(kKey);
    // The file has CRLF lines and a [DBMS] section with no ID key, so the ID field must fall back
    // to its default. PW holds the encrypted form, the same form save writes.
    env.writeFile("varenstd.conf", QStringLiteral("[DBMS]\r\nCOMNAME=카운터PC\r\nIP=192.168.0.10\r\nPORT=3051\r\nPW=%1\r\n")
                                       .arg(EncryptConfigValue("stored-secret", kKey))
                                       .toUtf8());
    TFrmServerInfo dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("데이터가 있는 서버 컴퓨터 설정하기"));
    QCOMPARE(child<QLineEdit>(dlg, "edtComname")->text(), QStringLiteral("카운터PC"));
    QCOMPARE(child<QLineEdit>(dlg, "edtIp")->text(), QStringLiteral("192.168.0.10"));
    QCOMPARE(child<QLineEdit>(dlg, "edtID")->text(), QStringLiteral("SYSDBA")); // default when absent
    QCOMPARE(child<QLineEdit>(dlg, "edtPortNo")->text(), QStringLiteral("3051"));
    // The deployment's default password is proposed, never the stored one.
    QCOMPARE(child<QLineEdit>(dlg, "edtPassword")->text(), QStringLiteral("masterkey"));
    // The proposed password is also masked on screen.
    QCOMPARE(child<QLineEdit>(dlg, "edtPassword")->echoMode(), QLineEdit::Password);
}

void TstFrmServerInfo::lookupsNeedTheirInput()
{
    TestEnv env;
    TFrmServerInfo dlg;
    // No settings file yet: the port in use is the default one.
    QVERIFY(!QFile::exists(env.file("varenstd.conf")));
    QCOMPARE(child<QLineEdit>(dlg, "edtPortNo")->text(), QStringLiteral("3050"));
    child<QLineEdit>(dlg, "edtComname")->clear();
    child<QLineEdit>(dlg, "edtIp")->clear();
    // btnFind looks up an address from the name and btnFindComputerName looks up a name from the
    // address. With both fields emptied, each reports the field it needs, and the messages appear
    // in click order.
    child<QPushButton>(dlg, "btnFind")->click();
    child<QPushButton>(dlg, "btnFindComputerName")->click();
    QCOMPARE(env.dialogs().texts(), QStringList({"컴퓨터 이름을 입력하세요.", "컴퓨터 IP를 입력하세요."}));
}

void TstFrmServerInfo::lookupsResolveLocalhost()
{
    TestEnv env;
    TFrmServerInfo dlg;
    child<QLineEdit>(dlg, "edtComname")->setText("localhost");
    child<QPushButton>(dlg, "btnFind")->click();
    QCOMPARE(child<QLineEdit>(dlg, "edtIp")->text(), QStringLiteral("127.0.0.1"));
    child<QLineEdit>(dlg, "edtComname")->clear();
    // The address left by the first lookup resolves back to the name.
    child<QPushButton>(dlg, "btnFindComputerName")->click();
    QCOMPARE(child<QLineEdit>(dlg, "edtComname")->text(), QStringLiteral("localhost"));
    // A name that does not resolve empties the address.
    child<QLineEdit>(dlg, "edtComname")->setText("no-such-host.invalid");
    child<QPushButton>(dlg, "btnFind")->click();
    QCOMPARE(child<QLineEdit>(dlg, "edtIp")->text(), QString());
    // A failed lookup is silent: it clears the address and shows no message.
    QVERIFY(env.dialogs().shown().empty());
}

void TstFrmServerInfo::saveChecksFieldsInOrder_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pw");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    // Each row fills the fields in check order up to the one left empty. Only the first failing
    // check is reported: the "user" row also lacks a password and a port, yet only the ID message
    // appears.
    QTest::newRow("all empty") << "" << "" << "" << "" << "서버 IP 주소를 입력하세요";
    QTest::newRow("user") << "10.0.0.2" << "" << "" << "" << "DB 아이디를 입력하세요";
    QTest::newRow("password") << "10.0.0.2" << "SYSDBA" << "" << "3050" << "DB 비밀번호를 입력하세요";
    QTest::newRow("port") << "10.0.0.2" << "SYSDBA" << "pw" << "" << "DB 포트번호를 입력하세요";
}

void TstFrmServerInfo::saveChecksFieldsInOrder()
{
    QFETCH(QString, ip);
    QFETCH(QString, id);
    QFETCH(QString, pw);
    QFETCH(QString, port);
    QFETCH(QString, message);
    TestEnv env;
    env.writeDeployConf(kKey);
    TFrmServerInfo dlg;
    child<QLineEdit>(dlg, "edtIp")->setText(ip);
    child<QLineEdit>(dlg, "edtID")->setText(id);
    child<QLineEdit>(dlg, "edtPassword")->setText(pw);
    child<QLineEdit>(dlg, "edtPortNo")->setText(port);
    child<QPushButton>(dlg, "btnSave")->click();
    // Exactly one message is shown, the dialog is not accepted, and varenstd.conf is not created,
    // so a failed check writes nothing.
    QCOMPARE(env.dialogs().texts(), QStringList{message});
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(env.file("varenstd.conf")));
}

void TstFrmServerInfo::saveEncryptsThePassword()
{
    TestEnv env;
    env.writeDeployConf(kKey);
    TFrmServerInfo dlg;
    child<QLineEdit>(dlg, "edtComname")->setText("카운터PC");
    child<QLineEdit>(dlg, "edtIp")->setText("10.0.0.2");
    child<QLineEdit>(dlg, "edtID")->setText("SYSDBA");
    child<QLineEdit>(dlg, "edtPassword")->setText("비밀번호123");
    child<QLineEdit>(dlg, "edtPortNo")->setText("3050");
    child<QPushButton>(dlg, "btnSave")->click();
    QVERIFY(env.dialogs().shown().empty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const IniFile conf(env.file("varenstd.conf"));
    QCOMPARE(conf.readString("DBMS", "COMNAME"), QStringLiteral("카운터PC"));
    QCOMPARE(conf.readString("DBMS", "IP"), QStringLiteral("10.0.0.2"));
    QCOMPARE(conf.readString("DBMS", "ID"), QStringLiteral("SYSDBA"));
    QCOMPARE(conf.readString("DBMS", "PORT"), QStringLiteral("3050"));
    const QString stored = conf.readString("DBMS", "PW");
    // The stored PW must not contain the plain text, and decrypting it with kKey must give it back
    // exactly.
    QVERIFY(!stored.contains("비밀번호"));
    QCOMPARE(DecryptConfigValue(stored, kKey), QStringLiteral("비밀번호123"));
    QVERIFY(launcher_->launches.empty()); // 10.0.0.2 is not this PC
}

void TstFrmServerInfo::serverPcStartsTheUtility()
{
    TestEnv env;
    env.writeDeployConf(kKey);
    TFrmServerInfo dlg;
    // No password is typed here. The field keeps the default proposed from the deployment config,
    // so save passes the password check.
    child<QLineEdit>(dlg, "edtIp")->setText("10.0.0.2");
    child<QLineEdit>(dlg, "edtID")->setText("SYSDBA");
    child<QLineEdit>(dlg, "edtPortNo")->setText("3050");
    // Checking checkServer marks this PC as the server. Even with a remote address, save then
    // starts VarenUtil from the env folder once, with ":varenstd" as its only argument.
    child<QCheckBox>(dlg, "checkServer")->setChecked(true);
    child<QPushButton>(dlg, "btnSave")->click();
    QCOMPARE(launcher_->launches.size(), size_t(1));
    QCOMPARE(launcher_->launches[0].program, env.file("VarenUtil"));
    QCOMPARE(launcher_->launches[0].args, QStringList{":varenstd"});
}

void TstFrmServerInfo::cancelSavesNothing()
{
    TestEnv env;
    env.writeDeployConf(kKey);
    TFrmServerInfo dlg;
    child<QLineEdit>(dlg, "edtIp")->setText("10.0.0.2");
    // Cancel ends the dialog rejected and writes no file, even after a field has been changed.
    child<QPushButton>(dlg, "btnCancel")->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(env.file("varenstd.conf")));
}

QTEST_MAIN(TstFrmServerInfo)
#include "tst_frmserverinfo.moc"
