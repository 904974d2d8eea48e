// The customer groups on a real database: keys, input rules, exact rates, changes of single columns
// from two PCs, the delete that leaves groups in use, and the lists the customer windows read.
#include "app/Changes.h"
#include "app/Dialogs.h"
#include "app/Refusal.h"
#include "customers/CustInfo.h"
#include "customers/GroupStore.h"
#include "db/Schema.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "sales/SalesRules.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace {

// Groups 1 "일반" (tier 1), 2 "VIP" (tier 2, 10 % off, 3 % cash), 3 "휴면" (retired, tier 3) and the
// customers 1 (group 2) and 2 (group 3, dormant). The generator stands at 40.
const char* kShop = R"(
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC,
  CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES (3, '휴면', 5, 4, 2, 20, 110, 3, 1);
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC,
  CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES (1, '일반', 0, 0, 0, 0, 100, 1, 0);
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC,
  CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) VALUES (2, 'VIP', 3, 2, 1, 10, 100, 2, 0);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, GROUPIDNO) VALUES (1, '김민수', 2);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, GROUPIDNO, DORMANCY) VALUES (2, '이영희', 3, 1);
ALTER SEQUENCE GEN_TB_CUSTGROUP_IDNO RESTART WITH 40;
)";

// Each test builds its own Shop, so every test starts from the three seeded groups and a generator
// standing at 40.
struct Shop {
    FbTestDb db{SchemaScript()};
    TGroupStore store{db.attachment()};
    Shop() { db.runScript(QString::fromUtf8(kShop)); }
    // 3 before any insert, 4 after one successful insert.
    qint64 groups() { return ReadInt(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMERGROUP")); }
    bool has(qint32 id)
    {
        return ReadInt(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :ID"),
                       {{QStringLiteral("ID"), id}})
               == 1;
    }
    // Reads through the store's List rather than SQL. A missing group aborts the run with qFatal
    // instead of returning an empty group.
    TCustGroup group(qint32 id)
    {
        for (const TCustGroup& g : store.List())
            if (g.CustGroupIdNo == id)
                return g;
        qFatal("no group %d", id);
    }
};

// A group with the rates left at their defaults and no number: Insert assigns the number.
TCustGroup newGroup(const QString& name, qint32 tier = 1)
{
    TCustGroup g;
    g.CustGroupName = name;
    g.CustGroupPrepaid = 100;
    g.CustGroupDanga = tier;
    return g;
}

// A refusal's text, or empty when `work` was not refused.
QString refusalOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const TRefusal& r) {
        return r.text();
    }
    return {};
}

} // namespace

class TstGroupStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FbTestDb::prepareEngine(); }

    void inputWarnings_data();
    void inputWarnings();
    void ratesFromText_data();
    void ratesFromText();
    void listIsByNumberAndInsertTakesTheGenerator();
    void ratesAreStoredExactly_data();
    void ratesAreStoredExactly();
    void namesLongerThanTheColumnFail_data();
    void namesLongerThanTheColumnFail();
    void twoPcsChangeDifferentColumns_data();
    void twoPcsChangeDifferentColumns();
    void updateOfAGroupDeletedElsewhereIsRefused_data();
    void updateOfAGroupDeletedElsewhereIsRefused();
    void deleteLeavesGroupsInUse_data();
    void deleteLeavesGroupsInUse();
    void customerAddedAfterTheCheckKeepsItsGroup();
    void retiredGroupIsHiddenButItsTermsApply();
    void loadErrorsWarnAndGiveNothing();
};

// The name is checked before the tier, so an empty name with tier 4 reports only the name. A tab
// counts as a blank name. " VIP " is accepted, but the tier " 1" with a blank is not.
void TstGroupStore::inputWarnings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tier");
    QTest::addColumn<QString>("warning");
    const QString name = GroupTexts::EmptyName();
    const QString tier = GroupTexts::BadTier();
    QTest::newRow("empty name") << "" << "1" << name;
    QTest::newRow("blank name") << "   " << "1" << name;
    QTest::newRow("tab") << "\t" << "2" << name;
    QTest::newRow("name before tier") << "" << "4" << name;
    QTest::newRow("tier 4") << "VIP" << "4" << tier;
    QTest::newRow("tier 0") << "VIP" << "0" << tier;
    QTest::newRow("no tier") << "VIP" << "" << tier;
    QTest::newRow("tier with blank") << "VIP" << " 1" << tier;
    QTest::newRow("tier 1") << "VIP" << "1" << "";
    QTest::newRow("tier 3") << " VIP " << "3" << "";
    QCOMPARE(GroupTexts::EmptyName(), QStringLiteral("그룹명은 반드시 입력해야합니다."));
    QCOMPARE(GroupTexts::BadTier(), QStringLiteral("단가구분은 1,2,3 중 하나를 선택해야합니다."));
}

void TstGroupStore::inputWarnings()
{
    QFETCH(QString, name);
    QFETCH(QString, tier);
    QFETCH(QString, warning);
    QCOMPARE(GroupInputWarning(name, tier), warning);
    // The store refuses what the window would not save, with the same text.
    if (tier == QLatin1String("1") || tier == QLatin1String("2") || tier == QLatin1String("3") || tier.isEmpty()) {
        Shop shop;
        TCustGroup g = newGroup(name);
        if (tier.isEmpty())
            g.CustGroupDanga.reset();
        else
            g.CustGroupDanga = tier.toInt();
        QCOMPARE(refusalOf([&] { shop.store.Insert(g); }), warning);
        // The count of 4 after acceptance, or 3 after refusal, shows that nothing was written when
        // the insert was refused.
        QCOMPARE(shop.groups(), qint64(warning.isEmpty() ? 4 : 3));
    }
}

// Accepted are plain decimals with an optional sign, a leading or trailing point and surrounding
// blanks; empty text counts as 0. Refused are exponents, "inf", grouping commas and a percent
// sign. Four hundred nines, about 10^400, lie beyond a double's range of about 1.8e308.
void TstGroupStore::ratesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("rate");
    QTest::newRow("empty is 0") << "" << true << 0.0;
    QTest::newRow("blanks are 0") << "   " << true << 0.0;
    QTest::newRow("1.5") << "1.5" << true << 1.5;
    QTest::newRow("-2") << "-2" << true << -2.0;
    QTest::newRow("150") << "150" << true << 150.0;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("leading point") << ".25" << true << 0.25;
    QTest::newRow("trailing point") << "7." << true << 7.0;
    QTest::newRow("around blanks") << " 2.5 " << true << 2.5;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("grouped") << "1,000" << false << 0.0;
    QTest::newRow("percent sign") << "3%" << false << 0.0;
    QTest::newRow("too large") << QString(400, QLatin1Char('9')) << false << 0.0;
}

void TstGroupStore::ratesFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, rate);
    if (valid) {
        QCOMPARE(RateFromText(text), rate);
        // What the edit shows reads back as the same value.
        QCOMPARE(RateFromText(RateText(rate)), rate);
        return;
    }
    const QString refused = refusalOf([&] { RateFromText(text); });
    QVERIFY(!refused.isEmpty());
    // The refusal must quote the input trimmed and cut to 20 characters; for the 400 nines that is
    // just the first 20.
    QVERIFY2(refused.contains(text.trimmed().left(20)), qPrintable(refused));
}

// With the generator at 40, the two inserts get 41 and 42. GEN_ID with step 0 reads the generator
// without moving it, giving 42. Each insert announces once; the second announcement carries the
// Groups kind and the number 42.
void TstGroupStore::listIsByNumberAndInsertTakesTheGenerator()
{
    Shop shop;
    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    const qint32 first = shop.store.Insert(newGroup(QStringLiteral("골드")));
    const qint32 second = shop.store.Insert(newGroup(QStringLiteral("실버")));
    QCOMPARE(first, 41);
    QCOMPARE(second, 42);
    QCOMPARE(ReadInt(shop.db.attachment(), QStringLiteral("SELECT GEN_ID(GEN_TB_CUSTGROUP_IDNO, 0) FROM RDB$DATABASE")), qint64(42));
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1).at(0).value<TChanges::Kind>(), TChanges::Kind::Groups);
    QCOMPARE(announced.at(1).at(1).toLongLong(), qint64(42));

    QList<qint32> ids;
    for (const TCustGroup& g : shop.store.List())
        ids << g.CustGroupIdNo;
    // The groups were seeded as 3, 1, 2, so the ascending order shows that List sorts by number.
    QCOMPARE(ids, (QList<qint32>{1, 2, 3, 41, 42}));
    const TCustGroup vip = shop.group(2);
    QCOMPARE(vip.CustGroupName, QStringLiteral("VIP"));
    QCOMPARE(vip.CustGroupCash, 3.0);
    QCOMPARE(vip.CustGroupCredit, 2.0);
    QCOMPARE(vip.CustGroupEtc, 1.0);
    QCOMPARE(vip.CustGroupDc, 10.0);
    QCOMPARE(vip.CustGroupPrepaid, 100.0);
    QCOMPARE(vip.CustGroupDanga, std::optional<qint32>(2));
    QCOMPARE(shop.group(3).CustGroupYn, true);
}

// Each row puts one rate into a different column, so all five columns are covered.
void TstGroupStore::ratesAreStoredExactly_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("cash 1.5") << "CUSTGROUPCASH" << "1.5" << 1.5;
    QTest::newRow("discount -2") << "CUSTGROUPDC" << "-2" << -2.0;
    QTest::newRow("prepaid 150") << "CUSTGROUPPREPAID" << "150" << 150.0;
    QTest::newRow("card 0.1") << "CUSTGROUPCREDIT" << "0.1" << 0.1;
    QTest::newRow("other empty") << "CUSTGROUPETC" << "" << 0.0;
}

void TstGroupStore::ratesAreStoredExactly()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    Shop shop;
    TCustGroup g = newGroup(QStringLiteral("정밀"));
    const double rate = RateFromText(typed);
    // Any column name not listed falls through to the prepaid rate.
    double* field = column == QLatin1String("CUSTGROUPCASH")      ? &g.CustGroupCash
                    : column == QLatin1String("CUSTGROUPCREDIT")  ? &g.CustGroupCredit
                    : column == QLatin1String("CUSTGROUPETC")     ? &g.CustGroupEtc
                    : column == QLatin1String("CUSTGROUPDC")      ? &g.CustGroupDc
                                                                  : &g.CustGroupPrepaid;
    *field = rate;
    const qint32 id = shop.store.Insert(g);
    // The raw column value is read directly, so the stored value is checked apart from the store's
    // own mapping. 0.1 must come back equal to the double 0.1.
    const QVariant raw = ReadValue(shop.db.attachment(),
                                   QStringLiteral("SELECT %1 FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :ID").arg(column),
                                   {{QStringLiteral("ID"), id}});
    QVERIFY(raw.isValid());
    QCOMPARE(raw.toDouble(), stored);
    g.CustGroupIdNo = id;
    // The whole group, with its new number filled in, must read back unchanged through List.
    QCOMPARE(shop.group(id), g);
}

// The limit is 50 characters, whatever their width: 50 Hangul fit, while 51 of either Hangul or
// Latin letters fail.
void TstGroupStore::namesLongerThanTheColumnFail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::newRow("50 Hangul") << QString(50, QChar(0xAC00)) << true;
    QTest::newRow("51 Hangul") << QString(51, QChar(0xAC00)) << false;
    QTest::newRow("51 Latin") << QString(51, QLatin1Char('A')) << false;
}

void TstGroupStore::namesLongerThanTheColumnFail()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    Shop shop;
    bool failed = false;
    try {
        // Too long a name fails as a database error rather than a refusal, and the count stays at
        // 3.
        shop.store.Insert(newGroup(name));
    } catch (const fb::Error&) {
        failed = true;
    }
    QCOMPARE(failed, !stored);
    QCOMPARE(shop.groups(), qint64(stored ? 4 : 3));
    // The same for a change of an existing group: the stored name stays.
    const TCustGroup vip = shop.group(2);
    TCustGroup renamed = vip;
    renamed.CustGroupName = name;
    failed = false;
    try {
        // A rename past the limit fails the same way and leaves "VIP" stored.
        shop.store.Update(vip, renamed);
    } catch (const fb::Error&) {
        failed = true;
    }
    QCOMPARE(failed, !stored);
    QCOMPARE(shop.group(2).CustGroupName, stored ? name : QStringLiteral("VIP"));
}

void TstGroupStore::twoPcsChangeDifferentColumns_data()
{
    using Change = std::function<void(TCustGroup&)>;
    QTest::addColumn<Change>("first");
    QTest::addColumn<Change>("second");
    QTest::newRow("name, then discount")
        << Change([](TCustGroup& g) { g.CustGroupName = QStringLiteral("VVIP"); })
        << Change([](TCustGroup& g) { g.CustGroupDc = 15; });
    QTest::newRow("discount, then name")
        << Change([](TCustGroup& g) { g.CustGroupDc = 15; })
        << Change([](TCustGroup& g) { g.CustGroupName = QStringLiteral("VVIP"); });
    QTest::newRow("tier and retired, then rates") << Change([](TCustGroup& g) {
        g.CustGroupDanga = 3;
        g.CustGroupYn = true;
    }) << Change([](TCustGroup& g) {
        g.CustGroupCash = 4.5;
        g.CustGroupCredit = 0;
        g.CustGroupEtc = 7;
        g.CustGroupPrepaid = 120;
    });
}

// The second update is based on a stale read, yet the result must carry both edits. Each Update
// may therefore write only the columns its own edit changed, and must not overwrite the other PC's
// work with the stale values.
void TstGroupStore::twoPcsChangeDifferentColumns()
{
    QFETCH(std::function<void(TCustGroup&)>, first);
    QFETCH(std::function<void(TCustGroup&)>, second);
    Shop shop;
    // A second attachment stands for the other PC.
    auto otherPc = shop.db.attachAgain();
    TGroupStore other(*otherPc);
    // Both PCs read the group before either saves.
    const TCustGroup readHere = shop.group(2);
    TCustGroup readThere;
    for (const TCustGroup& g : other.List())
        if (g.CustGroupIdNo == 2)
            readThere = g;
    QCOMPARE(readThere, readHere);

    TCustGroup here = readHere;
    first(here);
    shop.store.Update(readHere, here);
    TCustGroup there = readThere;
    second(there);
    other.Update(readThere, there);

    TCustGroup expected = readHere;
    first(expected);
    second(expected);
    QCOMPARE(shop.group(2), expected);
}

void TstGroupStore::updateOfAGroupDeletedElsewhereIsRefused_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("with a change") << true;
    QTest::newRow("without a change") << false;
}

// An update of a group already deleted elsewhere is refused even when nothing was changed. It must
// not bring the group back or announce anything.
void TstGroupStore::updateOfAGroupDeletedElsewhereIsRefused()
{
    QFETCH(bool, changed);
    Shop shop;
    const TCustGroup plain = shop.group(1);
    auto otherPc = shop.db.attachAgain();
    QCOMPARE(TGroupStore(*otherPc).Delete(1), TGroupDeleteResult::Deleted);
    TCustGroup edited = plain;
    if (changed)
        edited.CustGroupDc = 5;
    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    QCOMPARE(refusalOf([&] { shop.store.Update(plain, edited); }), GroupTexts::DeletedElsewhere());
    QVERIFY(!shop.has(1));
    QCOMPARE(announced.count(), 0);
}

// Group 7 is added in each row, together with that row's script. A dormant member still puts the
// group in use. When the script deletes the group first, InUse answers false and Delete reports
// Gone.
void TstGroupStore::deleteLeavesGroupsInUse_data()
{
    QTest::addColumn<QString>("customers");   // who belongs to group 7 besides the shop's own
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<int>("result");
    QTest::newRow("nobody, while other groups are used") << "" << false << int(TGroupDeleteResult::Deleted);
    QTest::newRow("one customer") << "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, GROUPIDNO) VALUES (7, '박', 7);"
                                  << true << int(TGroupDeleteResult::InUse);
    QTest::newRow("one dormant customer only")
        << "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, GROUPIDNO, DORMANCY) VALUES (7, '박', 7, 1);" << true
        << int(TGroupDeleteResult::InUse);
    QTest::newRow("already deleted elsewhere") << "DELETE FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = 7;" << false
                                               << int(TGroupDeleteResult::Gone);
}

void TstGroupStore::deleteLeavesGroupsInUse()
{
    QFETCH(QString, customers);
    QFETCH(bool, inUse);
    QFETCH(int, result);
    Shop shop;
    shop.db.runScript(QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPDANGA) "
                                     "VALUES (7, '삭제용', 1);")
                      + customers);
    QCOMPARE(shop.store.InUse(7), inUse);
    QSignalSpy announced(&TChanges::instance(), &TChanges::changed);
    // The group remains only when it is in use. Only an actual delete announces, once; Gone and
    // InUse announce nothing.
    QCOMPARE(int(shop.store.Delete(7)), result);
    QCOMPARE(shop.has(7), result == int(TGroupDeleteResult::InUse));
    QCOMPARE(announced.count(), result == int(TGroupDeleteResult::Deleted) ? 1 : 0);
    // The other groups are untouched.
    QCOMPARE(shop.groups(), qint64(3 + (shop.has(7) ? 1 : 0)));
}

// Customer 1 belongs to group 2, so group 1 starts unused. The other PC's committed move of
// customer 1 must be seen by Delete itself, which answers InUse despite the earlier check.
void TstGroupStore::customerAddedAfterTheCheckKeepsItsGroup()
{
    Shop shop;
    QVERIFY(!shop.store.InUse(1));
    // Between the check and the delete another PC puts a customer into the group.
    auto otherPc = shop.db.attachAgain();
    fb::inTransaction(*otherPc, fb::WorkOptions::readCommitted(), [](fb::Transaction& tr) {
        fb::executeImmediate(tr, QStringLiteral("UPDATE TB_CUSTOMER SET GROUPIDNO = 1 WHERE CUSTOMERIDNO = 1"));
    });
    QCOMPARE(shop.store.Delete(1), TGroupDeleteResult::InUse);
    QVERIFY(shop.has(1));
    TCustInfo info;
    // Customer 1's terms now come from group 1, whose prepaid rate is 100.
    ReadCustTerms(shop.db.attachment(), 1, info);
    QCOMPARE(info.PrePaidRate, 100.0);
}

void TstGroupStore::retiredGroupIsHiddenButItsTermsApply()
{
    Shop shop;
    // Choices lists only the groups not retired, by number. Name is empty for a retired group, an
    // unknown number and no number alike.
    QCOMPARE(shop.store.Choices(),
             (QVector<TGroupChoice>{{1, QStringLiteral("일반")}, {2, QStringLiteral("VIP")}}));
    QCOMPARE(shop.store.Name(2), QStringLiteral("VIP"));
    QCOMPARE(shop.store.Name(3), QString());      // retired
    QCOMPARE(shop.store.Name(99), QString());     // unknown
    QCOMPARE(shop.store.Name(std::nullopt), QString());

    // The dormant customer 2 of the retired group still buys on its terms.
    TCustInfo info;
    // The terms read are those of retired group 3: tier 3, discount 20 and prepaid 110.
    ReadCustTerms(shop.db.attachment(), 3, info);
    QCOMPARE(info.DangaType, quint16(3));
    QCOMPARE(info.DcRate, 20.0);
    QCOMPARE(info.PrePaidRate, 110.0);
    QCOMPARE(TierPriceColumn(info.DangaType), QStringLiteral("GDOUTPAY3"));
    // A discount of 20 on 12345 gives 12345 × 0.8 = 9876.
    QCOMPARE(DiscountedUnitPrice(qint64(12345), info.DcRate), Money::parse(QStringLiteral("9876")));
    QCOMPARE(PaymentPoints(Money::fromWon(10000), Money::fromWon(10000), Money(), info), Money::fromWon(900));

    // Retiring a group takes it out of the lists at once; bringing it back returns it.
    TCustGroup vip = shop.group(2);
    TCustGroup retired = vip;
    retired.CustGroupYn = true;
    shop.store.Update(vip, retired);
    QCOMPARE(shop.store.Choices(), (QVector<TGroupChoice>{{1, QStringLiteral("일반")}}));
    QCOMPARE(shop.store.Name(2), QString());
    shop.store.Update(retired, vip);
    QCOMPARE(shop.store.Name(2), QStringLiteral("VIP"));
}

// The database with no tables makes each loader fail. Each shows one warning box under the groups'
// load title, with text naming TB_CUSTOMERGROUP, and returns an empty list or no name.
void TstGroupStore::loadErrorsWarnAndGiveNothing()
{
    TestEnv env;
    // The TestEnv is built before any load, so all boxes are recorded in it.
    FbTestDb empty;   // no tables: every read fails
    QVERIFY(LoadGroupChoices(empty.attachment()).isEmpty());
    QVERIFY(!LoadGroupName(empty.attachment(), 2).has_value());
    QCOMPARE(env.dialogs().shown().size(), size_t(2));
    for (const auto& box : env.dialogs().shown()) {
        QCOMPARE(box.title, QStringLiteral("그룹 가져오기 오류"));
        QCOMPARE(box.icon, MsgIcon::Warning);
        QVERIFY2(box.text.contains(QStringLiteral("TB_CUSTOMERGROUP")), qPrintable(box.text));
    }
    // Without an error nothing is shown.
    env.dialogs().clear();
    Shop shop;
    QCOMPARE(LoadGroupChoices(shop.db.attachment()).size(), 2);
    // A successful load of a retired group gives an empty name rather than no value, so no value
    // marks a failed read; two choices remain because group 3 is retired.
    QCOMPARE(LoadGroupName(shop.db.attachment(), 3), std::optional<QString>(QString()));
    QVERIFY(env.dialogs().shown().empty());
}

QTEST_GUILESS_MAIN(TstGroupStore)
#include "tst_groupstore.moc"
