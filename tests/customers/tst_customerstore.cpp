// The customer store on a real database: registering, saving against what a sale changed meanwhile,
// the card number rules and their uniqueness across PCs, this year's dates, and the delete that
// takes a customer's sales, lines and photo with it or nothing at all.
#include "app/Clock.h"
#include "app/Refusal.h"
#include "customers/CardNoUniqueness.h"
#include "customers/CustomerStore.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"
#include "office/Anniversary.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtTest>
#include <thread>

namespace {

// Group 1 "일반"; customer 5 "김민수" (card 0001234, 1,000 points, 3 purchases) with two sales, three
// lines and a photo; customer 6 "박지영" (dormant, card 0005555) with one sale, one line and a photo.
const char* kShop = R"(
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPDANGA) VALUES (1, '일반', 1);
INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME, CUSTGROUPDANGA) VALUES (2, 'VIP', 2);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, TOTAMOUNT, MISUPAY, BONUSPOINT, ORDCNT, ISSUEDCNT,
  REGDATE, LASTORDER, BIRTHDAY, BSL, YBIRTHDAY)
  VALUES (5, 1, '0001234', '김민수', 50000, 12000.5, 1000, 3, 1, '2020-01-02 10:00:00', '2026-03-01 12:00:00',
  '1980-05-10', '양', '2026-05-10');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, DORMANCY) VALUES (6, 1, '0005555', '박지영', 1);
INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO) VALUES (1, 'S1', 5);
INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO) VALUES (2, 'S2', 5);
INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO) VALUES (3, 'S3', 6);
INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO) VALUES (1, 'S1', 5);
INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO) VALUES (2, 'S1', 5);
INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO) VALUES (3, 'S2', 5);
INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO) VALUES (4, 'S3', 6);
INSERT INTO TB_IMAGES (IMAGEID, IMGCUSTID) VALUES (1, 5);
INSERT INTO TB_IMAGES (IMAGEID, IMGCUSTID) VALUES (2, 6);
ALTER SEQUENCE GEN_TB_CUSTOMER_IDNO RESTART WITH 100;
)";

// Members are built in declaration order, so the database exists with the schema before the store
// is bound to its attachment, and the environment is set up before either. Each test builds its
// own Shop, so every test starts from the rows in kShop.
struct Shop {
    TestEnv env;
    FbTestDb db{SchemaScript()};
    TCustomerStore store{db.attachment()};
    // Both runScript calls run after all members exist; the store is created before the rows are
    // inserted, and the tests only rely on the rows being present when they call the store.
    explicit Shop(bool unique = true)
    {
        db.runScript(QString::fromUtf8(kShop));
        // A new shop has the card-number index; `unique` false gives a shop from before it.
        if (!unique)
            db.runScript(QStringLiteral("DROP INDEX UX_TB_CUSTOMER_CARDNO;\n"));
    }
    // Returns the first column of any query that takes an :ID parameter. The photo tests also use
    // it to read an IMAGEID, not only counts.
    qint64 count(const QString& sql, qint32 id)
    {
        return ReadInt(db.attachment(), sql, {{QStringLiteral("ID"), id}});
    }
    // Rows of customer `id` in the four tables.
    QList<qint64> rowsOf(qint32 id)
    {
        // The order is customer, sales, sale lines, photos. For customer 5 in kShop this gives {1,
        // 2, 3, 1}, and for customer 6 it gives {1, 1, 1, 1}.
        return {count(QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID"), id),
                count(QStringLiteral("SELECT COUNT(*) FROM TB_SALES WHERE SCUSTIDNO = :ID"), id),
                count(QStringLiteral("SELECT COUNT(*) FROM TB_SALES_DETAIL WHERE SDCUSTIDNO = :ID"), id),
                count(QStringLiteral("SELECT COUNT(*) FROM TB_IMAGES WHERE IMGCUSTID = :ID"), id)};
    }
    // Counts rows whose CARDNO equals the given text exactly.
    qint64 holders(const QString& card)
    {
        return ReadInt(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER WHERE CARDNO = :C"),
                       {{QStringLiteral("C"), card}});
    }
};

// A picture red in its left half and blue in its right half.
QImage halves(int width, int height)
{
    // Filling with blue and then painting the left half red leaves the boundary at width / 2. For
    // 240 wide that is x = 120, so x = 100 is red and x = 140 is blue.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

QImage decodedJpeg(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The format is forced to JPEG, so bytes that are not a JPEG give a null image rather than a
    // picture in some other format.
    QImageReader reader(&buffer, "JPEG");
    return reader.read();
}

TCustomer newCustomer(const QString& name, const QString& card = {})
{
    // Group 1 exists in kShop, and the registration date matches the day the clock is fixed to in
    // init(). LastOrder is set equal to RegDate.
    TCustomer c;
    c.CustName = name;
    c.CardNo = card;
    c.GroupIdNo = 1;
    c.RegDate = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    c.LastOrder = c.RegDate;
    return c;
}

// A sale on another PC: what TSalesPosting adds to the customer row.
void postSale(fb::Attachment& db, qint32 id)
{
    // Runs on whichever attachment the caller passes. The customer 5 test passes a second one, so
    // the row changes outside the store's own connection. Each figure is raised by a fixed step
    // (30000, 5000, 300, 1), so the test can tell the sale's part from the edit's part.
    fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("UPDATE TB_CUSTOMER SET TOTAMOUNT = TOTAMOUNT + 30000, MISUPAY = MISUPAY + 5000, "
                                       "BONUSPOINT = BONUSPOINT + 300, ORDCNT = ORDCNT + 1, "
                                       "LASTORDER = '2026-12-17 15:00:00' WHERE CUSTOMERIDNO = :ID"));
        q.param(QStringLiteral("ID")).setInt(id);
        q.execute();
    });
}

template <class F>
QString refusalText(F&& f)
{
    // An empty result means the call finished without a TRefusal. Any other exception passes on to
    // the test. The tests compare refusal texts or check only that the text is not empty.
    try {
        f();
    } catch (const TRefusal& r) {
        return r.text();
    }
    return {};
}

} // namespace

class TestCustomerStore : public QObject {
    Q_OBJECT

private slots:
    // Every test sees 2026-12-17 10:00, which makes 2026 "this year" for the YBirthDay values.
    // cleanup() uninstalls the clock so it does not outlive the test.
    void init() { Clock::install(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0)))); }
    void cleanup() { Clock::install(nullptr); }

    void registerStoresTheRecord()
    {
        // GEN_TB_CUSTOMER_IDNO was restarted at 100 in kShop, and the test expects the first
        // registered id to be 101.
        Shop shop;
        TCustomer c = newCustomer(QStringLiteral("최수진"), QStringLiteral("90000101"));
        c.Hp = QStringLiteral("010-1234-5678");
        c.HomeJuso1 = QStringLiteral("서울 종로구 세종대로 1");
        c.BirthDay = QDate(1990, 3, 4);
        c.Bsl = QString::fromUtf16(kSolarMark);
        c.Nai = 37;
        c.Fm = QStringLiteral("여");
        c.DmSms = true;
        c.DmTo = 1;
        c.Memo1 = QStringLiteral("단골");
        // The last argument is the grade. Grade 1 is the grade allowed to change running figures
        // in the later tests.
        const qint32 id = shop.store.Register(c, true, 1);
        QCOMPARE(id, 101);
        const std::optional<TCustomer> back = shop.store.Load(id);
        QVERIFY(back);
        // Every field must survive the round trip except two. The id comes from the sequence, and
        // YBirthDay is derived from the solar birthday of 1990-03-04 in the clock's year, which
        // gives 2026-03-04.
        TCustomer expected = c;
        expected.CustomerIdNo = id;
        expected.YBirthDay = QDate(2026, 3, 4);
        QCOMPARE(*back, expected);
        QVERIFY(!shop.store.Load(4711));
    }

    void badInputStoresNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint32>("group");
        QTest::addColumn<QString>("text");
        // A blank name (spaces only) must be refused with the same text as an empty one, so the
        // name is judged after trimming.
        QTest::newRow("empty name") << QString() << 1 << QStringLiteral("성명은 반드시 입력해야합니다.");
        QTest::newRow("blank name") << QStringLiteral("  ") << 1 << QStringLiteral("성명은 반드시 입력해야합니다.");
        // Group 9 does not exist in kShop. The refusal text for it is compared exactly, including
        // the \r\n line break.
        QTest::newRow("group gone") << QStringLiteral("이름") << 9
                                    << QStringLiteral("선택한 그룹이 다른 컴퓨터에서 삭제되었습니다.\r\n그룹을 다시 선택하세요.");
    }
    void badInputStoresNothing()
    {
        QFETCH(QString, name);
        QFETCH(qint32, group);
        QFETCH(QString, text);
        Shop shop;
        TCustomer c = newCustomer(name);
        c.GroupIdNo = group;
        // The same input is checked twice: once as a new customer through Register and once as an
        // edit of customer 5 through Save. Both must refuse with the same text.
        QCOMPARE(refusalText([&] { shop.store.Register(c, false, 1); }), text);
        TCustomer edited = *shop.store.Load(5);
        const TCustomer loaded = edited;
        // The name rows keep the bad name in the edit. The group row gets a valid new name, so
        // that only the group is wrong.
        edited.CustName = name.isEmpty() || name.trimmed().isEmpty() ? name : QStringLiteral("새이름");
        edited.GroupIdNo = group;
        QCOMPARE(refusalText([&] { shop.store.Save(loaded, edited, false, 1); }), text);
        // The row must equal what was loaded, and there must still be only the two kShop
        // customers. A refused call therefore leaves no partial write behind.
        QCOMPARE(*shop.store.Load(5), loaded);
        QCOMPARE(ReadInt(shop.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER")), 2);
    }

    void cardNumbers_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("padded");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("generated");
        // Typed numbers are trimmed and left-padded with zeros to the length, for example " 12 "
        // becomes "0012". A generated number is a 9 followed by n zero-padded to length - 1, for
        // example n 5 at length 4 gives "9005".
        QTest::newRow("4") << 4 << QStringLiteral(" 12 ") << QStringLiteral("0012") << qint64(5) << QStringLiteral("9005");
        // Input longer than the length is neither cut nor refused. 123456 stays six digits, and n
        // 12345 gives "912345".
        QTest::newRow("4, longer stays") << 4 << QStringLiteral("123456") << QStringLiteral("123456") << qint64(12345)
                                         << QStringLiteral("912345");
        QTest::newRow("7") << 7 << QStringLiteral("123") << QStringLiteral("0000123") << qint64(77)
                           << QStringLiteral("9000077");
        QTest::newRow("8") << 8 << QStringLiteral("123") << QStringLiteral("00000123") << qint64(5)
                           << QStringLiteral("90000005");
        QTest::newRow("10") << 10 << QStringLiteral("9876543210") << QStringLiteral("9876543210") << qint64(123)
                            << QStringLiteral("9000000123");
        // An input that is all spaces pads to an empty string rather than to zeros. The generated
        // value is not meaningful for this row, so it is expected to be empty.
        QTest::newRow("empty stays empty") << 8 << QStringLiteral("   ") << QString() << qint64(0) << QString();
    }
    void cardNumbers()
    {
        QFETCH(int, length);
        QFETCH(QString, typed);
        QFETCH(QString, padded);
        QFETCH(qint64, n);
        QFETCH(QString, generated);
        QCOMPARE(PaddedCardNo(typed, length), padded);
        QCOMPARE(GeneratedCardNo(n, length), generated);
    }

    // Another customer's card, dormant or not, is refused inside the save: nothing is stored.
    void duplicateCardRefused_data()
    {
        QTest::addColumn<QString>("card");
        QTest::newRow("active holder") << QStringLiteral("0001234");
        QTest::newRow("dormant holder") << QStringLiteral("0005555");
    }
    void duplicateCardRefused()
    {
        QFETCH(QString, card);
        // Running with and without UX_TB_CUSTOMER_CARDNO shows that the store's own check refuses
        // the duplicate, not only the unique index.
        for (bool unique : {false, true}) {
            Shop shop(unique);
            QVERIFY_THROWS_EXCEPTION(TDuplicateCard, shop.store.Register(newCustomer(QStringLiteral("새고객"), card), true, 1));
            // The refused Register stores no row: the card still has its one holder, and the table
            // still holds only two customers.
            QCOMPARE(shop.holders(card), 1);
            QCOMPARE(ReadInt(shop.db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER")), 2);

            // This customer is registered without a card number, so it can take a clashing card in
            // the edit below.
            const qint32 other = shop.store.Register(newCustomer(QStringLiteral("새고객")), false, 1);
            const TCustomer loaded = *shop.store.Load(other);
            TCustomer edited = loaded;
            edited.CardNo = card;
            edited.CustName = QStringLiteral("바뀐이름");
            // Changing the card together with the name is refused as a whole, so the name change
            // is not stored either.
            QVERIFY_THROWS_EXCEPTION(TDuplicateCard, shop.store.Save(loaded, edited, true, 1));
            QCOMPARE(*shop.store.Load(other), loaded);
            // Its own card number again is no duplicate.
            const TCustomer five = *shop.store.Load(5);
            TCustomer renamed = five;
            renamed.CustName = QStringLiteral("김민수2");
            // The check must ignore the customer's own row. Otherwise saving customer 5 with its
            // unchanged card 0001234 would count as a clash with itself.
            shop.store.Save(five, renamed, true, 1);
            QCOMPARE(shop.store.Load(5)->CustName, QStringLiteral("김민수2"));
        }
    }

    // Two PCs registering the same new card at the same moment: the second waits on the first's
    // uncommitted index entry and is refused once it commits; one customer holds the card.
    void twoConnectionsSameCard()
    {
        Shop shop;
        const QString card = QStringLiteral("90000777");
        std::unique_ptr<fb::Attachment> other = shop.db.attachAgain();
        fb::Transaction tr(*other, fb::TransactionOptions::concurrency());
        tr.start();
        // The insert stays uncommitted in the other attachment's transaction until tr.commit(), so
        // its index entry blocks a second insert of the same card.
        fb::Query ins(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, CARDNO) VALUES (50, '다른PC', :C)"));
        ins.param(QStringLiteral("C")).setString(card);
        ins.execute();

        QString outcome;
        // The outcome is written on the worker thread and read only after join(), which orders the
        // write before the read. Catching std::exception puts an unexpected error's text into the
        // QCOMPARE message.
        std::thread second([&] {
            try {
                TCustomer c = newCustomer(QStringLiteral("이PC"), card);
                shop.store.Register(c, true, 1);
                outcome = QStringLiteral("stored");
            } catch (const TDuplicateCard&) {
                outcome = QStringLiteral("duplicate");
            } catch (const std::exception& e) {
                outcome = QString::fromUtf8(e.what());
            }
        });
        // The pause gives the worker time to reach its insert and wait on the pending entry before
        // the commit. Without it, the commit could come first, and the test would no longer cover
        // the waiting path.
        QTest::qWait(300);
        tr.commit();
        second.join();
        QCOMPARE(outcome, QStringLiteral("duplicate"));
        QCOMPARE(shop.holders(card), 1);
    }

    // The upgrade step: refuses while customers share a card (naming them), then adds the index;
    // empty card numbers never clash; running it again changes nothing.
    void uniquenessStep()
    {
        Shop shop(false);
        fb::Attachment& db = shop.db.attachment();
        // Each run gets its own transaction, so a failed run leaves nothing behind for the next
        // one.
        auto run = [&] { fb::inTransaction(db, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { AddCardNoUniqueness(tr); }); };
        // Row 7 repeats customer 5's card, so 0001234 now has two holders. Rows 8 and 9 share the
        // empty card number, which must not count as a clash.
        shop.db.runScript(QStringLiteral(
            "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, CARDNO) VALUES (7, 'a', '0001234');\n"
            "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, CARDNO) VALUES (8, 'b', '');\n"
            "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, CARDNO) VALUES (9, 'c', '');\n"));
        try {
            run();
            QFAIL("the step ran over duplicates");
        } catch (const fb::Error& e) {
            // The message must name the shared card together with its number of holders, which is
            // 2 here.
            QVERIFY2(e.message().contains(QStringLiteral("0001234 (2)")), qPrintable(e.message()));
        }
        // After the refusal, the index must not exist even partly.
        QCOMPARE(ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UX_TB_CUSTOMER_CARDNO'")), 0);
        shop.db.runScript(QStringLiteral("UPDATE TB_CUSTOMER SET CARDNO = '0009999' WHERE CUSTOMERIDNO = 7;\n"));
        // The second run must succeed on a database that already has the index.
        run();
        run();
        QCOMPARE(ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UX_TB_CUSTOMER_CARDNO'")), 1);
        // With the index in place, the newly registered customer without a card is stored even
        // though rows 8 and 9 are also empty. That makes three holders of the empty card number.
        shop.store.Register(newCustomer(QStringLiteral("카드없음")), true, 1);
        QCOMPARE(shop.holders(QString()), 3);
    }

    // A sale posted on another PC after the window read the row keeps its figures; grade 1's change
    // of points and counters goes in as a difference; the dates only when changed.
    void saveKeepsSaleFigures()
    {
        Shop shop;
        const TCustomer loaded = *shop.store.Load(5);
        // The second attachment is a temporary that lives only until the end of this statement.
        // The sale's changes are made on it, away from the store's connection.
        postSale(*shop.db.attachAgain(), 5);
        TCustomer edited = loaded;
        edited.CustName = QStringLiteral("김민수(수정)");
        // The edit only moves points by +200 (1000 to 1200) and purchases by -1 (3 to 2). Applied
        // to the row after the sale, that gives 1300 + 200 = 1500 points and 4 - 1 = 3 purchases.
        edited.BonusPoint = Money::fromWon(1200);   // 1,000 → 1,200 typed by the master
        edited.OrdCnt = 2;                           // 3 → 2
        shop.store.Save(loaded, edited, false, 1);
        const TCustomer now = *shop.store.Load(5);
        QCOMPARE(now.CustName, QStringLiteral("김민수(수정)"));
        // Totals the edit did not touch keep the sale's values: 50000 + 30000 and 12000.5 + 5000.
        // Overwriting them with the loaded values would lose the sale.
        QCOMPARE(now.TotAmount, Money::fromWon(80000));
        QCOMPARE(now.MisuPay, Money::parse(u"17000.5"));
        QCOMPARE(now.BonusPoint, Money::fromWon(1500));
        QCOMPARE(now.OrdCnt, 3);
        QCOMPARE(now.IssuedCnt, 1);
        // LastOrder was not changed in the edit, so the sale's 15:00 stays rather than the loaded
        // value.
        QCOMPARE(now.LastOrder, QDateTime(QDate(2026, 12, 17), QTime(15, 0)));
        QCOMPARE(now.RegDate, loaded.RegDate);
    }

    void lowerGradeCannotChangeRunningFigures_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("points") << 0;
        QTest::newRow("purchases") << 1;
        QTest::newRow("issues") << 2;
        QTest::newRow("registered") << 3;
        QTest::newRow("last purchase") << 4;
    }
    void lowerGradeCannotChangeRunningFigures()
    {
        QFETCH(int, what);
        Shop shop;
        const TCustomer loaded = *shop.store.Load(5);
        TCustomer edited = loaded;
        edited.Memo1 = QStringLiteral("메모");
        // Each row changes exactly one running figure, alongside an allowed memo change.
        switch (what) {
        case 0: edited.BonusPoint = Money::fromWon(99999); break;
        case 1: edited.OrdCnt = 50; break;
        case 2: edited.IssuedCnt = 50; break;
        case 3: edited.RegDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0)); break;
        default: edited.LastOrder = QDateTime(QDate(2001, 1, 1), QTime(0, 0)); break;
        }
        // Grade 2 is refused and the row stays as loaded, so the memo change is not stored either.
        // Grade 1 then stores the same edit in full.
        QVERIFY(!refusalText([&] { shop.store.Save(loaded, edited, false, 2); }).isEmpty());
        QCOMPARE(*shop.store.Load(5), loaded);
        shop.store.Save(loaded, edited, false, 1);
        QCOMPARE(*shop.store.Load(5), edited);
    }

    // A row another PC keeps held is waited for as a sale waits, then refused with the busy message.
    void heldRowIsRefusedClearly()
    {
        Shop shop;
        const TCustomer loaded = *shop.store.Load(5);
        std::unique_ptr<fb::Attachment> other = shop.db.attachAgain();
        fb::Transaction tr(*other, fb::TransactionOptions::concurrency());
        tr.start();
        // The other transaction stays open, so customer 5's row is held by an uncommitted update
        // until the rollback.
        fb::executeImmediate(tr, QStringLiteral("UPDATE TB_CUSTOMER SET MEMO1 = 'held' WHERE CUSTOMERIDNO = 5"));
        TCustomer edited = loaded;
        edited.CustName = QStringLiteral("바뀐이름");
        // The store must turn the lock conflict into CustomerBusyText rather than let a database
        // error through.
        QCOMPARE(refusalText([&] { shop.store.Save(loaded, edited, false, 1); }), CustomerBusyText());
        tr.rollback();
        // After the rollback, the held 'held' memo is gone and the refused edit was not stored, so
        // the row equals the loaded one.
        QCOMPARE(*shop.store.Load(5), loaded);
    }

    void savingADeletedCustomerFails()
    {
        Shop shop;
        const TCustomer loaded = *shop.store.Load(5);
        // Delete runs between the load and the save, so Save works from a row that no longer
        // exists. It must refuse rather than recreate the row.
        shop.store.Delete(5);
        TCustomer edited = loaded;
        edited.Memo1 = QStringLiteral("x");
        QVERIFY(!refusalText([&] { shop.store.Save(loaded, edited, false, 1); }).isEmpty());
        QVERIFY(!shop.store.Load(5));
    }

    // This year's dates follow a changed date or reckoning on save; one that cannot be formed keeps
    // the stored value. Lunar 12-25 of 1980 falls in solar 2027 this year, so last year's is taken.
    void thisYearsDates_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QDate>("expected");
        // Solar dates keep month and day in the clock's year: 1985-08-15 becomes 2026-08-15.
        QTest::newRow("solar") << QDate(1985, 8, 15) << QStringLiteral("양") << QDate(2026, 8, 15);
        QTest::newRow("lunar into next year") << QDate(1980, 12, 25) << QStringLiteral("음")
                                              << ThisYearsDate(QDate(1980, 12, 25), Reckoning::Lunar, 2026);
        // The birthday equals the stored 1980-05-10, and only the mark changes from solar to
        // lunar. That alone must recompute YBirthDay.
        QTest::newRow("reckoning only") << QDate(1980, 5, 10) << QStringLiteral("음")
                                        << ThisYearsDate(QDate(1980, 5, 10), Reckoning::Lunar, 2026);
        // 2026 has no 29 February, so the save keeps the stored 2026-05-10 from kShop.
        QTest::newRow("29 February kept") << QDate(1984, 2, 29) << QStringLiteral("양") << QDate(2026, 5, 10);
    }
    void thisYearsDates()
    {
        QFETCH(QDate, birthday);
        QFETCH(QString, mark);
        QFETCH(QDate, expected);
        Shop shop;
        const TCustomer loaded = *shop.store.Load(5);
        TCustomer edited = loaded;
        edited.BirthDay = birthday;
        edited.Bsl = mark;
        // Grade 2 is enough for this save, so birthday and mark are not among the figures that
        // lower grades are barred from.
        shop.store.Save(loaded, edited, false, 2);
        QCOMPARE(shop.store.Load(5)->YBirthDay, expected);
        // Every expected date lies in 2026. A lunar December birthday must land before March,
        // meaning last year's lunar date, not one in 2027.
        QCOMPARE(expected.year(), 2026);
        if (mark == QStringLiteral("음") && birthday.month() == 12)
            QVERIFY(expected < QDate(2026, 3, 1));   // last year's lunar calendar: early in this year

        TCustomer fresh = newCustomer(QStringLiteral("생일"));
        fresh.BirthDay = birthday;
        fresh.Bsl = mark;
        const qint32 id = shop.store.Register(fresh, false, 2);
        const QDate stored = shop.store.Load(id)->YBirthDay;
        // A new customer has no stored value to fall back on. A date that cannot be formed, such
        // as 29 February, is therefore stored empty, and the other rows match the value the save
        // produced.
        QCOMPARE(stored, birthday.month() == 2 && birthday.day() == 29 ? QDate() : expected);
    }

    void deleteTakesEverythingOfTheCustomer()
    {
        Shop shop;
        // Customer 6's counts are taken before the delete, so the delete can be checked for not
        // reaching any other customer's sales, lines or photo.
        const QList<qint64> others = shop.rowsOf(6);
        shop.store.Delete(5);
        QCOMPARE(shop.rowsOf(5), (QList<qint64>{0, 0, 0, 0}));
        QCOMPARE(shop.rowsOf(6), others);
    }

    // A statement that fails (here the photo delete) leaves every row in place; number 0 is refused.
    void deleteIsAllOrNothing()
    {
        Shop shop;
        // The trigger makes the photo delete for customer 5 fail. The check after Delete then
        // shows whether the other deletes were undone with it.
        shop.db.runScript(QStringLiteral(
            "CREATE EXCEPTION E_KEEP 'kept';\n"
            "SET TERM ^ ;\n"
            "CREATE TRIGGER T_KEEP FOR TB_IMAGES BEFORE DELETE AS BEGIN IF (OLD.IMGCUSTID = 5) THEN EXCEPTION E_KEEP; END^\n"
            "SET TERM ; ^\n"));
        const QList<qint64> before = shop.rowsOf(5);
        QVERIFY_THROWS_EXCEPTION(fb::Error, shop.store.Delete(5));
        QCOMPARE(shop.rowsOf(5), before);

        // Customer 0 is given a sale, so the refusal below can be seen to leave both rows in
        // place.
        shop.db.runScript(QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (0, '');\n"
                                         "INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO) VALUES (9, 'W9', 0);\n"));
        QVERIFY(!refusalText([&] { shop.store.Delete(0); }).isEmpty());
        // Delete(0) must refuse, and customer 0 keeps its row and its sale, with no lines or photo
        // either way.
        QCOMPARE(shop.rowsOf(0), (QList<qint64>{1, 1, 0, 0}));
    }

    // Any picture becomes 240 x 300 filled edge to edge (stretched, not fitted with margins).
    void photoIsStretchedInto240x300Jpeg_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("small") << 40 << 30;
        // The wide and tall inputs would be letterboxed if fitted to 240 x 300. Filled corners (y
        // 5 and 294 at x 5 and 234) show stretching instead.
        QTest::newRow("wide") << 1200 << 200;
        QTest::newRow("tall") << 100 << 900;
        QTest::newRow("exact") << 240 << 300;
    }
    void photoIsStretchedInto240x300Jpeg()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QImage photo = decodedJpeg(CustomerPhotoJpeg(halves(width, height)));
        QVERIFY(!photo.isNull());
        QCOMPARE(photo.size(), QSize(240, 300));
        // The probe points stay a few pixels from the edges and from the boundary at x = 120. The
        // loose thresholds (above 200, below 60) allow for JPEG colour loss.
        for (const QPoint& p : {QPoint(5, 5), QPoint(5, 294), QPoint(100, 150)})
            QVERIFY2(qRed(photo.pixel(p)) > 200 && qBlue(photo.pixel(p)) < 60, qPrintable(QString::number(p.y())));
        for (const QPoint& p : {QPoint(234, 5), QPoint(234, 294), QPoint(140, 150)})
            QVERIFY2(qBlue(photo.pixel(p)) > 200 && qRed(photo.pixel(p)) < 60, qPrintable(QString::number(p.y())));
        // An empty image gives empty bytes rather than an encoded blank picture.
        QVERIFY(CustomerPhotoJpeg(QImage()).isEmpty());
    }

    // The customer's photo row is replaced in place or appended under the sequence's key; a delete
    // takes the customer's row; the other customer's photo stays as it was throughout.
    void photoRows_data()
    {
        QTest::addColumn<int>("customer");
        QTest::addColumn<bool>("store");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("sequenceKey");   // the row's key is the sequence's new value, else row 1
        QTest::newRow("replace") << 5 << true << 1 << false;
        QTest::newRow("store new") << 7 << true << 1 << true;
        QTest::newRow("delete") << 5 << false << 0 << false;
        QTest::newRow("delete none") << 7 << false << 0 << false;
    }
    void photoRows()
    {
        QFETCH(int, customer);
        QFETCH(bool, store);
        QFETCH(int, rows);
        QFETCH(bool, sequenceKey);
        Shop shop;
        // Customer 7 has no photo row, and GEN_IMAGEID is moved to 40. A newly added row's key
        // therefore differs from the existing keys 1 and 2.
        shop.db.runScript(QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (7, '이수진');\n"
                                         "ALTER SEQUENCE GEN_IMAGEID RESTART WITH 40;\n"));
        // Customer 5's kShop photo row has no picture, and LoadPhoto must report that as absent,
        // the same as for customer 7, who has no row at all.
        QVERIFY(!shop.store.LoadPhoto(5));   // a row with no picture
        QVERIFY(!shop.store.LoadPhoto(7));   // no row
        const QByteArray other = CustomerPhotoJpeg(halves(30, 30));
        // Customer 6 gets a real picture first. The checks at the end then show that the tested
        // call leaves another customer's stored bytes and key 2 untouched.
        shop.store.StorePhoto(6, other);
        const QByteArray mine = CustomerPhotoJpeg(halves(500, 200));
        QVERIFY(!mine.isEmpty() && mine != other);

        if (store)
            shop.store.StorePhoto(customer, mine);
        else
            shop.store.DeletePhoto(customer);

        const QString ofCustomer = QStringLiteral(" FROM TB_IMAGES WHERE IMGCUSTID = :ID");
        // Replacing keeps one row, storing new adds one, and a delete removes it. Deleting for a
        // customer with no row is not an error.
        QCOMPARE(shop.count(QStringLiteral("SELECT COUNT(*)") + ofCustomer, customer), qint64(rows));
        const std::optional<QByteArray> read = shop.store.LoadPhoto(customer);
        QCOMPARE(read.has_value(), store);
        if (store) {
            QCOMPARE(*read, mine);
            // GEN_ID with step 0 reads the current value without advancing it. For a new row, the
            // key is compared with this current value.
            const qint64 sequence = ReadInt(shop.db.attachment(), QStringLiteral("SELECT GEN_ID(GEN_IMAGEID, 0) FROM RDB$DATABASE"));
            // Replace keeps the existing key 1 rather than taking a new one from the sequence.
            QCOMPARE(shop.count(QStringLiteral("SELECT IMAGEID") + ofCustomer, customer), sequenceKey ? sequence : qint64(1));
            QVERIFY(sequence >= 40);
        }
        // Customer 6 keeps exactly one row, with key 2 and the bytes stored before.
        QCOMPARE(shop.count(QStringLiteral("SELECT COUNT(*)") + ofCustomer, 6), qint64(1));
        QCOMPARE(shop.count(QStringLiteral("SELECT IMAGEID") + ofCustomer, 6), qint64(2));
        QCOMPARE(shop.store.LoadPhoto(6).value_or(QByteArray()), other);
    }
};

QTEST_GUILESS_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
