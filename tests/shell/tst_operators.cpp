/*
 * Exercises the operator service TOperators against a fresh Firebird test database. It covers
 * creating the master on first start, login outcomes, refusals by grade rights, keeping or
 * replacing a password on edit, duplicate names, and names that contain SQL quote characters. Most
 * tests build an OperatorFixture holding the master (grade 1) and the staff "kim" (grade 2). Each
 * test calls the service, then reads TB_USERLIST directly to confirm what was stored. Passwords
 * are stored encrypted with kKey, so tests check them through DecryptConfigValue or CheckLogin
 * rather than the raw column. Refused changes throw TRefusal, and stored changes are announced
 * through the TChanges singleton's changed signal.
 */
#include "app/Changes.h"
#include "app/ConfigCipher.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "shell/Operators.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/OperatorFixture.h"
#include "support/TestEnv.h"

#include <QtTest>

namespace {

// The same key builds TOperators and decrypts stored passwords; with a different key,
// DecryptConfigValue would not give back the typed password.
const QString kKey = TestEnv::ConfigKey();
// Name of the account that NamesCreatingMaster creates; the service refuses renaming, demoting or
// deleting it.
const QString kMaster = QStringLiteral("마스터");

// Actor with master rights, used as the caller for changes meant to pass the rights check.
TOperatorActor master() { return OperatorFixture::Master(); }

// Reads a single integer result so that checks on the table fit on one line.
qint64 scalar(fb::Attachment& db, const QString& sql) { return ReadInt(db, sql); }

// Returns the raw USERPWD column. The name is bound as parameter :N, so names with quotes need no
// escaping.
QString storedPassword(fb::Attachment& db, const QString& name)
{
    return ReadValue(db, QStringLiteral("SELECT USERPWD FROM TB_USERLIST WHERE USERNAME = :N"), {{QStringLiteral("N"), name}})
        .toString();
}

// The master (password "1234") and the staff "kim" (password "pw-kim").
using Fixture = OperatorFixture;

} // namespace

// QtTest runs the private slots in declared order. Each *_data slot feeds rows to the test of the
// same name, and each row gets a fresh fixture.
class TstOperators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every test.
    void initTestCase() { FbTestDb::prepareEngine(); }

    void firstStartCreatesTheMaster();
    void firstStartWithoutInitialPasswordIsRefused();
    void login_data();
    void login();
    void damagedStoredPasswordNeverMatches_data();
    void damagedStoredPasswordNeverMatches();
    void serviceRefusesWhatTheRightsForbid_data();
    void serviceRefusesWhatTheRightsForbid();
    void editKeepsOrReplacesThePassword();
    void duplicateNameIsRefusedBeforeSaving();
    void duplicateNameSavedMeanwhileIsRefusedByTheIndex();
    void hostileNamesAreOnlyData();
};

// Calling twice must give the same single-name list. This shows that the master is created only
// when the table holds no operators, and that the second start just reads it back.
void TstOperators::firstStartCreatesTheMaster()
{
    FbTestDb db(SchemaScript());
    TOperators ops(db.attachment(), kKey);
    QCOMPARE(ops.NamesCreatingMaster(QStringLiteral("1234")), QStringList{kMaster});
    // A second start finds it and adds nothing.
    QCOMPARE(ops.NamesCreatingMaster(QStringLiteral("1234")), QStringList{kMaster});
    QCOMPARE(scalar(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_USERLIST")), 1);
    // Grade 1 is the master grade, as the login rows below also show.
    QCOMPARE(scalar(db.attachment(), QStringLiteral("SELECT USERGRADE FROM TB_USERLIST")), 1);
    const QString stored = storedPassword(db.attachment(), kMaster);
    // The column must not hold the plain text; decrypting it with kKey must give "1234" back.
    QVERIFY(stored != QStringLiteral("1234"));
    QCOMPARE(DecryptConfigValue(stored, kKey), QStringLiteral("1234"));
}

// A null initial password is refused before anything is written, so the table stays empty and a
// later start can still create the master.
void TstOperators::firstStartWithoutInitialPasswordIsRefused()
{
    FbTestDb db(SchemaScript());
    TOperators ops(db.attachment(), kKey);
    QVERIFY_THROWS_EXCEPTION(TRefusal, ops.NamesCreatingMaster(QString()));
    QCOMPARE(scalar(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_USERLIST")), 0);
}

// Comparison is exact. A password differing in case or by a trailing blank is WrongPassword, and a
// name differing in case is UnknownOperator. The grade column is only read for Ok rows, so failing
// rows carry 0.
void TstOperators::login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("grade");
    QTest::newRow("master") << kMaster << "1234" << int(TLoginResult::Ok) << 1;
    QTest::newRow("staff") << "kim" << "pw-kim" << int(TLoginResult::Ok) << 2;
    QTest::newRow("wrong") << kMaster << "1235" << int(TLoginResult::WrongPassword) << 0;
    QTest::newRow("case differs") << "kim" << "PW-KIM" << int(TLoginResult::WrongPassword) << 0;
    QTest::newRow("trailing blank") << "kim" << "pw-kim " << int(TLoginResult::WrongPassword) << 0;
    QTest::newRow("empty") << "kim" << "" << int(TLoginResult::WrongPassword) << 0;
    QTest::newRow("other's password") << "kim" << "1234" << int(TLoginResult::WrongPassword) << 0;
    QTest::newRow("unknown") << "lee" << "1234" << int(TLoginResult::UnknownOperator) << 0;
    QTest::newRow("name case differs") << "KIM" << "pw-kim" << int(TLoginResult::UnknownOperator) << 0;
}

void TstOperators::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(int, grade);
    Fixture f;
    TOperatorRow row;
    // The out-row is only filled and checked when the login succeeds.
    QCOMPARE(int(f.ops.CheckLogin(name, password, &row)), result);
    if (result == int(TLoginResult::Ok)) {
        QCOMPARE(row.FUserName, name);
        QCOMPARE(row.FGrade, grade);
    }
}

// Each stored value is not valid encrypted text, and the typed text equals it. Any comparison
// against the raw column would therefore accept these rows, and the test requires refusal. "clear
// text" stores "1234" unencrypted and must not let "1234" in.
void TstOperators::damagedStoredPasswordNeverMatches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("bad base64 char") << "!!!!" << "!!!!";
    QTest::newRow("bad length") << "abc" << "abc";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("null") << QString() << "";
    QTest::newRow("clear text") << "1234" << "1234";
}

void TstOperators::damagedStoredPasswordNeverMatches()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    Fixture f;
    // Writes straight to the table, bypassing the service, and commits before CheckLogin so the
    // service's own read sees the damaged value.
    fb::Transaction tr(f.db.attachment());
    tr.start();
    fb::Query q(tr, QStringLiteral("UPDATE TB_USERLIST SET USERPWD = :P WHERE USERNAME = 'kim'"));
    // The null row is written as SQL NULL through setNull, which the database keeps apart from the
    // empty-string row.
    if (stored.isNull())
        q.param(QStringLiteral("P")).setNull();
    else
        q.param(QStringLiteral("P")).setString(stored);
    q.execute();
    tr.commit();
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), typed), TLoginResult::WrongPassword);
}

// Each row value is a key into the map built in the test.
void TstOperators::serviceRefusesWhatTheRightsForbid_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("staff adds") << "staff add";
    QTest::newRow("staff edits master") << "staff edit master";
    QTest::newRow("staff raises own grade") << "staff grade";
    QTest::newRow("staff deletes itself") << "staff delete";
    QTest::newRow("master renames master") << "rename master";
    QTest::newRow("master demotes master") << "demote master";
    QTest::newRow("master deletes master") << "delete master";
    QTest::newRow("nobody edits") << "nobody edit";
    QTest::newRow("grade 3") << "grade 3";
    QTest::newRow("empty name") << "empty name";
}

// Every lambda attempts one change the service must refuse. Afterwards the table must still hold
// two operators with their original passwords and grades, and no change may have been announced.
void TstOperators::serviceRefusesWhatTheRightsForbid()
{
    QFETCH(QString, change);
    Fixture f;
    // Staff actor: name "kim", grade 2.
    const TOperatorActor kim{QStringLiteral("kim"), 2};
    const QString pw = QStringLiteral("x");
    const QMap<QString, std::function<void()>> changes{
        {"staff add", [&] { f.ops.Add(kim, QStringLiteral("lee"), pw, 2); }},
        {"staff edit master", [&] { f.ops.Edit(kim, f.masterId, kMaster, pw, 1); }},
        {"staff grade", [&] { f.ops.Edit(kim, f.kimId, QStringLiteral("kim"), QString(), 1); }},
        {"staff delete", [&] { f.ops.Delete(kim, f.kimId); }},
        {"rename master", [&] { f.ops.Edit(master(), f.masterId, QStringLiteral("boss"), QString(), 1); }},
        {"demote master", [&] { f.ops.Edit(master(), f.masterId, kMaster, QString(), 2); }},
        {"delete master", [&] { f.ops.Delete(master(), f.masterId); }},
        {"nobody edit", [&] { f.ops.Edit(TOperatorActor{}, f.kimId, QStringLiteral("kim"), pw, 2); }},
        {"grade 3", [&] { f.ops.Add(master(), QStringLiteral("lee"), pw, 3); }},
        {"empty name", [&] { f.ops.Add(master(), QStringLiteral("  "), pw, 2); }},
    };
    // The spy is attached before the call, so any emission during the refused change is counted.
    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    // A missing key yields an empty std::function whose call throws std::bad_function_call rather
    // than TRefusal. A mismatch between the data rows and the map therefore fails the test.
    QVERIFY_THROWS_EXCEPTION(TRefusal, changes.value(change)());
    QCOMPARE(announced.size(), 0);   // nothing stored, nothing announced
    QCOMPARE(f.ops.List().size(), 2);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("pw-kim")), TLoginResult::Ok);
    QCOMPARE(f.ops.CheckLogin(kMaster, QStringLiteral("1234")), TLoginResult::Ok);
    QCOMPARE(scalar(f.db.attachment(), QStringLiteral("SELECT USERGRADE FROM TB_USERLIST WHERE USERNAME = 'kim'")), 2);
    QCOMPARE(scalar(f.db.attachment(), QStringLiteral("SELECT USERGRADE FROM TB_USERLIST WHERE USERNAME = '마스터'")), 1);
}

// Five stored changes are announced in order: four edits and one delete. The first edit alters
// nothing, yet it still counts.
void TstOperators::editKeepsOrReplacesThePassword()
{
    Fixture f;
    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    const TOperatorActor kim{QStringLiteral("kim"), 2};
    // A null password keeps the stored one, so "pw-kim" still logs in.
    f.ops.Edit(kim, f.kimId, QStringLiteral("kim"), QString(), 2);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("pw-kim")), TLoginResult::Ok);
    f.ops.Edit(kim, f.kimId, QStringLiteral("kim"), QStringLiteral("new"), 2);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("pw-kim")), TLoginResult::WrongPassword);
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("kim"), QStringLiteral("new")), TLoginResult::Ok);
    // The master changes its own password; a master renames and promotes staff.
    f.ops.Edit(master(), f.masterId, kMaster, QStringLiteral("9999"), 1);
    QCOMPARE(f.ops.CheckLogin(kMaster, QStringLiteral("9999")), TLoginResult::Ok);
    // The master renames kim to "park" and promotes it to grade 1. The null password keeps "new".
    f.ops.Edit(master(), f.kimId, QStringLiteral("park"), QString(), 1);
    TOperatorRow row;
    QCOMPARE(f.ops.CheckLogin(QStringLiteral("park"), QStringLiteral("new"), &row), TLoginResult::Ok);
    QCOMPARE(row.FGrade, 1);
    f.ops.Delete(master(), f.kimId);
    QCOMPARE(f.ops.List().size(), 1);
    // Every stored change is announced for open operator lists.
    QCOMPARE(announced.size(), 5);
    // The last announcement comes from the delete and carries the Operators kind and kim's id.
    QCOMPARE(announced.last().at(0).value<TChanges::Kind>(), TChanges::Kind::Operators);
    QCOMPARE(announced.last().at(1).toLongLong(), qint64(f.kimId));
}

// The pre-check refuses a name already taken with DuplicateNameText. This applies on Add and on an
// Edit that renames to kim or to the master. The three rows at the end are the master, kim and
// lee.
void TstOperators::duplicateNameIsRefusedBeforeSaving()
{
    Fixture f;
    try {
        f.ops.Add(master(), QStringLiteral("kim"), QStringLiteral("x"), 2);
        QFAIL("duplicate added");
    } catch (const TRefusal& e) {
        QCOMPARE(e.text(), TOperators::DuplicateNameText());
    }
    const qint32 leeId = f.ops.Add(master(), QStringLiteral("lee"), QStringLiteral("x"), 2);
    QVERIFY_THROWS_EXCEPTION(TRefusal, f.ops.Edit(master(), leeId, QStringLiteral("kim"), QString(), 2));
    QVERIFY_THROWS_EXCEPTION(TRefusal, f.ops.Edit(master(), leeId, kMaster, QString(), 2));
    // Keeping one's own name is no duplicate.
    f.ops.Edit(master(), leeId, QStringLiteral("lee"), QString(), 1);
    QCOMPARE(f.ops.List().size(), 3);
}

// The trigger inserts "lee" with id 999 in an autonomous transaction. That row is committed before
// the service's own insert reaches the table. The USERIDNO <> 999 test keeps the trigger's own
// insert from firing it again.
void TstOperators::duplicateNameSavedMeanwhileIsRefusedByTheIndex()
{
    Fixture f;
    // Another PC commits "lee" between the check and the insert: a trigger saves it in its own
    // transaction just before this insert reaches the table.
    f.db.runScript(QStringLiteral(
        "SET TERM ^;\n"
        "CREATE TRIGGER TB_USERLIST_OTHER_PC FOR TB_USERLIST BEFORE INSERT AS\n"
        "BEGIN\n"
        "  IF (NEW.USERNAME = 'lee' AND NEW.USERIDNO <> 999) THEN\n"
        "    IN AUTONOMOUS TRANSACTION DO\n"
        "      INSERT INTO TB_USERLIST (USERIDNO, USERNAME, USERPWD, USERGRADE) VALUES (999, 'lee', 'x', 2);\n"
        "END^\n"
        "SET TERM ;^\n"));
    // The conflict found at insert time must be reported with the same text as the pre-check.
    try {
        f.ops.Add(master(), QStringLiteral("lee"), QStringLiteral("x"), 2);
        QFAIL("duplicate added");
    } catch (const TRefusal& e) {
        QCOMPARE(e.text(), TOperators::DuplicateNameText());
    }
    // Only the trigger's row remains, so the service's insert left nothing behind.
    QCOMPARE(scalar(f.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_USERLIST WHERE USERNAME = 'lee'")), 1);
    QCOMPARE(scalar(f.db.attachment(), QStringLiteral("SELECT USERIDNO FROM TB_USERLIST WHERE USERNAME = 'lee'")), 999);
}

// The quotes in the name stay data. Login with it matches no row, Add stores it as typed, and it
// then logs in with its own password like any other operator.
void TstOperators::hostileNamesAreOnlyData()
{
    Fixture f;
    const QString name = QStringLiteral("x' OR '1'='1");
    QCOMPARE(f.ops.CheckLogin(name, QStringLiteral("1234")), TLoginResult::UnknownOperator);
    f.ops.Add(master(), name, QStringLiteral("q"), 2);
    QCOMPARE(f.ops.CheckLogin(name, QStringLiteral("q")), TLoginResult::Ok);
    QCOMPARE(f.ops.List().size(), 3);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TstOperators)
#include "tst_operators.moc"
