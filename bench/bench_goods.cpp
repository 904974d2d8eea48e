// The goods catalogue over a large shop: the stock of a day (today, a year back, the first sale day)
// beside the plain statement with a correlated sum per goods item, with checksums showing that both
// give the same rows; reading the catalogue as its window opens it; the lookup of a scanned barcode.
//
//   bench_goods [--goods N] [--sales N] [--purchases N] [--lookups N] [--database FILE]
//
// --database keeps the generated shop in FILE, or uses the shop already there, so that runs at large
// sizes need not generate it again.
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "controls/GridModel.h"
#include "controls/GridProxy.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"
#include "goods/GoodsStore.h"
#include "goods/StockOfDay.h"
#include "goods/StockTotals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Compares the program's stock rows with the plain statement's rows by three values: row count,
// the sum of goods number × quantity, and the sum of stock value. The defaulted == compares all
// three.
struct Checksum {
    qint64 rows = 0;
    qint64 quantity = 0;   // sum of goods number × quantity, so that a quantity on the wrong row shows
    Money value;
    friend bool operator==(const Checksum&, const Checksum&) = default;
    QString text() const
    {
        return QStringLiteral("%1 rows, Σ no×qty %2, Σ value %3").arg(rows).arg(quantity).arg(value.toString());
    }
};

// A missing JQTY or JASAN counts as zero. For example, rows (GDIDNO 5, JQTY 2) and (GDIDNO 7, no
// JQTY) give quantity 5×2 + 0 = 10.
Checksum checksumOf(const QVector<TStockRow>& rows)
{
    Checksum c;
    for (const TStockRow& r : rows) {
        ++c.rows;
        c.quantity += qint64(r.GDIDNO) * r.JQTY.value_or(0);
        c.value += r.JASAN.value_or(Money());
    }
    return c;
}

// The plain statement, every row fetched.
Checksum plainStock(fb::Attachment& db, const QDate& day)
{
    // A read-only concurrency transaction. Both the in and the out boundary get the same
    // StockBoundary of the day. Fields are read by position (0 goods number, 4 quantity, 5 value),
    // so the column order of PlainSql must stay in step with these indexes.
    fb::TransactionOptions options = fb::TransactionOptions::concurrency();
    options.readOnly = true;
    fb::Transaction tr(db, options);
    tr.start();
    fb::Query q(tr, TStockOfDay::PlainSql());
    q.param(QStringLiteral("EINDATE")).setDateTime(StockBoundary(day));
    q.param(QStringLiteral("EOUTDATE")).setDateTime(StockBoundary(day));
    q.execute();
    Checksum c;
    while (q.fetch()) {
        ++c.rows;
        c.quantity += qint64(q.field(0).toInt()) * q.field(4).toInt64();
        c.value += q.field(5).toMoney();
    }
    tr.commit();
    return c;
}

// Returns the date part of MIN or MAX(SDATETIME) over all sales, or a null QDate when fetchOne
// finds no row.
QDate saleDay(fb::Attachment& db, const QString& aggregate)
{
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT %1(SDATETIME) FROM TB_SALES").arg(aggregate));
    const QDate day = q.fetchOne() ? q.field(0).toDateTime().date() : QDate();
    tr.commit();
    return day;
}

// Every non-empty barcode in the catalogue. These are the known codes the scan benchmark draws
// from.
QStringList barcodes(fb::Attachment& db)
{
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT GDBARCODE FROM TB_GOODSCODE WHERE GDBARCODE <> ''"));
    q.execute();
    QStringList codes;
    while (q.fetch())
        codes << q.field(0).toString();
    tr.commit();
    return codes;
}

// One run of fn, in microseconds.
double timed(const std::function<void()>& fn)
{
    return microsPerRun(1, [&](int) { fn(); });
}

// The catalogue's columns, as its window shows them, behind the sorting and filtering proxy.
void catalogueColumns(GridModel& model)
{
    // Eleven columns. The bare read of the catalogue below selects the same eleven fields.
    model.setColumns({GridColumn(QStringLiteral("GDIDNO"), QStringLiteral("일련번호"), GridType::Integer),
                      GridColumn(QStringLiteral("GOODSNAME"), QStringLiteral("상품명"), GridType::Text),
                      GridColumn(QStringLiteral("GDBARCODE"), QStringLiteral("바코드"), GridType::Text),
                      GridColumn(QStringLiteral("GDSPEC"), QStringLiteral("규격"), GridType::Text),
                      GridColumn(QStringLiteral("GDINPAY"), QStringLiteral("매입가"), GridType::Money),
                      GridColumn(QStringLiteral("GDOUTPAY1"), QStringLiteral("판매가1"), GridType::Money),
                      GridColumn(QStringLiteral("GDOUTPAY2"), QStringLiteral("판매가2"), GridType::Money),
                      GridColumn(QStringLiteral("GDOUTPAY3"), QStringLiteral("판매가3"), GridType::Money),
                      GridColumn(QStringLiteral("GDUYN"), QStringLiteral("사용안함"), GridType::Flag),
                      GridColumn(QStringLiteral("GDINITQTY"), QStringLiteral("이월재고"), GridType::Integer),
                      GridColumn(QStringLiteral("AUTOBARCODE"), QStringLiteral("자동생성"), GridType::Flag)});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopSize shop;
    shop.goods = argValue(args, QStringLiteral("--goods"), 5000);
    shop.sales = argValue(args, QStringLiteral("--sales"), 480000);
    shop.purchases = argValue(args, QStringLiteral("--purchases"), 30000);
    // Clamped to 1..10,000,000 so the count fits the int that the loops and the scan list use.
    const int lookups = int(qBound(qint64(1), argValue(args, QStringLiteral("--lookups"), 20000), qint64(10000000)));
    // Index 0 is the program name, so only a later --database that has a value after it selects a
    // file.
    const int database = int(args.indexOf(QStringLiteral("--database")));

    QTemporaryDir root;
    const QString path = database > 0 && database + 1 < args.size()
                             ? QFileInfo(args[database + 1]).absoluteFilePath()
                             : QDir(root.path()).filePath(QStringLiteral("goods.fdb"));
    std::unique_ptr<fb::Attachment> owned;
    // An existing file is attached as it is and nothing is generated, so --goods, --sales and
    // --purchases have no effect then.
    if (QFileInfo::exists(path)) {
        PrepareEmbeddedEngine();
        owned = std::make_unique<fb::Attachment>();
        fb::ConnectParams p;
        p.database = path;
        p.user = QStringLiteral("SYSDBA");
        owned->attach(p);
        std::printf("using the shop in %s\n", qPrintable(path));
    } else {
        owned = createBenchDatabase(path);
        printGenerated(GenerateShop(*owned, shop, printProgress));
    }
    fb::Attachment& db = *owned;

    // The counts are read from the database rather than taken from ShopSize, so the size label is
    // also right for a reused file.
    qint64 saleLines = 0, buyLines = 0, goods = 0;
    {
        fb::Transaction tr(db);
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT (SELECT COUNT(*) FROM TB_GOODSCODE), (SELECT COUNT(*) FROM TB_SALES_DETAIL), "
                                       "(SELECT COUNT(*) FROM TB_BUY_DETAIL) FROM RDB$DATABASE"));
        q.fetchOne();
        goods = q.field(0).toInt64();
        saleLines = q.field(1).toInt64();
        buyLines = q.field(2).toInt64();
        tr.commit();
    }
    const QString size = QStringLiteral("%1 goods, %2 sale/%3 purchase lines").arg(goods).arg(saleLines).arg(buyLines);

    // The sums per period: made as the upgrade makes them for a shop that has none yet; fresh rows (the
    // generator's sales went through the triggers) summed as the first stock read of a day does.
    {
        // Looks for TB_STOCKSUM in RDB$RELATIONS. Only when it is absent are the sums made and the
        // history filled; that fill is timed, with 0 as the bare figure.
        const bool missing = fb::inTransaction(db, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
            fb::Query q(tr, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_STOCKSUM'"));
            return !q.fetchOne();
        });
        if (missing) {
            fb::inTransaction(db, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { AddStockTotals(tr); });
            printResult(QStringLiteral("summing the history (upgrade)"), size, timed([&] { FillStockTotals(db); }), 0);
        }
        // COUNT(*) of TB_STOCKSUM under an optional WHERE clause; an empty string counts every
        // row.
        const auto count = [&](const QString& where) {
            return fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
                fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM TB_STOCKSUM ") + where);
                q.fetchOne();
                return q.field(0).toInt64();
            });
        };
        // Counts the rows with SSFRESH = 1, then times CompactStockTotals. The first call handles
        // what generation left.
        const auto compact = [&] {
            const qint64 fresh = count(QStringLiteral("WHERE SSFRESH = 1"));
            printResult(QStringLiteral("compacting %1 fresh rows").arg(fresh), size,
                        timed([&] { CompactStockTotals(db); }), 0);
        };
        compact();
        // A busy day: 300 sales of 3 lines on the last sale day, then the first stock read's compacting.
        fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
            fb::Query h(tr, QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE, SGJONG, SDATETIME) "
                                           "VALUES (GEN_ID(GEN_TB_SALES_IDNO, 1), :CODE, '판매', "
                                           "(SELECT MAX(SDATETIME) FROM TB_SALES))"));
            fb::Query l(tr, QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) "
                                           "VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), :CODE, :GD, 1)"));
            QRandomGenerator r(11);
            for (int i = 0; i < 300; ++i) {
                const QString code = QStringLiteral("BENCH%1").arg(i);
                h.param(QStringLiteral("CODE")).setString(code);
                h.execute();
                for (int k = 0; k < 3; ++k) {
                    l.param(QStringLiteral("CODE")).setString(code);
                    l.param(QStringLiteral("GD")).setInt(1 + int(r.bounded(qMax<qint64>(goods, 1))));
                    l.execute();
                }
            }
        });
        // This second compaction handles only the fresh rows from the busy day just added.
        compact();
        std::printf("%-40s %lld rows of sums\n", "", static_cast<long long>(count(QString())));
    }

    // Stock of a day.
    const QDate today = saleDay(db, QStringLiteral("MAX"));
    const QDate firstDay = saleDay(db, QStringLiteral("MIN"));
    TStockOfDay stock(db);
    // Warms the engine's cache for both sides alike.
    stock.Rows(today);
    const struct {
        const char* name;
        QDate day;
    } days[] = {{"today", today}, {"a year back", today.addYears(-1)}, {"first sale day", firstDay}};
    for (const auto& d : days) {
        QVector<TStockRow> rows;
        double program = 0;
        // Keeps the best of three program reads; the plain statement is timed once.
        for (int i = 0; i < 3; ++i) {
            const double us = timed([&] { rows = stock.Rows(d.day); });
            program = i == 0 ? us : std::min(program, us);
        }
        Checksum plain;
        const double bare = timed([&] { plain = plainStock(db, d.day); });
        const Checksum fast = checksumOf(rows);
        printResult(QStringLiteral("stock of %1 (%2)").arg(QLatin1String(d.name), d.day.toString(Qt::ISODate)), size,
                    program, bare);
        std::printf("%-40s program %s\n%-40s plain   %s  -> %s\n", "", qPrintable(fast.text()), "",
                    qPrintable(plain.text()), fast == plain ? "same" : "DIFFERENT");
        // Flushed so each day's result appears as soon as it is done, before the next and slower
        // day starts.
        std::fflush(stdout);
    }
    {
        // The stock into the grid's model behind its proxy, as the stock window shows it.
        GridModel model;
        model.setColumns({GridColumn(QStringLiteral("GDIDNO"), QStringLiteral("코드"), GridType::Integer),
                          GridColumn(QStringLiteral("GOODSNAME"), QStringLiteral("상품명"), GridType::Text),
                          GridColumn(QStringLiteral("GDSPEC"), QStringLiteral("규격"), GridType::Text),
                          GridColumn(QStringLiteral("JQTY"), QStringLiteral("재고수량"), GridType::Integer),
                          GridColumn(QStringLiteral("JASAN"), QStringLiteral("재고 자산"), GridType::Money)});
        GridProxy proxy;
        proxy.setGridModel(&model);
        // Load fills the model behind the proxy, while Rows only reads. The difference between the
        // two times is the cost of filling the model; each is timed once.
        const double load = timed([&] { stock.Load(today, model); });
        const double rowsOnly = timed([&] { stock.Rows(today); });
        printResult(QStringLiteral("stock of today into the grid's model"), size, load, rowsOnly);
    }

    // The catalogue as its window opens it: every item into the model behind the proxy.
    {
        GridModel model;
        catalogueColumns(model);
        GridProxy proxy;
        proxy.setGridModel(&model);
        TGoodsStore store(db);
        // The first load is untimed; the five timed loads follow it.
        store.LoadList(model);
        const double program = microsPerRun(5, [&](int) { store.LoadList(model); });
        // The bare side runs a read-only read-committed transaction per run. It reads every item
        // in GDIDNO order and turns each of the 11 fields into a QVariant, storing nothing.
        const double bare = microsPerRun(5, [&](int) {
            fb::TransactionOptions options = fb::TransactionOptions::readCommitted();
            options.readOnly = true;
            fb::Transaction tr(db, options);
            tr.start();
            fb::Query q(tr, QStringLiteral("SELECT GDIDNO, GOODSNAME, GDBARCODE, GDSPEC, GDINPAY, GDOUTPAY1, GDOUTPAY2, "
                                           "GDOUTPAY3, GDINITQTY, GDUYN, AUTOBARCODE FROM TB_GOODSCODE ORDER BY GDIDNO"));
            q.execute();
            while (q.fetch()) {
                for (int f = 0; f < 11; ++f)
                    (void)q.field(f).toVariant();
            }
            tr.commit();
        });
        printResult(QStringLiteral("opening the catalogue"), QStringLiteral("%1 goods").arg(model.rowCount()), program, bare);
    }

    // A scanned barcode: nine known codes in ten, the rest unknown.
    {
        const QStringList known = barcodes(db);
        QRandomGenerator r(7);
        QStringList scans;
        // The scan list is built before timing, and seed 7 makes it the same on every run. One
        // draw in ten, or every draw when no barcodes exist, is "99" followed by a random number
        // below 10^9 padded to 11 digits; 12345 gives "9900000012345". The other draws pick a
        // known barcode.
        for (int i = 0; i < lookups; ++i)
            scans << (known.isEmpty() || r.bounded(10) == 0 ? QStringLiteral("99%1").arg(r.bounded(1000000000), 11, 10, QLatin1Char('0'))
                                                           : known[r.bounded(int(known.size()))]);
        TGoodsStore store(db);
        int found = 0;
        // Counts the program's hits for the label.
        const double program = microsPerRun(lookups, [&](int i) { found += store.FindByBarcode(scans[i]) ? 1 : 0; });
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted();
        options.readOnly = true;
        // One read-only read-committed transaction object, started and committed around each bare
        // lookup. The statement is made once, outside the timing.
        fb::Transaction tr(db, options);
        fb::Query q(tr, QStringLiteral("SELECT GDIDNO FROM  TB_GOODSCODE WHERE GDBARCODE=:GDBARCODE "));
        const double bare = microsPerRun(lookups, [&](int i) {
            tr.start();
            q.param(QStringLiteral("GDBARCODE")).setString(scans[i]);
            q.fetchOne();
            tr.commit();
        });
        printResult(QStringLiteral("scan lookup (%1 of %2 found)").arg(found).arg(lookups),
                    QStringLiteral("%1 goods").arg(goods), program, bare);
    }
    return 0;
}
