/*
 * Computes each catalogue item's stock at the end of a day from the sums in TB_STOCKSUM rather
 * than from the purchase and sales lines themselves. Rows first calls CompactStockTotals, then
 * reads the sums and the catalogue inside one read-only concurrency snapshot and joins them by
 * goods number in memory. Load turns those rows into GridModel rows, and PlainSql gives a
 * line-by-line statement that the same figures can be checked against.
 */
#include "goods/StockOfDay.h"

#include "controls/GridModel.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "goods/StockTotals.h"

#include <QHash>

namespace {

// Quantities per goods number; rows without a goods number fall out.
QHash<qint32, qint64> sums(fb::Query& q)
{
    q.execute();
    QHash<qint32, qint64> out;
    while (q.fetch()) {
        // GROUP BY yields one row per number, so an insert never overwrites an earlier one.
        if (!q.field(0).isNull())
            out.insert(q.field(0).toInt(), q.field(1).toInt64());
    }
    return out;
}

} // namespace

// For any day the boundary is 00:00 of the following day, so the whole day up to its last moment
// counts.
QDateTime StockBoundary(const QDate& day) { return QDateTime(day.addDays(1), QTime(0, 0)); }

QVector<TStockRow> TStockOfDay::Rows(const QDate& day)
{
    // Runs before the snapshot below is opened, outside of it.
    CompactStockTotals(db_);
    // One snapshot for both reads, so that goods added meanwhile and their moves agree.
    fb::WorkOptions snapshot = fb::WorkOptions::concurrency();
    snapshot.transaction.readOnly = true;
    return fb::inTransaction(db_, snapshot, [&](fb::Transaction& tr) {
        // Whole years before the day's year, whole months before its month, then its days; fresh
        // rows not yet in the sums (another PC compacting won) count at their day.
        fb::Query sumsQuery(tr, QStringLiteral(
            "SELECT SSGDIDNO, SUM(SSQTY) FROM TB_STOCKSUM WHERE (SSKIND = 3 AND SSDAY < :YEARSTART) "
            "OR (SSKIND = 2 AND SSDAY >= :YEARSTART AND SSDAY < :MONTHSTART) "
            "OR (SSKIND = 1 AND SSDAY >= :MONTHSTART AND SSDAY <= :DAY) "
            "OR (SSFRESH = 1 AND SSDAY < :MONTHSTART) GROUP BY SSGDIDNO"));
        // For the 15th of month m in year y the sums taken are those before 1 January of y, those
        // from then up to the 1st of m, and those from the 1st of m through the 15th. The three
        // ranges meet with no gap and no overlap.
        sumsQuery.param(QStringLiteral("YEARSTART")).setDate(QDate(day.year(), 1, 1));
        sumsQuery.param(QStringLiteral("MONTHSTART")).setDate(QDate(day.year(), day.month(), 1));
        sumsQuery.param(QStringLiteral("DAY")).setDate(day);
        const QHash<qint32, qint64> moved = sums(sumsQuery);

        fb::Query goods(tr, QStringLiteral("SELECT GDIDNO, GOODSNAME, GDSPEC, GDINPAY, GDINITQTY FROM TB_GOODSCODE "
                                           "ORDER BY GDIDNO"));
        goods.execute();
        QVector<TStockRow> rows;
        while (goods.fetch()) {
            TStockRow r;
            r.GDIDNO = goods.field(0).toInt();
            r.GOODSNAME = goods.field(1).toString();
            r.GDSPEC = goods.field(2).toString();
            if (!goods.field(3).isNull())
                r.GDINPAY = goods.field(3).toMoney();
            // An unknown opening stock leaves the stock unknown, as a sum with NULL does.
            if (!goods.field(4).isNull())
                r.JQTY = goods.field(4).toInt64() + moved.value(r.GDIDNO);
            // Tests whether the values are present, not whether they are zero, so a quantity of 0
            // with a known price gives a value of 0. A quantity of 7 at a price of 1000 gives
            // 7000.
            if (r.JQTY && r.GDINPAY)
                r.JASAN = *r.GDINPAY * *r.JQTY;
            rows.push_back(r);
        }
        return rows;
    });
}

int TStockOfDay::Load(const QDate& day, GridModel& model)
{
    const QVector<TStockRow> rows = Rows(day);
    const auto orNull = [](const auto& v) { return v ? QVariant::fromValue(*v) : QVariant(); };
    // Cleared first, so no rows from an earlier day remain.
    model.clear();
    const int id = model.columnIndex(QStringLiteral("GDIDNO"));
    const int name = model.columnIndex(QStringLiteral("GOODSNAME"));
    const int spec = model.columnIndex(QStringLiteral("GDSPEC"));
    const int price = model.columnIndex(QStringLiteral("GDINPAY"));
    const int qty = model.columnIndex(QStringLiteral("JQTY"));
    const int value = model.columnIndex(QStringLiteral("JASAN"));
    // One buffer is reused for every row. It is refilled with nulls each time, so any column this
    // function does not set stays null.
    QVariantList values(model.columnCount());
    const auto put = [&](int column, const QVariant& v) {
        // A negative index means the model has no such column, and the field is skipped.
        if (column >= 0)
            values[column] = v;
    };
    for (const TStockRow& r : rows) {
        values.fill(QVariant());
        put(id, r.GDIDNO);
        put(name, r.GOODSNAME);
        put(spec, r.GDSPEC);
        put(price, orNull(r.GDINPAY));
        put(qty, orNull(r.JQTY));
        put(value, orNull(r.JASAN));
        model.appendRow(values);
    }
    return int(rows.size());
}

QString TStockOfDay::PlainSql()
{
    // Only lines strictly before each parameter count. COALESCE makes an item with no lines count
    // 0, while a NULL GDINITQTY still leaves JQTY and JASAN NULL, as in Rows.
    return QStringLiteral(
        "SELECT   GDIDNO, GOODSNAME, GDSPEC, GDINPAY, (GDINITQTY  +   COALESCE(QI, 0)- COALESCE(QO,0)) as JQTY, "
        "(GDINPAY * ( GDINITQTY + COALESCE(QI, 0)- COALESCE(QO,0))) AS JASAN FROM (SELECT  GDIDNO, GOODSNAME, GDSPEC, "
        "GDINPAY, GDINITQTY, (SELECT  SUM( BDQTY )  FROM TB_BUY_DETAIL INNER JOIN TB_BUY ON BCODE=BDCODE WHERE  "
        "(BDATE < :EINDATE) AND (BDGDCODE = GDIDNO)) as QI, (SELECT  SUM(SDQTY)  FROM TB_SALES_DETAIL INNER JOIN  "
        "TB_SALES ON SDCODE=SALECODE  WHERE (SDATETIME < :EOUTDATE) AND (SDGDCODE = GDIDNO)) AS QO FROM tb_goodscode  "
        ") AS IO");
}
