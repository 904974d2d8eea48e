#include "app/Dialogs.h"
#include "app/Session.h"
#include "shell/FrmUserList.h"
#include "shell/Operators.h"
#include "support/Child.h"
#include "support/OperatorFixture.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kMaster = QStringLiteral("마스터");
const QString kNoPermission = QStringLiteral("권한이 없습니다.");

void logInAs(const QString& name, int level) { TSession::instance().LogIn(name, level); }

// The master (password "1234") and the staff "kim" ("pw"), listed in that order.
struct Fixture {
    TestEnv env;
    OperatorFixture operators{QStringLiteral("pw")};
    FbTestDb& db = operators.db;
    TOperators& ops = operators.ops;
    Fixture() { env.writeDeployConf(TestEnv::ConfigKey()); }
};

// What the operator types into the input window, and how it leaves it.
struct Typed {
    QString name;  // null: leave as shown
    QString pwd, pwd2;
    QString grade; // null: leave as shown
    bool ok = true;
};

void script(TFrmUserList& list, const Typed& typed, bool* nameEnabled = nullptr, bool* gradeEnabled = nullptr)
{
    list.runInput = [=](TFrmUserListInput& input) {
        if (nameEnabled)
            *nameEnabled = child<QLineEdit>(input, "DBEdit")->isEnabled();
        if (gradeEnabled)
            *gradeEnabled = child<QComboBox>(input, "DBComboBox")->isEnabled();
        if (!typed.name.isNull())
            child<QLineEdit>(input, "DBEdit")->setText(typed.name);
        child<QLineEdit>(input, "edtPwd")->setText(typed.pwd);
        child<QLineEdit>(input, "edtPwd2")->setText(typed.pwd2);
        if (!typed.grade.isNull())
            child<QComboBox>(input, "DBComboBox")->setCurrentText(typed.grade);
        child<QPushButton>(input, typed.ok ? "btnOk" : "btnCancel")->click();
        return input.result();
    };
}

QStringList names(TFrmUserList& list)
{
    QStringList out;
    auto* grid = child<QTableWidget>(list, "grdUserList");
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text() + QLatin1Char('/') + grid->item(r, 1)->text();
    return out;
}

void select(TFrmUserList& list, const QString& name)
{
    auto* grid = child<QTableWidget>(list, "grdUserList");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == name)
            grid->setCurrentCell(r, 0);
}

} // namespace

class TstOperatorsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FbTestDb::prepareEngine(); }
    void cleanup() { TSession::instance().Reset(); }

    void controls();
    void masterAddsAnOperator_data();
    void masterAddsAnOperator();
    void staffChangesOnlyItsOwnPassword();
    void selfRenameKeepsTheSession();
    void refusals_data();
    void refusals();
    void differentPasswordsKeepTheInputOpen();
    void deleteAsksFirst();
    void databaseErrorIsShown();
};

void TstOperatorsWindow::controls()
{
    Fixture f;
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    QCOMPARE(list.windowTitle(), QStringLiteral("관리자  관리"));
    const QList<QPair<const char*, QString>> buttons{{"btnAdd", "추가"}, {"btnEdit", "수정"}, {"btnDelete", "삭제"},
                                                     {"btnRefresh", "새로고침"}, {"btnClose", "닫기"}};
    for (const auto& [name, caption] : buttons)
        QCOMPARE(child<QPushButton>(list, name)->text(), caption);
    auto* grid = child<QTableWidget>(list, "grdUserList");
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("성명"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("등급"));
    QCOMPARE(names(list), (QStringList{kMaster + "/1", "kim/2"}));

    TFrmUserListInput input({kMaster, 1}, TOperatorRow{0, QString(), 2}, true);
    QCOMPARE(input.windowTitle(), QStringLiteral("관리자 [등록 / 수정]"));
    QCOMPARE(child<QLineEdit>(input, "edtPwd")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(input, "edtPwd2")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QComboBox>(input, "DBComboBox")->currentText(), QStringLiteral("2"));
    QCOMPARE(child<QPushButton>(input, "btnOk")->text(), QStringLiteral("적용"));
    QCOMPARE(child<QPushButton>(input, "btnCancel")->text(), QStringLiteral("취소"));
    QVERIFY(child<QLineEdit>(input, "DBEdit")->isEnabled());
}

void TstOperatorsWindow::masterAddsAnOperator_data()
{
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("added");
    QTest::newRow("applied") << "pw-lee" << true << true;
    QTest::newRow("empty password") << "" << true << false;
    QTest::newRow("cancelled") << "pw-lee" << false << false;
}

void TstOperatorsWindow::masterAddsAnOperator()
{
    QFETCH(QString, pwd);
    QFETCH(bool, ok);
    QFETCH(bool, added);
    Fixture f;
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    script(list, {QStringLiteral("lee"), pwd, pwd, QStringLiteral("1"), ok});
    child<QPushButton>(list, "btnAdd")->click();
    QCOMPARE(names(list).contains(QStringLiteral("lee/1")), added);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("lee"), pwd) == TLoginResult::Ok, added);
    QVERIFY(f.env.dialogs().shown().empty());
}

void TstOperatorsWindow::staffChangesOnlyItsOwnPassword()
{
    Fixture f;
    logInAs(QStringLiteral("kim"), 2);
    TFrmUserList list(f.db.attachment());
    select(list, QStringLiteral("kim"));
    bool nameEnabled = false, gradeEnabled = true;
    script(list, {QString(), QStringLiteral("new"), QStringLiteral("new"), QString(), true}, &nameEnabled, &gradeEnabled);
    child<QPushButton>(list, "btnEdit")->click();
    QVERIFY(nameEnabled);
    QVERIFY(!gradeEnabled);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("new")), TLoginResult::Ok);
    QCOMPARE(names(list), (QStringList{kMaster + "/1", "kim/2"}));

    // Both boxes empty keep the password.
    script(list, {QString(), QString(), QString(), QString(), true});
    child<QPushButton>(list, "btnEdit")->click();
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("new")), TLoginResult::Ok);
    QVERIFY(f.env.dialogs().shown().empty());
}

void TstOperatorsWindow::selfRenameKeepsTheSession()
{
    Fixture f;
    logInAs(QStringLiteral("kim"), 2);
    QSignalSpy changed(&TSession::instance(), &TSession::changed);
    TFrmUserList list(f.db.attachment());
    select(list, QStringLiteral("kim"));
    script(list, {QStringLiteral("kimmy"), QString(), QString(), QString(), true});
    child<QPushButton>(list, "btnEdit")->click();
    QCOMPARE(names(list), (QStringList{kMaster + "/1", "kimmy/2"}));
    QCOMPARE(TSession::instance().info().FUserName, QStringLiteral("kimmy"));
    QCOMPARE(TSession::instance().level(), 2);
    QCOMPARE(changed.count(), 1);
    // Under its new name it still edits its own row.
    select(list, QStringLiteral("kimmy"));
    script(list, {QString(), QStringLiteral("new"), QStringLiteral("new"), QString(), true});
    child<QPushButton>(list, "btnEdit")->click();
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kimmy"), QStringLiteral("new")), TLoginResult::Ok);
    QVERIFY(f.env.dialogs().shown().empty());
}

void TstOperatorsWindow::refusals_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("staff adds") << "kim" << 2 << "kim" << "btnAdd" << kNoPermission;
    QTest::newRow("staff edits master") << "kim" << 2 << kMaster << "btnEdit" << kNoPermission;
    QTest::newRow("staff deletes") << "kim" << 2 << "kim" << "btnDelete" << kNoPermission;
    QTest::newRow("master deletes master") << kMaster << 1 << kMaster << "btnDelete"
                                           << "\"마스터\" 계정은 삭제할 수 없습니다.";
    QTest::newRow("duplicate name") << kMaster << 1 << "kim" << "btnEdit" << TOperators::DuplicateNameText();
}

void TstOperatorsWindow::refusals()
{
    QFETCH(QString, actor);
    QFETCH(int, level);
    QFETCH(QString, row);
    QFETCH(QString, button);
    QFETCH(QString, message);
    Fixture f;
    logInAs(actor, level);
    TFrmUserList list(f.db.attachment());
    select(list, row);
    bool inputShown = false;
    list.runInput = [&](TFrmUserListInput& input) {
        inputShown = true;
        child<QLineEdit>(input, "DBEdit")->setText(kMaster);
        return int(QDialog::Accepted);
    };
    child<QPushButton>(list, qPrintable(button))->click();
    QCOMPARE(inputShown, message == TOperators::DuplicateNameText());
    QCOMPARE(f.env.dialogs().texts(), QStringList{message});
    QCOMPARE(f.env.dialogs().last()->icon, MsgIcon::Error);
    QCOMPARE(names(list), (QStringList{kMaster + "/1", "kim/2"}));
}

void TstOperatorsWindow::differentPasswordsKeepTheInputOpen()
{
    Fixture f;
    TFrmUserListInput input({kMaster, 1}, TOperatorRow{1, kMaster, 1}, false);
    QVERIFY(!child<QLineEdit>(input, "DBEdit")->isEnabled());
    QVERIFY(!child<QComboBox>(input, "DBComboBox")->isEnabled());
    input.show();
    child<QLineEdit>(input, "edtPwd")->setText(QStringLiteral("a"));
    child<QLineEdit>(input, "edtPwd2")->setText(QStringLiteral("b"));
    child<QPushButton>(input, "btnOk")->click();
    QVERIFY(input.isVisible());
    QCOMPARE(f.env.dialogs().texts(), QStringList{QStringLiteral("암호를 다시 확인 하세요.\r\n입력한 암호가 서로 다릅니다.\r\n")});
    QCOMPARE(f.env.dialogs().last()->icon, MsgIcon::Warning);
    child<QLineEdit>(input, "edtPwd2")->setText(QStringLiteral("a"));
    child<QPushButton>(input, "btnOk")->click();
    QCOMPARE(input.result(), int(QDialog::Accepted));
}

void TstOperatorsWindow::deleteAsksFirst()
{
    Fixture f;
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    select(list, QStringLiteral("kim"));
    f.env.dialogs().answer(MsgResult::No);
    child<QPushButton>(list, "btnDelete")->click();
    QCOMPARE(f.env.dialogs().last()->text, QStringLiteral("kim를 삭제합니다.\r\n\r\n정말로 삭제할까요?"));
    QCOMPARE(names(list).size(), 2);
    f.env.dialogs().answer(MsgResult::Yes);
    child<QPushButton>(list, "btnDelete")->click();
    QCOMPARE(names(list), QStringList{kMaster + "/1"});
}

void TstOperatorsWindow::databaseErrorIsShown()
{
    Fixture f;
    f.db.runScript(QStringLiteral("CREATE EXCEPTION E_USERS_LOCKED 'operators are locked';\n"
                                  "SET TERM ^;\n"
                                  "CREATE TRIGGER TB_USERLIST_LOCK FOR TB_USERLIST BEFORE INSERT OR UPDATE AS\n"
                                  "BEGIN EXCEPTION E_USERS_LOCKED; END^\n"
                                  "SET TERM ;^\n"));
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    script(list, {QStringLiteral("lee"), QStringLiteral("x"), QStringLiteral("x"), QString(), true});
    child<QPushButton>(list, "btnAdd")->click();
    QCOMPARE(f.env.dialogs().shown().size(), size_t(1));
    QCOMPARE(f.env.dialogs().last()->title, QStringLiteral("에러 발생!"));
    QVERIFY2(f.env.dialogs().last()->text.contains(QStringLiteral("operators are locked")), qPrintable(f.env.dialogs().last()->text));
    QCOMPARE(f.env.dialogs().last()->icon, MsgIcon::Error);
    QCOMPARE(names(list), (QStringList{kMaster + "/1", "kim/2"}));
}

QTEST_MAIN(TstOperatorsWindow)
#include "tst_operatorswindow.moc"
