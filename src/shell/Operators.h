#pragma once
#include "app/Refusal.h"
#include "db/fb/Attachment.h"
#include "db/fb/Transaction.h"
#include "shell/Rights.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The operators of TB_USERLIST: the built-in master, the password check and the changes made in the
// operator list. Passwords are stored as configuration-cipher texts and compared after decrypting.
// Every call runs in its own transaction with bound values; database errors are rolled back and
// thrown on as fb::Error, refused changes (no right, a value that cannot be saved) as TRefusal.

struct TOperatorRow {
    qint32 FUserIdNo = 0;
    QString FUserName;
    qint32 FGrade = 2;
};

enum class TLoginResult { Ok, UnknownOperator, WrongPassword };

class TOperators {
public:
    // key: the configuration key (ConfigKey() in the program).
    TOperators(fb::Attachment& database, QString key);

    static QString MasterName();                 // "마스터"
    static QString NoPermissionText();           // "권한이 없습니다."
    static QString DuplicateNameText();
    static QString EmptyNameText();              // "성명을 입력하세요."
    static QString EmptyPasswordText();          // "암호를 입력하세요."
    // The initial master password of the deployment (INITIAL_MASTER_PASSWORD of deploy.conf); empty
    // when the installer did not write one.
    static QString InitialMasterPassword();

    // The operator names in the order the database returns them. On an empty table the master is
    // created first with initialPassword; an empty initialPassword is refused then.
    QStringList NamesCreatingMaster(const QString& initialPassword);

    // Looks the operator up by name. A stored password that cannot be decrypted never matches.
    TLoginResult CheckLogin(const QString& name, const QString& password, TOperatorRow* found = nullptr);

    QVector<TOperatorRow> List();

    // The changes below check the rights of shell/Rights.h again inside their transaction.
    // Adds an operator; returns its key. Empty passwords are refused (the list window adds nothing then).
    qint32 Add(const TOperatorActor& actor, const QString& name, const QString& password, qint32 grade);
    // Changes name, grade and, when password is not empty, the password of the row userIdNo. A name or
    // grade the actor may not change is refused when it differs from the stored one.
    void Edit(const TOperatorActor& actor, qint32 userIdNo, const QString& name, const QString& password,
              qint32 grade);
    void Delete(const TOperatorActor& actor, qint32 userIdNo);

private:
    void checkName(fb::Transaction& tr, const QString& name, qint32 exceptIdNo);
    fb::Attachment& db_;
    QString key_;
};
