// The goods catalogue's store on a real database: the automatic barcode and where it is written, the
// update of changed columns only, the scan lookup and the delete of sold and unsold goods.
#include "app/Refusal.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/GoodsStore.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"

#include <QtTest>

namespace {

// Every INSERT and UPDATE of a goods row leaves a line, so a test sees how many saves a change took.
const QString kSaveLog = QStringLiteral(
    "CREATE TABLE SAVE_LOG (N INTEGER, WHAT VARCHAR(10), BARCODE VARCHAR(30));"
    "CREATE SEQUENCE GEN_SAVE_LOG;"
    "SET TERM ^ ;"
    "CREATE TRIGGER TB_GOODSCODE_LOG FOR TB_GOODSCODE AFTER INSERT OR UPDATE AS BEGIN "
    "INSERT INTO SAVE_LOG VALUES (GEN_ID(GEN_SAVE_LOG, 1), IIF(INSERTING, 'INSERT', 'UPDATE'), NEW.GDBARCODE); END^"
    "SET TERM ; ^");

// Reads the log in its own transaction, oldest line first by N, as "WHAT BARCODE"; an empty
// barcode leaves a trailing space, so the "none asked" insert expects exactly "INSERT ".
QStringList saveLog(fb::Attachment& db)
{
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT WHAT, BARCODE FROM SAVE_LOG ORDER BY N"));
    q.execute();
    QStringList lines;
    while (q.fetch())
        lines << q.field(0).toString() + QLatin1Char(' ') + q.field(1).toString();
    tr.commit();
    return lines;
}

// Fills every other column with fixed values, so one call builds both the row to save and, with
// the same arguments, the row a test expects to read back; only name, barcode and the automatic
// flag vary.
TGoodsRow item(const QString& name, const QString& barcode = {}, bool autoBarcode = false)
{
    TGoodsRow r;
    r.GOODSNAME = name;
    r.GDBARCODE = barcode;
    r.GDSPEC = QStringLiteral("1kg");
    r.GDINPAY = Money::fromWon(1200);
    r.GDOUTPAY1 = Money::fromWon(2000);
    r.GDOUTPAY2 = Money::fromWon(1900);
    r.GDOUTPAY3 = Money::fromWon(1800);
    r.GDINITQTY = 5;
    r.AUTOBARCODE = autoBarcode;
    return r;
}

// Writes only a sale detail line with a fixed sale code and no sale header; in these tests that
// line alone makes IsSold and Delete count the goods as sold.
void sell(fb::Attachment& db, qint32 goodsNo)
{
    Exec(db, QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) "
                            "VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), '20240301000001', %1, 1)")
                 .arg(goodsNo));
}

} // namespace

// One database serves the whole run and is emptied table by table in init before each case.
class TstGoodsStore : public QObject {
    Q_OBJECT

    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void init();
    void autoBarcode_data();
    void autoBarcode();
    void insertWritesTheBarcodeInTheInsertItself_data();
    void insertWritesTheBarcodeInTheInsertItself();
    void updateWritesTheBarcodeInTheUpdateItself_data();
    void updateWritesTheBarcodeInTheUpdateItself();
    void updateKeepsAnotherPcsChangeOfOtherColumns();
    void updateOfAnItemDeletedElsewhereIsRefused();
    void scanLookup_data();
    void scanLookup();
    void deleteOnlyUnsoldGoods_data();
    void deleteOnlyUnsoldGoods();
    void deleteKeepsGoodsSoldAfterTheCheck();
};

// The log table, its sequence and trigger are created once for the run, while init empties the log
// before every case.
void TstGoodsStore::initTestCase()
{
    db_ = std::make_unique<FbTestDb>(SchemaScript());
    db_->runScript(kSaveLog);
}

// Every case starts from an empty catalogue with its numbers from 1.
void TstGoodsStore::init()
{
    fb::Attachment& db = db_->attachment();
    for (const char* table : {"TB_GOODSCODE", "TB_SALES_DETAIL", "TB_BUY_DETAIL", "SAVE_LOG"})
        Exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // With the sequence restarted at 0 the first Insert of a case draws 1, which is why the update
    // cases expect AutoBarcode(1), "8800000000015", and scanLookup's three items get 1, 2 and 3.
    Exec(db, QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 0"));
}

void TstGoodsStore::autoBarcode_data()
{
    // Each row pairs a goods number with the exact string AutoBarcode must return; the row for 57
    // is the same barcode the insert cases expect after the sequence restarts at 56.
    QTest::addColumn<qint64>("goodsNo");
    QTest::addColumn<QString>("barcode");
    QTest::newRow("1") << qint64(1) << "8800000000015";
    QTest::newRow("57") << qint64(57) << "8800000000572";
    QTest::newRow("321") << qint64(321) << "8800000003214";
    QTest::newRow("nine digits") << qint64(999999999) << "8809999999997";
}

void TstGoodsStore::autoBarcode()
{
    QFETCH(qint64, goodsNo);
    QFETCH(QString, barcode);
    QCOMPARE(AutoBarcode(goodsNo), barcode);
}

void TstGoodsStore::insertWritesTheBarcodeInTheInsertItself_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("stored");
    // With the box ticked and no barcode the generated one is stored, a scanned code is kept even
    // with the box ticked, and with neither the barcode stays empty.
    QTest::newRow("automatic") << "" << true << "8800000000572";
    QTest::newRow("scanned code kept") << "8801234567893" << true << "8801234567893";
    QTest::newRow("none asked") << "" << false << "";
}

// The number is drawn before the row is written, so the automatic barcode needs no second save that
// could fail after the first had succeeded.
void TstGoodsStore::insertWritesTheBarcodeInTheInsertItself()
{
    QFETCH(QString, given);
    QFETCH(bool, automatic);
    QFETCH(QString, stored);
    fb::Attachment& db = db_->attachment();
    // Restarting at 56 makes the insert draw 57, which is checked before the log and the stored
    // row.
    Exec(db, QStringLiteral("ALTER SEQUENCE GEN_TB_GOODSCODE_IDNO RESTART WITH 56"));

    const qint32 id = TGoodsStore(db).Insert(item(QStringLiteral("고추장"), given, automatic));
    QCOMPARE(id, 57);
    // A single INSERT line already carrying the final barcode shows that no follow-up UPDATE ran.
    QCOMPARE(saveLog(db), QStringList{QStringLiteral("INSERT ") + stored});
    const QVector<TGoodsRow> rows = TGoodsStore(db).List();
    QCOMPARE(rows.size(), 1);
    // Built from the stored barcode and the drawn number, so every other column must come back as
    // it was saved.
    TGoodsRow expected = item(QStringLiteral("고추장"), stored, automatic);
    expected.GDIDNO = 57;
    QCOMPARE(rows[0], expected);
}

void TstGoodsStore::updateWritesTheBarcodeInTheUpdateItself_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QStringList>("log");
    // The item is first saved with the box off; ticking it then writes AutoBarcode(1) only when
    // the barcode is empty, an existing code survives, and an edit equal to the original takes no
    // save at all.
    QTest::newRow("empty barcode, box ticked") << "" << true << QStringList{"UPDATE 8800000000015"};
    QTest::newRow("a barcode stays") << "8801234567893" << true << QStringList{"UPDATE 8801234567893"};
    QTest::newRow("box not ticked") << "" << false << QStringList{};
}

void TstGoodsStore::updateWritesTheBarcodeInTheUpdateItself()
{
    QFETCH(QString, barcode);
    QFETCH(bool, tick);
    QFETCH(QStringList, log);
    fb::Attachment& db = db_->attachment();
    TGoodsStore store(db);
    const qint32 id = store.Insert(item(QStringLiteral("볼펜"), barcode));
    // Drops the INSERT line so the comparison sees only what Update wrote.
    Exec(db, QStringLiteral("DELETE FROM SAVE_LOG"));

    const TGoodsRow original = store.List().first();
    TGoodsRow edited = original;
    edited.AUTOBARCODE = tick;
    store.Update(original, edited);
    QCOMPARE(saveLog(db), log);
    // The generated barcode is expected only for an empty barcode with the box ticked; otherwise
    // the given one stays.
    QCOMPARE(store.List().first().GDBARCODE, tick && barcode.isEmpty() ? AutoBarcode(id) : barcode);
}

void TstGoodsStore::updateKeepsAnotherPcsChangeOfOtherColumns()
{
    fb::Attachment& db = db_->attachment();
    TGoodsStore store(db);
    store.Insert(item(QStringLiteral("핸드크림")));
    const TGoodsRow original = store.List().first();

    // A second attachment stands for another PC, changing the spec and the second sale price after
    // this PC has read its original.
    const std::unique_ptr<fb::Attachment> other = db_->attachAgain();
    Exec(*other, QStringLiteral("UPDATE TB_GOODSCODE SET GDSPEC = '50ml', GDOUTPAY2 = 2500"));

    TGoodsRow edited = original;
    edited.GOODSNAME = QStringLiteral("유기농 핸드크림");
    edited.GDINPAY = Money::fromWon(1300);
    // Only the name and purchase price differ between original and edited, so only those columns
    // should be written.
    store.Update(original, edited);

    const TGoodsRow now = store.List().first();
    QCOMPARE(now.GOODSNAME, QStringLiteral("유기농 핸드크림"));
    QCOMPARE(now.GDINPAY, Money::fromWon(1300));
    // The other PC's values survive only if Update leaves unchanged columns out of its statement;
    // the raw 2500 written in SQL reads back as 2500 won.
    QCOMPARE(now.GDSPEC, QStringLiteral("50ml"));
    QCOMPARE(now.GDOUTPAY2, Money::fromWon(2500));
    QCOMPARE(now.GDOUTPAY1, original.GDOUTPAY1);
}

void TstGoodsStore::updateOfAnItemDeletedElsewhereIsRefused()
{
    fb::Attachment& db = db_->attachment();
    TGoodsStore store(db);
    store.Insert(item(QStringLiteral("리본")));
    const TGoodsRow original = store.List().first();
    // The row is deleted through another attachment after this PC has read it.
    Exec(*db_->attachAgain(), QStringLiteral("DELETE FROM TB_GOODSCODE"));

    TGoodsRow edited = original;
    edited.GOODSNAME = QStringLiteral("새 리본");
    // Update finds no row to change and refuses; the list staying empty shows the refused update
    // wrote nothing back.
    QVERIFY_THROWS_EXCEPTION(TRefusal, store.Update(original, edited));
    QVERIFY(store.List().isEmpty());
}

void TstGoodsStore::scanLookup_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<qint32>("found");   // 0: none
    // Inserted in order with numbers from 1: the first item gets 1 and its automatic barcode, the
    // second 2 with its scanned code, the third 3 with no barcode.
    QTest::newRow("known") << "8801234567893" << 2;
    QTest::newRow("automatic barcode of another item") << "8800000000015" << 1;
    QTest::newRow("unknown") << "8809999999997" << 0;
    // A prefix of a known code finds nothing, so the lookup matches the whole barcode only.
    QTest::newRow("only a prefix") << "880123" << 0;
}

void TstGoodsStore::scanLookup()
{
    QFETCH(QString, scanned);
    QFETCH(qint32, found);
    TGoodsStore store(db_->attachment());
    store.Insert(item(QStringLiteral("장미"), QString(), true));
    store.Insert(item(QStringLiteral("튤립"), QStringLiteral("8801234567893")));
    store.Insert(item(QStringLiteral("국화")));
    // A found value of 0 maps to no result, any other value to that goods number.
    QCOMPARE(store.FindByBarcode(scanned), found ? std::optional<qint32>(found) : std::nullopt);
}

void TstGoodsStore::deleteOnlyUnsoldGoods_data()
{
    QTest::addColumn<qint32>("goodsNo");
    QTest::addColumn<bool>("sold");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("left");
    // Items 5, 7 and 9 exist; only 9 has a sale line and 7 only a purchase line, so purchases
    // don't block a delete; number 8 never existed, and left counts the rows remaining of the
    // three.
    QTest::newRow("item 5, only item 9 was sold") << 5 << false << int(TGoodsDeleteResult::Deleted) << 2;
    QTest::newRow("item 9, sold") << 9 << true << int(TGoodsDeleteResult::Sold) << 3;
    QTest::newRow("item 7, only bought") << 7 << false << int(TGoodsDeleteResult::Deleted) << 2;
    QTest::newRow("item 8, gone already") << 8 << false << int(TGoodsDeleteResult::Gone) << 3;
}

void TstGoodsStore::deleteOnlyUnsoldGoods()
{
    QFETCH(qint32, goodsNo);
    QFETCH(bool, sold);
    QFETCH(int, result);
    QFETCH(int, left);
    fb::Attachment& db = db_->attachment();
    for (int id : {5, 7, 9})
        Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME) VALUES (%1, '상품 %1')").arg(id));
    sell(db, 9);
    Exec(db, QStringLiteral("INSERT INTO TB_BUY_DETAIL (BDIDNO, BDCODE, BDGDCODE, BDQTY) VALUES (1, '20240301000001', 7, 3)"));

    TGoodsStore store(db);
    // Asking IsSold before Delete checks that the question and the delete agree for each item.
    QCOMPARE(store.IsSold(goodsNo), sold);
    QCOMPARE(int(store.Delete(goodsNo)), result);
    QCOMPARE(store.List().size(), left);
}

// The sale of another PC between the question and the delete keeps the goods its line names.
void TstGoodsStore::deleteKeepsGoodsSoldAfterTheCheck()
{
    fb::Attachment& db = db_->attachment();
    Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME) VALUES (5, '장미')"));
    TGoodsStore store(db);
    // This PC asks first and sees the goods unsold.
    QVERIFY(!store.IsSold(5));
    sell(*db_->attachAgain(), 5);
    // Delete still answers Sold after the earlier question said otherwise, so it checks for sales
    // itself rather than relying on IsSold.
    QCOMPARE(store.Delete(5), TGoodsDeleteResult::Sold);
    QCOMPARE(ReadInt(db, QStringLiteral("SELECT COUNT(*) FROM TB_GOODSCODE WHERE GDIDNO = 5")), 1);
}

// No widget application is needed, since the store is driven directly.
QTEST_GUILESS_MAIN(TstGoodsStore)
#include "tst_goodsstore.moc"
