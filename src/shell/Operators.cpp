/*
 * Keeps the operator accounts of TB_USERLIST: creating the first master, checking logins, listing,
 * and adding, editing and deleting with rights checks. Each database step runs in its own
 * concurrency transaction through inTransaction, which turns a unique-index duplicate into the
 * same refusal as the name check. Passwords are stored encrypted with key_ and compared after
 * decrypting, and a null grade reads as 2 everywhere. Add, Edit and Delete announce the change
 * through TChanges only after their transaction returns, so a refusal announces nothing.
 */
#include "shell/Operators.h"

#include "app/Changes.h"
#include "app/ConfigCipher.h"
#include "app/DeployConfig.h"
#include "db/fb/Error.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

#include <utility>

namespace {

const QString kNotice = QStringLiteral("알림");

// One unit of work; a duplicate name refused by the unique index becomes the same refusal as the
// check before saving.
template <class F>
auto inTransaction(fb::Attachment& db, F&& work)
{
    try {
        return fb::inTransaction(db, fb::WorkOptions::concurrency(), std::forward<F>(work));
    } catch (const fb::Error& e) {
        if (e.kind() == fb::ErrorKind::DuplicateKey)
            throw TRefusal(kNotice, TOperators::DuplicateNameText());
        // Every other database error passes up unchanged.
        throw;
    }
}

TOperatorRow storedRow(fb::Transaction& tr, qint32 userIdNo)
{
    // Read inside the caller's transaction, so the rights checks and the update see the same row;
    // a row deleted elsewhere becomes a refusal.
    fb::Query q(tr, QStringLiteral("SELECT USERIDNO, USERNAME, USERGRADE FROM TB_USERLIST WHERE USERIDNO = :USERIDNO"));
    q.param(QStringLiteral("USERIDNO")).setInt(userIdNo);
    if (!q.fetchOne())
        throw TRefusal(kNotice, QStringLiteral("다른 곳에서 삭제된 관리자입니다."));
    TOperatorRow row;
    row.FUserIdNo = q.field(0).toInt();
    row.FUserName = q.field(1).toString();
    row.FGrade = q.field(2).isNull() ? 2 : q.field(2).toInt();
    return row;
}

void checkGrade(qint32 grade)
{
    // Only grades 1 and 2 are accepted; 0 or 3 is refused.
    if (grade != 1 && grade != 2)
        throw TRefusal(kNotice, QStringLiteral("사용권한은 1 또는 2 입니다."));
}

} // namespace

TOperators::TOperators(fb::Attachment& database, QString key) : db_(database), key_(std::move(key)) {}

QString TOperators::MasterName() { return Rights::MasterName(); }
QString TOperators::NoPermissionText() { return QStringLiteral("권한이 없습니다."); }
QString TOperators::DuplicateNameText() { return QStringLiteral("이미 등록된 관리자 이름입니다."); }
QString TOperators::EmptyNameText() { return QStringLiteral("성명을 입력하세요."); }
QString TOperators::EmptyPasswordText() { return QStringLiteral("암호를 입력하세요."); }

QString TOperators::InitialMasterPassword()
{
    return DeployConfig::current().initialMasterPassword;
}

QStringList TOperators::NamesCreatingMaster(const QString& initialPassword)
{
    // Reading the names and creating the master share one transaction, so the master is inserted
    // only when that read found the table empty.
    return inTransaction(db_, [&](fb::Transaction& tr) {
        QStringList names;
        fb::Query q(tr, QStringLiteral("SELECT USERNAME From TB_USERLIST"));
        q.execute();
        while (q.fetch())
            names << q.field(0).toString();
        if (names.isEmpty()) {
            // No password is built in: without the deployment's value there is no master to log in as.
            if (initialPassword.isEmpty())
                throw TRefusal(kNotice, QStringLiteral("초기 마스터 비밀번호가 배포 설정에 없습니다.\r\n설치를 확인하세요."));
            fb::Query ins(tr, QStringLiteral("INSERT INTO TB_USERLIST (USERIDNO, USERPWD, USERNAME, USERGRADE) "
                                             "VALUES (GEN_ID(GEN_TB_USERLIST_IDNO,1) ,:USERPWD,:USERNAME,1)"));
            ins.param(QStringLiteral("USERPWD")).setString(EncryptConfigValue(initialPassword, key_));
            ins.param(QStringLiteral("USERNAME")).setString(MasterName());
            ins.execute();
            // The new master is added to the list directly, without reading the table again.
            names << MasterName();
        }
        return names;
    });
}

TLoginResult TOperators::CheckLogin(const QString& name, const QString& password, TOperatorRow* found)
{
    return inTransaction(db_, [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT USERIDNO, USERNAME, USERPWD, USERGRADE FROM TB_USERLIST WHERE USERNAME = :USERNAME"));
        q.param(QStringLiteral("USERNAME")).setString(name);
        if (!q.fetchOne())
            return TLoginResult::UnknownOperator;
        QString stored;
        try {
            stored = DecryptConfigValue(q.field(2).toString(), key_);
        } catch (const ConfigCipherError&) {
            // A stored value that does not decrypt counts as a wrong password, not as an error.
            return TLoginResult::WrongPassword;
        }
        if (q.field(2).isNull() || stored != password)
            return TLoginResult::WrongPassword;
        // found may be null, and it is filled only for a successful login.
        if (found) {
            found->FUserIdNo = q.field(0).toInt();
            found->FUserName = q.field(1).toString();
            found->FGrade = q.field(3).isNull() ? 2 : q.field(3).toInt();
        }
        return TLoginResult::Ok;
    });
}

QVector<TOperatorRow> TOperators::List()
{
    return inTransaction(db_, [&](fb::Transaction& tr) {
        QVector<TOperatorRow> rows;
        fb::Query q(tr, QStringLiteral("SELECT USERIDNO, USERNAME, USERGRADE FROM TB_USERLIST ORDER BY USERIDNO"));
        q.execute();
        while (q.fetch()) {
            TOperatorRow row;
            row.FUserIdNo = q.field(0).toInt();
            row.FUserName = q.field(1).toString();
            row.FGrade = q.field(2).isNull() ? 2 : q.field(2).toInt();
            rows << row;
        }
        return rows;
    });
}

void TOperators::checkName(fb::Transaction& tr, const QString& name, qint32 exceptIdNo)
{
    // A name of only spaces counts as empty; a name that passes is stored as given, spaces
    // included.
    if (name.trimmed().isEmpty())
        throw TRefusal(kNotice, EmptyNameText());
    // exceptIdNo leaves out the row being edited; Add passes 0.
    fb::Query q(tr, QStringLiteral("SELECT USERIDNO FROM TB_USERLIST WHERE USERNAME = :USERNAME AND USERIDNO <> :USERIDNO"));
    q.param(QStringLiteral("USERNAME")).setString(name);
    q.param(QStringLiteral("USERIDNO")).setInt(exceptIdNo);
    if (q.fetchOne())
        throw TRefusal(kNotice, DuplicateNameText());
}

qint32 TOperators::Add(const TOperatorActor& actor, const QString& name, const QString& password, qint32 grade)
{
    // Rights, password and grade are checked before any transaction opens, so a refusal here
    // touches no database.
    if (!Rights::MayAddOperator(actor))
        throw TRefusal(kNotice, NoPermissionText());
    if (password.isEmpty())
        throw TRefusal(kNotice, EmptyPasswordText());
    checkGrade(grade);
    const QString stored = EncryptConfigValue(password, key_);
    const qint32 added = inTransaction(db_, [&](fb::Transaction& tr) {
        checkName(tr, name, 0);
        const auto id = static_cast<qint32>(fb::genId(tr, QStringLiteral("GEN_TB_USERLIST_IDNO")));
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_USERLIST (USERIDNO, USERNAME, USERPWD, USERGRADE) "
                                       "VALUES (:USERIDNO, :USERNAME, :USERPWD, :USERGRADE)"));
        q.param(QStringLiteral("USERIDNO")).setInt(id);
        q.param(QStringLiteral("USERNAME")).setString(name);
        q.param(QStringLiteral("USERPWD")).setString(stored);
        q.param(QStringLiteral("USERGRADE")).setInt(grade);
        q.execute();
        return id;
    });
    TChanges::Announce(TChanges::Kind::Operators, added);
    return added;
}

void TOperators::Edit(const TOperatorActor& actor, qint32 userIdNo, const QString& name, const QString& password,
                      qint32 grade)
{
    // An empty password keeps the stored one: the update without USERPWD is chosen below.
    const QString stored = password.isEmpty() ? QString() : EncryptConfigValue(password, key_);
    inTransaction(db_, [&](fb::Transaction& tr) {
        const TOperatorRow row = storedRow(tr, userIdNo);
        // Rights are judged against the stored name, not the new one.
        if (!Rights::MayEditOperator(actor, row.FUserName))
            throw TRefusal(kNotice, NoPermissionText());
        // A name change and a grade change each need their own right, and unchanged values need
        // none, so changing only the password needs just MayEditOperator.
        if ((name != row.FUserName && !Rights::OperatorNameEditable(row.FUserName))
            || (grade != row.FGrade && !Rights::OperatorGradeEditable(actor, row.FUserName)))
            throw TRefusal(kNotice, NoPermissionText());
        checkGrade(grade);
        checkName(tr, name, userIdNo);
        fb::Query q(tr, stored.isEmpty()
                            ? QStringLiteral("UPDATE TB_USERLIST SET USERNAME = :USERNAME, USERGRADE = :USERGRADE "
                                             "WHERE USERIDNO = :USERIDNO")
                            : QStringLiteral("UPDATE TB_USERLIST SET USERNAME = :USERNAME, USERGRADE = :USERGRADE, "
                                             "USERPWD = :USERPWD WHERE USERIDNO = :USERIDNO"));
        q.param(QStringLiteral("USERNAME")).setString(name);
        q.param(QStringLiteral("USERGRADE")).setInt(grade);
        if (!stored.isEmpty())
            q.param(QStringLiteral("USERPWD")).setString(stored);
        q.param(QStringLiteral("USERIDNO")).setInt(userIdNo);
        q.execute();
    });
    TChanges::Announce(TChanges::Kind::Operators, userIdNo);
}

void TOperators::Delete(const TOperatorActor& actor, qint32 userIdNo)
{
    inTransaction(db_, [&](fb::Transaction& tr) {
        const TOperatorRow row = storedRow(tr, userIdNo);
        // Only level 1 may delete; the row is read first, so a vanished row gets its own refusal.
        if (actor.FLevel != 1)
            throw TRefusal(kNotice, NoPermissionText());
        // The master account is refused for everyone, level 1 included.
        if (row.FUserName == MasterName())
            throw TRefusal(kNotice, QStringLiteral("\"마스터\" 계정은 삭제할 수 없습니다."));
        fb::Query q(tr, QStringLiteral("DELETE FROM TB_USERLIST WHERE USERIDNO = :USERIDNO"));
        q.param(QStringLiteral("USERIDNO")).setInt(userIdNo);
        q.execute();
    });
    TChanges::Announce(TChanges::Kind::Operators, userIdNo);
}
