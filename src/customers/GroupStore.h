#pragma once
#include <QString>
#include <QVector>
#include <optional>

namespace fb {
class Attachment;
}

// One customer group (TB_CUSTOMERGROUP): the terms its members buy on. Rates are percentages.
struct TCustGroup {
    qint32 CustGroupIdNo = 0;   // 0 until stored
    QString CustGroupName;
    double CustGroupCash = 0;
    double CustGroupCredit = 0;
    double CustGroupEtc = 0;
    double CustGroupDc = 0;
    double CustGroupPrepaid = 0;
    std::optional<qint32> CustGroupDanga;   // price tier 1-3; rows of older data may have none
    bool CustGroupYn = false;               // not in use (retired)

    friend bool operator==(const TCustGroup&, const TCustGroup&) = default;
};

// An entry of the group drop-down of a customer.
struct TGroupChoice {
    qint32 id = 0;
    QString name;
    friend bool operator==(const TGroupChoice&, const TGroupChoice&) = default;
};

enum class TGroupDeleteResult {
    Deleted,
    InUse,   // a customer belongs to the group: nothing deleted
    Gone,    // the group was deleted elsewhere already
};

// Texts the group window shows; the stores and the window share them.
namespace GroupTexts {
QString EmptyName();     // "그룹명은 반드시 입력해야합니다."
QString BadTier();       // "단가구분은 1,2,3 중 하나를 선택해야합니다."
QString InUse();         // "사용중인 그룹은 삭제할수 없습니다.\r\n\r\n사용안함으로 하세요."
QString LoadError();     // "그룹 가져오기 오류": title of a failed group list or name
QString DeletedElsewhere();
} // namespace GroupTexts

// What the edit panel refuses before saving: the warning text, or empty when the name and the tier
// may be saved. A name of blanks is empty; the tier must read exactly "1", "2" or "3".
QString GroupInputWarning(const QString& name, const QString& tierText);

// A rate as typed: blank is 0 (the columns take no NULL), otherwise a plain decimal with an optional
// sign ("1.5", "-2", "150"). Anything else throws TRefusal with the conversion message.
double RateFromText(const QString& text);
// A rate as the edit shows it: the shortest text that reads back as the same value.
QString RateText(double rate);

// The customer groups. Each call is one unit of work; database errors are thrown as fb::Error,
// refused changes as TRefusal. Changes are announced after their commit (TChanges::Kind::Groups).
class TGroupStore {
public:
    explicit TGroupStore(fb::Attachment& database) : db_(database) {}

    // Every group, by number.
    QVector<TCustGroup> List();

    // Stores a new group under a key drawn from GEN_TB_CUSTGROUP_IDNO; returns the key.
    qint32 Insert(const TCustGroup& group);
    // Writes the columns in which `edited` differs from `original` (as the window read it), so that
    // another PC's change of other columns survives. A group deleted elsewhere is refused.
    void Update(const TCustGroup& original, const TCustGroup& edited);

    // A customer (dormant or not) belongs to the group.
    bool InUse(qint32 groupId);
    // Deletes the group only where no customer belongs to it, in one statement, so a customer put
    // into the group after InUse was asked keeps its terms.
    TGroupDeleteResult Delete(qint32 groupId);

    // The groups a customer may be put into: those in use, by number.
    QVector<TGroupChoice> Choices();
    // The name shown for a customer's group; empty for no group, an unknown or a retired one.
    QString Name(std::optional<qint32> groupId);

private:
    fb::Attachment& db_;
};

// The group drop-down of the customer window: a database error is shown in a warning box titled
// "그룹 가져오기 오류" and the list is empty.
QVector<TGroupChoice> LoadGroupChoices(fb::Attachment& db);
// The group name of the customer's sales window: a database error is shown in the same warning box
// and nothing is returned (the label keeps what it showed).
std::optional<QString> LoadGroupName(fb::Attachment& db, std::optional<qint32> groupId);
