/*
 * Drives the operator list window TFrmUserList and its input dialog TFrmUserListInput the way a
 * person would, over a two-operator fixture. The tests check captions, what each grade may do, the
 * messages shown and what ends up stored. The modal input dialog is never run: each test replaces
 * the list's runInput hook with a lambda that fills the dialog's named child widgets, clicks OK or
 * Cancel, and returns the dialog's result. script() builds such a lambda from a Typed record.
 * Message boxes go through TestEnv's scripted dialogs, whose recorded texts, icons and preset
 * answers the tests read. TSession holds the logged-in name and level; logInAs sets it before the
 * window is built, and cleanup resets it after every test.
 */
#include "app/Dialogs.h"
#include "app/Session.h"
#include "shell/FrmUserList.h"
#include "shell/Operators.h"
#include "shell/Rights.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/OperatorFixture.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// Name of the master account created by the operator fixture, listed first.
const QString kMaster = QStringLiteral("마스터");
// Exact text shown when the session's grade forbids the action.
const QString kNoPermission = QStringLiteral("권한이 없습니다.");

// Sets the session every rights check reads; each test calls it before building the window.
void logInAs(const QString& name, int level) { TSession::instance().LogIn(name, level); }

// A line of the list as names() gives it: the name and the grade as shown.
QString op(const QString& name, int grade) { return name + QLatin1Char('/') + Rights::GradeText(grade); }

// Chooses the grade by its stored number.
void chooseGrade(QComboBox* box, int grade) { box->setCurrentIndex(box->findData(grade)); }

// The master (password "1234") and the staff "kim" ("pw"), listed in that order.
struct Fixture {
    // Declared first, so it is constructed before the operator fixture and destroyed after it.
    TestEnv env;
    // The staff "kim" gets password "pw" here, which the checks below use.
    OperatorFixture operators{QStringLiteral("pw")};
    // Aliases into the operator fixture, valid for as long as this Fixture lives.
    FbTestDb& db = operators.db;
    TOperators& ops = operators.ops;
    // Writes the deploy configuration with the test config key before any window is built.
    Fixture() { env.writeDeployConf(TestEnv::ConfigKey()); }
};

// What the operator types into the input window, and how it leaves it.
struct Typed {
    QString name;  // null: leave as shown
    // Always written into both password boxes, so a null or empty value leaves them empty.
    QString pwd, pwd2;
    QString grade; // null: leave as shown
    // true clicks btnOk, false clicks btnCancel.
    bool ok = true;
};

// The lambda captures by value, so the braced Typed passed in may be a temporary. The two pointers
// are copied as well, so the bools they point to must outlive the button click. The enabled states
// are read before anything is typed, and input.result() is returned after the click, so the list
// sees Accepted only if the dialog itself accepted.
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
            chooseGrade(child<QComboBox>(input, "DBComboBox"), typed.grade.toInt());
        child<QPushButton>(input, typed.ok ? "btnOk" : "btnCancel")->click();
        return input.result();
    };
}

// Joins the name column and the grade text column with '/', the same shape op() builds, in grid
// order.
QStringList names(TFrmUserList& list)
{
    QStringList out;
    auto* grid = child<QTableWidget>(list, "grdUserList");
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text() + QLatin1Char('/') + grid->item(r, 1)->text();
    return out;
}

// Makes the matching row current. If no row matches, the current row stays as it was; if several
// match, the last one wins.
void select(TFrmUserList& list, const QString& name)
{
    auto* grid = child<QTableWidget>(list, "grdUserList");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == name)
            grid->setCurrentCell(r, 0);
}

} // namespace

// Each test builds its own Fixture and window, and cleanup resets the session so one test's login
// does not leak into the next.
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
    void gradesShowWhatTheyAllow_data();
    void gradesShowWhatTheyAllow();
    void missingInputIsToldWhileOpen_data();
    void missingInputIsToldWhileOpen();
    void doubleClickEdits_data();
    void doubleClickEdits();
};

// Checks the fixed captions and column headers, that the master is listed before kim, and the
// defaults of an input dialog built directly.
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
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", 2)}));

    // Master actor with an empty row of grade 2 and the third argument true. With these, the name
    // box is enabled and the grade box starts on grade 2.
    TFrmUserListInput input({kMaster, 1}, TOperatorRow{0, QString(), 2}, true);
    QCOMPARE(input.windowTitle(), QStringLiteral("관리자 [등록 / 수정]"));
    QCOMPARE(child<QLineEdit>(input, "edtPwd")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(input, "edtPwd2")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QComboBox>(input, "DBComboBox")->currentData().toInt(), 2);
    QCOMPARE(child<QComboBox>(input, "DBComboBox")->currentText(), Rights::GradeText(2));
    QCOMPARE(child<QPushButton>(input, "btnOk")->text(), QStringLiteral("적용"));
    QCOMPARE(child<QPushButton>(input, "btnCancel")->text(), QStringLiteral("취소"));
    QVERIFY(child<QLineEdit>(input, "DBEdit")->isEnabled());
}

// An empty password on a new operator is told with EmptyPasswordText and nothing is added. Cancel
// adds nothing and shows nothing.
void TstOperatorsWindow::masterAddsAnOperator_data()
{
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("told");  // the messages shown
    QTest::newRow("applied") << "pw-lee" << true << true << QStringList();
    QTest::newRow("empty password") << "" << true << false << QStringList{TOperators::EmptyPasswordText()};
    QTest::newRow("cancelled") << "pw-lee" << false << false << QStringList();
}

void TstOperatorsWindow::masterAddsAnOperator()
{
    QFETCH(QString, pwd);
    QFETCH(bool, ok);
    QFETCH(bool, added);
    QFETCH(QStringList, told);
    Fixture f;
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    // Grade "1" is chosen, so a successful add lists lee as grade 1.
    script(list, {QStringLiteral("lee"), pwd, pwd, QStringLiteral("1"), ok});
    child<QPushButton>(list, "btnAdd")->click();
    QCOMPARE(names(list).contains(op("lee", 1)), added);
    // When nothing was added, lee does not exist, so login is not Ok and matches added == false.
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("lee"), pwd) == TLoginResult::Ok, added);
    QCOMPARE(f.env.dialogs().texts(), told);
}

// Staff editing its own row may change name and password but not its grade. The grade box is
// disabled and the list keeps both rows as they were.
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
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", 2)}));

    // Both boxes empty keep the password.
    script(list, {QString(), QString(), QString(), QString(), true});
    child<QPushButton>(list, "btnEdit")->click();
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("new")), TLoginResult::Ok);
    QVERIFY(f.env.dialogs().shown().empty());
}

// Renaming oneself updates the session name, keeps level 2 and emits changed once. The next edit
// of the renamed row is still treated as the operator's own, so no permission message appears.
void TstOperatorsWindow::selfRenameKeepsTheSession()
{
    Fixture f;
    logInAs(QStringLiteral("kim"), 2);
    QSignalSpy changed(&TSession::instance(), &TSession::changed);
    TFrmUserList list(f.db.attachment());
    select(list, QStringLiteral("kim"));
    script(list, {QStringLiteral("kimmy"), QString(), QString(), QString(), true});
    child<QPushButton>(list, "btnEdit")->click();
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kimmy", 2)}));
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

// The first four rows are refused before the input opens. The duplicate row opens the input on
// kim, where the lambda renames it to the master's name, so the refusal comes from the service on
// saving.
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
    // Sets the name to the master's and returns Accepted without clicking; it is only reached in
    // the duplicate row.
    list.runInput = [&](TFrmUserListInput& input) {
        inputShown = true;
        child<QLineEdit>(input, "DBEdit")->setText(kMaster);
        return int(QDialog::Accepted);
    };
    child<QPushButton>(list, qPrintable(button))->click();
    // The input opens only in the duplicate row.
    QCOMPARE(inputShown, message == TOperators::DuplicateNameText());
    QCOMPARE(f.env.dialogs().texts(), QStringList{message});
    // Every refusal is a single message with the error icon, and both rows stay unchanged.
    QCOMPARE(f.env.dialogs().last()->icon, MsgIcon::Error);
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", 2)}));
}

// For the master's own row with the third argument false, the name and grade boxes are disabled.
// show() is needed so that isVisible tells whether OK closed the dialog. Mismatched boxes give a
// warning and leave it open; once they match, OK accepts.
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

// Preset answer No: the confirmation names kim and both rows stay. Preset Yes deletes kim and
// leaves only the master.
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
    QCOMPARE(names(list), QStringList{op(kMaster, 1)});
}

// The trigger raises the exception on every insert or update of the table, so the service's insert
// fails inside the database. The failure must be shown once with the error title and icon, the
// database's message text included, and the list unchanged.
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
    // Grade null leaves the grade box as shown.
    script(list, {QStringLiteral("lee"), QStringLiteral("x"), QStringLiteral("x"), QString(), true});
    child<QPushButton>(list, "btnAdd")->click();
    QCOMPARE(f.env.dialogs().shown().size(), size_t(1));
    QCOMPARE(f.env.dialogs().last()->title, QStringLiteral("에러 발생!"));
    QVERIFY2(f.env.dialogs().last()->text.contains(QStringLiteral("operators are locked")), qPrintable(f.env.dialogs().last()->text));
    QCOMPARE(f.env.dialogs().last()->icon, MsgIcon::Error);
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", 2)}));
}

// The stored grade is written straight into the table, so grade 3, which the service never saves
// itself, can be set up.
void TstOperatorsWindow::gradesShowWhatTheyAllow_data()
{
    QTest::addColumn<int>("stored");   // kim's grade in the table
    QTest::addColumn<int>("chosen");   // 0: the grade box left as shown
    QTest::addColumn<int>("saved");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("staff promoted") << 2 << 1 << 1 << QStringList();
    QTest::newRow("master demoted") << 1 << 2 << 2 << QStringList();
    QTest::newRow("staff kept") << 2 << 0 << 2 << QStringList();
    // A grade that is no grade is shown as such, and never saved as grade 1 behind the operator's back.
    QTest::newRow("unknown grade left") << 3 << 0 << 3 << QStringList{QStringLiteral("사용권한은 1 또는 2 입니다.")};
    // Choosing a real grade for an operator stored with grade 3 saves it silently.
    QTest::newRow("unknown grade mended") << 3 << 2 << 2 << QStringList();
}

// The edit dialog must start on the stored grade's text, offer grades 1 and 2, save the grade that
// is shown or chosen, and list the saved grade afterwards.
void TstOperatorsWindow::gradesShowWhatTheyAllow()
{
    QFETCH(int, stored);
    QFETCH(int, chosen);
    QFETCH(int, saved);
    QFETCH(QStringList, told);
    Fixture f;
    // Values come from the data table, so the integer is formatted straight into the SQL.
    f.db.runScript(QStringLiteral("UPDATE TB_USERLIST SET USERGRADE = %1 WHERE USERNAME = 'kim';").arg(stored));
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", stored)}));
    auto* grid = child<QTableWidget>(list, "grdUserList");
    // The grade column keeps the numeric grade in Qt::UserRole; kim is row 1 because the master is
    // listed first.
    QCOMPARE(grid->item(1, 1)->data(Qt::UserRole).toInt(), stored);
    select(list, QStringLiteral("kim"));

    QStringList shown, offered;
    list.runInput = [&](TFrmUserListInput& input) {
        auto* box = child<QComboBox>(input, "DBComboBox");
        shown << box->currentText();
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        if (chosen)
            chooseGrade(box, chosen);
        child<QPushButton>(input, "btnOk")->click();
        return input.result();
    };
    child<QPushButton>(list, "btnEdit")->click();
    // runInput ran once and saw the stored grade as the current text.
    QCOMPARE(shown, QStringList{Rights::GradeText(stored)});
    QVERIFY(offered.contains(Rights::GradeText(1)));
    QVERIFY(offered.contains(Rights::GradeText(2)));
    QCOMPARE(f.env.dialogs().texts(), told);
    QCOMPARE(ReadInt(f.db.attachment(), QStringLiteral("SELECT USERGRADE FROM TB_USERLIST WHERE USERNAME = 'kim'")), saved);
    QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", saved)}));
}

// Name is checked before password, so "add without either" tells about the name and focuses
// DBEdit. An edit may leave the passwords empty but not the name.
void TstOperatorsWindow::missingInputIsToldWhileOpen_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("told");    // empty: accepted without a word
    QTest::addColumn<QString>("focus");   // the box that gets the focus back
    const QString noName = TOperators::EmptyNameText();
    const QString noPwd = TOperators::EmptyPasswordText();
    QTest::newRow("add without name") << true << "" << "pw" << noName << "DBEdit";
    QTest::newRow("add with blank name") << true << "   " << "pw" << noName << "DBEdit";
    QTest::newRow("add without password") << true << "lee" << "" << noPwd << "edtPwd";
    QTest::newRow("add without either") << true << "" << "" << noName << "DBEdit";
    QTest::newRow("edit without name") << false << "" << "" << noName << "DBEdit";
    QTest::newRow("edit without password keeps it") << false << "kim" << "" << "" << "";
}

void TstOperatorsWindow::missingInputIsToldWhileOpen()
{
    QFETCH(bool, isNew);
    QFETCH(QString, name);
    QFETCH(QString, pwd);
    QFETCH(QString, told);
    QFETCH(QString, focus);
    Fixture f;
    logInAs(kMaster, 1);
    TFrmUserList list(f.db.attachment());
    select(list, QStringLiteral("kim"));
    bool openWhenTold = false;
    QString focusAfter, placeholder;
    int result = -1;
    // show() makes isVisible meaningful, and the onShow hook records whether the dialog was still
    // open at the moment the message appeared. The focus and result are read right after OK. A
    // refused OK leaves the result Rejected, and the lambda then cancels as a person would.
    list.runInput = [&](TFrmUserListInput& input) {
        f.env.dialogs().onShow = [&](const ScriptedDialogs::Shown&) { openWhenTold = input.isVisible(); };
        input.show();
        placeholder = child<QLineEdit>(input, "edtPwd")->placeholderText();
        child<QLineEdit>(input, "DBEdit")->setText(name);
        child<QLineEdit>(input, "edtPwd")->setText(pwd);
        child<QLineEdit>(input, "edtPwd2")->setText(pwd);
        child<QPushButton>(input, "btnOk")->click();
        if (input.focusWidget())
            focusAfter = input.focusWidget()->objectName();
        result = input.result();
        // What a person does next when the window stayed open.
        if (input.isVisible())
            child<QPushButton>(input, "btnCancel")->click();
        return input.result();
    };
    child<QPushButton>(list, isNew ? "btnAdd" : "btnEdit")->click();
    // The hook captures this call's input by reference, so it is cleared once the dialog is gone.
    f.env.dialogs().onShow = nullptr;

    if (told.isEmpty()) {
        QVERIFY(f.env.dialogs().shown().empty());
        QCOMPARE(result, int(QDialog::Accepted));
    } else {
        QCOMPARE(f.env.dialogs().texts(), QStringList{told});
        QCOMPARE(f.env.dialogs().last()->icon, MsgIcon::Warning);
        QVERIFY(openWhenTold);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(focusAfter, focus);
        QCOMPARE(names(list), (QStringList{op(kMaster, 1), op("kim", 2)}));
    }
    // An edit says beforehand that empty boxes keep the password; a new operator needs one.
    QCOMPARE(placeholder.isEmpty(), isNew);
    // No row here changes kim's password: refusals save nothing, and the accepted edit keeps "pw".
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("pw")), TLoginResult::Ok);
}

// Staff double-clicking the master is refused with kNoPermission. Double-clicking below the last
// row opens nothing and says nothing.
void TstOperatorsWindow::doubleClickEdits_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("clicked");   // the row double-clicked; empty: below the rows
    QTest::addColumn<QString>("edited");    // the operator in the input window; empty: none opened
    QTest::addColumn<QStringList>("told");
    QTest::newRow("master on another row") << kMaster << 1 << "kim" << "kim" << QStringList();
    QTest::newRow("master on its own row") << kMaster << 1 << kMaster << kMaster << QStringList();
    QTest::newRow("staff on its own row") << "kim" << 2 << "kim" << "kim" << QStringList();
    QTest::newRow("staff on the master") << "kim" << 2 << kMaster << "" << QStringList{kNoPermission};
    QTest::newRow("below the rows") << kMaster << 1 << "" << "" << QStringList();
}

void TstOperatorsWindow::doubleClickEdits()
{
    QFETCH(QString, actor);
    QFETCH(int, level);
    QFETCH(QString, clicked);
    QFETCH(QString, edited);
    QFETCH(QStringList, told);
    Fixture f;
    logInAs(actor, level);
    TFrmUserList list(f.db.attachment());
    // The window is shown so that the viewport has geometry for visualItemRect and the mouse
    // positions.
    list.show();
    auto* grid = child<QTableWidget>(list, "grdUserList");
    // The current row is another one than the row clicked.
    grid->setCurrentCell(clicked == kMaster ? 1 : 0, 0);
    QString inInput;
    // Records which name the dialog opened with and sets the password to "new" on both boxes.
    list.runInput = [&](TFrmUserListInput& input) {
        inInput = child<QLineEdit>(input, "DBEdit")->text();
        child<QLineEdit>(input, "edtPwd")->setText(QStringLiteral("new"));
        child<QLineEdit>(input, "edtPwd2")->setText(QStringLiteral("new"));
        child<QPushButton>(input, "btnOk")->click();
        return input.result();
    };
    QPoint at;
    if (clicked.isEmpty()) {
        const QRect last = grid->visualItemRect(grid->item(grid->rowCount() - 1, 0));
        // Two row heights below the last row's bottom edge. The check confirms this point is still
        // inside the viewport, where no row lies.
        at = QPoint(last.center().x(), last.bottom() + 2 * last.height());
        QVERIFY(grid->viewport()->rect().contains(at));
    } else {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == clicked)
                at = grid->visualItemRect(grid->item(r, 1)).center();
    }
    // As a mouse gives it: a click, then the second press that makes it a double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(inInput, edited);
    QCOMPARE(f.env.dialogs().texts(), told);
    // The operator who was edited now logs in with "new".
    if (!edited.isEmpty())
        QCOMPARE(f.ops.CheckLogin(edited, QStringLiteral("new")), TLoginResult::Ok);
    // Nobody else's password changed.
    QCOMPARE(f.ops.CheckLogin(kMaster, QStringLiteral("1234")) == TLoginResult::Ok, edited != kMaster);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("pw")) == TLoginResult::Ok, edited != "kim");
}

QTEST_MAIN(TstOperatorsWindow)
#include "tst_operatorswindow.moc"
