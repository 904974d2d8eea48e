// Money rules, group terms and the posting of sales, payments, deposits, corrections and deletions
// on a real database. Run with "--poster ..." the program is instead one of the PCs of the
// two-process test.
#include "app/AppPaths.h"
#include "app/Changes.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "customers/CustInfo.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "sales/SalesPosting.h"
#include "sales/SalesRules.h"
#include "support/DbRead.h"
#include "support/FbServer.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Whole won amounts for expected values and inputs.
Money won(qint64 w) { return Money::fromWon(w); }
// Parses decimal text, so fractional amounts such as "11110.5" can be written exactly in
// expectations.
Money m(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A customer's running figures as TB_CUSTOMER stores them. When the customer row is missing, the
// amounts stay zero, the counts stay 0 and lastOrder stays invalid.
struct Figures {
    Money tot, misu, bonus;
    qint32 ordcnt = 0, issued = 0;
    QDateTime lastOrder;
};

// Reads in its own short read-committed transaction, so it sees only what postings have already
// committed. Tests call it before and after an operation to compare the two.
Figures readFigures(fb::Attachment& db, qint32 cust)
{
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT TOTAMOUNT, MISUPAY, BONUSPOINT, ORDCNT, ISSUEDCNT, LASTORDER FROM TB_CUSTOMER "
                                   "WHERE CUSTOMERIDNO = :C"));
    q.param(QStringLiteral("C")).setInt(cust);
    Figures f;
    if (q.fetchOne()) {
        f.tot = q.field(0).toMoney();
        f.misu = q.field(1).toMoney();
        f.bonus = q.field(2).toMoney();
        f.ordcnt = q.field(3).toInt();
        f.issued = q.field(4).toInt();
        f.lastOrder = q.field(5).toDateTime();
    }
    tr.commit();
    return f;
}

// "S,cash,card,etc,use,mi,bonus,items" of a history row; "" when there is none.
QString readSale(fb::Attachment& db, const QString& code)
{
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT SSALEPAY, SCASHPAY, SCARDPAY, SETCPAY, SUSEPOINT, SMIPAY, SBONUSPOINT, SITEMS "
                                   "FROM TB_SALES WHERE SALECODE = :C"));
    q.param(QStringLiteral("C")).setString(code);
    QStringList parts;
    if (q.fetchOne()) {
        // The first seven columns are amounts, printed in Money's text form such as "20000" or
        // "-2630". The eighth, SITEMS, is printed as a plain integer count.
        for (int i = 0; i < 7; ++i)
            parts << q.field(i).toMoney().toString();
        parts << QString::number(q.field(7).toInt());
    }
    tr.commit();
    // With no matching row the list is empty and the join gives an empty string. Tests compare
    // that against QString() after deletions.
    return parts.join(u',');
}

// "gcode:danga:qty:sum" per line in SDINDX order, joined by ";".
QString readLines(fb::Attachment& db, const QString& code)
{
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT SDGDCODE, SDANGA, SDQTY, SDSALEPAY, SDINDX FROM TB_SALES_DETAIL "
                                   "WHERE SDCODE = :C ORDER BY SDINDX"));
    q.param(QStringLiteral("C")).setString(code);
    q.execute();
    QStringList lines;
    // SDINDX must run 1, 2, 3… in fetch order.
    int expectIndex = 1;
    while (q.fetch()) {
        lines << QStringLiteral("%1:%2:%3:%4")
                     .arg(q.field(0).toInt())
                     .arg(q.field(1).toMoney().toString())
                     .arg(q.field(2).toInt())
                     .arg(q.field(3).toMoney().toString());
        // The post-increment checks the current index, then moves the expectation on. Indexes 1
        // and 3 therefore add "BAD-INDEX" after the second line, and the expected string no longer
        // matches.
        if (q.field(4).toInt() != expectIndex++)
            lines << QStringLiteral("BAD-INDEX");
    }
    tr.commit();
    return lines.join(u';');
}

// Groups: 1 cash 3 / card 2 / other 1 / prepaid 100, tier 1; 2 discount 10, tier 2, card 1;
// 3 retired, tier 3, discount 5, cash 5, prepaid 110. Customers 1..5 in groups 1, 2, 3, none,
// deleted group 9; all figures 0.
void fillShop(fb::Attachment& db, int customers = 5)
{
    // Per the comment above, the CASH/CREDIT/ETC columns hold point rates in percent, DC the
    // discount, PREPAID the deposit rate and DANGA the price tier.
    Exec(db, QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, "
                            "CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) "
                            "VALUES (1, 'A', 3, 2, 1, 0, 100, 1, 0)"));
    Exec(db, QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, "
                            "CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) "
                            "VALUES (2, 'B', 0, 1, 0, 10, 100, 2, 0)"));
    // CUSTGROUPYN = 1 marks the retired group. terms() shows that its rates and tier still apply.
    Exec(db, QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, "
                            "CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) "
                            "VALUES (3, 'C', 5, 0, 0, 5, 110, 3, 1)"));
    // (c - 1) % 5 cycles customers through these five values, so with ten customers, customers
    // 6..10 repeat the pattern of 1..5. "NULL" is inserted as a bare SQL NULL, and group 9 has no
    // group row.
    const char* groups[] = {"1", "2", "3", "NULL", "9"};
    for (int c = 1; c <= customers; ++c)
        Exec(db, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CUSTNAME, TOTAMOUNT, MISUPAY, BONUSPOINT) "
                                "VALUES (%1, %2, 'C%1', 0, 0, 0)")
                     .arg(c)
                     .arg(QString::fromLatin1(groups[(c - 1) % 5])));
}

// Gives an empty optional both when the customer row is missing and when GROUPIDNO is NULL.
std::optional<qint32> groupOf(fb::Attachment& db, qint32 cust)
{
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT GROUPIDNO FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :C"));
    q.param(QStringLiteral("C")).setInt(cust);
    std::optional<qint32> g;
    if (q.fetchOne() && !q.field(0).isNull())
        g = q.field(0).toInt();
    tr.commit();
    return g;
}

// Customer 0, the walk-in, and any lower number keep default-constructed terms and never touch the
// database. Other customers get their group's terms loaded by LoadCustTerms.
TCustInfo custInfo(fb::Attachment& db, qint32 cust)
{
    TCustInfo c;
    c.CustNo = cust;
    if (cust >= 1)
        LoadCustTerms(db, groupOf(db, cust), c);
    return c;
}

// Codes as the data module gives them, counted here per day and with a prefix per "PC".
TSalesPosting::CodeSource counterCodes(int pc = 0)
{
    // Every copy of the returned function shares this counter, so numbering continues wherever the
    // posting keeps it. Each call of counterCodes starts a fresh sequence at 1.
    auto counter = std::make_shared<int>(0);
    return [counter, pc](const QDate& d) {
        // Date as yyyyMMdd plus six zero-padded digits pc * 100000 + counter. PC 2 on its third
        // call gives "…200003"; PC 0 on its first gives "…000001". PCs stay apart while each
        // issues fewer than 100000 codes per run.
        return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(pc * 100000 + ++*counter, 6, 10, QLatin1Char('0'));
    };
}

// The sums over each customer's history next to the customer's figures; empty when they agree.
QStringList invariantDifferences(fb::Attachment& db)
{
    // The invariant: TOTAMOUNT equals the sum of SSALEPAY, MISUPAY the sum of SMIPAY, and
    // BONUSPOINT the sum of SBONUSPOINT minus SUSEPOINT. The LEFT JOIN with COALESCE compares a
    // customer without history rows against 0. Rows of walk-in customer 0 join no customer row, so
    // they are never checked.
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral(
                        "SELECT C.CUSTOMERIDNO, C.TOTAMOUNT, C.MISUPAY, C.BONUSPOINT, "
                        "COALESCE(SUM(S.SSALEPAY), 0), COALESCE(SUM(S.SMIPAY), 0), "
                        "COALESCE(SUM(S.SBONUSPOINT - S.SUSEPOINT), 0) "
                        "FROM TB_CUSTOMER C LEFT JOIN TB_SALES S ON S.SCUSTIDNO = C.CUSTOMERIDNO "
                        "GROUP BY C.CUSTOMERIDNO, C.TOTAMOUNT, C.MISUPAY, C.BONUSPOINT"));
    q.execute();
    QStringList diffs;
    while (q.fetch()) {
        // i = 0 is the total, 1 the unpaid balance, 2 the points; the message reports that index
        // as the column.
        for (int i = 0; i < 3; ++i) {
            const Money fig = q.field(1 + i).toMoney(), sum = q.field(4 + i).toMoney();
            if (fig != sum)
                diffs << QStringLiteral("customer %1 column %2: %3 vs history %4")
                             .arg(q.field(0).toInt())
                             .arg(i)
                             .arg(fig.toString(), sum.toString());
        }
    }
    tr.commit();
    return diffs;
}

// Only the code, unit price and quantity are set; the line sum comes from TSaleLine::SUMPAY().
TSaleLine line(qint32 gCode, Money danga, qint32 qty)
{
    TSaleLine l;
    l.gCode = gCode;
    l.Danga = danga;
    l.Qty = qty;
    return l;
}

// A random entry of any kind for `cust`, with fractional prices and points.
TPostingEntry randomEntry(QRandomGenerator& rng, const TCustInfo& cust, const QDate& day)
{
    TPostingEntry e;
    // bounded's upper bound is exclusive, so the date falls from three days before to three days
    // after day.
    e.Date = day.addDays(rng.bounded(-3, 4));
    e.Damdang = QStringLiteral("op");
    // Values 0..3 pick one of the four kinds the switch handles.
    e.Kind = EntryKind(rng.bounded(4));
    // Used by quick sales, payments and deposits; sales compute their total from the lines
    // instead.
    const Money amount = won(rng.bounded(0, 50000));
    switch (e.Kind) {
    case EntryKind::Sale: {
        const int n = rng.bounded(1, 5);
        for (int i = 0; i < n; ++i)
            e.Lines << line(i + 1, DiscountedUnitPrice(rng.bounded(100, 20000), cust.DcRate + rng.bounded(3) * 0.5),
                            rng.bounded(-1, 4));
        const Money total = SaleTotal(e.Lines);
        // Half the sales pay with one kind. The other half split total - 1000 cash, 500 card, 0
        // other, 300 points and 200 unpaid, which adds back to exactly total.
        e.Pay = rng.bounded(2) ? OneKindPayment(total, PayKind(rng.bounded(4)), cust)
                               : MixedPayment(total, total - won(1000), won(500), won(0), won(300), won(200), cust);
        break;
    }
    case EntryKind::QuickSale:
        e.Pay = OneKindPayment(amount, PayKind(rng.bounded(4)), cust);
        break;
    case EntryKind::Payment:
        // Arguments in the order the worked tests use: cash amount, card under 5000, no other, and
        // 0 or 1000 points.
        e.Pay = BalancePayment(amount, won(rng.bounded(5000)), won(0), won(rng.bounded(2) * 1000), cust);
        break;
    case EntryKind::Prepaid:
        // The third argument is 0, 333 or 666.
        e.Pay = PrepaidDeposit(amount, won(0), won(rng.bounded(3) * 333), cust);
        break;
    }
    // Rates like 3 % of odd amounts leave fractions of a won in memory.
    e.Pay.BonusPoint += m("0.5");
    return e;
}

// The child process of the two-process test: `count` random operations on customers 1..10.
int runPoster(const QStringList& args)
{
    // Arguments as main passes them: the program, "--poster", the database path, the PC number and
    // the operation count.
    const QString path = args.value(2);
    const int pc = args.value(3).toInt();
    const int count = args.value(4).toInt();
    FbServer server;
    // Exit codes: 2 when no server is reachable, 1 when any posting failed, 0 otherwise; main
    // returns 3 on an exception.
    if (!server.available())
        return 2;
    fb::Attachment db;
    db.attach(server.params(path));
    TSalesPosting posting(db, counterCodes(pc));
    // More tries than the default, because both processes lock the same ten customers.
    posting.setMaxAttempts(50);
    // The seed depends on pc, so the two processes make different but repeatable sequences.
    QRandomGenerator rng(quint32(1000 + pc));
    // Codes this process stored. Only these are corrected or deleted, and takeAt drops a code once
    // it is deleted.
    QStringList mine;
    const QDate day(2026, 12, 17);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        TCustInfo cust = custInfo(db, rng.bounded(1, 11));
        const int what = rng.bounded(10);
        TPostingResult r;
        // About 70 % inserts, 20 % corrections and 10 % deletions. With nothing stored yet, every
        // operation is an insert.
        if (what < 7 || mine.isEmpty()) {
            TPostingEntry e = randomEntry(rng, cust, day);
            r = posting.InsertEntry(cust, e);
            if (r.ok())
                mine << r.salesCode;
        } else if (what < 9) {
            r = posting.UpdateEntry(cust, mine.at(rng.bounded(int(mine.size()))), randomEntry(rng, cust, day));
        } else {
            r = posting.DeleteEntry(mine.takeAt(rng.bounded(int(mine.size()))));
        }
        // A Gone result is not counted; every other non-ok result is printed and counted.
        if (!r.ok() && r.status != TPostingResult::Status::Gone) {
            ++failures;
            fprintf(stderr, "failed: %s\n", qPrintable(r.message));
        }
    }
    db.detach();
    return failures == 0 ? 0 : 1;
}

} // namespace

class TstSalesPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Created fresh from the schema script and filled by fillShop in init() for each database
    // test, released in cleanup().
    std::unique_ptr<FbTestDb> db_;
    // Installed as the global clock, so every posting sees the same "now". SDATETIME checks rely
    // on its time of day.
    std::shared_ptr<FixedClock> clock_;

    fb::Attachment& db() { return db_->attachment(); }

private slots:
    void initTestCase()
    {
        // Entries in these tests carry their own date, one day before this clock's day, so
        // expectations can tell the entry date from the clock date.
        clock_ = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(14, 30, 5)));
        Clock::install(clock_);
    }
    // Uninstalls the test clock so no later code keeps using it.
    void cleanupTestCase() { Clock::install(nullptr); }

    void init()
    {
        // Created for every test. Its dialogs() record what would have been shown, and tests
        // expect them empty after postings.
        env_ = std::make_unique<TestEnv>();
        // The pure money rules need no database.
        const QByteArray fn = QTest::currentTestFunction();
        // These tests need no shop database; dataModuleCodes creates its own through the data
        // module.
        if (fn == "unitPrice" || fn == "totalsAndPoints" || fn == "dataModuleCodes")
            return;
        db_ = std::make_unique<FbTestDb>(SchemaScript());
        fillShop(db());
    }
    void cleanup()
    {
        // The database is released first, then the environment.
        db_.reset();
        env_.reset();
    }

    void unitPrice_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("written");
        // 12345 less 10 % is 11110.5 as a unit price, written 11111. The later rows show that
        // halves round away from zero when written (13579.5 to 13580, -50.5 to -51) and that
        // 874.125 is written 874.
        QTest::newRow("10% of 12345") << qint64(12345) << 10.0 << "11110.5" << "11111";
        QTest::newRow("no discount") << qint64(12345) << 0.0 << "12345" << "12345";
        QTest::newRow("12.5%") << qint64(999) << 12.5 << "874.125" << "874";
        // 33.3 % of 1000 leaves exactly 667.
        QTest::newRow("third") << qint64(1000) << 33.3 << "667" << "667";
        QTest::newRow("negative rate") << qint64(12345) << -10.0 << "13579.5" << "13580";
        QTest::newRow("full") << qint64(100) << 100.0 << "0" << "0";
        QTest::newRow("below zero") << qint64(100) << 150.5 << "-50.5" << "-51";
    }
    void unitPrice()
    {
        QFETCH(qint64, price);
        QFETCH(double, rate);
        QFETCH(QString, unit);
        QFETCH(QString, written);
        const Money u = DiscountedUnitPrice(price, rate);
        QCOMPARE(u.toString(), unit);
        QCOMPARE(u.toWonText(), written);
        // The integer and Money overloads must give the same unit price.
        QCOMPARE(DiscountedUnitPrice(Money::fromWon(price), rate), u);
    }

    void totalsAndPoints()
    {
        TCustInfo c;
        c.CashRate = 3;
        c.CreditcardRate = 2;
        c.EtcRate = 1.5;
        c.PrePaidRate = 110;
        const QVector<TSaleLine> lines{line(1, m("11110.5"), 3)};
        // 11110.5 × 3 = 33331.5 keeps the fraction in the line sum; SaleTotal cuts it to 33331.
        QCOMPARE(lines[0].SUMPAY(), m("33331.5"));
        QCOMPARE(SaleTotal(lines), won(33331));
        // Cut towards zero, also below zero.
        QCOMPARE(SaleTotal({line(1, m("2.5"), -1)}), won(-2));
        // 0.9 + 0.4 = 1.3 is cut to 1, so the fractions are summed first and cut once, not per
        // line.
        QCOMPARE(SaleTotal({line(1, m("0.3"), 3), line(2, m("0.4"), 1)}), won(1));
        const TPayInfo cash = OneKindPayment(won(33331), PayKind::Cash, c);
        // 3 % of 33331 = 999.93 is kept with its fraction; only the written form rounds to 1000.
        QCOMPARE(cash.BonusPoint, m("999.93"));
        QCOMPARE(cash.BonusPoint.toWonText(), QStringLiteral("1000"));
        // Paying with points earns no points.
        QCOMPARE(OneKindPayment(won(100), PayKind::Points, c).BonusPoint, Money());
        // 20000 cash at 3 % = 600, 10000 card at 2 % = 200 and 333 other at 1.5 % = 4.995 give
        // 804.995.
        QCOMPARE(PaymentPoints(won(20000), won(10000), won(333), c), m("804.995"));
        const TPayInfo pay = BalancePayment(won(20000), won(0), won(0), won(5000), c);
        // 20000 cash plus 5000 points lower the unpaid balance by 25000. Only the cash earns
        // points: 3 % of 20000 = 600.
        QCOMPARE(pay.MiPay, won(-25000));
        QCOMPARE(pay.BonusPoint, won(600));
        // 110 % of a 100000 deposit gives 110000 points.
        QCOMPARE(PrepaidDeposit(won(100000), won(0), won(0), c).BonusPoint, won(110000));
    }

    void terms_data()
    {
        QTest::addColumn<int>("cust");
        QTest::addColumn<int>("tier");
        QTest::addColumn<double>("dc");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("prepaid");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("unit");   // goods priced 12345 / 11000 / 10000 by tier
        // Tier 2 price 11000 less 10 % = 9900, and tier 3 price 10000 less 5 % = 9500. No group
        // and the missing group 9 fall back to tier 1 with zero rates.
        QTest::newRow("group tier 1") << 1 << 1 << 0.0 << 3.0 << 100.0 << "GDOUTPAY1" << "12345";
        QTest::newRow("group tier 2, 10%") << 2 << 2 << 10.0 << 0.0 << 100.0 << "GDOUTPAY2" << "9900";
        QTest::newRow("retired group tier 3") << 3 << 3 << 5.0 << 5.0 << 110.0 << "GDOUTPAY3" << "9500";
        QTest::newRow("no group") << 4 << 1 << 0.0 << 0.0 << 0.0 << "GDOUTPAY1" << "12345";
        QTest::newRow("deleted group") << 5 << 1 << 0.0 << 0.0 << 0.0 << "GDOUTPAY1" << "12345";
    }
    void terms()
    {
        QFETCH(int, cust);
        QFETCH(int, tier);
        QFETCH(double, dc);
        QFETCH(double, cash);
        QFETCH(double, prepaid);
        QFETCH(QString, column);
        QFETCH(QString, unit);
        Exec(db(), QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDOUTPAY1, GDOUTPAY2, GDOUTPAY3) "
                                  "VALUES (1, 'G', 12345, 11000, 10000)"));
        TCustInfo c;
        // Presets that LoadCustTerms must overwrite, even for customers with no group.
        c.DangaType = 7;
        c.CashRate = 99;
        QVERIFY(LoadCustTerms(db(), groupOf(db(), cust), c));
        QCOMPARE(int(c.DangaType), tier);
        QCOMPARE(c.DcRate, dc);
        QCOMPARE(c.CashRate, cash);
        QCOMPARE(c.PrePaidRate, prepaid);
        QCOMPARE(TierPriceColumn(c.DangaType), column);
        fb::Transaction tr(db());
        tr.start();
        // Selects the column named by the tier, so the tier-to-column mapping is checked against
        // the real table.
        fb::Query q(tr, QStringLiteral("SELECT %1 FROM TB_GOODSCODE WHERE GDIDNO = 1").arg(TierPriceColumn(c.DangaType)));
        QVERIFY(q.fetchOne());
        QCOMPARE(DiscountedUnitPrice(q.field(0).toMoney(), c.DcRate).toString(), unit);
        tr.commit();
        // A successful lookup shows no dialog.
        QVERIFY(env_->dialogs().shown().empty());
    }

    void termsLookupFailure()
    {
        TCustInfo c;
        c.DangaType = 3;
        c.DcRate = 10;
        // Never attached, so the lookup fails. LoadCustTerms then returns false, falls back to
        // tier 1 and no discount, and shows exactly one dialog with the given title.
        fb::Attachment closed;
        QVERIFY(!LoadCustTerms(closed, 1, c, QStringLiteral("에러발생")));
        QCOMPARE(int(c.DangaType), 1);
        QCOMPARE(c.DcRate, 0.0);
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().shown().front().title, QStringLiteral("에러발생"));
    }

    // Worked entries for customer 1 (cash 3 %, card 2 %, other 1 %, prepaid 100 %), customer 2
    // (tier 2, 10 % off, card 1 %), customer 3 (retired group, prepaid 110 %), 4 (no group) and
    // walk-in 0, starting from zero figures.
    void post_data()
    {
        QTest::addColumn<int>("cust");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("row");       // S,cash,card,etc,use,mi,bonus,items
        QTest::addColumn<QString>("lines");     // gcode:danga:qty:sum;...
        QTest::addColumn<QString>("figures");   // TOTAMOUNT,MISUPAY,BONUSPOINT,ORDCNT
        // 5000 × 2 + 10000 = 20000. Cash earns 3 % = 600, card 2 % = 400, other 1 % = 200. The
        // points sale lowers BONUSPOINT by 20000, and the unpaid sale raises MISUPAY by 20000.
        QTest::newRow("cash") << 1 << "sale cash" << "20000,20000,0,0,0,0,600,2" << "1:5000:2:10000;2:10000:1:10000"
                              << "20000,0,600,1";
        QTest::newRow("card") << 1 << "sale card" << "20000,0,20000,0,0,0,400,2" << "1:5000:2:10000;2:10000:1:10000"
                              << "20000,0,400,1";
        QTest::newRow("other") << 1 << "sale etc" << "20000,0,0,20000,0,0,200,2" << "1:5000:2:10000;2:10000:1:10000"
                               << "20000,0,200,1";
        QTest::newRow("points") << 1 << "sale points" << "20000,0,0,0,20000,0,0,2" << "1:5000:2:10000;2:10000:1:10000"
                                << "20000,0,-20000,1";
        QTest::newRow("unpaid") << 1 << "sale unpaid" << "20000,0,0,0,0,20000,0,2" << "1:5000:2:10000;2:10000:1:10000"
                                << "20000,20000,0,1";
        // 8000 × 3 % + 6000 × 2 % + 1000 × 1 % = 240 + 120 + 10 = 370 earned; minus 3000 spent
        // gives -2630, and 2000 stays unpaid.
        QTest::newRow("mixed") << 1 << "sale mixed" << "20000,8000,6000,1000,3000,2000,370,2"
                               << "1:5000:2:10000;2:10000:1:10000" << "20000,2000,-2630,1";
        // 11110.5 per piece. The detail row stores 11111 and 33332, while the header total is cut
        // to 33331. Card 1 % of 33331 is stored as 333; customer 1's cash 3 % = 999.93 is stored
        // as 1000.
        QTest::newRow("discount 10%, 3 pieces") << 2 << "discount card" << "33331,0,33331,0,0,0,333,1"
                                                << "1:11111:3:33332" << "33331,0,333,1";
        QTest::newRow("discount cash 3%") << 1 << "discount3 cash" << "33331,33331,0,0,0,0,1000,1" << "1:11111:3:33332"
                                          << "33331,0,1000,1";
        // A zero-quantity line is still stored, and the order still counts in ORDCNT.
        QTest::newRow("quantity 0 line") << 1 << "zero line" << "0,0,0,0,0,0,0,1" << "7:100:0:0" << "0,0,0,1";
        // Quick sales store no lines but still raise ORDCNT.
        QTest::newRow("quick card 2%") << 1 << "quick card 15000" << "15000,0,15000,0,0,0,300,0" << ""
                                       << "15000,0,300,1";
        QTest::newRow("quick of 0 won") << 1 << "quick cash 0" << "0,0,0,0,0,0,0,0" << "" << "0,0,0,1";
        // The retired group still earns 5 %: 10000 gives 500. Customer 4, with no group, earns
        // nothing.
        QTest::newRow("retired group") << 3 << "quick cash 10000" << "10000,10000,0,0,0,0,500,0" << "" << "10000,0,500,1";
        QTest::newRow("no group") << 4 << "quick cash 10000" << "10000,10000,0,0,0,0,0,0" << "" << "10000,0,0,1";
        // The walk-in has no figures of its own; post() checks customer 1 stays untouched instead.
        QTest::newRow("walk-in") << 0 << "sale cash" << "20000,20000,0,0,0,0,0,2" << "1:5000:2:10000;2:10000:1:10000"
                                 << "";
        // Payments leave TOTAMOUNT and ORDCNT alone and lower MISUPAY by what was paid. Card 1 %
        // of 50000 = 500. For customer 1, 3 % of 20000 = 600 earned minus 5000 spent gives -4400.
        QTest::newRow("payment by card") << 2 << "payment card 50000" << "0,0,50000,0,0,-50000,500,0" << ""
                                         << "0,-50000,500,0";
        QTest::newRow("payment cash and points") << 1 << "payment 20000+5000" << "0,20000,0,0,5000,-25000,600,0" << ""
                                                 << "0,-25000,-4400,0";
        // Deposits store the amount as cash and add rate × amount to points: 100 %, 110 % or
        // nothing for no group.
        QTest::newRow("deposit 100%") << 1 << "deposit 100000" << "0,100000,0,0,0,0,100000,0" << "" << "0,0,100000,0";
        QTest::newRow("deposit 110%") << 3 << "deposit 100000" << "0,100000,0,0,0,0,110000,0" << "" << "0,0,110000,0";
        QTest::newRow("deposit no group") << 4 << "deposit 100000" << "0,100000,0,0,0,0,0,0" << "" << "0,0,0,0";
    }
    void post()
    {
        QFETCH(int, cust);
        QFETCH(QString, entry);
        QFETCH(QString, row);
        QFETCH(QString, lines);
        QFETCH(QString, figures);
        // Customer 0 gives default walk-in terms.
        TCustInfo c = custInfo(db(), cust);
        TPostingEntry e = makeEntry(entry, c);
        // For the walk-in, customer 1 is read instead to show it is left alone.
        const Figures before = readFigures(db(), cust == 0 ? 1 : cust);
        TSalesPosting posting(db(), counterCodes());
        const TPostingResult r = posting.InsertEntry(c, e);
        QVERIFY2(r.ok(), qPrintable(env_->dialogs().texts().join(u'|')));
        // The code starts with the entry's date as yyyyMMdd, not the clock's, followed by the
        // first counter value. InsertEntry also writes it into e.Pay.SALESCODE.
        QCOMPARE(r.salesCode, QStringLiteral("20261216000001"));
        QCOMPARE(e.Pay.SALESCODE, r.salesCode);
        QCOMPARE(readSale(db(), r.salesCode), row);
        QCOMPARE(readLines(db(), r.salesCode), lines);
        {
            fb::Transaction tr(db());
            tr.start();
            // The fresh database holds only this row, so fetchOne reads the one just posted.
            fb::Query q(tr, QStringLiteral("SELECT SCUSTIDNO, SGJONG, SDATETIME, SYOIL, SBIGO, SDAMDANG FROM TB_SALES"));
            QVERIFY(q.fetchOne());
            QCOMPARE(q.field(0).toInt(), cust);
            QCOMPARE(q.field(1).toString(), EntryKindText(e.Kind));
            // SDATETIME combines the entry's date with the fixed clock's time of day.
            QCOMPARE(q.field(2).toDateTime(), QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5)));
            // SYOIL holds the weekday of the entry's date. The memo's single quote must come back
            // unchanged.
            QCOMPARE(q.field(3).toString(), QStringLiteral("수"));
            QCOMPARE(q.field(4).toString(), QStringLiteral("메모 'x'"));
            QCOMPARE(q.field(5).toString(), QStringLiteral("홍길동"));
            tr.commit();
        }
        if (cust == 0) {
            const Figures after = readFigures(db(), 1);
            QCOMPARE(after.tot, before.tot);
            QCOMPARE(after.ordcnt, before.ordcnt);
            QVERIFY(!after.lastOrder.isValid());
        } else {
            const Figures f = readFigures(db(), cust);
            QCOMPARE(QStringLiteral("%1,%2,%3,%4").arg(f.tot.toString(), f.misu.toString(), f.bonus.toString()).arg(f.ordcnt),
                     figures);
            // LASTORDER is the entry's date at midnight.
            QCOMPARE(f.lastOrder, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
        }
        // The history sums still match the stored figures.
        QVERIFY(invariantDifferences(db()).isEmpty());
        QVERIFY(env_->dialogs().shown().empty());
    }

    void corrections_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("shift");   // days the correction moves the date
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("figures");   // TOTAMOUNT,MISUPAY,BONUSPOINT,ORDCNT,LASTORDER
        // A correction replaces the old row's effect rather than adding to it. Five lines of 2000
        // become three lines of 1000: 3000 total, 3 % = 90 points, ORDCNT still 1.
        QTest::newRow("5 lines to 3") << "five lines" << "three lines" << 0 << "3000,3000,0,0,0,0,90,3"
                                      << "1:1000:1:1000;2:1000:1:1000;3:1000:1:1000" << "3000,0,90,1,2026-12-16";
        QTest::newRow("3 lines to 5") << "three lines" << "five lines" << 0 << "10000,10000,0,0,0,0,300,5"
                                      << "1:2000:1:2000;2:2000:1:2000;3:2000:1:2000;4:2000:1:2000;5:2000:1:2000"
                                      << "10000,0,300,1,2026-12-16";
        // A date two days later moves LASTORDER forward; five days earlier leaves it at the first
        // entry's date.
        QTest::newRow("later date moves LASTORDER") << "three lines" << "three lines" << 2 << "3000,3000,0,0,0,0,90,3"
                                                    << "1:1000:1:1000;2:1000:1:1000;3:1000:1:1000"
                                                    << "3000,0,90,1,2026-12-18";
        QTest::newRow("earlier date keeps LASTORDER") << "three lines" << "three lines" << -5 << "3000,3000,0,0,0,0,90,3"
                                                      << "1:1000:1:1000;2:1000:1:1000;3:1000:1:1000"
                                                      << "3000,0,90,1,2026-12-16";
        // Card 15000 with 300 points becomes 12000 unpaid with none.
        QTest::newRow("quick sale to unpaid") << "quick card 15000" << "quick unpaid 12000" << 0
                                              << "12000,0,0,0,0,12000,0,0" << "" << "12000,12000,0,1,2026-12-16";
        // Card 30000 becomes card 20000: MISUPAY -20000 and 2 % = 400 points.
        QTest::newRow("payment 30000 to 20000") << "payment card 30000" << "payment card 20000" << 0
                                                << "0,0,20000,0,0,-20000,400,0" << "" << "0,-20000,400,0,2026-12-16";
        QTest::newRow("deposit 100000 to 50000") << "deposit 100000" << "deposit 50000" << 0
                                                 << "0,50000,0,0,0,0,50000,0" << "" << "0,0,50000,0,2026-12-16";
        // The row then counts no goods lines, and none stays behind.
        QTest::newRow("sale with lines to quick sale") << "three lines" << "quick card 15000" << 0
                                                       << "15000,0,15000,0,0,0,300,0" << ""
                                                       << "15000,0,300,1,2026-12-16";
        // A sale left with no lines stores 0 items and still counts once in ORDCNT.
        QTest::newRow("every line removed") << "three lines" << "no lines" << 0 << "0,0,0,0,0,0,0,0" << ""
                                            << "0,0,0,1,2026-12-16";
    }
    void corrections()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, shift);
        QFETCH(QString, row);
        QFETCH(QString, lines);
        QFETCH(QString, figures);
        TCustInfo c = custInfo(db(), 1);
        TSalesPosting posting(db(), counterCodes());
        TPostingEntry e1 = makeEntry(first, c);
        QVERIFY(posting.InsertEntry(c, e1).ok());
        TPostingEntry e2 = makeEntry(second, c);
        // shift moves the correction's date relative to the first entry's.
        e2.Date = e2.Date.addDays(shift);
        // What the window read when it opened is not what the posting relies on.
        e2.Pay.orgSalepay = won(123456);
        e2.Pay.orgMipay = won(-999);
        // The correction keeps the code that InsertEntry gave the first entry.
        const TPostingResult r = posting.UpdateEntry(c, e1.Pay.SALESCODE, e2);
        QVERIFY2(r.ok(), qPrintable(env_->dialogs().texts().join(u'|')));
        QCOMPARE(readSale(db(), e1.Pay.SALESCODE), row);
        QCOMPARE(readLines(db(), e1.Pay.SALESCODE), lines);
        const Figures f = readFigures(db(), 1);
        QCOMPARE(QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(f.tot.toString(), f.misu.toString(), f.bonus.toString())
                     .arg(f.ordcnt)
                     .arg(f.lastOrder.toString(QStringLiteral("yyyy-MM-dd"))),
                 figures);
        QVERIFY(invariantDifferences(db()).isEmpty());
    }

    void correctionOfDeletedRow()
    {
        TCustInfo c = custInfo(db(), 1);
        TSalesPosting posting(db(), counterCodes());
        TPostingEntry e = makeEntry(QStringLiteral("sale cash"), c);
        QVERIFY(posting.InsertEntry(c, e).ok());
        QVERIFY(posting.DeleteEntry(e.Pay.SALESCODE).ok());
        // After the deletion, a correction reports Gone, recreates neither the row nor its lines,
        // and leaves the figures at zero.
        const TPostingResult r = posting.UpdateEntry(c, e.Pay.SALESCODE, makeEntry(QStringLiteral("sale card"), c));
        QCOMPARE(r.status, TPostingResult::Status::Gone);
        QCOMPARE(readSale(db(), e.Pay.SALESCODE), QString());
        QCOMPARE(readLines(db(), e.Pay.SALESCODE), QString());
        const Figures f = readFigures(db(), 1);
        QCOMPARE(f.tot, Money());
        QCOMPARE(f.bonus, Money());
        // The store shows nothing; the window shows what the result says.
        QVERIFY(env_->dialogs().shown().empty());
        // The single dialog comes only from showing the refusal.
        ShowError(r.refusal());
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().shown().front().title, QStringLiteral("오류 메세지"));
    }

    // A line that no position of the row counts (stored without SDINDX by another program) goes
    // with the correction too; a sale corrected into a quick sale keeps ORDCNT when it is deleted.
    void correctionKeepsOnlyCountedLines()
    {
        TCustInfo c = custInfo(db(), 1);
        TSalesPosting posting(db(), counterCodes());
        TPostingEntry e = makeEntry(QStringLiteral("three lines"), c);
        QVERIFY(posting.InsertEntry(c, e).ok());
        const QString code = e.Pay.SALESCODE;
        Exec(db(), QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDANGA, SDQTY, SDSALEPAY, "
                                  "SDCUSTIDNO, SDINDX) VALUES (999, '%1', 9, 500, 1, 500, 1, NULL)")
                     .arg(code));
        // After the correction only the three counted lines remain; the uncounted line is gone
        // too.
        QVERIFY(posting.UpdateEntry(c, code, makeEntry(QStringLiteral("three lines"), c)).ok());
        QCOMPARE(readLines(db(), code), QStringLiteral("1:1000:1:1000;2:1000:1:1000;3:1000:1:1000"));

        // Turned into a quick sale: every line goes, and ORDCNT stays 1.
        QVERIFY(posting.UpdateEntry(c, code, makeEntry(QStringLiteral("quick card 15000"), c)).ok());
        QCOMPARE(readLines(db(), code), QString());
        QCOMPARE(readFigures(db(), 1).ordcnt, 1);
        // Deleting the now-quick sale takes the total back to 0 but leaves ORDCNT at 1.
        QVERIFY(posting.DeleteEntry(code).ok());
        const Figures f = readFigures(db(), 1);
        QCOMPARE(f.ordcnt, 1);
        QCOMPARE(f.tot, Money());
        QVERIFY(invariantDifferences(db()).isEmpty());
    }

    void deletions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("figures");   // after deletion: TOTAMOUNT,MISUPAY,BONUSPOINT,ORDCNT
        // Starting figures 100000, 50000, 5000, 3.
        QTest::newRow("sale 30000, 10000 unpaid, 300 earned, 1000 spent") << "sale 30000 mixed" << "70000,40000,5700,2";
        // The payment held MISUPAY -20000 and 400 points, so 70000 and 4600. The quick sale gives
        // 85000 and 4700 with ORDCNT kept. The deposit takes 100000 points from 5000.
        QTest::newRow("payment") << "payment card 20000" << "100000,70000,4600,3";
        QTest::newRow("quick sale keeps ORDCNT") << "quick card 15000" << "85000,50000,4700,3";
        QTest::newRow("deposit") << "deposit 100000" << "100000,50000,-95000,3";
    }
    void deletions()
    {
        QFETCH(QString, entry);
        QFETCH(QString, figures);
        TCustInfo c = custInfo(db(), 1);
        TSalesPosting posting(db(), counterCodes());
        // The row as another program stored it, then the figures it leaves.
        TPostingEntry e = makeEntry(entry, c);
        QVERIFY(posting.InsertEntry(c, e).ok());
        // The figures are overwritten, so deletion must subtract the stored row from whatever the
        // customer holds. For that reason this test does not check the history invariant.
        Exec(db(), QStringLiteral("UPDATE TB_CUSTOMER SET TOTAMOUNT = 100000, MISUPAY = 50000, BONUSPOINT = 5000, "
                                  "ORDCNT = 3 WHERE CUSTOMERIDNO = 1"));
        QVERIFY(posting.DeleteEntry(e.Pay.SALESCODE).ok());
        const Figures f = readFigures(db(), 1);
        QCOMPARE(QStringLiteral("%1,%2,%3,%4").arg(f.tot.toString(), f.misu.toString(), f.bonus.toString()).arg(f.ordcnt),
                 figures);
        QCOMPARE(readSale(db(), e.Pay.SALESCODE), QString());
        QCOMPARE(readLines(db(), e.Pay.SALESCODE), QString());
        // LASTORDER keeps the deleted entry's date.
        QCOMPARE(f.lastOrder, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
        // Deleted on another PC meanwhile: nothing more changes.
        const TPostingResult again = posting.DeleteEntry(e.Pay.SALESCODE);
        // A second deletion of the same code reports Gone and moves no figure.
        QCOMPARE(again.status, TPostingResult::Status::Gone);
        const Figures g = readFigures(db(), 1);
        QCOMPARE(g.tot, f.tot);
        QCOMPARE(g.misu, f.misu);
        QCOMPARE(g.bonus, f.bonus);
        QCOMPARE(g.ordcnt, f.ordcnt);
        QVERIFY(env_->dialogs().shown().empty());
    }

    void walkInDeletion()
    {
        // Default terms, never loaded: the walk-in customer.
        TCustInfo walkIn;
        TSalesPosting posting(db(), counterCodes());
        TPostingEntry e = makeEntry(QStringLiteral("sale cash"), walkIn);
        QVERIFY(posting.InsertEntry(walkIn, e).ok());
        QVERIFY(posting.DeleteEntry(e.Pay.SALESCODE).ok());
        // The walk-in row's lines go with it, and no customer's figures move.
        QCOMPARE(readLines(db(), e.Pay.SALESCODE), QString());
        QVERIFY(invariantDifferences(db()).isEmpty());
    }

    // Open windows learn of an entry once it is stored, never of one that was not.
    void announcedAfterCommit()
    {
        TCustInfo c = custInfo(db(), 1);
        TSalesPosting posting(db(), counterCodes());
        // Records every announcement the shared TChanges instance emits.
        QSignalSpy spy(&TChanges::instance(), &TChanges::changed);
        // A slot that reads the customer sees the stored figures already.
        QObject guard;
        Money seenTotal;
        connect(&TChanges::instance(), &TChanges::changed, &guard, [&](TChanges::Kind kind, qint64 key) {
            if (kind == TChanges::Kind::Customer && key == 1)
                seenTotal = readFigures(db(), 1).tot;
        });
        TPostingEntry e = makeEntry(QStringLiteral("sale cash"), c);
        QVERIFY(posting.InsertEntry(c, e).ok());
        // One posting makes exactly two announcements: the customer first, then its sales, both
        // keyed by customer 1.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).value<TChanges::Kind>(), TChanges::Kind::Customer);
        QCOMPARE(spy.at(1).at(0).value<TChanges::Kind>(), TChanges::Kind::CustomerSales);
        QCOMPARE(spy.at(1).at(1).toLongLong(), qint64(1));
        // The slot ran during the Customer announcement and read through its own read-committed
        // transaction. Seeing the new total there means the announcement came after the commit.
        QCOMPARE(seenTotal, readFigures(db(), 1).tot);
        QVERIFY(seenTotal != Money());

        spy.clear();
        // A code source returning an empty string gives NoCode, and deleting an unknown code gives
        // Gone; neither announces anything.
        TSalesPosting noCodes(db(), [](const QDate&) { return QString(); });
        QCOMPARE(noCodes.InsertEntry(c, e).status, TPostingResult::Status::NoCode);
        QVERIFY(posting.DeleteEntry(QStringLiteral("29991231000001")).status == TPostingResult::Status::Gone);
        QCOMPARE(spy.size(), 0);
    }

    // The program's form takes its codes from the data module's day counter.
    void dataModuleCodes()
    {
        // Writes the configuration the data module reads and creates the local shop database it
        // connects to.
        env_->writeDeployConf();
        env_->writeFile(QStringLiteral("varenstd.conf"), "[APP]\r\nTYPE=1\r\n");
        FbTestDb::prepareEngine();
        CreateShopDatabase(AppPaths::localDatabaseFile());
        TDm dm;
        dm.DataModuleCreate();
        QVERIFY(dm.Connected());
        // Built from the data module alone, the posting draws codes from its counter. Two quick
        // sales on the same day get 000001 and 000002.
        TSalesPosting posting(dm);
        TCustInfo walkIn;
        TPostingEntry e = makeEntry(QStringLiteral("quick cash 10000"), walkIn);
        QCOMPARE(posting.InsertEntry(walkIn, e).salesCode, QStringLiteral("20261216000001"));
        QCOMPARE(posting.InsertEntry(walkIn, e).salesCode, QStringLiteral("20261216000002"));
        QVERIFY(env_->dialogs().shown().empty());
        dm.DataModuleDestroy();
    }

    void noSalesCode()
    {
        TCustInfo c = custInfo(db(), 1);
        // An empty string from the source means no code could be made.
        TSalesPosting posting(db(), [](const QDate&) { return QString(); });
        TPostingEntry e = makeEntry(QStringLiteral("sale cash"), c);
        const TPostingResult r = posting.InsertEntry(c, e);
        QCOMPARE(r.status, TPostingResult::Status::NoCode);
        // The store shows nothing; the window shows what the result says.
        QVERIFY(env_->dialogs().shown().empty());
        ShowError(r.refusal());
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().shown().front().title, QStringLiteral("오류 메세지"));
        QCOMPARE(env_->dialogs().shown().front().text, QStringLiteral("판매코드 생성 오류"));
        QCOMPARE(env_->dialogs().shown().front().icon, MsgIcon::Error);
        // Nothing was stored, and ORDCNT is untouched.
        QCOMPARE(countRows(QStringLiteral("TB_SALES")), 0);
        QCOMPARE(readFigures(db(), 1).ordcnt, 0);
    }

    // The third line fails in the engine: header, customer update and the first lines go too, and the
    // card counter in memory stays.
    void failingStatementLeavesNothing_data()
    {
        // Run both for a new sale and for a correction of a stored three-line sale.
        QTest::addColumn<bool>("correction");
        QTest::newRow("new sale") << false;
        QTest::newRow("correction") << true;
    }
    void failingStatementLeavesNothing()
    {
        QFETCH(bool, correction);
        TCustInfo c = custInfo(db(), 1);
        // The in-memory card issue count must still be 4 after the failure.
        c.PetIssueCnt = 4;
        TSalesPosting posting(db(), counterCodes());
        QString code;
        if (correction) {
            TPostingEntry e = makeEntry(QStringLiteral("three lines"), c);
            QVERIFY(posting.InsertEntry(c, e).ok());
            code = e.Pay.SALESCODE;
        }
        const Figures before = readFigures(db(), 1);
        const QString rowBefore = code.isEmpty() ? QString() : readSale(db(), code);
        const QString linesBefore = code.isEmpty() ? QString() : readLines(db(), code);
        // The trigger raises E_BAD_LINE for any detail row with SDQTY 999. SET TERM lets the
        // script carry the semicolons of the trigger body.
        fb::runScript(db(), QStringLiteral("CREATE EXCEPTION E_BAD_LINE 'bad line';\n"
                                           "SET TERM ^;\n"
                                           "CREATE TRIGGER T_BAD_LINE FOR TB_SALES_DETAIL BEFORE INSERT OR UPDATE AS\n"
                                           "BEGIN IF (NEW.SDQTY = 999) THEN EXCEPTION E_BAD_LINE; END^\n"
                                           "SET TERM ;^\n"));
        TPostingEntry e = makeEntry(QStringLiteral("five lines"), c);
        // The third of five lines fails after the header and the first two lines were already
        // written.
        e.Lines[2].Qty = 999;
        e.NewCardIn = true;
        const TPostingResult r = correction ? posting.UpdateEntry(c, code, e) : posting.InsertEntry(c, e);
        QCOMPARE(r.status, TPostingResult::Status::Failed);
        QVERIFY2(r.message.contains(QStringLiteral("bad line")), qPrintable(r.message));
        // An engine error is not retried the way a lock is: exactly one attempt.
        QCOMPARE(r.attempts, 1);
        // The store shows nothing; the window shows what the result says.
        QVERIFY(env_->dialogs().shown().empty());
        ShowError(r.refusal());
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().shown().front().title, QStringLiteral("오류 메세지"));
        // The dialog text is the result's message, which carries the engine's exception text.
        QCOMPARE(env_->dialogs().shown().front().text, r.message);
        QCOMPARE(c.PetIssueCnt, qint16(4));
        const Figures after = readFigures(db(), 1);
        QCOMPARE(after.tot, before.tot);
        QCOMPARE(after.bonus, before.bonus);
        QCOMPARE(after.ordcnt, before.ordcnt);
        QCOMPARE(after.issued, before.issued);
        // A failed correction leaves the old row and its lines as they were; a failed new sale
        // leaves no rows at all.
        if (correction) {
            QCOMPARE(readSale(db(), code), rowBefore);
            QCOMPARE(readLines(db(), code), linesBefore);
        } else {
            QCOMPARE(countRows(QStringLiteral("TB_SALES")), 0);
            QCOMPARE(countRows(QStringLiteral("TB_SALES_DETAIL")), 0);
        }
    }

    void cardIssueCount()
    {
        // With NewCardIn, a stored customer's in-memory count goes 2 to 3 and ISSUEDCNT 0 to 1.
        // For the walk-in the count stays 0.
        TCustInfo c = custInfo(db(), 1);
        c.PetIssueCnt = 2;
        TSalesPosting posting(db(), counterCodes());
        TPostingEntry e = makeEntry(QStringLiteral("deposit 100000"), c);
        e.NewCardIn = true;
        QVERIFY(posting.InsertEntry(c, e).ok());
        QCOMPARE(c.PetIssueCnt, qint16(3));
        QCOMPARE(readFigures(db(), 1).issued, 1);
        TCustInfo walkIn;
        TPostingEntry w = makeEntry(QStringLiteral("sale cash"), walkIn);
        w.NewCardIn = true;
        QVERIFY(posting.InsertEntry(walkIn, w).ok());
        QCOMPARE(walkIn.PetIssueCnt, qint16(0));
    }

    // Another PC keeps customer 1 locked: the posting gives up within the bound of every customer save
    // (a few tries of a one-second wait), says in Korean that another PC is changing the customer,
    // and stores nothing; once the other PC is done the same entry goes through.
    void lockedCustomer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("defaultBound");
        QTest::addColumn<QString>("title");
        QTest::newRow("sale, the program's bound") << "sale" << true << "오류 메세지";
        QTest::newRow("payment") << "payment" << false << "입금 처리 오류";
        QTest::newRow("correction of a payment") << "correction" << false << "입금 수정 오류";
        QTest::newRow("deletion") << "deletion" << false << "오류 메세지";
    }
    void lockedCustomer()
    {
        QFETCH(QString, operation);
        QFETCH(bool, defaultBound);
        QFETCH(QString, title);
        TCustInfo c = custInfo(db(), 1);
        TSalesPosting posting(db(), counterCodes());
        QString stored;
        // Correction and deletion need a stored payment to act on. It has no lines, which is why
        // TB_SALES_DETAIL stays empty.
        if (operation == u"correction" || operation == u"deletion") {
            TPostingEntry first = makeEntry(QStringLiteral("payment card 30000"), c);
            QVERIFY(posting.InsertEntry(c, first).ok());
            stored = first.Pay.SALESCODE;
        }
        if (!defaultBound) {
            // Two tries of a one-second wait, instead of the program's bound.
            posting.setMaxAttempts(2);
            posting.setLockTimeout(1);
        }
        const Figures before = readFigures(db(), 1);
        const QString rowBefore = stored.isEmpty() ? QString() : readSale(db(), stored);
        const int salesBefore = countRows(QStringLiteral("TB_SALES"));
        // A second attachment updates customer 1 and keeps its transaction open, holding the row
        // lock until otherTr.commit().
        auto other = db_->attachAgain();
        fb::Transaction otherTr(*other);
        otherTr.start();
        fb::executeImmediate(otherTr, QStringLiteral("UPDATE TB_CUSTOMER SET MEMO1 = 'busy' WHERE CUSTOMERIDNO = 1"));
        TPostingEntry e = makeEntry(operation == u"sale" ? QStringLiteral("sale cash") : QStringLiteral("payment card 20000"), c);
        // Runs the same operation twice: once while the row is locked, once after the lock is
        // released.
        auto post = [&] {
            if (operation == u"correction")
                return posting.UpdateEntry(c, stored, e);
            if (operation == u"deletion")
                return posting.DeleteEntry(stored);
            return posting.InsertEntry(c, e);
        };
        const TPostingResult r = post();
        QCOMPARE(r.status, TPostingResult::Status::Failed);
        if (defaultBound) {
            // Each try waits a second for the row: the tries end well within five seconds.
            QCOMPARE(r.attempts, kCustomerAttempts);
            QVERIFY(kCustomerAttempts * kCustomerLockTimeout <= 4);
        } else {
            QCOMPARE(r.attempts, 2);
        }
        // The store shows nothing; the window shows what the result says, not the engine's text.
        QVERIFY(env_->dialogs().shown().empty());
        ShowError(r.refusal());
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().shown().front().title, title);
        // The text is the fixed lock message with a warning icon, whatever the engine reported;
        // only the title depends on the operation.
        QCOMPARE(env_->dialogs().shown().front().text,
                 QStringLiteral("다른 컴퓨터에서 이 고객의 정보를 수정하고 있습니다.\r\n잠시 후 다시 시도하세요."));
        QCOMPARE(env_->dialogs().shown().front().icon, MsgIcon::Warning);
        // Nothing was stored while the row was locked.
        QCOMPARE(countRows(QStringLiteral("TB_SALES")), salesBefore);
        QCOMPARE(countRows(QStringLiteral("TB_SALES_DETAIL")), 0);
        if (!stored.isEmpty())
            QCOMPARE(readSale(db(), stored), rowBefore);
        const Figures during = readFigures(db(), 1);
        QCOMPARE(during.tot, before.tot);
        QCOMPARE(during.misu, before.misu);
        QCOMPARE(during.bonus, before.bonus);
        // Releasing the lock lets the same operation succeed.
        otherTr.commit();
        const TPostingResult ok = post();
        QVERIFY2(ok.ok(), qPrintable(ok.message));
        if (operation == u"sale")
            QCOMPARE(readFigures(db(), 1).tot, won(20000));
        QVERIFY(invariantDifferences(db()).isEmpty());
    }

    void randomSequenceKeepsFigures()
    {
        // A fixed seed, so any failure repeats identically.
        QRandomGenerator rng(20261217);
        TSalesPosting posting(db(), counterCodes());
        QStringList codes;
        const QDate day(2026, 12, 17);
        for (int i = 0; i < 400; ++i) {
            // Customers 0..5 cover the walk-in, every group, no group and the missing group 9.
            const int cust = rng.bounded(0, 6);
            TCustInfo c = custInfo(db(), cust);
            const int what = rng.bounded(10);
            // About 60 % inserts, 20 % corrections and 20 % deletions.
            if (what < 6 || codes.isEmpty()) {
                TPostingEntry e = randomEntry(rng, c, day);
                QVERIFY(posting.InsertEntry(c, e).ok());
                codes << e.Pay.SALESCODE;
            } else if (what < 8) {
                // Corrections may even change the kind's columns; the stored row decides the customer.
                const QString code = codes.at(rng.bounded(int(codes.size())));
                // c may belong to a different customer than the stored row.
                const TPostingResult r = posting.UpdateEntry(c, code, randomEntry(rng, c, day));
                QVERIFY(r.ok() || r.status == TPostingResult::Status::Gone);
            } else {
                // Sometimes a row that is already gone.
                const QString code = what == 9 ? codes.at(rng.bounded(int(codes.size())))
                                               : codes.takeAt(rng.bounded(int(codes.size())));
                const TPostingResult r = posting.DeleteEntry(code);
                QVERIFY(r.ok() || r.status == TPostingResult::Status::Gone);
            }
        }
        // After 400 mixed operations, every customer's figures must still equal their history
        // sums.
        const QStringList diffs = invariantDifferences(db());
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
        QVERIFY(countRows(QStringLiteral("TB_SALES")) > 100);
        // Lines only for rows that exist.
        fb::Transaction tr(db());
        tr.start();
        // Counts detail rows whose SDCODE matches no sales row.
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM TB_SALES_DETAIL D WHERE NOT EXISTS "
                                       "(SELECT 1 FROM TB_SALES S WHERE S.SALECODE = D.SDCODE)"));
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 0);
        tr.commit();
    }

    // Two programs post to the same ten customers through the database server at once.
    void twoProcessesOnServer()
    {
        FbServer server;
        VAREN_REQUIRE_FBSERVER(server);
        // A fresh shop database on the server with ten customers; the block finishes its setup
        // before any child starts.
        const QString path = server.newShopDatabase(QStringLiteral("posting"));
        {
            fb::Attachment att;
            att.attach(server.params(path));
            fillShop(att, 10);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child processes find the server through this variable.
        env.insert(QString::fromLatin1(FbServer::kDirVariable), server.rootFolder());
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int pc = 1; pc <= 2; ++pc) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            // The children's stderr, including their "failed:" lines, appears in this test's
            // output.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Each child runs this same executable in poster mode as PC 1 or 2 with 150
            // operations. Both start before either is awaited, so they run concurrently.
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--poster"), path, QString::number(pc), QStringLiteral("150")});
            QVERIFY(p->waitForStarted());
            procs.push_back(std::move(p));
        }
        for (auto& p : procs) {
            // Up to four minutes each. Exit code 0 means every posting succeeded or answered Gone.
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        fb::Attachment att;
        att.attach(server.params(path));
        // The same invariant as in the single-process test must hold after the concurrent run.
        const QStringList diffs = invariantDifferences(att);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
        // Drops the shop database from the server.
        att.drop();
    }

private:
    // Counts rows in its own transaction; the table name is spliced into the SQL.
    int countRows(const QString& table)
    {
        fb::Transaction tr(db());
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        q.fetchOne();
        const int n = q.field(0).toInt();
        tr.commit();
        return n;
    }

    // Entries by name; dated 2026-12-16 (a Wednesday), memo and operator fixed.
    static TPostingEntry makeEntry(const QString& name, const TCustInfo& c)
    {
        TPostingEntry e;
        e.Date = QDate(2026, 12, 16);
        e.Memo = QStringLiteral("메모 'x'");
        e.Damdang = QStringLiteral("홍길동");
        // 5000 × 2 + 10000 × 1 = 20000.
        const QVector<TSaleLine> two{line(1, won(5000), 2), line(2, won(10000), 1)};
        auto sale = [&](const QVector<TSaleLine>& lines, PayKind kind) {
            e.Kind = EntryKind::Sale;
            e.Lines = lines;
            e.Pay = OneKindPayment(SaleTotal(lines), kind, c);
        };
        auto nLines = [](int n, qint64 price) {
            QVector<TSaleLine> v;
            for (int i = 1; i <= n; ++i)
                v << line(i, won(price), 1);
            return v;
        };
        auto quick = [&](Money total, PayKind kind) {
            e.Kind = EntryKind::QuickSale;
            e.Pay = OneKindPayment(total, kind, c);
        };
        if (name == u"sale cash")
            sale(two, PayKind::Cash);
        else if (name == u"sale card")
            sale(two, PayKind::Card);
        else if (name == u"sale etc")
            sale(two, PayKind::Etc);
        else if (name == u"sale points")
            sale(two, PayKind::Points);
        else if (name == u"sale unpaid") {
            // sale() first sets the kind and lines; Pay is then replaced by a split with all 20000
            // unpaid.
            sale(two, PayKind::Cash);
            e.Pay = MixedPayment(won(20000), won(0), won(0), won(0), won(0), won(20000), c);
        } else if (name == u"sale mixed") {
            sale(two, PayKind::Cash);
            e.Pay = MixedPayment(won(20000), won(8000), won(6000), won(1000), won(3000), won(2000), c);
        } else if (name == u"sale 30000 mixed") {
            sale({line(1, won(30000), 1)}, PayKind::Cash);
            // 10,000 cash at 3 % = 300 points earned, 1,000 spent, 10,000 unpaid.
            e.Pay = MixedPayment(won(30000), won(10000), won(0), won(0), won(1000), won(10000), c);
            // The card amount is set after MixedPayment, so the points stay those of the 10000
            // cash: 300.
            e.Pay.CardPay = won(9000);
        } else if (name == u"discount card" || name == u"discount3 cash") {
            // 12345 less 10 % = 11110.5 per piece, three pieces.
            sale({line(1, DiscountedUnitPrice(12345, 10), 3)}, name == u"discount card" ? PayKind::Card : PayKind::Cash);
        } else if (name == u"zero line")
            sale({line(7, won(100), 0)}, PayKind::Cash);
        else if (name == u"three lines")
            sale(nLines(3, 1000), PayKind::Cash);
        else if (name == u"no lines")
            sale({}, PayKind::Cash);
        else if (name == u"five lines")
            sale(nLines(5, 2000), PayKind::Cash);
        else if (name == u"quick card 15000")
            quick(won(15000), PayKind::Card);
        else if (name == u"quick cash 0")
            quick(won(0), PayKind::Cash);
        else if (name == u"quick cash 10000")
            quick(won(10000), PayKind::Cash);
        else if (name == u"quick unpaid 12000") {
            e.Kind = EntryKind::QuickSale;
            e.Pay = MixedPayment(won(12000), won(0), won(0), won(0), won(0), won(12000), c);
        } else if (name.startsWith(u"payment card ")) {
            e.Kind = EntryKind::Payment;
            // The number after the 13-character prefix "payment card " is the card amount.
            e.Pay = BalancePayment(won(0), won(name.mid(13).toLongLong()), won(0), won(0), c);
        } else if (name == u"payment 20000+5000") {
            e.Kind = EntryKind::Payment;
            e.Pay = BalancePayment(won(20000), won(0), won(0), won(5000), c);
        } else if (name.startsWith(u"deposit ")) {
            e.Kind = EntryKind::Prepaid;
            // The number after the 8-character prefix "deposit " is the deposited amount.
            e.Pay = PrepaidDeposit(won(name.mid(8).toLongLong()), won(0), won(0), c);
        } else
            qFatal("unknown entry %s", qPrintable(name));
        return e;
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: prepares the engine and makes runPoster's result the exit code. An exception
    // prints its text and exits with 3.
    if (args.value(1) == QStringLiteral("--poster")) {
        FbTestDb::prepareEngine();
        try {
            return runPoster(args);
        } catch (const std::exception& e) {
            fprintf(stderr, "poster: %s\n", e.what());
            return 3;
        }
    }
    // Without "--poster", the program runs the test class with the command-line arguments.
    TstSalesPosting t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_salesposting.moc"
