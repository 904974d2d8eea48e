/*
 * Qt Test cases drive the login dialog TFrmLogIn against a fresh test database built from
 * SchemaScript. Before each dialog is built, writeDeploy writes deploy.conf, so the configured
 * initial master password is in place. The tests find the operator combo box, password field and
 * buttons by object name and type into them or press them. They then read the outcome from
 * LogInInfo(), the TSession changed signal, Application::Terminated() and the scripted dialogs of
 * TestEnv. init resets the termination flag and the session before each case, and cleanup clears
 * the update-check hook that one case installs.
 */
#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigCipher.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/Session.h"
#include "app/SharedRecords.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "shell/FrmLogIn.h"
#include "shell/Operators.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The same key goes into deploy.conf and to TOperators when operators are added, so both read and
// write operator data with one key.
const QString kKey = TestEnv::ConfigKey();
// Name of the master operator. A first start is expected to list it as the only entry, and the
// master rows of login_data use it.
const QString kMaster = QStringLiteral("마스터");

// deploy.conf with the configuration key and, unless empty, the initial master password.
void writeDeploy(TestEnv& env, const QByteArray& initialPassword)
{
    // The whole file is rewritten on each call, so an INITIAL_MASTER_PASSWORD left by an earlier
    // case cannot survive into the next one.
    QByteArray text = "[DEPLOY]\r\nCONFIG_KEY=" + kKey.toUtf8() + "\r\nEMBEDDED_DB_PASSWORD=masterkey\r\n";
    if (!initialPassword.isEmpty())
        text += "INITIAL_MASTER_PASSWORD=" + initialPassword + "\r\n";
    env.writeFile(QStringLiteral("deploy.conf"), text);
    // The reload follows the write so that a dialog built afterwards sees the new values instead
    // of ones loaded earlier.
    DeployConfig::reload();
}

// Counts every row of TB_USERLIST; the first-start cases use it to see whether the dialog stored a
// master operator.
qint64 operatorCount(fb::Attachment& db) { return ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM TB_USERLIST")); }

// Fills both fields the way a user would and clicks OK. Callers read the outcome afterwards from
// the dspLogin label and LogInInfo().
void logIn(TFrmLogIn& dlg, const QString& name, const QString& password)
{
    child<QComboBox>(dlg, "edtUser")->setEditText(name);
    child<QLineEdit>(dlg, "edtPasswd")->setText(password);
    child<QPushButton>(dlg, "btnOk")->click();
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole class, before any FbTestDb is created.
    void initTestCase() { FbTestDb::prepareEngine(); }
    void init()
    {
        // Several cases end with the program marked terminated or an operator logged in, and later
        // cases assert the opposite, so both are reset here.
        Application::ResetTermination();
        TSession::instance().Reset();
    }
    // updateCheckHookRunsOnFirstShow installs a hook that captures a local counter by reference.
    // Clearing it stops later dialogs from calling into a finished frame.
    void cleanup() { TFrmLogIn::UpdateCheckHook() = nullptr; }

    void controls();
    void firstStartOffersTheMaster();
    void firstStartWithoutInitialPasswordShowsWhy();
    void login_data();
    void login();
    void keys();
    void closingWithoutLoginEndsTheProgram_data();
    void closingWithoutLoginEndsTheProgram();
    void escapeAsksFirst_data();
    void escapeAsksFirst();
    void updateCheckHookRunsOnFirstShow();
    void executeOnTheDataModule();
};

// Checks the fixed appearance: frameless and modal, an editable operator combo with placeholder
// text, and a masked password field. It also checks both button captions, an empty message label,
// and the two field captions, which are found by collecting the text of every QLabel.
void TstLogin::controls()
{
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    TFrmLogIn dlg(db.attachment());
    QVERIFY(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dlg.isModal());
    auto* user = child<QComboBox>(dlg, "edtUser");
    QVERIFY(user->isEditable());
    QCOMPARE(user->lineEdit()->placeholderText(), QStringLiteral("관리자선택"));
    QCOMPARE(child<QLineEdit>(dlg, "edtPasswd")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QPushButton>(dlg, "btnOk")->text(), QStringLiteral("로그인"));
    QCOMPARE(child<QPushButton>(dlg, "btnCancel")->text(), QStringLiteral("종료"));
    QVERIFY(child<QLabel>(dlg, "dspLogin")->text().isEmpty());
    QStringList labels;
    for (auto* l : dlg.findChildren<QLabel*>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("관리자")));
    QVERIFY(labels.contains(QStringLiteral("비밀번호")));
}

// With an initial password configured, an empty database gets exactly one operator, the master,
// and it is preselected. The inner block destroys that dialog before the second one is built.
void TstLogin::firstStartOffersTheMaster()
{
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    {
        TFrmLogIn dlg(db.attachment());
        auto* user = child<QComboBox>(dlg, "edtUser");
        QCOMPARE(user->count(), 1);
        QCOMPARE(user->currentText(), kMaster);
    }
    // A second window adds no second master, and lists the names as stored.
    TOperators(db.attachment(), kKey).Add({kMaster, 1}, QStringLiteral("kim"), QStringLiteral("x"), 2);
    // The second dialog reads the table again. The master stored by the first dialog plus kim make
    // two entries, and a row count of 2 shows the master was not inserted a second time.
    TFrmLogIn dlg(db.attachment());
    QCOMPARE(child<QComboBox>(dlg, "edtUser")->count(), 2);
    QCOMPARE(operatorCount(db.attachment()), 2);
    // Neither construction raised a message box.
    QVERIFY(env.dialogs().shown().empty());
}

// Without an initial password, no master is created, the list stays empty and exactly one error
// box is shown.
void TstLogin::firstStartWithoutInitialPasswordShowsWhy()
{
    TestEnv env;
    writeDeploy(env, "");
    FbTestDb db(SchemaScript());
    TFrmLogIn dlg(db.attachment());
    QCOMPARE(child<QComboBox>(dlg, "edtUser")->count(), 0);
    QCOMPARE(operatorCount(db.attachment()), 0);
    QCOMPARE(env.dialogs().shown().size(), size_t(1));
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Error);
    // No one can log in, so only quitting is left.
    logIn(dlg, kMaster, QString());
    // The master name is not in the empty table, so the attempt is reported as an unregistered
    // operator.
    QCOMPARE(child<QLabel>(dlg, "dspLogin")->text(), QStringLiteral("등록되지 않은 관리자"));
    QVERIFY(!LogInInfo().FLogined);
}

// Each row gives the typed name and password, the dspLogin text expected afterwards (empty means
// success), and the level LogInInfo() must then hold. Both failing rows expect 3.
void TstLogin::login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("level");
    QTest::newRow("master") << kMaster << "1234" << "" << 1;
    QTest::newRow("staff") << "kim" << "pw" << "" << 2;
    QTest::newRow("wrong password") << kMaster << "12345" << "비밀번호가 틀립니다." << 3;
    QTest::newRow("unknown") << "lee" << "1234" << "등록되지 않은 관리자" << 3;
}

void TstLogin::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(int, level);
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    TFrmLogIn dlg(db.attachment());
    // kim is added after the dialog was built, yet the staff row still logs in with it.
    TOperators(db.attachment(), kKey).Add({kMaster, 1}, QStringLiteral("kim"), QStringLiteral("pw"), 2);
    // Shown so that isVisible can tell whether the click hid the dialog.
    dlg.show();
    // Attached after construction, so only emissions caused by the click are counted.
    QSignalSpy changed(&TSession::instance(), &TSession::changed);
    logIn(dlg, name, password);
    QCOMPARE(child<QLabel>(dlg, "dspLogin")->text(), message);
    // Only a successful login tells the session's listeners.
    QCOMPARE(changed.count(), message.isEmpty() ? 1 : 0);
    QCOMPARE(LogInInfo().FLevel, level);
    QCOMPARE(LogInInfo().FLogined, message.isEmpty());
    QCOMPARE(dlg.Logined(), message.isEmpty());
    // Success closes the dialog with Accepted; a failure leaves it open for another attempt.
    QCOMPARE(dlg.isVisible(), !message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(LogInInfo().FUserName, name);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(LogInInfo().FUserName, QString());
    }
    // After a wrong password the field is emptied for re-entry. The unknown-name row makes no
    // claim about the field.
    if (message == QStringLiteral("비밀번호가 틀립니다."))
        QVERIFY(child<QLineEdit>(dlg, "edtPasswd")->text().isEmpty());
    // No row, successful or not, ends the program or raises a message box; failures appear only in
    // dspLogin.
    QVERIFY(!Application::Terminated());
    QVERIFY(env.dialogs().shown().empty());
}

void TstLogin::keys()
{
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    TFrmLogIn dlg(db.attachment());
    dlg.show();
    // Activating the window lets focus settle on the password field, and QTRY_COMPARE waits until
    // it does.
    QApplication::setActiveWindow(&dlg);
    auto* user = child<QComboBox>(dlg, "edtUser");
    auto* pw = child<QLineEdit>(dlg, "edtPasswd");
    // The first operator is chosen: typing goes to the password.
    QTRY_COMPARE(QApplication::focusWidget(), pw);
    user->setFocus();
    // Return in the operator field moves focus to the password instead of submitting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), pw);
    QTest::keyClick(pw, Qt::Key_Up);
    // Up in the password field returns to the operator combo. Focus may land on the combo's inner
    // line edit, hence the ancestor check.
    QVERIFY(user->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == user);
    QVERIFY(!LogInInfo().FLogined);
    pw->setText(QStringLiteral("1234"));
    // Return in the password field submits, and the preselected master logs in at level 1.
    QTest::keyClick(pw, Qt::Key_Return);
    QVERIFY(LogInInfo().FLogined);
    QCOMPARE(LogInInfo().FUserName, kMaster);
    QCOMPARE(LogInInfo().FLevel, 1);
}

// Four ways of leaving without a successful login, each of which must end the program.
void TstLogin::closingWithoutLoginEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("quit button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window closed") << "close";
    QTest::newRow("after a wrong password") << "wrong";
}

void TstLogin::closingWithoutLoginEndsTheProgram()
{
    QFETCH(QString, how);
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    TFrmLogIn dlg(db.attachment());
    dlg.show();
    if (how == QLatin1String("button")) {
        child<QPushButton>(dlg, "btnCancel")->click();
    } else if (how == QLatin1String("escape")) {
        // Escape asks for confirmation first, so a Yes answer is queued before the key press.
        env.dialogs().answer(MsgResult::Yes);
        QTest::keyClick(&dlg, Qt::Key_Escape);
    } else if (how == QLatin1String("close")) {
        dlg.close();
    } else {
        // A failed attempt on its own must not terminate the program; only the quit that follows
        // does.
        logIn(dlg, kMaster, QStringLiteral("0000"));
        QVERIFY(!Application::Terminated());
        child<QPushButton>(dlg, "btnCancel")->click();
    }
    QVERIFY(Application::Terminated());
    QVERIFY(!dlg.isVisible());
    QVERIFY(!LogInInfo().FLogined);
    // 3 is the level left when no login succeeded, the same as in the failing rows of login_data.
    QCOMPARE(LogInInfo().FLevel, 3);
}

void TstLogin::escapeAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes ends the program") << true;
    QTest::newRow("no goes back to the password") << false;
}

void TstLogin::escapeAsksFirst()
{
    QFETCH(bool, yes);
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    TFrmLogIn dlg(db.attachment());
    dlg.show();
    env.dialogs().answer(yes ? MsgResult::Yes : MsgResult::No);
    // Escape in the password field raises one question box. Yes ends the program and hides the
    // dialog; No leaves both unchanged.
    QTest::keyClick(child<QLineEdit>(dlg, "edtPasswd"), Qt::Key_Escape);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("프로그램을 종료하시겠습니까?")});
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Question);
    QCOMPARE(Application::Terminated(), yes);
    QCOMPARE(dlg.isVisible(), !yes);
    // The button still ends it without a question.
    if (!yes) {
        child<QPushButton>(dlg, "btnCancel")->click();
        QVERIFY(Application::Terminated());
        // The dialog list still holds one text, so the quit button asked nothing.
        QCOMPARE(env.dialogs().texts().size(), 1);
    }
}

void TstLogin::updateCheckHookRunsOnFirstShow()
{
    TestEnv env;
    writeDeploy(env, "1234");
    FbTestDb db(SchemaScript());
    int calls = 0;
    // The hook receives the dialog itself, recognised by its object name, and must run exactly
    // once: not at construction, and not again when the dialog is shown after being hidden.
    TFrmLogIn::UpdateCheckHook() = [&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("FrmLogIn"));
        ++calls;
    };
    TFrmLogIn dlg(db.attachment());
    QCOMPARE(calls, 0);
    dlg.show();
    dlg.hide();
    dlg.show();
    QCOMPARE(calls, 1);
}

void TstLogin::executeOnTheDataModule()
{
    TestEnv env;
    writeDeploy(env, "1234");
    // The application config and the shop database file are both in place before DataModuleCreate,
    // which must leave the data module connected.
    env.writeFile(QStringLiteral("varenstd.conf"), "[APP]\r\nTYPE=1\r\n");
    CreateShopDatabase(AppPaths::localDatabaseFile());
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY(dm.Connected());

    // The modal window is driven once its loop runs.
    QTimer::singleShot(0, [] {
        // Execute blocks in the dialog's modal loop, so the login is queued with a zero timer and
        // runs from inside that loop, where the active modal widget is the dialog Execute opened.
        auto* dlg = qobject_cast<TFrmLogIn*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        logIn(*dlg, kMaster, QStringLiteral("1234"));
    });
    // A successful login makes Execute return true without ending the program.
    QVERIFY(TFrmLogIn::Execute(nullptr));
    QCOMPARE(LogInInfo().FUserName, kMaster);
    QVERIFY(!Application::Terminated());

    // Closing the second modal dialog without logging in makes Execute return false and marks the
    // program terminated.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!TFrmLogIn::Execute(nullptr));
    QVERIFY(Application::Terminated());
    // A log-off keeps the record until a new login succeeds.
    QCOMPARE(LogInInfo().FUserName, kMaster);
    // The data module is torn down explicitly after both runs.
    dm.DataModuleDestroy();
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
