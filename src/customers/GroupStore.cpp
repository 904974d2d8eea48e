/*
 * Reads and writes the customer groups of TB_CUSTOMERGROUP, each public call running inside one
 * fb::inTransaction whose lambda does the statements and returns the result. Input is checked
 * through checkGroup before any transaction starts, and refusals are thrown as TRefusal under
 * kTitle. Insert, Update and Delete announce a change through TChanges only after inTransaction
 * has returned, and only when a row was written. LoadGroupChoices and LoadGroupName wrap the store
 * for the windows and turn any std::exception into a warning box.
 */
#include "customers/GroupStore.h"

#include "app/Changes.h"
#include "app/Dialogs.h"
#include "app/Refusal.h"
#include "db/fb/Error.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <exception>

namespace {

const QString kTitle = QStringLiteral("그룹 관리");

// Changes wait a few seconds for a row another PC holds and are tried again after a conflict: each
// writes only its own columns, so running it again is harmless.
fb::WorkOptions saveOptions() { return fb::WorkOptions::readCommitted(3, 3); }

// fb::Error carries the database's own message; any other exception falls back to what(), read as
// UTF-8.
QString errorMessage(const std::exception& e)
{
    if (const auto* fe = dynamic_cast<const fb::Error*>(&e))
        return fe->message();
    return QString::fromUtf8(e.what());
}

// Applies the edit panel's rule to a group about to be written. The tier goes through as text, so
// an absent tier becomes an empty string and is refused just like 0 or 4. Every checked group
// therefore holds a CustGroupDanga value.
void checkGroup(const TCustGroup& g)
{
    const QString tier = g.CustGroupDanga ? QString::number(*g.CustGroupDanga) : QString();
    const QString warning = GroupInputWarning(g.CustGroupName, tier);
    if (!warning.isEmpty())
        throw TRefusal(kTitle, warning, MsgIcon::Warning);
}

// Reads one row in kSelect's column order, from 0 = CUSTGROUPIDNO to 8 = CUSTGROUPYN. A NULL tier
// leaves CustGroupDanga empty instead of turning it into 0.
TCustGroup readGroup(const fb::Query& q)
{
    TCustGroup g;
    g.CustGroupIdNo = q.field(0).toInt();
    g.CustGroupName = q.field(1).toString();
    g.CustGroupCash = q.field(2).toDouble();
    g.CustGroupCredit = q.field(3).toDouble();
    g.CustGroupEtc = q.field(4).toDouble();
    g.CustGroupDc = q.field(5).toDouble();
    g.CustGroupPrepaid = q.field(6).toDouble();
    if (!q.field(7).isNull())
        g.CustGroupDanga = q.field(7).toInt();
    g.CustGroupYn = q.field(8).toBool();
    return g;
}

// Carries no WHERE or ORDER BY, so callers append their own.
const QString kSelect = QStringLiteral(
    "SELECT CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC, "
    "CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN FROM TB_CUSTOMERGROUP");

// Any customer of the group. The ORDER BY walks the group index and stops at the first customer;
// without it the engine collects every customer of the group first (milliseconds for a large one).
const QString kAnyCustomer =
    QStringLiteral("SELECT FIRST 1 1 FROM TB_CUSTOMER WHERE GROUPIDNO = :GROUPIDNO ORDER BY GROUPIDNO");

// Runs in the caller's transaction, so the answer comes from the same unit that just tried the
// write.
bool exists(fb::Transaction& tr, qint32 groupId)
{
    fb::Query q(tr, QStringLiteral("SELECT 1 FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :CUSTGROUPIDNO"));
    q.param(QStringLiteral("CUSTGROUPIDNO")).setInt(groupId);
    return q.fetchOne();
}

} // namespace

namespace GroupTexts {
QString EmptyName() { return QStringLiteral("그룹명은 반드시 입력해야합니다."); }
QString BadTier() { return QStringLiteral("단가구분은 1,2,3 중 하나를 선택해야합니다."); }
QString InUse() { return QStringLiteral("사용중인 그룹은 삭제할수 없습니다.\r\n\r\n사용안함으로 하세요."); }
QString LoadError() { return QStringLiteral("그룹 가져오기 오류"); }
QString DeletedElsewhere() { return QStringLiteral("다른 컴퓨터에서 삭제된 그룹입니다."); }
} // namespace GroupTexts

QString GroupInputWarning(const QString& name, const QString& tierText)
{
    // A name of only blanks is refused, but a valid name is stored untrimmed.
    if (name.trimmed().isEmpty())
        return GroupTexts::EmptyName();
    // This is an exact text comparison, so " 1", "01" and "1.0" are all refused.
    if (tierText != QLatin1String("1") && tierText != QLatin1String("2") && tierText != QLatin1String("3"))
        return GroupTexts::BadTier();
    return {};
}

double RateFromText(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = plain.match(t).hasMatch() ? t.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v))
        throw TRefusal(kTitle, QStringLiteral("'%1'은(는) 올바른 숫자가 아닙니다.").arg(t));
    return v;
}

// FloatingPointShortest prints 0.1 as "0.1" rather than with the seventeen digits of its binary
// value.
QString RateText(double rate) { return QString::number(rate, 'g', QLocale::FloatingPointShortest); }

QVector<TCustGroup> TGroupStore::List()
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        QVector<TCustGroup> rows;
        fb::Query q(tr, kSelect + QStringLiteral(" ORDER BY CUSTGROUPIDNO"));
        q.execute();
        while (q.fetch())
            rows << readGroup(q);
        return rows;
    });
}

qint32 TGroupStore::Insert(const TCustGroup& group)
{
    // Checked before the transaction, so a refused group costs no database work.
    checkGroup(group);
    const qint32 id = fb::inTransaction(db_, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        // The key is drawn inside the same unit as the INSERT and narrowed to the qint32 the
        // struct holds.
        const auto key = static_cast<qint32>(fb::genId(tr, QStringLiteral("GEN_TB_CUSTGROUP_IDNO")));
        fb::Query q(tr, QStringLiteral(
                            "INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, "
                            "CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES "
                            "(:CUSTGROUPIDNO, :CUSTGROUPNAME, :CUSTGROUPCASH, :CUSTGROUPCREDIT, :CUSTGROUPETC, "
                            ":CUSTGROUPDC, :CUSTGROUPPREPAID, :CUSTGROUPDANGA, :CUSTGROUPYN)"));
        q.param(QStringLiteral("CUSTGROUPIDNO")).setInt(key);
        q.param(QStringLiteral("CUSTGROUPNAME")).setString(group.CustGroupName);
        q.param(QStringLiteral("CUSTGROUPCASH")).setDouble(group.CustGroupCash);
        q.param(QStringLiteral("CUSTGROUPCREDIT")).setDouble(group.CustGroupCredit);
        q.param(QStringLiteral("CUSTGROUPETC")).setDouble(group.CustGroupEtc);
        q.param(QStringLiteral("CUSTGROUPDC")).setDouble(group.CustGroupDc);
        q.param(QStringLiteral("CUSTGROUPPREPAID")).setDouble(group.CustGroupPrepaid);
        // checkGroup has already refused an absent tier, so the optional holds a value here.
        q.param(QStringLiteral("CUSTGROUPDANGA")).setInt(*group.CustGroupDanga);
        q.param(QStringLiteral("CUSTGROUPYN")).setBool(group.CustGroupYn);
        q.execute();
        return key;
    });
    // Announced only once inTransaction has returned, so a listener that rereads the groups finds
    // the new row.
    TChanges::Announce(TChanges::Kind::Groups, id);
    return id;
}

void TGroupStore::Update(const TCustGroup& original, const TCustGroup& edited)
{
    checkGroup(edited);
    // The key always comes from original; edited's CustGroupIdNo is not used.
    const qint32 id = original.CustGroupIdNo;
    // The column names are fixed here; only values travel as parameters.
    QStringList sets;
    // Adds "COLUMN = :COLUMN" for each differing field. For example, a change of only the name and
    // the cash rate gives "CUSTGROUPNAME = :CUSTGROUPNAME, CUSTGROUPCASH = :CUSTGROUPCASH".
    const auto changed = [&](bool differs, const char* column) {
        if (differs)
            sets << QStringLiteral("%1 = :%1").arg(QLatin1String(column));
    };
    changed(edited.CustGroupName != original.CustGroupName, "CUSTGROUPNAME");
    changed(edited.CustGroupCash != original.CustGroupCash, "CUSTGROUPCASH");
    changed(edited.CustGroupCredit != original.CustGroupCredit, "CUSTGROUPCREDIT");
    changed(edited.CustGroupEtc != original.CustGroupEtc, "CUSTGROUPETC");
    changed(edited.CustGroupDc != original.CustGroupDc, "CUSTGROUPDC");
    changed(edited.CustGroupPrepaid != original.CustGroupPrepaid, "CUSTGROUPPREPAID");
    changed(edited.CustGroupDanga != original.CustGroupDanga, "CUSTGROUPDANGA");
    changed(edited.CustGroupYn != original.CustGroupYn, "CUSTGROUPYN");

    // sets is built once, outside the lambda. When saveOptions has the unit run again after a
    // conflict, the same columns are written through a fresh query.
    fb::inTransaction(db_, saveOptions(), [&](fb::Transaction& tr) {
        // With nothing changed no row is written, yet a group deleted elsewhere is still refused
        // instead of being reported as saved.
        if (sets.isEmpty()) {
            if (!exists(tr, id))
                throw TRefusal(kTitle, GroupTexts::DeletedElsewhere());
            return;
        }
        fb::Query q(tr, QStringLiteral("UPDATE TB_CUSTOMERGROUP SET %1 WHERE CUSTGROUPIDNO = :CUSTGROUPIDNO")
                            .arg(sets.join(QStringLiteral(", "))));
        // Binds a value only where its column made it into the SET list, because the statement has
        // no parameter for an unchanged column.
        const auto set = [&](const char* column, auto&& bind) {
            const QString name = QLatin1String(column);
            if (q.hasParam(name))
                bind(q.param(name));
        };
        set("CUSTGROUPNAME", [&](fb::Param p) { p.setString(edited.CustGroupName); });
        set("CUSTGROUPCASH", [&](fb::Param p) { p.setDouble(edited.CustGroupCash); });
        set("CUSTGROUPCREDIT", [&](fb::Param p) { p.setDouble(edited.CustGroupCredit); });
        set("CUSTGROUPETC", [&](fb::Param p) { p.setDouble(edited.CustGroupEtc); });
        set("CUSTGROUPDC", [&](fb::Param p) { p.setDouble(edited.CustGroupDc); });
        set("CUSTGROUPPREPAID", [&](fb::Param p) { p.setDouble(edited.CustGroupPrepaid); });
        set("CUSTGROUPDANGA", [&](fb::Param p) { p.setInt(*edited.CustGroupDanga); });
        set("CUSTGROUPYN", [&](fb::Param p) { p.setBool(edited.CustGroupYn); });
        q.param(QStringLiteral("CUSTGROUPIDNO")).setInt(id);
        q.execute();
        // No row: deleted on another PC. Telling it as saved would lose the typed terms unseen.
        if (q.rowsAffected() == 0)
            throw TRefusal(kTitle, GroupTexts::DeletedElsewhere());
    });
    // An unchanged group announces nothing.
    if (!sets.isEmpty())
        TChanges::Announce(TChanges::Kind::Groups, id);
}

bool TGroupStore::InUse(qint32 groupId)
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        // RDB$DATABASE has exactly one row, so wrapping the probe in EXISTS yields one row or
        // none.
        fb::Query q(tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (%1)").arg(kAnyCustomer));
        q.param(QStringLiteral("GROUPIDNO")).setInt(groupId);
        return q.fetchOne();
    });
}

TGroupDeleteResult TGroupStore::Delete(qint32 groupId)
{
    const TGroupDeleteResult result = fb::inTransaction(db_, saveOptions(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("DELETE FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :CUSTGROUPIDNO "
                                       "AND NOT EXISTS (%1)")
                            .arg(kAnyCustomer));
        q.param(QStringLiteral("CUSTGROUPIDNO")).setInt(groupId);
        // kAnyCustomer brings its own :GROUPIDNO, so the same id is bound under both names.
        q.param(QStringLiteral("GROUPIDNO")).setInt(groupId);
        q.execute();
        if (q.rowsAffected() > 0)
            return TGroupDeleteResult::Deleted;
        // When nothing was deleted, a row that is still there means a member held it back. No row
        // means another PC deleted it first.
        return exists(tr, groupId) ? TGroupDeleteResult::InUse : TGroupDeleteResult::Gone;
    });
    if (result == TGroupDeleteResult::Deleted)
        TChanges::Announce(TChanges::Kind::Groups, groupId);
    return result;
}

QVector<TGroupChoice> TGroupStore::Choices()
{
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        QVector<TGroupChoice> list;
        // CUSTGROUPYN = 0 leaves out retired groups.
        fb::Query q(tr, QStringLiteral("SELECT CUSTGROUPIDNO, CUSTGROUPNAME FROM TB_CUSTOMERGROUP WHERE  CUSTGROUPYN = 0 "
                                       "ORDER BY CUSTGROUPIDNO"));
        q.execute();
        while (q.fetch())
            list << TGroupChoice{q.field(0).toInt(), q.field(1).toString()};
        return list;
    });
}

QString TGroupStore::Name(std::optional<qint32> groupId)
{
    // No group gives an empty name without opening a transaction.
    if (!groupId)
        return {};
    return fb::inTransaction(db_, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT CUSTGROUPIDNO, CUSTGROUPNAME FROM TB_CUSTOMERGROUP WHERE  CUSTGROUPYN = 0 "
                                       "AND CUSTGROUPIDNO =:pgrCode"));
        q.param(QStringLiteral("pgrCode")).setInt(*groupId);
        // An unknown or retired group finds no row and gives an empty string, the same as no group
        // at all.
        return q.fetchOne() ? q.field(1).toString() : QString();
    });
}

QVector<TGroupChoice> LoadGroupChoices(fb::Attachment& db)
{
    // Any std::exception becomes a warning box and an empty list, so the caller always gets a list
    // back.
    try {
        return TGroupStore(db).Choices();
    } catch (const std::exception& e) {
        dialogs().warning(GroupTexts::LoadError(), errorMessage(e));
        return {};
    }
}

std::optional<QString> LoadGroupName(fb::Attachment& db, std::optional<qint32> groupId)
{
    // nullopt marks a failure, which keeps it apart from the empty string Name returns for no,
    // unknown or retired group.
    try {
        return TGroupStore(db).Name(groupId);
    } catch (const std::exception& e) {
        dialogs().warning(GroupTexts::LoadError(), errorMessage(e));
        return std::nullopt;
    }
}
