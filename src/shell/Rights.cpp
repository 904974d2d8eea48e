/*
 * Answers every rights question from a right, the main window's enabled state and a grade number
 * where a smaller number means more rights (1 master, 2 staff, 3 nobody); the operator-list checks
 * compare the actor's level and the row's name with the built-in master name.
 */
#include "shell/Rights.h"

namespace Rights {

bool Allowed(TRight right, bool enabled, qint32 level)
{
    switch (right) {
    case TRight::Always:
        return true;
    case TRight::Connected:
        return enabled;
    // Compared as "at most 2": level 1 or 2 passes and level 3 fails; a level below 1 would pass
    // too.
    case TRight::Tag2:
        return enabled && 2 >= level;
    case TRight::Tag1:
        return enabled && 1 >= level;
    // Unlike Tag1, a level below 1 fails here, because only exactly 1 passes.
    case TRight::Grade1:
        return enabled && level == 1;
    }
    return false;
}

int Tag(TRight right)
{
    switch (right) {
    case TRight::Tag2:
        return 2;
    case TRight::Tag1:
    // Grade1 shares Tag 1 with Tag1, so a menu-bar tag alone does not tell the two apart.
    case TRight::Grade1:
        return 1;
    case TRight::Always:
    case TRight::Connected:
        break;
    }
    return 0;
}

bool MayDeleteRecords(qint32 level) { return Allowed(TRight::Grade1, true, level); }

QString MasterName() { return QStringLiteral("마스터"); }

bool MayAddOperator(const TOperatorActor& actor) { return actor.FLevel == 1; }

bool MayEditOperator(const TOperatorActor& actor, const QString& rowName)
{
    return actor.FLevel == 1 || (actor.FLevel == 2 && rowName == actor.FUserName);
}

bool MayDeleteOperator(const TOperatorActor& actor, const QString& rowName)
{
    return actor.FLevel == 1 && rowName != MasterName();
}

bool OperatorNameEditable(const QString& rowName) { return rowName != MasterName(); }

bool OperatorGradeEditable(const TOperatorActor& actor, const QString& rowName)
{
    return actor.FLevel == 1 && rowName != MasterName();
}

QString GradeText(qint32 grade)
{
    switch (grade) {
    case 1:
        return QStringLiteral("1 - 마스터 (모든 권한)");
    case 2:
        // Tag 2 items: sales, customers, schedule and time sheet, its own password; no deleting.
        return QStringLiteral("2 - 직원 (판매·고객·일정, 삭제·설정 불가)");
    default:
        return QStringLiteral("%1 - 알 수 없는 등급").arg(grade);
    }
}

// A login record that is not logged in acts as level 3, whatever level it still holds.
TOperatorActor ActorOf(const TLogInInfo& info) { return TOperatorActor{info.FUserName, info.FLogined ? info.FLevel : 3}; }

} // namespace Rights
