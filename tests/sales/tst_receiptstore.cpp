// A stored entry's receipt read back for a copy, on a real database: stored date, time, operator and
// amounts; goods names from the catalogue as it is now; the customer's figures as they are now.
#include "app/Clock.h"
#include "customers/CustInfo.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "sales/ReceiptStore.h"
#include "sales/SalesPosting.h"
#include "shell/UserInfoStore.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

namespace {

// Gives whole won; m parses text instead, so a unit price with half a won, such as 11110.5, can be
// written exactly.
Money won(qint64 w) { return Money::fromWon(w); }
Money m(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Builds one goods line; a gCode of 0 stands for an item typed in without a catalogue code, as in
// saleWithLines.
TSaleLine line(qint32 gCode, const QString& name, Money danga, qint32 qty)
{
    TSaleLine l;
    l.gCode = gCode;
    l.GoodsName = name;
    l.Danga = danga;
    l.Qty = qty;
    return l;
}

// The counter sits in a shared_ptr so every copy of the returned callable counts on from the same
// number; it is never reset per date, so the first code on 15 March 2024 is "20240315000001" and
// the next "20240315000002".
TSalesPosting::CodeSource codes()
{
    auto counter = std::make_shared<int>(0);
    return [counter](const QDate& d) {
        return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(++*counter, 6, 10, QLatin1Char('0'));
    };
}

} // namespace

class TstReceiptStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<FbTestDb> db_;
    // Shared because Clock::install keeps it while the tests also move it with set(), which
    // changes the date and time later entries are stored with.
    std::shared_ptr<FixedClock> clock_;
    // Posts through the attachment of db_, so it is reset before db_ in cleanup.
    std::unique_ptr<TSalesPosting> posting_;

    fb::Attachment& db() { return db_->attachment(); }

    // A number above 0 reads group 1's terms from the database and sets the card number and name
    // of the customer row inserted in init; 0 gives a walk-in with only CustNo set.
    TCustInfo customer(qint32 no)
    {
        TCustInfo c;
        c.CustNo = no;
        if (no > 0) {
            ReadCustTerms(db(), 1, c);
            c.CardNo = QStringLiteral("0012345");
            c.CustName = QStringLiteral("김민수");
        }
        return c;
    }

    // Returns the new sales code, or an empty string after logging the message when posting fails,
    // so callers check with isEmpty; the entry's date comes from the fixed clock, not the system
    // one.
    QString post(TCustInfo cust, EntryKind kind, const TPayInfo& pay, const QVector<TSaleLine>& lines = {})
    {
        TPostingEntry e;
        e.Kind = kind;
        e.Date = clock_->today();
        e.Damdang = QStringLiteral("김직원");
        e.Pay = pay;
        e.Lines = lines;
        const TPostingResult r = posting_->InsertEntry(cust, e);
        if (!r.ok())
            qWarning().noquote() << r.message;
        return r.ok() ? r.salesCode : QString();
    }

private slots:
    void init()
    {
        // Installed before the posting is made, so every entry is dated 15 March 2024 14:05:09
        // until a test moves the clock.
        clock_ = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        Clock::install(clock_);
        env_ = std::make_unique<TestEnv>();
        db_ = std::make_unique<FbTestDb>(SchemaScript());
        // Group 1's cash, credit and prepaid columns hold the 3, 2 and 10 that the point figures
        // in otherKinds_data are worked from.
        Exec(db(), QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPCASH, CUSTGROUPCREDIT, "
                                  "CUSTGROUPETC, CUSTGROUPDC, CUSTGROUPPREPAID, CUSTGROUPDANGA, CUSTGROUPYN) "
                                  "VALUES (1, '일반', 3, 2, 1, 0, 10, 1, 0)"));
        Exec(db(), QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, TOTAMOUNT, MISUPAY, "
                                  "BONUSPOINT) VALUES (1, 1, '0012345', '김민수', 0, 0, 0)"));
        // Three catalogue items; saleWithLines later renames item 1 and deletes item 3 to show
        // names are read from the catalogue as it is now.
        for (const auto& [id, name] : {std::pair{1, "안개꽃 한단"}, {2, "Premium Rose Bouquet Large Size"}, {3, "카네이션"}})
            Exec(db(), QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDOUTPAY1, GDOUTPAY2, GDOUTPAY3) "
                                      "VALUES (%1, '%2', 1000, 1000, 1000)")
                           .arg(id)
                           .arg(QString::fromUtf8(name)));
        TUserInfoRow shop;
        shop.SANGHO = QStringLiteral("바렌 꽃집");
        shop.SANO = QStringLiteral("123-45-67890");
        shop.TEL = QStringLiteral("02-765-4321");
        // Saved so ReadStoredReceipt has a shop row to return in r->shop.
        TUserInfoStore(db()).Save(shop);
        posting_ = std::make_unique<TSalesPosting>(db(), codes());
    }
    void cleanup()
    {
        // Torn down in reverse order of use: posting before the database it refers to, and the
        // global clock removed last.
        posting_.reset();
        db_.reset();
        env_.reset();
        Clock::install(nullptr);
    }

    void saleWithLines()
    {
        // Line amounts: 11110.5 × 3 = 33,331.5; 25,000 × 1; 1,000 × 2 for the typed-in line; 500 ×
        // −1 = −500 for a line with a negative quantity.
        const QVector<TSaleLine> lines = {
            line(1, QStringLiteral("안개꽃 한단"), m("11110.5"), 3),
            line(2, QStringLiteral("Premium Rose Bouquet Large Size"), won(25000), 1),
            line(0, QStringLiteral("포장비"), won(1000), 2),   // typed in, no code
            line(3, QStringLiteral("카네이션"), won(500), -1),
        };
        const TCustInfo cust = customer(1);
        const Money total = SaleTotal(lines);
        // 30,000 in cash and 20,000 by card; the last amount, total minus 50,000, is what the
        // customer still owes.
        const TPayInfo pay = MixedPayment(total, won(30000), won(20000), won(0), won(0), total - won(50000), cust);
        const QString code = post(cust, EntryKind::Sale, pay, lines);
        QVERIFY(!code.isEmpty());

        // Later: the catalogue renames one item and drops another; a payment changes the figures.
        Exec(db(), QStringLiteral("UPDATE TB_GOODSCODE SET GOODSNAME = '안개꽃 두단' WHERE GDIDNO = 1"));
        Exec(db(), QStringLiteral("DELETE FROM TB_GOODSCODE WHERE GDIDNO = 3"));
        // A later date, so the check below shows the copy keeps the sale's own date and time and
        // not those of the later payment.
        clock_->set(QDateTime(QDate(2024, 3, 20), QTime(9, 0, 0)));
        // Pays 1,000 in cash toward the balance, lowering the customer's figure after the sale was
        // stored.
        QVERIFY(!post(cust, EntryKind::Payment, BalancePayment(won(1000), won(0), won(0), won(0), cust)).isEmpty());

        const std::optional<TStoredReceipt> r = ReadStoredReceipt(db(), code);
        QVERIFY(r.has_value());
        QCOMPARE(r->shop.FSangho, QStringLiteral("바렌 꽃집"));
        QCOMPARE(r->shop.FSaNo, QStringLiteral("123-45-67890"));
        const TPrnInfo& p = r->info;
        QVERIFY(p.FCust);
        QCOMPARE(p.FSCODE, code);
        QCOMPARE(p.FDateTime, QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        QCOMPARE(p.FDamdang, QStringLiteral("김직원"));
        QCOMPARE(p.FSaleSumPay, won(59831));   // 33,331.5 + 25,000 + 2,000 - 500, cut to won
        QCOMPARE(p.FCashPay, won(30000));
        QCOMPARE(p.FCardPay, won(20000));
        QCOMPARE(p.FEtcPay, won(0));
        QCOMPARE(p.FUsePoint, won(0));
        QCOMPARE(p.FCustCardNo, QStringLiteral("0012345"));
        QCOMPARE(p.FCustName, QStringLiteral("김민수"));
        // The figures as they are now, after the later payment.
        const std::optional<QVariantList> now =
            ReadRow(db(), QStringLiteral("SELECT MISUPAY, BONUSPOINT FROM TB_CUSTOMER WHERE CUSTOMERIDNO = 1"));
        QVERIFY(now.has_value());
        // Compared with the customer row read just now rather than with the values at the time of
        // the sale.
        QCOMPARE(p.FMisu, now->at(0).value<Money>());
        QCOMPARE(p.FBonusPoint, now->at(1).value<Money>());
        // Worked out: 59,831 sold, 50,000 paid at once, 1,000 paid later, leaving 8,831.
        QCOMPARE(p.FMisu, won(59831 - 50000 - 1000));

        QVERIFY(r->lines.has_value());
        // Expected names follow today's catalogue: item 1 shows its new name, while the typed-in
        // line and deleted item 3 come back with empty names although names were posted.
        QStringList got;
        for (const TReceiptLine& l : *r->lines)
            got << QStringLiteral("%1|%2|%3|%4").arg(l.GoodsName, l.Danga.toString()).arg(l.Qty).arg(l.SUMPAY.toString());
        // Stored whole won: the amount of the first line is the stored one (33,331.5 → 33,332), not
        // the stored unit price times the quantity (11,111 × 3 = 33,333).
        QCOMPARE(got, (QStringList{QStringLiteral("안개꽃 두단|11111|3|33332"),
                                   QStringLiteral("Premium Rose Bouquet Large Size|25000|1|25000"),
                                   QStringLiteral("|1000|2|2000"), QStringLiteral("|500|-1|-500")}));
    }

    // Worked rows: quick sale 3 % of 20,000 = 600; payment 3 % of 5,000 plus 2 % of 3,000 = 210
    // points, less 1,000 used, and 9,000 paid against a balance of 0 leaves −9,000; deposit 10 %
    // of 8,000 = 800; a walk-in earns nothing.
    void otherKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cust");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Money>("saleSum");
        QTest::addColumn<Money>("cash");
        QTest::addColumn<Money>("card");
        QTest::addColumn<Money>("usePoint");
        QTest::addColumn<Money>("misu");
        QTest::addColumn<Money>("bonus");
        // Points: 3 % of cash, 2 % of card; a deposit 10 % of the amount.
        QTest::newRow("quick sale") << int(EntryKind::QuickSale) << 1 << "김민수" << won(20000) << won(20000) << won(0)
                                    << won(0) << won(0) << won(600);
        QTest::newRow("payment") << int(EntryKind::Payment) << 1 << "김민수" << won(0) << won(5000) << won(3000) << won(1000)
                                 << won(-9000) << won(210 - 1000);
        QTest::newRow("deposit") << int(EntryKind::Prepaid) << 1 << "김민수" << won(0) << won(5000) << won(3000) << won(0)
                                 << won(0) << won(800);
        QTest::newRow("walk-in quick sale") << int(EntryKind::QuickSale) << 0 << "" << won(7000) << won(7000) << won(0)
                                            << won(0) << won(0) << won(0);
    }
    void otherKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, cust);
        QFETCH(QString, name);
        QFETCH(Money, saleSum);
        QFETCH(Money, cash);
        QFETCH(Money, card);
        QFETCH(Money, usePoint);
        QFETCH(Money, misu);
        QFETCH(Money, bonus);
        const TCustInfo c = customer(cust);
        TPayInfo pay;
        // Sale is left out because it needs goods lines; a quick sale is paid wholly in cash, so
        // its cash column equals saleSum.
        switch (EntryKind(kind)) {
        case EntryKind::QuickSale: pay = OneKindPayment(saleSum, PayKind::Cash, c); break;
        case EntryKind::Payment: pay = BalancePayment(cash, card, won(0), usePoint, c); break;
        case EntryKind::Prepaid: pay = PrepaidDeposit(cash, card, won(0), c); break;
        case EntryKind::Sale: QFAIL("not in this table");
        }
        const QString code = post(c, EntryKind(kind), pay);
        QVERIFY(!code.isEmpty());
        const std::optional<TStoredReceipt> r = ReadStoredReceipt(db(), code);
        QVERIFY(r.has_value());
        QVERIFY(!r->lines.has_value());   // no column titles, lines or total
        QVERIFY(r->info.FCust);
        QCOMPARE(r->info.FCustName, name);
        QCOMPARE(r->info.FCustCardNo, cust > 0 ? QStringLiteral("0012345") : QString());
        QCOMPARE(r->info.FSaleSumPay, saleSum);
        QCOMPARE(r->info.FCashPay, cash);
        QCOMPARE(r->info.FCardPay, card);
        QCOMPARE(r->info.FUsePoint, usePoint);
        QCOMPARE(r->info.FMisu, misu);
        QCOMPARE(r->info.FBonusPoint, bonus);
        // The clock is not moved here, so the stored time equals the clock's current time.
        QCOMPARE(r->info.FDateTime, clock_->now());
    }

    void unknownCode()
    {
        // A code that was never posted gives no receipt, and so does a code holding a quote and
        // SQL text.
        QVERIFY(!ReadStoredReceipt(db(), QStringLiteral("20240315999999")).has_value());
        QVERIFY(!ReadStoredReceipt(db(), QStringLiteral("' OR 1=1 --")).has_value());
    }
};

QTEST_MAIN(TstReceiptStore)
#include "tst_receiptstore.moc"
