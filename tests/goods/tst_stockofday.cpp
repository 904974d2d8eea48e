// The stock of a day on a real database: the day boundary, what counts through a header and what does
// not, and the rows equal to the plain statement with a correlated sum per goods item on random data.
#include "controls/GridModel.h"
#include "db/Schema.h"
#include "db/Upgrade.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"
#include "goods/StockOfDay.h"
#include "goods/StockTotals.h"
#include "support/FbTestDb.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Runs one statement in its own transaction and commits it, binding parameters first when bind is
// given, so each setup row is committed and visible to stock reads in later transactions.
void exec(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& bind = {})
{
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, sql);
    if (bind)
        bind(q);
    q.execute();
    tr.commit();
}

// The spec is 규격 followed by the number, which stock() checks for item 2; retired goes into GDUYN.
void goods(fb::Attachment& db, qint32 id, const QString& name, qint32 initQty, qint64 price, bool retired = false)
{
    exec(db,
         QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDSPEC, GDINPAY, GDINITQTY, GDUYN) "
                        "VALUES (:ID, :NAME, :SPEC, :PRICE, :QTY, :UYN)"),
         [&](fb::Query& q) {
             q.param(QStringLiteral("ID")).setInt(id);
             q.param(QStringLiteral("NAME")).setString(name);
             q.param(QStringLiteral("SPEC")).setString(QStringLiteral("규격%1").arg(id));
             q.param(QStringLiteral("PRICE")).setMoney(Money::fromWon(price));
             q.param(QStringLiteral("QTY")).setInt(initQty);
             q.param(QStringLiteral("UYN")).setBool(retired);
         });
}

// A sale or purchase header; an invalid date stores NULL.
void header(fb::Attachment& db, bool sale, qint32 id, const QString& code, const QDateTime& when)
{
    // Sale headers go to TB_SALES with SGJONG set to 판매, purchase headers to TB_BUY; lines refer
    // to a header only through the code.
    const QString sql = sale ? QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE, SGJONG, SDATETIME) VALUES (:ID, :CODE, '판매', :WHEN)")
                             : QStringLiteral("INSERT INTO TB_BUY (BUYIDNO, BCODE, BDATE) VALUES (:ID, :CODE, :WHEN)");
    exec(db, sql, [&](fb::Query& q) {
        q.param(QStringLiteral("ID")).setInt(id);
        q.param(QStringLiteral("CODE")).setString(code);
        q.param(QStringLiteral("WHEN")).setDateTime(when);
    });
}

// The header code need not exist; an empty goodsNo stores NULL, while 0 and numbers of no goods
// are stored as given.
void line(fb::Attachment& db, bool sale, qint32 id, const QString& code, std::optional<qint32> goodsNo, qint32 qty)
{
    const QString sql = sale ? QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) VALUES (:ID, :CODE, :GD, :QTY)")
                             : QStringLiteral("INSERT INTO TB_BUY_DETAIL (BDIDNO, BDCODE, BDGDCODE, BDQTY) VALUES (:ID, :CODE, :GD, :QTY)");
    exec(db, sql, [&](fb::Query& q) {
        q.param(QStringLiteral("ID")).setInt(id);
        q.param(QStringLiteral("CODE")).setString(code);
        if (goodsNo)
            q.param(QStringLiteral("GD")).setInt(*goodsNo);
        else
            q.param(QStringLiteral("GD")).setNull();
        q.param(QStringLiteral("QTY")).setInt(qty);
    });
}

// A moment in March 2024, the month of the shared fixture.
QDateTime at(int day, int h, int m, int s) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

// The rows of the plain statement, ordered by goods number.
QVector<TStockRow> plainRows(fb::Attachment& db, const QDate& day)
{
    // The plain statement is the reference; one concurrency transaction gives the whole read a
    // single snapshot.
    fb::Transaction tr(db, fb::TransactionOptions::concurrency());
    tr.start();
    fb::Query q(tr, TStockOfDay::PlainSql() + QStringLiteral(" ORDER BY GDIDNO"));
    // Purchases and sales are both bounded by the same StockBoundary(day).
    q.param(QStringLiteral("EINDATE")).setDateTime(StockBoundary(day));
    q.param(QStringLiteral("EOUTDATE")).setDateTime(StockBoundary(day));
    q.execute();
    QVector<TStockRow> rows;
    // NULL columns leave the optional members empty, so a NULL stock differs from a zero one when
    // rows are compared.
    while (q.fetch()) {
        TStockRow r;
        r.GDIDNO = q.field(QStringLiteral("GDIDNO")).toInt();
        r.GOODSNAME = q.field(QStringLiteral("GOODSNAME")).toString();
        r.GDSPEC = q.field(QStringLiteral("GDSPEC")).toString();
        if (!q.field(QStringLiteral("GDINPAY")).isNull())
            r.GDINPAY = q.field(QStringLiteral("GDINPAY")).toMoney();
        if (!q.field(QStringLiteral("JQTY")).isNull())
            r.JQTY = q.field(QStringLiteral("JQTY")).toInt64();
        if (!q.field(QStringLiteral("JASAN")).isNull())
            r.JASAN = q.field(QStringLiteral("JASAN")).toMoney();
        rows.push_back(r);
    }
    tr.commit();
    return rows;
}

// Used only in failure messages; empty quantities and values print as NULL.
QString describe(const TStockRow& r)
{
    return QStringLiteral("%1 %2 qty=%3 value=%4")
        .arg(r.GDIDNO)
        .arg(r.GOODSNAME, r.JQTY ? QString::number(*r.JQTY) : QStringLiteral("NULL"),
             r.JASAN ? r.JASAN->toString() : QStringLiteral("NULL"));
}

// The stock of every day in [from, to] equals the plain statement's.
void compareDays(fb::Attachment& db, const QDate& from, const QDate& to)
{
    // Compares each day of the range, both ends included; rows must agree one for one in
    // goods-number order, the order of the plain rows. A failing QCOMPARE or QFAIL returns from
    // this helper only, and the test is still marked failed.
    TStockOfDay stock(db);
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const QVector<TStockRow> fast = stock.Rows(day);
        const QVector<TStockRow> plain = plainRows(db, day);
        QCOMPARE(fast.size(), plain.size());
        for (int i = 0; i < fast.size(); ++i) {
            if (!(fast[i] == plain[i]))
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(day.toString(Qt::ISODate), describe(fast[i]), describe(plain[i]))));
        }
    }
}

} // namespace

// db_ is the shared March 2024 shop, only read by stock and modelGetsTheSameRows; the other tests
// build their own databases because they change or compact data.
class TstStockOfDay : public QObject {
    Q_OBJECT

    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void stock_data();
    void stock();
    void modelGetsTheSameRows();
    void equalToThePlainStatementOnRandomData_data();
    void equalToThePlainStatementOnRandomData();
    void compactingWhileAnotherPcSells();
    void upgradeSumsTheHistory();
};

// One shop with every case that counts differently: the boundary of the day, a purchase of the day,
// a payment without lines, lines of unregistered and of deleted goods, lines without a header or
// with a header without a date, a retired item and one that never moved.
void TstStockOfDay::initTestCase()
{
    db_ = std::make_unique<FbTestDb>(SchemaScript());
    fb::Attachment& db = db_->attachment();
    // Items 1, 3 and 4 open with 5, 10 and 7; item 2 is retired, and item 3's price of 0 keeps its
    // value at 0 whatever its quantity.
    goods(db, 1, QStringLiteral("장미"), 5, 1000);
    goods(db, 2, QStringLiteral("안개꽃"), 0, 500, true);
    goods(db, 3, QStringLiteral("화분"), 10, 0);
    goods(db, 4, QStringLiteral("리본"), 7, 300);
    goods(db, 5, QStringLiteral("지운 상품"), 0, 100);

    // At the last second of March 10, 2 of item 1 and 1 of item 2 are sold; the other lines name
    // goods 0, 99, none and item 5, none of them among the listed rows.
    header(db, true, 1, QStringLiteral("20240310000001"), at(10, 23, 59, 59));
    line(db, true, 1, QStringLiteral("20240310000001"), 1, 2);
    line(db, true, 2, QStringLiteral("20240310000001"), 2, 1);
    line(db, true, 3, QStringLiteral("20240310000001"), 0, 7);        // unregistered goods
    line(db, true, 4, QStringLiteral("20240310000001"), 99, 8);       // no such goods
    line(db, true, 5, QStringLiteral("20240310000001"), std::nullopt, 9);
    line(db, true, 6, QStringLiteral("20240310000001"), 5, 4);        // goods deleted below
    // One of item 1 exactly at midnight, which counts for the 11th and not for the 10th.
    header(db, true, 2, QStringLiteral("20240311000001"), at(11, 0, 0, 0));
    line(db, true, 7, QStringLiteral("20240311000001"), 1, 1);
    // If counted, the undated header's line and the headerless line would take 100 and 50 off item
    // 1; the expected stocks show they are not.
    header(db, true, 3, QStringLiteral("20240309000001"), QDateTime());   // no date
    line(db, true, 8, QStringLiteral("20240309000001"), 1, 100);
    line(db, true, 9, QStringLiteral("20240301999999"), 1, 50);           // no header

    // The purchase of the 11th brings 10 of item 1 and 4 of item 2; the undated header's 1000 and
    // the headerless 500 must not count.
    header(db, false, 1, QStringLiteral("20240311000001"), at(11, 9, 30, 0));
    line(db, false, 1, QStringLiteral("20240311000001"), 1, 10);
    line(db, false, 2, QStringLiteral("20240311000001"), 2, 4);
    header(db, false, 2, QStringLiteral("20240310000001"), at(10, 12, 0, 0));   // a payment only
    header(db, false, 3, QStringLiteral("20240308000001"), QDateTime());
    line(db, false, 3, QStringLiteral("20240308000001"), 1, 1000);
    line(db, false, 4, QStringLiteral("20240301888888"), 1, 500);
    line(db, false, 5, QStringLiteral("20240311000001"), 0, 3);

    // Item 5 is deleted after its line was written, leaving that line on no goods; the four
    // expected rows show a deleted item is not listed.
    exec(db, QStringLiteral("DELETE FROM TB_GOODSCODE WHERE GDIDNO = 5"));
}

void TstStockOfDay::stock_data()
{
    QTest::addColumn<QDate>("day");
    // Stocks of items 1 to 4 in order; values are quantity times price in won, so item 4's 7 at
    // 300 gives 2100.
    QTest::addColumn<QList<qint64>>("quantities");   // goods 1 to 4
    QTest::addColumn<QList<qint64>>("values");

    // On the 9th no dated movement has happened yet, so each item shows its opening stock.
    QTest::newRow("before everything") << QDate(2024, 3, 9) << QList<qint64>{5, 0, 10, 7}
                                       << QList<qint64>{5000, 0, 0, 2100};
    // The sale at 23:59:59 counts for its day; the retired item goes below zero and stays listed.
    QTest::newRow("last second of the day counts") << QDate(2024, 3, 10) << QList<qint64>{3, -1, 10, 7}
                                                   << QList<qint64>{3000, -500, 0, 2100};
    // Opening 5, bought 10 today, sold 2 + 1 (the sale at midnight belongs to this day) = 12.
    QTest::newRow("midnight belongs to the next day") << QDate(2024, 3, 11) << QList<qint64>{12, 3, 10, 7}
                                                      << QList<qint64>{12000, 1500, 0, 2100};
    // Nothing is dated after the 11th, so a much later day gives the 11th's stock.
    QTest::newRow("much later") << QDate(2030, 1, 1) << QList<qint64>{12, 3, 10, 7} << QList<qint64>{12000, 1500, 0, 2100};
}

void TstStockOfDay::stock()
{
    QFETCH(QDate, day);
    QFETCH(QList<qint64>, quantities);
    QFETCH(QList<qint64>, values);

    // Rows come in goods-number order, so index i holds item i + 1.
    const QVector<TStockRow> rows = TStockOfDay(db_->attachment()).Rows(day);
    QCOMPARE(rows.size(), 4);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].GDIDNO, i + 1);
        QCOMPARE(rows[i].JQTY, std::optional<qint64>(quantities[i]));
        QCOMPARE(rows[i].JASAN, std::optional<Money>(Money::fromWon(values[i])));
    }
    QCOMPARE(rows[1].GOODSNAME, QStringLiteral("안개꽃"));
    QCOMPARE(rows[1].GDSPEC, QStringLiteral("규격2"));
    // The rows also equal the plain statement's, names and specs included.
    QCOMPARE(rows, plainRows(db_->attachment(), day));
}

void TstStockOfDay::modelGetsTheSameRows()
{
    GridModel model;
    model.setColumns({GridColumn(QStringLiteral("GDIDNO"), QStringLiteral("코드"), GridType::Integer),
                      GridColumn(QStringLiteral("JQTY"), QStringLiteral("재고수량"), GridType::Integer),
                      GridColumn(QStringLiteral("JASAN"), QStringLiteral("재고 자산"), GridType::Money)});
    // A row of no real goods is put in first; Load returning 4 with four rows in the model shows
    // it replaces what was there.
    model.appendRow({77, 1, QVariant::fromValue(Money::fromWon(1))});
    // Load fills the columns named after the TStockRow fields; on the 11th item 1 shows 12 at
    // 12,000 won and item 2 shows 3.
    QCOMPARE(TStockOfDay(db_->attachment()).Load(QDate(2024, 3, 11), model), 4);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.value(0, 0).toInt(), 1);
    QCOMPARE(model.value(0, 1).toLongLong(), 12);
    QCOMPARE(model.value(0, 2).value<Money>(), Money::fromWon(12000));
    QCOMPARE(model.value(1, 1).toLongLong(), 3);
}

void TstStockOfDay::equalToThePlainStatementOnRandomData_data()
{
    // Fixed seeds make each random shop the same on every run.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 2") << 2u;
    QTest::newRow("seed 3") << 3u;
}

// Random shops with every irregular shape mixed in: times on and around midnight, headers without a
// date, lines without a header, codes that match only with their trailing blanks ignored, lines of
// no goods, unknown goods and deleted goods, payments without lines, retired goods.
void TstStockOfDay::equalToThePlainStatementOnRandomData()
{
    QFETCH(quint32, seed);
    QRandomGenerator r(seed);
    // A database of its own, so the changes and compacting here leave the shared shop alone.
    FbTestDb db(SchemaScript());
    fb::Attachment& a = db.attachment();
    const int goodsCount = 40;
    // Across a year end and two month ends: the sums per year, month and day all take part.
    const QDate first(2023, 12, 20);
    const int days = 45;

    fb::Transaction tr(a);
    tr.start();
    fb::Query g(tr, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDSPEC, GDINPAY, GDINITQTY, GDUYN) "
                                   "VALUES (:ID, :NAME, '', :PRICE, :QTY, :UYN)"));
    for (int i = 1; i <= goodsCount; ++i) {
        g.param(QStringLiteral("ID")).setInt(i);
        g.param(QStringLiteral("NAME")).setString(QStringLiteral("상품 %1").arg(i));
        g.param(QStringLiteral("PRICE")).setMoney(Money::fromRaw(qint64(r.bounded(2000000))));
        // Opening stocks from -5 to 49, as bounded's upper bound is exclusive; one item in five is
        // retired.
        g.param(QStringLiteral("QTY")).setInt(int(r.bounded(-5, 50)));
        g.param(QStringLiteral("UYN")).setBool(r.bounded(5) == 0);
        g.execute();
    }
    // One time in fifteen gives no date; otherwise a day at offset -1 to 45, at midnight or at
    // 23:59:59.999 a quarter of the time each, else at a random second.
    const auto when = [&]() -> QDateTime {
        if (r.bounded(15) == 0)
            return QDateTime();
        const QDate d = first.addDays(r.bounded(-1, days + 1));
        switch (r.bounded(4)) {
        case 0: return QDateTime(d, QTime(0, 0));
        case 1: return QDateTime(d, QTime(23, 59, 59, 999));
        default: return QDateTime(d, QTime(int(r.bounded(24)), int(r.bounded(60)), int(r.bounded(60))));
        }
    };
    // One line in twenty has no goods and one in twenty goods 0; the rest pick 1 to 45, where 41
    // to 45 name no goods.
    const auto goodsNo = [&]() -> std::optional<qint32> {
        const int k = int(r.bounded(20));
        if (k == 0)
            return std::nullopt;
        if (k == 1)
            return 0;
        return qint32(1 + r.bounded(goodsCount + 5));   // a few unknown numbers
    };
    for (bool sale : {true, false}) {
        // 150 sale and 50 purchase headers; the loop runs ten codes further, writing lines under
        // codes that have no header.
        const int headers = sale ? 150 : 50;
        fb::Query h(tr, sale ? QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE, SGJONG, SDATETIME) VALUES (:ID, :CODE, '판매', :WHEN)")
                             : QStringLiteral("INSERT INTO TB_BUY (BUYIDNO, BCODE, BDATE) VALUES (:ID, :CODE, :WHEN)"));
        fb::Query l(tr, sale ? QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) VALUES (:ID, :CODE, :GD, :QTY)")
                             : QStringLiteral("INSERT INTO TB_BUY_DETAIL (BDIDNO, BDCODE, BDGDCODE, BDQTY) VALUES (:ID, :CODE, :GD, :QTY)"));
        int lineId = 0;
        for (int i = 1; i <= headers + 10; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            if (i <= headers) {
                h.param(QStringLiteral("ID")).setInt(i);
                h.param(QStringLiteral("CODE")).setString(code);
                h.param(QStringLiteral("WHEN")).setDateTime(when());
                h.execute();
            }
            // Payments have no lines; the last ten codes have lines but no header.
            const int lines = !sale && r.bounded(4) == 0 ? 0 : int(r.bounded(1, 5));
            for (int k = 0; k < lines; ++k) {
                l.param(QStringLiteral("ID")).setInt(++lineId);
                // One line in ten gets its code with two trailing blanks; SQL compares strings
                // with the shorter padded by blanks, so the line still belongs to its header.
                l.param(QStringLiteral("CODE")).setString(r.bounded(10) == 0 ? code + QStringLiteral("  ") : code);
                const std::optional<qint32> gd = goodsNo();
                if (gd)
                    l.param(QStringLiteral("GD")).setInt(*gd);
                else
                    l.param(QStringLiteral("GD")).setNull();
                // Quantities from -2 to 11, zero and negative ones included.
                l.param(QStringLiteral("QTY")).setInt(int(r.bounded(-2, 12)));
                l.execute();
            }
        }
    }
    // Items 13, 26 and 39 are deleted after their lines exist, in the same transaction as every
    // insert.
    fb::executeImmediate(tr, QStringLiteral("DELETE FROM TB_GOODSCODE WHERE MOD(GDIDNO, 13) = 0"));
    tr.commit();

    // From two days before the earliest possible date to one day after the latest, then a day long
    // after all of them.
    compareDays(a, first.addDays(-2), first.addDays(days + 1));
    compareDays(a, QDate(2025, 1, 1), QDate(2025, 1, 1));

    // Every change a line or a header can go through, with compacting now and then: headers moved to
    // another month, within their month, to no date and back, deleted and given to lines that had
    // none; lines moved to another header, another item or no item, their quantities changed, deleted.
    const auto randomCode = [&] { return QStringLiteral("C%1").arg(1 + r.bounded(160), 6, 10, QLatin1Char('0')); };
    for (int step = 0; step < 120; ++step) {
        // Two steps in three touch sales; each step runs in its own read-committed transaction.
        const bool sale = r.bounded(3) != 0;
        const QString header = sale ? QStringLiteral("TB_SALES") : QStringLiteral("TB_BUY");
        const QString headerCode = sale ? QStringLiteral("SALECODE") : QStringLiteral("BCODE");
        const QString headerDate = sale ? QStringLiteral("SDATETIME") : QStringLiteral("BDATE");
        const QString lines = sale ? QStringLiteral("TB_SALES_DETAIL") : QStringLiteral("TB_BUY_DETAIL");
        const QString p = sale ? QStringLiteral("SD") : QStringLiteral("BD");
        const QString code = randomCode();
        fb::inTransaction(a, fb::WorkOptions::readCommitted(), [&](fb::Transaction& t) {
            const auto run = [&](const QString& sql, const std::function<void(fb::Query&)>& bind) {
                fb::Query q(t, sql);
                bind(q);
                q.execute();
            };
            // Cases 0 to 2 change a header: move its date, possibly to NULL; delete it, leaving
            // its lines headerless; or set its date, inserting a header when the code has none.
            // Cases 3 to 5 pick lines by id modulo 37, 23 or 41 and move them to the code, change
            // their goods and quantity, or delete them.
            switch (r.bounded(6)) {
            case 0:
                run(QStringLiteral("UPDATE %1 SET %2 = :WHEN WHERE %3 = :CODE").arg(header, headerDate, headerCode),
                    [&](fb::Query& q) {
                        q.param(QStringLiteral("WHEN")).setDateTime(when());
                        q.param(QStringLiteral("CODE")).setString(code);
                    });
                break;
            case 1:
                run(QStringLiteral("DELETE FROM %1 WHERE %2 = :CODE").arg(header, headerCode),
                    [&](fb::Query& q) { q.param(QStringLiteral("CODE")).setString(code); });
                break;
            case 2:
                run(QStringLiteral("UPDATE OR INSERT INTO %1 (%2IDNO, %3, %4) VALUES (:ID, :CODE, :WHEN) MATCHING (%3)")
                        .arg(header, sale ? QStringLiteral("SALES") : QStringLiteral("BUY"), headerCode, headerDate),
                    [&](fb::Query& q) {
                        // 1000 + step lies above every header id the setup used and differs per
                        // step, so an inserted header never reuses an id.
                        q.param(QStringLiteral("ID")).setInt(1000 + step);
                        q.param(QStringLiteral("CODE")).setString(code);
                        q.param(QStringLiteral("WHEN")).setDateTime(when());
                    });
                break;
            case 3:
                run(QStringLiteral("UPDATE %1 SET %2CODE = :CODE WHERE MOD(%2IDNO, 37) = :K").arg(lines, p), [&](fb::Query& q) {
                    q.param(QStringLiteral("CODE")).setString(code);
                    q.param(QStringLiteral("K")).setInt(int(r.bounded(37)));
                });
                break;
            case 4: {
                const std::optional<qint32> gd = goodsNo();
                run(QStringLiteral("UPDATE %1 SET %2GDCODE = :GD, %2QTY = %2QTY + :ADD WHERE MOD(%2IDNO, 23) = :K").arg(lines, p),
                    [&](fb::Query& q) {
                        // A drawn NULL stays NULL; a drawn number is used half the time, otherwise
                        // a known item from 1 to 40 replaces it.
                        if (gd && r.bounded(2) == 0)
                            q.param(QStringLiteral("GD")).setInt(*gd);
                        else if (!gd)
                            q.param(QStringLiteral("GD")).setNull();
                        else
                            q.param(QStringLiteral("GD")).setInt(1 + int(r.bounded(goodsCount)));
                        // Quantities shift by -3 to 3, so lines can reach zero or below.
                        q.param(QStringLiteral("ADD")).setInt(int(r.bounded(-3, 4)));
                        q.param(QStringLiteral("K")).setInt(int(r.bounded(23)));
                    });
                break;
            }
            default:
                run(QStringLiteral("DELETE FROM %1 WHERE MOD(%2IDNO, 41) = :K").arg(lines, p),
                    [&](fb::Query& q) { q.param(QStringLiteral("K")).setInt(int(r.bounded(41))); });
                break;
            }
        });
        // Compacting runs after about one step in ten, so the final stock mixes compacted sums
        // with changes made since.
        if (r.bounded(10) == 0)
            CompactStockTotals(a);
    }
    compareDays(a, first.addDays(-2), first.addDays(days + 1));

    // Summing anew gives the same stock.
    FillStockTotals(a);
    compareDays(a, first.addDays(-2), first.addDays(days + 1));
}

// A sale another PC has not committed yet is left fresh by compacting, and counts once it commits;
// fresh rows that another PC is compacting count all the same.
void TstStockOfDay::compactingWhileAnotherPcSells()
{
    FbTestDb db(SchemaScript());
    fb::Attachment& a = db.attachment();
    goods(a, 1, QStringLiteral("장미"), 10, 1000);
    header(a, true, 1, QStringLiteral("S1"), QDateTime(QDate(2024, 1, 5), QTime(10, 0)));
    line(a, true, 1, QStringLiteral("S1"), 1, 2);

    // A second attachment to the same database acts as the other PC.
    fb::Attachment other;
    other.attach(db.params());
    fb::Transaction open(other);
    open.start();
    // The other PC's line of 3 is uncommitted while this PC compacts; after its commit and a
    // second compacting, 10 - 2 - 3 leaves 5 on 1 February.
    fb::executeImmediate(open, QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) VALUES (2, 'S1', 1, 3)"));
    CompactStockTotals(a);
    open.commit();
    CompactStockTotals(a);
    // value(0) gives a default row on an empty list, so a missing item fails the comparison
    // instead of crashing.
    QCOMPARE(TStockOfDay(a).Rows(QDate(2024, 2, 1)).value(0).JQTY, std::optional<qint64>(5));
    compareDays(a, QDate(2024, 1, 4), QDate(2024, 2, 2));

    // While another PC is in the middle of compacting, this one gives way and counts the fresh rows
    // at their days.
    header(a, true, 2, QStringLiteral("S2"), QDateTime(QDate(2024, 1, 20), QTime(10, 0)));
    line(a, true, 3, QStringLiteral("S2"), 1, 4);
    // The other PC deletes the fresh sum rows in a concurrency transaction that stays uncommitted
    // while this PC reads.
    fb::Transaction compacting(other, fb::TransactionOptions::concurrency());
    compacting.start();
    fb::executeImmediate(compacting, QStringLiteral("DELETE FROM TB_STOCKSUM WHERE SSFRESH = 1"));
    // The sale of 4 on 20 January still counts, 5 - 4 = 1 on 1 March, while the other PC's delete
    // of its fresh row is pending.
    QCOMPARE(TStockOfDay(a).Rows(QDate(2024, 3, 1)).value(0).JQTY, std::optional<qint64>(1));
    compareDays(a, QDate(2024, 1, 19), QDate(2024, 1, 21));
    // Rolling back restores the deleted rows and ends the other PC's transaction.
    compacting.rollback();
}

// A shop from before the sums, upgraded: the fill reports its progress to the end, the stock of
// every day equals the plain statement's, and the triggers keep the sums from then on.
void TstStockOfDay::upgradeSumsTheHistory()
{
    // A database built from the version 4 schema script in the source tree, before the sums.
    QFile script(QStringLiteral(VAREN_SOURCE_DIR "/src/db/schema_v4.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    FbTestDb db(QString::fromUtf8(script.readAll()));
    fb::Attachment& a = db.attachment();
    goods(a, 1, QStringLiteral("장미"), 10, 1000);
    goods(a, 2, QStringLiteral("화분"), 0, 500);
    // Sales at the last second of 2023 and the first moment of 2024 put the year boundary into the
    // history the upgrade sums.
    header(a, true, 1, QStringLiteral("S1"), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    line(a, true, 1, QStringLiteral("S1"), 1, 2);
    line(a, true, 2, QStringLiteral("S1"), 2, 1);
    header(a, true, 2, QStringLiteral("S2"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    line(a, true, 3, QStringLiteral("S2"), 1, 3);
    header(a, false, 1, QStringLiteral("B1"), QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
    line(a, false, 1, QStringLiteral("B1"), 2, 20);

    QStringList texts;
    qint64 lastDone = -1, lastTotal = -1;
    // The upgrade passes each step's text to the callback and reports that step's progress through
    // the function it returns; only the last report is kept.
    const UpgradeOutcome out = UpgradeDatabase(a, DataUpgradeSteps(), [&](const QString& text) {
        texts << text;
        return [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        };
    });
    QVERIFY2(out.ok(), qPrintable(out.error));
    QCOMPARE(out.version, LatestDataVersion());
    QVERIFY(texts.contains(QStringLiteral("재고 합계를 만들고 있습니다.")));
    // The last report has done equal to total, so the fill reported itself finished.
    QCOMPARE(lastDone, lastTotal);
    compareDays(a, QDate(2023, 12, 30), QDate(2024, 3, 1));

    header(a, true, 3, QStringLiteral("S3"), QDateTime(QDate(2024, 2, 11), QTime(12, 0)));
    // This sale goes through the triggers: item 2 opened at 0, sold 1, bought 20 and now sells 5,
    // leaving 14 on 11 February.
    line(a, true, 4, QStringLiteral("S3"), 2, 5);
    QCOMPARE(TStockOfDay(a).Rows(QDate(2024, 2, 11)).value(1).JQTY, std::optional<qint64>(14));
    compareDays(a, QDate(2024, 2, 9), QDate(2024, 2, 12));
}

QTEST_GUILESS_MAIN(TstStockOfDay)
#include "tst_stockofday.moc"
