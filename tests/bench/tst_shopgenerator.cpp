// The generator of test shops on a small shop: counts, the customers' running figures against their
// history, the money rules of every stored row, phone and card numbers, birthdays, determinism, and
// that the program can go on adding rows afterwards.
#include "ShopGenerator.h"

#include "app/Helpers.h"
#include "customers/CustInfo.h"
#include "customers/PhoneFormat.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/StockOfDay.h"
#include "office/Anniversary.h"
#include "sales/SalesPosting.h"
#include "sales/SalesRules.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The shop that most tests check, generated once in initTestCase. Other fields, such as lastDay,
// years and connections, keep ShopSize's defaults. Several checks write out 500 customers and 2000
// sales literally, so changing a count here breaks them.
ShopSize smallShop(quint32 seed = 7)
{
    ShopSize s;
    s.customers = 500;
    s.groups = 6;
    s.goods = 80;
    s.suppliers = 8;
    s.sales = 2000;
    s.linesPerSale = 3;
    s.purchases = 200;
    s.seed = seed;
    return s;
}

// Runs `fn` for every row of `sql` in a transaction of its own; stops at the first row that fails a check.
void eachRow(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& fn)
{
    // Read committed, so each call sees every row committed before it, including rows committed
    // through other attachments.
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, sql);
    q.execute();
    // Stops fetching once any check has failed. A QVERIFY inside fn returns only from the lambda,
    // so without this one bad row would be followed by checks on every remaining row.
    while (q.fetch() && !QTest::currentTestFailed())
        fn(q);
    q.close();
    tr.commit();
}

qint64 scalar(fb::Attachment& db, const QString& sql)
{
    // Stays -1 when the query returns no rows; if there are several rows, the last one wins.
    qint64 v = -1;
    eachRow(db, sql, [&](fb::Query& q) { v = q.field(0).toInt64(); });
    return v;
}

// Every column of every row of the shop's tables, in key order, as one digest.
QByteArray shopDigest(fb::Attachment& db)
{
    // Each table is read in primary-key order, so the digest depends only on the stored contents,
    // not on the order in which one or several writers inserted them.
    static const char* const tables[][2] = {
        {"TB_CUSTOMERGROUP", "CUSTGROUPIDNO"}, {"TB_CUSTOMER", "CUSTOMERIDNO"}, {"TB_GOODSCODE", "GDIDNO"},
        {"TB_COMPANY", "COMPANYIDNO"},         {"TB_SALES", "SALESIDNO"},       {"TB_SALES_DETAIL", "SDIDNO"},
        {"TB_BUY", "BUYIDNO"},                 {"TB_BUY_DETAIL", "BDIDNO"},     {"TB_SALESCODE", "SYMDCODE"},
        {"TB_BUYCODE", "BYMDCODE"},
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& t : tables) {
        eachRow(db, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(t[0]), QLatin1String(t[1])),
                [&](fb::Query& q) {
                    for (int f = 0; f < q.fieldCount(); ++f)
                        hash.addData((q.field(f).isNull() ? QStringLiteral("<null>") : q.field(f).toString()).toUtf8() + '\x1f');
                    hash.addData("\n");
                });
    }
    return hash.result();
}

} // namespace

class TestShopGenerator : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Generated once with seed 7 for the whole class. Tests that compare against it, such as
    // sameSeedSameShop, come before programPostsAfterwards in declaration order, because that test
    // adds a sale to it.
    std::unique_ptr<FbTestDb> shop_;
    // The counts GenerateShop returned for the class's shop.
    ShopStats stats_;
    // Progress lines reported by the generator, such as "customers 500/500", which counts() looks
    // up.
    QStringList progress_;

    fb::Attachment& db() { return shop_->attachment(); }

    // The terms each customer buys with: the group's, or tier 1 without discount and points.
    std::map<qint32, TCustInfo> customerTerms()
    {
        // Group id mapped to that group's payment rates, discount and price tier.
        std::map<qint32, TCustInfo> groups;
        eachRow(db(), QStringLiteral("SELECT CUSTGROUPIDNO, CUSTGROUPCASH, CUSTGROUPCREDIT, CUSTGROUPETC, CUSTGROUPDC, "
                                     "CUSTGROUPPREPAID, CUSTGROUPDANGA FROM TB_CUSTOMERGROUP"),
                [&](fb::Query& q) {
                    TCustInfo t;
                    t.CashRate = q.field(1).toDouble();
                    t.CreditcardRate = q.field(2).toDouble();
                    t.EtcRate = q.field(3).toDouble();
                    t.DcRate = q.field(4).toDouble();
                    t.PrePaidRate = q.field(5).toDouble();
                    t.DangaType = quint16(q.field(6).toInt());
                    groups[q.field(0).toInt()] = t;
                });
        std::map<qint32, TCustInfo> out;
        out[0] = TCustInfo();   // walk-in
        eachRow(db(), QStringLiteral("SELECT CUSTOMERIDNO, GROUPIDNO FROM TB_CUSTOMER"), [&](fb::Query& q) {
            TCustInfo t;
            // A customer with no group, or with a group id missing from the table, keeps the
            // default terms.
            if (!q.field(1).isNull() && groups.count(q.field(1).toInt()))
                t = groups[q.field(1).toInt()];
            out[q.field(0).toInt()] = t;
        });
        return out;
    }

private slots:
    void initTestCase()
    {
        // The environment is created before the database and removed after it.
        env_ = std::make_unique<TestEnv>();
        shop_ = std::make_unique<FbTestDb>(SchemaScript());
        // Generates once for all tests and keeps every progress line.
        stats_ = GenerateShop(db(), smallShop(), [this](const QString& line) { progress_ << line; });
    }
    void cleanupTestCase()
    {
        // The database is closed before the environment it lives in is removed.
        shop_.reset();
        env_.reset();
    }

    void counts()
    {
        const ShopSize size = smallShop();
        QCOMPARE(stats_.customers, size.customers);
        // Casts put both sides of QCOMPARE on one type.
        QCOMPARE(stats_.groups, qint64(size.groups));
        QCOMPARE(stats_.goods, size.goods);
        QCOMPARE(stats_.suppliers, qint64(size.suppliers));
        QCOMPARE(stats_.sales, size.sales);
        QCOMPARE(stats_.purchases, size.purchases);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER")), size.customers);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMERGROUP")), qint64(size.groups));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE")), size.goods);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_COMPANY")), qint64(size.suppliers));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES")), size.sales);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES_DETAIL")), stats_.saleLines);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_BUY")), size.purchases);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_BUY_DETAIL")), stats_.purchaseLines);
        // About linesPerSale lines per sale with lines.
        const qint64 withLines = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SITEMS > 0"));
        QVERIFY(withLines > 0);
        // The mean counts only sales that have lines. For example, 4500 lines over 1500 such sales
        // gives 3.0, inside the 2.5 to 3.5 window.
        const double average = double(stats_.saleLines) / double(withLines);
        QVERIFY2(average > 2.5 && average < 3.5, qPrintable(QString::number(average)));
        QVERIFY(stats_.seconds > 0);

        // Every kind of history row is there.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '판매' AND SITEMS > 0")) > 0);
        // A sale header with no items.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '판매' AND SITEMS = 0")) > 0);
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '입금'")) > 0);
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '선불'")) > 0);
        // Walk-in buyers are stored as customer 0.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SCUSTIDNO = 0")) > 0);
        // Sales paid partly with points, partly left unpaid, and wholly with points.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '판매' AND SMIPAY > 0")) > 0);
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '판매' AND SUSEPOINT > 0 "
                                            "AND SUSEPOINT < SSALEPAY")) > 0);
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SGJONG = '판매' AND SUSEPOINT = SSALEPAY "
                                            "AND SSALEPAY > 0")) > 0);
        // Walk-in buyers only make sales, never payments or prepaid entries.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SCUSTIDNO = 0 AND SGJONG <> '판매'")), 0);
        // Purchases with no lines that only pay the supplier.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_BUY WHERE BITEMS = 0 AND BUYPAY = 0 AND BOUTPAY > 0")) > 0);

        // The header's item counts match their lines, and lines belong to their sale's customer.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES S WHERE S.SITEMS <> "
                                             "(SELECT COUNT(*) FROM TB_SALES_DETAIL D WHERE D.SDCODE = S.SALECODE)")),
                 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES_DETAIL D JOIN TB_SALES S ON S.SALECODE = D.SDCODE "
                                             "WHERE D.SDCUSTIDNO <> S.SCUSTIDNO")),
                 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_BUY B WHERE B.BITEMS <> "
                                             "(SELECT COUNT(*) FROM TB_BUY_DETAIL D WHERE D.BDCODE = B.BCODE)")),
                 0);
        // COALESCE lets a purchase with no lines compare against 0.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_BUY B WHERE B.BUYPAY <> COALESCE("
                                             "(SELECT SUM(D.BDBUYPAY) FROM TB_BUY_DETAIL D WHERE D.BDCODE = B.BCODE), 0)")),
                 0);

        QVERIFY(progress_.contains(QStringLiteral("customers 500/500")));
        QVERIFY(progress_.contains(QStringLiteral("sales 2000/2000")));
    }

    // The posting's rules: TOTAMOUNT, MISUPAY and BONUSPOINT are the sums of SSALEPAY, SMIPAY and
    // SBONUSPOINT - SUSEPOINT; ORDCNT counts the sales ("판매", quick ones too); LASTORDER is the day
    // of the last entry of any kind, or the registration day.
    void runningFigures()
    {
        int checked = 0, withHistory = 0;
        // The LEFT JOIN keeps customers without history. Their recomputed sums come out as 0
        // through COALESCE, and field 11 is NULL.
        eachRow(db(),
                QStringLiteral("SELECT C.CUSTOMERIDNO, C.TOTAMOUNT, C.MISUPAY, C.BONUSPOINT, C.ORDCNT, C.LASTORDER, C.REGDATE, "
                               "COALESCE(SUM(S.SSALEPAY), 0), COALESCE(SUM(S.SMIPAY), 0), "
                               "COALESCE(SUM(S.SBONUSPOINT - S.SUSEPOINT), 0), "
                               "COUNT(CASE WHEN S.SGJONG = '판매' THEN 1 END), MAX(CAST(S.SDATETIME AS DATE)), "
                               "MIN(S.SDATETIME) "
                               "FROM TB_CUSTOMER C LEFT JOIN TB_SALES S ON S.SCUSTIDNO = C.CUSTOMERIDNO "
                               "GROUP BY C.CUSTOMERIDNO, C.TOTAMOUNT, C.MISUPAY, C.BONUSPOINT, C.ORDCNT, C.LASTORDER, "
                               "C.REGDATE"),
                [&](fb::Query& q) {
                    const QString who = QStringLiteral("customer %1").arg(q.field(0).toInt());
                    // Fields 1 to 5 are the stored figures; fields 7 to 10 are the same figures
                    // recomputed from the history.
                    QVERIFY2(q.field(1).toMoney() == q.field(7).toMoney(), qPrintable(who));
                    QVERIFY2(q.field(2).toMoney() == q.field(8).toMoney(), qPrintable(who));
                    QVERIFY2(q.field(3).toMoney() == q.field(9).toMoney(), qPrintable(who));
                    QVERIFY2(q.field(4).toInt() == q.field(10).toInt(), qPrintable(who));
                    // Nobody pays more than owed or spends points not held.
                    QVERIFY2(q.field(2).toMoney() >= Money(), qPrintable(who));
                    QVERIFY2(q.field(3).toMoney() >= Money(), qPrintable(who));
                    const QDateTime regdate = q.field(6).toDateTime();
                    if (q.field(11).isNull()) {
                        // Without history, LASTORDER is midnight of the registration day.
                        QVERIFY2(q.field(5).toDateTime() == QDateTime(regdate.date(), QTime(0, 0)), qPrintable(who));
                    } else {
                        ++withHistory;
                        QVERIFY2(q.field(5).toDateTime() == QDateTime(q.field(11).toDate(), QTime(0, 0)), qPrintable(who));
                        // No entry predates its customer's registration.
                        QVERIFY2(regdate.date() <= q.field(12).toDateTime().date(), qPrintable(who));
                    }
                    ++checked;
                });
        // GROUP BY gives one row per customer, so all 500 are checked exactly once.
        QCOMPARE(checked, 500);
        QVERIFY(withHistory > 100);
        // Some customers owe money and hold points: the figures are not all zero.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER WHERE MISUPAY > 0")) > 0);
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER WHERE BONUSPOINT > 0")) > 0);
    }

    // Every history row as the entry windows store it: whole won, parts that add up, points by the
    // customer's group rates, lines priced at the group's tier with its discount.
    void historyRowsFollowTheMoneyRules()
    {
        const auto terms = customerTerms();
        std::map<qint32, std::array<Money, 3>> prices;
        // Tier prices 1 to 3 by goods id. Also checks that tiers never rise from 1 to 3 and that
        // tier 1 sells above cost.
        eachRow(db(), QStringLiteral("SELECT GDIDNO, GDOUTPAY1, GDOUTPAY2, GDOUTPAY3, GDINPAY FROM TB_GOODSCODE"), [&](fb::Query& q) {
            prices[q.field(0).toInt()] = {q.field(1).toMoney(), q.field(2).toMoney(), q.field(3).toMoney()};
            QVERIFY(q.field(4).toMoney() > Money());
            QVERIFY(q.field(1).toMoney() >= q.field(2).toMoney() && q.field(2).toMoney() >= q.field(3).toMoney());
            QVERIFY(q.field(1).toMoney() > q.field(4).toMoney());
        });

        // Lines: the unit price is the discounted tier price; the stored values are whole won.
        std::map<QString, QVector<TSaleLine>> lines;
        eachRow(db(),
                QStringLiteral("SELECT D.SDCODE, D.SDGDCODE, D.SDANGA, D.SDQTY, D.SDSALEPAY, S.SCUSTIDNO FROM TB_SALES_DETAIL D "
                               "JOIN TB_SALES S ON S.SALECODE = D.SDCODE ORDER BY D.SDCODE, D.SDINDX"),
                [&](fb::Query& q) {
                    const TCustInfo& t = terms.at(q.field(5).toInt());
                    // DangaType 2 or 3 selects that tier and anything else selects tier 1; for
                    // example, DangaType 0 prices at GDOUTPAY1.
                    const int tier = t.DangaType == 2 || t.DangaType == 3 ? t.DangaType : 1;
                    TSaleLine l;
                    l.gCode = q.field(1).toInt();
                    QVERIFY(prices.count(l.gCode));
                    // tier - 1 indexes the three-price array.
                    l.Danga = DiscountedUnitPrice(prices[l.gCode][size_t(tier - 1)], t.DcRate);
                    l.Qty = q.field(3).toInt();
                    QVERIFY(l.Qty >= 1);
                    // The stored unit price is the discounted price rounded to whole won. The line
                    // total is compared with l.SUMPAY() rounded, where l keeps the unrounded unit
                    // price.
                    QCOMPARE(q.field(2).toMoney(), l.Danga.roundToWon());
                    QCOMPARE(q.field(4).toMoney(), l.SUMPAY().roundToWon());
                    // Lines are gathered per sale code in SDINDX order for SaleTotal below.
                    lines[q.field(0).toString()] << l;
                });

        int rows = 0;
        eachRow(db(),
                QStringLiteral("SELECT SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SYOIL, SSALEPAY, SCASHPAY, SCARDPAY, SETCPAY, "
                               "SUSEPOINT, SMIPAY, SBONUSPOINT, SITEMS FROM TB_SALES"),
                [&](fb::Query& q) {
                    const QString code = q.field(0).toString();
                    const TCustInfo& t = terms.at(q.field(1).toInt());
                    const QString kind = q.field(2).toString();
                    const QDateTime when = q.field(3).toDateTime();
                    const Money sale = q.field(5).toMoney(), cash = q.field(6).toMoney(), card = q.field(7).toMoney(),
                                etc = q.field(8).toMoney(), use = q.field(9).toMoney(), mi = q.field(10).toMoney(),
                                bonus = q.field(11).toMoney();
                    for (const Money& m : {sale, cash, card, etc, use, mi, bonus})
                        QVERIFY2(m == m.roundToWon(), qPrintable(code));
                    // Sale code: the entry date as yyyyMMdd followed by six more characters, 14 in
                    // all.
                    QCOMPARE(code.left(8), when.date().toString(QStringLiteral("yyyyMMdd")));
                    QCOMPARE(code.size(), 14);
                    QCOMPARE(q.field(4).toString(), WeekdayName(when.date()));
                    if (kind == QStringLiteral("판매")) {
                        // A sale's payment parts add up to its total, and its points are worked
                        // out from cash, card and etc only.
                        QCOMPARE(cash + card + etc + use + mi, sale);
                        QCOMPARE(bonus, PaymentPoints(cash, card, etc, t).roundToWon());
                        // A sale with items must equal its lines' total; a sale without items must
                        // have no lines.
                        if (q.field(12).toInt() > 0)
                            QCOMPARE(sale, SaleTotal(lines[code]));
                        else
                            QVERIFY(!lines.count(code));
                    } else if (kind == QStringLiteral("입금")) {
                        QCOMPARE(sale, Money());
                        // A payment has no sale amount and lowers the debt: MISUPAY is the
                        // negative of everything paid, so 10000 in cash gives -10000.
                        QCOMPARE(mi, Money() - (cash + card + etc + use));
                        QVERIFY(mi < Money());
                        QCOMPARE(bonus, PaymentPoints(cash, card, etc, t).roundToWon());
                    } else {
                        // Any other kind must be a prepaid entry, which holds only payments and
                        // its own points.
                        QCOMPARE(kind, QStringLiteral("선불"));
                        QCOMPARE(sale, Money());
                        QCOMPARE(use, Money());
                        QCOMPARE(mi, Money());
                        QCOMPARE(bonus, PrepaidPoints(cash, card, etc, t).roundToWon());
                    }
                    ++rows;
                });
        QCOMPARE(rows, 2000);
        // The history lies within the years before the last day.
        const ShopSize size = smallShop();
        // Every entry lies from the day after lastDay minus years up to lastDay itself.
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SDATETIME < '%1' OR SDATETIME >= '%2'")
                                 .arg(size.lastDay.addYears(-size.years).addDays(1).toString(Qt::ISODate),
                                      size.lastDay.addDays(1).toString(Qt::ISODate)))
                == 0);
    }

    void phonesCardsAndNames()
    {
        const QRegularExpression mobile(QStringLiteral("^010-[2-9][0-9]{3}-[0-9]{4}$"));
        const QRegularExpression card(QStringLiteral("^[1-8][0-9]{6}$"));
        const QRegularExpression name(QStringLiteral("^[가-힣]{2,4}$"));
        QSet<QString> mobiles, cards;
        int homePhones = 0, lunar = 0, solar = 0, married = 0, lunarMarried = 0;
        const int year = smallShop().lastDay.year();
        eachRow(db(),
                QStringLiteral("SELECT CUSTOMERIDNO, HP, CARDNO, CUSTNAME, HOMETEL, OFFICETEL, BIRTHDAY, BSL, YBIRTHDAY, "
                               "MARRYDAY, MSL, YMARRYDAY, NAI, FM FROM TB_CUSTOMER"),
                [&](fb::Query& q) {
                    const qint64 id = q.field(0).toInt64();
                    const QString hp = q.field(1).toString();
                    QVERIFY2(mobile.match(hp).hasMatch(), qPrintable(hp));
                    // Each stored value must equal what the Generated functions give for the same
                    // id, so values depend only on the key.
                    QCOMPARE(hp, GeneratedMobile(id));
                    // Already in the program's display format, so formatting changes nothing.
                    QCOMPARE(FormatPhoneText(hp), hp);
                    mobiles << hp;
                    const QString c = q.field(2).toString();
                    QVERIFY2(card.match(c).hasMatch(), qPrintable(c));
                    QCOMPARE(c, GeneratedCardNo(id));
                    cards << c;
                    QVERIFY2(name.match(q.field(3).toString()).hasMatch(), qPrintable(q.field(3).toString()));
                    QCOMPARE(q.field(3).toString(), GeneratedName(id));
                    for (int f : {4, 5}) {
                        const QString tel = q.field(f).toString();
                        if (tel.isEmpty())
                            continue;
                        QCOMPARE(FormatPhoneText(tel), tel);
                        // Two hyphens separate the three groups of digits.
                        QVERIFY2(tel.count(u'-') == 2, qPrintable(tel));
                        ++homePhones;
                    }
                    // Birthdays and anniversaries with their reckoning and this year's dates.
                    const QDate birthday = q.field(6).toDate();
                    QVERIFY(birthday.isValid());
                    const QString bsl = q.field(7).toString();
                    QVERIFY(bsl == QStringLiteral("양") || bsl == QStringLiteral("음"));
                    (bsl == QStringLiteral("음") ? lunar : solar)++;
                    // YBIRTHDAY is the birthday's date in lastDay's year under its reckoning.
                    QCOMPARE(q.field(8).toDate(), ThisYearsDate(birthday, ReckoningOf(bsl), year));
                    // NAI is the age on lastDay.
                    QCOMPARE(q.field(12).toInt(), AgeOn(birthday, smallShop().lastDay));
                    if (!q.field(9).isNull()) {
                        ++married;
                        const QString msl = q.field(10).toString();
                        QVERIFY(msl == QStringLiteral("양") || msl == QStringLiteral("음"));
                        lunarMarried += msl == QStringLiteral("음");
                        QCOMPARE(q.field(11).toDate(), ThisYearsDate(q.field(9).toDate(), ReckoningOf(msl), year));
                    } else {
                        // Without a wedding day there is no this-year date either.
                        QVERIFY(q.field(11).isNull());
                    }
                    QVERIFY(q.field(13).toString() == QStringLiteral("남") || q.field(13).toString() == QStringLiteral("여"));
                });
        // Each of the 500 customers has a distinct mobile and a distinct card.
        QCOMPARE(mobiles.size(), 500);
        QCOMPARE(cards.size(), 500);
        QVERIFY(homePhones > 100);
        QVERIFY(lunar > 0 && solar > 0);
        QVERIFY(married > 0 && lunarMarried > 0);

        // Names are not all the same few.
        QSet<QString> names;
        for (qint64 i = 1; i <= 500; ++i)
            names << GeneratedName(i);
        // More than 300 distinct names among 500 ids.
        QVERIFY(names.size() > 300);
    }

    // Unique over far more rows than the test shop has: the card numbers over their whole range.
    void generatedNumbersUnique()
    {
        // Indexed by the card number itself; 9000000 slots cover up to 8999999.
        std::vector<bool> seen(9000000, false);
        // 8000000 distinct numbers within 1000000 to 8999999 fill that range exactly once. This is
        // why refusedSizesWriteNothing expects 8000001 customers to be refused.
        for (qint64 i = 1; i <= 8000000; ++i) {
            const int n = GeneratedCardNo(i).toInt();
            QVERIFY(n >= 1000000 && n <= 8999999);
            QVERIFY2(!seen[size_t(n)], qPrintable(QString::number(i)));
            seen[size_t(n)] = true;
        }
        QSet<QString> mobiles;
        // A million mobiles, which must all differ.
        for (qint64 i = 1; i <= 1000000; ++i)
            mobiles << GeneratedMobile(i);
        QCOMPARE(mobiles.size(), 1000000);
    }

    void goodsAndSuppliers()
    {
        QSet<QString> barcodes;
        eachRow(db(), QStringLiteral("SELECT GDIDNO, GDBARCODE, AUTOBARCODE, GOODSNAME, GDSPEC FROM TB_GOODSCODE"), [&](fb::Query& q) {
            const QString barcode = q.field(1).toString();
            QCOMPARE(barcode.size(), 13);
            // The 13th digit is the check digit of the first 12.
            QCOMPARE(AppendCheckDigit(barcode.left(12)), barcode);
            if (q.field(2).toBool())
                QCOMPARE(barcode, AppendCheckDigit(QStringLiteral("880%1").arg(q.field(0).toInt(), 9, 10, QLatin1Char('0'))));
            QVERIFY(!q.field(3).toString().isEmpty());
            QVERIFY(!q.field(4).toString().isEmpty());
            barcodes << barcode;
        });
        // 80 goods with no barcode repeated.
        QCOMPARE(barcodes.size(), 80);
        eachRow(db(), QStringLiteral("SELECT SANO, SANGHO, TEL FROM TB_COMPANY"), [&](fb::Query& q) {
            QVERIFY2(IsValidBizNo(q.field(0).toString()), qPrintable(q.field(0).toString()));
            QVERIFY(!q.field(1).toString().isEmpty());
            QCOMPARE(FormatPhoneText(q.field(2).toString()), q.field(2).toString());
        });
    }

    // Several writers at once (indexes off, built again) make the very same shop as one transaction.
    void severalWritersSameShop_data()
    {
        QTest::addColumn<int>("connections");
        QTest::newRow("2") << 2;
        QTest::newRow("5") << 5;
    }
    void severalWritersSameShop()
    {
        QFETCH(int, connections);
        // A fresh database for each row; the class's shop serves as the reference for comparison.
        FbTestDb shop(SchemaScript());
        ShopSize size = smallShop();
        size.connections = connections;
        QStringList lines;
        const ShopStats stats = GenerateShop(shop.attachment(), size, [&](const QString& line) { lines << line; });
        QCOMPARE(stats.saleLines, stats_.saleLines);
        QCOMPARE(stats.purchaseLines, stats_.purchaseLines);
        // The same rows in every table, compared as text through the digest, whatever the number
        // of writers.
        QCOMPARE(shopDigest(shop.attachment()), shopDigest(db()));
        QVERIFY(lines.contains(QStringLiteral("customers 500/500")));
        QVERIFY(lines.contains(QStringLiteral("sales 2000/2000")));
        // Every index and trigger is on again, and the others' attachments are gone.
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1")), 0);
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1")), 0);
        // The stock sums hold the sales and purchases although headers and lines went in apart.
        const qint64 dayNo = scalar(shop.attachment(), QStringLiteral("SELECT CAST(MAX(SDATETIME) AS DATE) - DATE '2000-01-01' FROM TB_SALES"));
        const QDate day = QDate(2000, 1, 1).addDays(dayNo);
        // One stock row per goods item.
        const QVector<TStockRow> rows = TStockOfDay(shop.attachment()).Rows(day);
        QCOMPARE(rows.size(), qsizetype(scalar(shop.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE"))));
        qint64 sum = 0;
        for (const TStockRow& r : rows)
            sum += r.JQTY.value_or(0);
        // Stock at the end of that day: initial quantities plus everything bought, minus
        // everything sold, up to and including that day.
        QCOMPARE(sum, scalar(shop.attachment(), QStringLiteral(
                          "SELECT (SELECT SUM(GDINITQTY) FROM TB_GOODSCODE) "
                          "+ (SELECT COALESCE(SUM(BDQTY), 0) FROM TB_BUY JOIN TB_BUY_DETAIL ON BDCODE = BCODE "
                          "   JOIN TB_GOODSCODE ON GDIDNO = BDGDCODE WHERE BDATE < DATEADD(1 DAY TO CAST('%1' AS DATE))) "
                          "- (SELECT COALESCE(SUM(SDQTY), 0) FROM TB_SALES JOIN TB_SALES_DETAIL ON SDCODE = SALECODE "
                          "   JOIN TB_GOODSCODE ON GDIDNO = SDGDCODE WHERE SDATETIME < DATEADD(1 DAY TO CAST('%1' AS DATE))) "
                          "FROM RDB$DATABASE").arg(day.toString(Qt::ISODate))));
        // Only the test's own attachment remains.
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0")), 1);
        // The indexes work: a lookup by mobile number finds its customer.
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT CUSTOMERIDNO FROM TB_CUSTOMER WHERE HP = '%1'").arg(GeneratedMobile(321))),
                 321);
    }

    void sameSeedSameShop()
    {
        FbTestDb again(SchemaScript());
        // The same seed 7 must give the digest of the class's shop; this runs before
        // programPostsAfterwards adds its sale.
        GenerateShop(again.attachment(), smallShop());
        const QByteArray first = shopDigest(db());
        QCOMPARE(shopDigest(again.attachment()), first);

        FbTestDb other(SchemaScript());
        // Seed 8 must give a different shop.
        GenerateShop(other.attachment(), smallShop(8));
        QVERIFY(shopDigest(other.attachment()) != first);
        // The per-row values do not depend on the seed.
        QCOMPARE(scalar(other.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER WHERE HP = '%1' AND CUSTOMERIDNO = 17")
                                                .arg(GeneratedMobile(17))),
                 1);
    }

    // The program goes on: generators and the day counters of the codes are past what is used.
    void generatorsPastTheKeys_data()
    {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("customers") << "GEN_TB_CUSTOMER_IDNO" << "TB_CUSTOMER" << "CUSTOMERIDNO";
        QTest::newRow("groups") << "GEN_TB_CUSTGROUP_IDNO" << "TB_CUSTOMERGROUP" << "CUSTGROUPIDNO";
        QTest::newRow("goods") << "GEN_TB_GOODSCODE_IDNO" << "TB_GOODSCODE" << "GDIDNO";
        QTest::newRow("suppliers") << "GEN_TB_COMPANY_IDNO" << "TB_COMPANY" << "COMPANYIDNO";
        QTest::newRow("sales") << "GEN_TB_SALES_IDNO" << "TB_SALES" << "SALESIDNO";
        QTest::newRow("sales lines") << "GEN_TB_SALES_DETAIL_IDNO" << "TB_SALES_DETAIL" << "SDIDNO";
        QTest::newRow("purchases") << "GEN_TB_BUY_IDNO" << "TB_BUY" << "BUYIDNO";
        QTest::newRow("purchase lines") << "GEN_TB_BUY_DETAIL_IDNO" << "TB_BUY_DETAIL" << "BDIDNO";
    }
    void generatorsPastTheKeys()
    {
        QFETCH(QString, generator);
        QFETCH(QString, table);
        QFETCH(QString, key);
        // The highest key in use.
        const qint64 max = scalar(db(), QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
        QVERIFY(max > 0);
        // GEN_ID with step 0 reads the generator without advancing it. It must equal the highest
        // key, so the next value is a new key.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator)), max);
        // A count equal to the maximum means the keys run from 1 with no gaps.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), max);
    }

    void codeCountersPastTheCodes_data()
    {
        QTest::addColumn<QString>("counters");
        QTest::addColumn<QString>("sql");
        QTest::newRow("sales") << "SELECT SYMDCODE, SQTY FROM TB_SALESCODE"
                               << "SELECT SALECODE FROM TB_SALES";
        QTest::newRow("purchases") << "SELECT BYMDCODE, BQTY FROM TB_BUYCODE"
                                   << "SELECT BCODE FROM TB_BUY";
    }
    void codeCountersPastTheCodes()
    {
        QFETCH(QString, counters);
        QFETCH(QString, sql);
        std::map<QString, int> highest;   // day text → highest counter used
        eachRow(db(), sql, [&](fb::Query& q) {
            const QString code = q.field(0).toString();
            // The day text is the first 8 characters of the code; the counter is the rest.
            int& h = highest[code.left(8)];
            h = std::max(h, code.mid(8).toInt());
        });
        std::map<QString, int> stored;
        // Counters are keyed by date and turned into the same yyyyMMdd text.
        eachRow(db(), counters, [&](fb::Query& q) { stored[q.field(0).toDate().toString(QStringLiteral("yyyyMMdd"))] = q.field(1).toInt(); });
        QVERIFY(!highest.empty());
        // The same days with the same counters: every day that has codes has a counter, and no
        // counter lags behind its codes.
        QVERIFY(stored == highest);
    }

    // A sale posted by the program after the generator: new keys, the next code of a generated day,
    // and the figures still equal the history.
    void programPostsAfterwards()
    {
        const QDate day = smallShop().lastDay;
        // lastDay's counter, the number of codes already used that day.
        const int used = int(scalar(db(), QStringLiteral("SELECT SQTY FROM TB_SALESCODE WHERE SYMDCODE = '%1'")
                                              .arg(day.toString(Qt::ISODate))));
        QVERIFY(used > 0);
        // Gives the posting the next code of that day in six digits; for example, used 12 gives
        // the date followed by 000013.
        TSalesPosting posting(db(), [&](const QDate& d) {
            return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(used + 1, 6, 10, QLatin1Char('0'));
        });
        TCustInfo cust;
        cust.CustNo = 3;
        cust.CashRate = 2;
        TPostingEntry e;
        e.Kind = EntryKind::QuickSale;
        e.Date = day;
        // A quick sale of 15000 won, paid in cash.
        e.Pay = OneKindPayment(Money::fromWon(15000), PayKind::Cash, cust);
        const TPostingResult r = posting.InsertEntry(cust, e);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // The new sale takes key 2001, the next after the generated sales, so the generator was
        // left at their highest key.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SALESIDNO FROM TB_SALES WHERE SALECODE = '%1'").arg(r.salesCode)),
                 smallShop().sales + 1);
        // TOTAMOUNT still matches the history, now including the new sale.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER C WHERE C.TOTAMOUNT <> "
                                             "(SELECT COALESCE(SUM(S.SSALEPAY), 0) FROM TB_SALES S WHERE S.SCUSTIDNO = C.CUSTOMERIDNO)")),
                 0);
    }

    void otherSizes_data()
    {
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<int>("groups");
        QTest::addColumn<qint64>("goods");
        QTest::addColumn<int>("suppliers");
        QTest::addColumn<qint64>("sales");
        QTest::addColumn<qint64>("purchases");
        QTest::newRow("walk-in buyers only") << qint64(0) << 2 << qint64(10) << 1 << qint64(40) << qint64(5);
        QTest::newRow("no groups, no goods") << qint64(30) << 0 << qint64(0) << 2 << qint64(60) << qint64(10);
        // All counts zero is accepted and writes nothing; only the sizes in
        // refusedSizesWriteNothing throw.
        QTest::newRow("empty") << qint64(0) << 0 << qint64(0) << 0 << qint64(0) << qint64(0);
        QTest::newRow("more groups than named ones") << qint64(50) << 20 << qint64(5) << 0 << qint64(100) << qint64(10);
    }
    void otherSizes()
    {
        QFETCH(qint64, customers);
        QFETCH(int, groups);
        QFETCH(qint64, goods);
        QFETCH(int, suppliers);
        QFETCH(qint64, sales);
        QFETCH(qint64, purchases);
        FbTestDb shop(SchemaScript());
        ShopSize s;
        s.customers = customers;
        s.groups = groups;
        s.goods = goods;
        s.suppliers = suppliers;
        s.sales = sales;
        s.purchases = purchases;
        const ShopStats st = GenerateShop(shop.attachment(), s);
        fb::Attachment& a = shop.attachment();
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER")), customers);
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMERGROUP")), qint64(groups));
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_SALES")), sales);
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_SALES_DETAIL")), st.saleLines);
        // Purchases need a supplier.
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_BUY")), suppliers > 0 ? purchases : 0);
        QCOMPARE(st.purchases, suppliers > 0 ? purchases : 0);
        // Without goods there are no lines of either kind.
        if (goods == 0) {
            QCOMPARE(st.saleLines, 0);
            QCOMPARE(st.purchaseLines, 0);
        }
        // Without customers, every entry is a walk-in sale.
        if (customers == 0)
            QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SCUSTIDNO <> 0")), 0);
        // BONUSPOINT must match the history whatever the shop's shape.
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER C WHERE C.BONUSPOINT <> "
                                          "(SELECT COALESCE(SUM(S.SBONUSPOINT - S.SUSEPOINT), 0) FROM TB_SALES S "
                                          "WHERE S.SCUSTIDNO = C.CUSTOMERIDNO)")),
                 0);
    }

    // A database error in any writer stores nothing, leaves the generators alone and the indexes on.
    void databaseErrorStoresNothing_data()
    {
        QTest::addColumn<int>("connections");
        QTest::newRow("one transaction") << 1;
        QTest::newRow("several writers") << 4;
    }
    void databaseErrorStoresNothing()
    {
        QFETCH(int, connections);
        FbTestDb shop(SchemaScript());
        fb::Attachment& a = shop.attachment();
        {
            // A row in the way of the generated sale 700.
            fb::Transaction tr(a);
            tr.start();
            fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE) VALUES (700, 'X')"));
            tr.commit();
        }
        ShopSize size = smallShop();
        size.connections = connections;
        bool failed = false;
        try {
            GenerateShop(a, size);
        } catch (const fb::Error& e) {
            failed = true;
            // The error names the sales primary key.
            QVERIFY2(e.message().contains(QStringLiteral("PK_TB_SALES")), qPrintable(e.message()));
        }
        QVERIFY(failed);
        // Every other table stays empty, so the failure undoes the rows of every writer.
        for (const char* table : {"TB_CUSTOMERGROUP", "TB_CUSTOMER", "TB_GOODSCODE", "TB_COMPANY", "TB_SALES_DETAIL", "TB_BUY",
                                  "TB_BUY_DETAIL", "TB_SALESCODE", "TB_BUYCODE"})
            QVERIFY2(scalar(a, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) == 0, table);
        // Only the blocking row remains.
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_SALES")), 1);
        // The customer generator still reads 0, as if nothing had run.
        QCOMPARE(scalar(a, QStringLiteral("SELECT GEN_ID(GEN_TB_CUSTOMER_IDNO, 0) FROM RDB$DATABASE")), 0);
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1")), 0);
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1")), 0);
        // The writers' extra attachments are closed even after the failure.
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0")), 1);
    }

    void refusedSizesWriteNothing_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("negative customers") << 0;
        QTest::newRow("more customers than card numbers") << 1;
        QTest::newRow("no lines per sale") << 2;
        QTest::newRow("negative sales") << 3;
        QTest::newRow("no years") << 4;
    }
    void refusedSizesWriteNothing()
    {
        QFETCH(int, which);
        FbTestDb shop(SchemaScript());
        ShopSize s;
        // Each row breaks one field of an otherwise default ShopSize.
        switch (which) {
        case 0: s.customers = -1; break;
        case 1: s.customers = 8000001; break;
        case 2: s.linesPerSale = 0; break;
        case 3: s.sales = -5; break;
        default: s.years = 0; break;
        }
        // Refused with std::invalid_argument; the checks below show that nothing was written.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GenerateShop(shop.attachment(), s));
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMERGROUP")), 0);
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER")), 0);
        // Not even the customer generator has moved.
        QCOMPARE(scalar(shop.attachment(), QStringLiteral("SELECT GEN_ID(GEN_TB_CUSTOMER_IDNO, 0) FROM RDB$DATABASE")), 0);
    }
};

QTEST_GUILESS_MAIN(TestShopGenerator)
#include "tst_shopgenerator.moc"
