// The customer record over a large shop: registering a customer (the name check, then the insert with
// its card check under the card-number index), loading and saving a record, and deleting a customer
// with a long history; each beside the bare SQL doing the same work.
//
//   bench_customers [--customers N] [--sales N] [--runs N] [--history N] [--deletes N]
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "customers/CardNoUniqueness.h"
#include "customers/CustomerStore.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString kNameCheck = QStringLiteral("SELECT CUSTOMERIDNO FROM  TB_CUSTOMER WHERE CUSTNAME=:CUSTNAME");
const QString kBareInsert = QStringLiteral(
    "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, CARDNO, GROUPIDNO, REGDATE, LASTORDER) "
    "VALUES (GEN_ID(GEN_TB_CUSTOMER_IDNO, 1), :CUSTNAME, :CARDNO, 1, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
const QString kBareLoad = QStringLiteral("SELECT * FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID");
const QString kBareSave = QStringLiteral("UPDATE TB_CUSTOMER SET CUSTNAME = :CUSTNAME, MEMO1 = :MEMO1 WHERE CUSTOMERIDNO = :ID");

} // namespace

// Builds a shop, tries to add the card-number index, then times three program/bare pairs:
// registering, loading and saving, and deleting with history. Each pair prints as one result line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopSize shop;
    // At least 10 customers, so the modulo in idOf below never divides by zero. Runs, history and
    // deletes are floored at 1, so the per-delete averages at the end never divide by zero either.
    shop.customers = qMax<qint64>(10, argValue(args, QStringLiteral("--customers"), 1000000));
    shop.sales = argValue(args, QStringLiteral("--sales"), 10000);
    const int runs = int(qMax<qint64>(1, argValue(args, QStringLiteral("--runs"), 500)));
    const qint64 history = qMax<qint64>(1, argValue(args, QStringLiteral("--history"), 1000));
    const int deletes = int(qMax<qint64>(1, argValue(args, QStringLiteral("--deletes"), 5)));

    // QTemporaryDir removes its directory, with the database file, when it goes out of scope at
    // the end of main.
    QTemporaryDir root;
    const auto database = createBenchDatabase(QDir(root.path()).filePath(QStringLiteral("customers.fdb")));
    fb::Attachment& db = *database;
    printGenerated(GenerateShop(db, shop, printProgress));
    const QString size = QStringLiteral("%1 customers").arg(shop.customers);

    // If AddCardNoUniqueness throws, the message is printed and the benchmarks still run, only
    // without the card-number index.
    try {
        fb::inTransaction(db, fb::WorkOptions::concurrency(), [](fb::Transaction& tr) { AddCardNoUniqueness(tr); });
    } catch (const std::exception& e) {
        std::printf("card-number index not made: %s\n", e.what());
    }

    TCustomerStore store(db);
    // This one transaction object serves every bare step. Each step starts and commits it, so the
    // bare side pays for one transaction per statement.
    fb::Transaction tr(db, fb::TransactionOptions::concurrency());

    // Registering: the hub's name check, then the store's insert with its card check.
    {
        int n = 0;
        const double program = microsPerRun(runs, [&](int i) {
            // The program and bare sides use different name prefixes and card prefixes (8 here, 7
            // on the bare side), so they never meet on a name or card number. For example, i = 42
            // gives card "8000000042": the run number is padded to nine digits.
            const QString name = QStringLiteral("벤치고객%1").arg(i);
            store.NameExists(name);
            TCustomer c;
            c.CustName = name;
            c.CardNo = QStringLiteral("8%1").arg(i, 9, 10, QLatin1Char('0'));
            c.GroupIdNo = 1;
            store.Register(c, true, 1);
            ++n;
        });
        // The bare statements are prepared in a short transaction of their own before timing
        // starts. The prepared queries then run under each later start of tr.
        tr.start();
        fb::Query check(tr, kNameCheck);
        fb::Query insert(tr, kBareInsert);
        check.prepare();
        insert.prepare();
        tr.commit();
        const double bare = microsPerRun(runs, [&](int i) {
            // The name check and the insert commit separately, two transactions per run.
            tr.start();
            check.param(QStringLiteral("CUSTNAME")).setString(QStringLiteral("맨SQL고객%1").arg(i));
            check.fetchOne();
            tr.commit();
            tr.start();
            insert.param(QStringLiteral("CUSTNAME")).setString(QStringLiteral("맨SQL고객%1").arg(i));
            insert.param(QStringLiteral("CARDNO")).setString(QStringLiteral("7%1").arg(i, 9, 10, QLatin1Char('0')));
            insert.execute();
            tr.commit();
        });
        printResult(QStringLiteral("register (name check + insert)"), size, program, bare);
    }

    // Loading and saving a record: a spread of customers, the name and memo changed.
    {
        // Spreads the runs over the keys 1..customers with a stride of 7919. With 1,000,000
        // customers, i = 3 gives 1 + 23757 % 1000000 = 23758.
        auto idOf = [&](int i) { return qint32(1 + (qint64(i) * 7919) % shop.customers); };
        const double program = microsPerRun(runs, [&](int i) {
            const std::optional<TCustomer> loaded = store.Load(idOf(i));
            // A key that loads nothing ends the run without a save, but the run is still timed.
            if (!loaded)
                return;
            TCustomer edited = *loaded;
            edited.Memo1 = QStringLiteral("메모 %1").arg(i);
            store.Save(*loaded, edited, false, 1);
        });
        tr.start();
        fb::Query load(tr, kBareLoad);
        fb::Query save(tr, kBareSave);
        load.prepare();
        save.prepare();
        tr.commit();
        const double bare = microsPerRun(runs, [&](int i) {
            tr.start();
            load.param(QStringLiteral("ID")).setInt(idOf(i));
            // The bare load reads CUSTNAME, so the save can write the same name back with a new
            // memo. This matches the program side, which changes only Memo1.
            load.fetchOne();
            const QString name = load.field(QStringLiteral("CUSTNAME")).toString();
            tr.commit();
            tr.start();
            save.param(QStringLiteral("ID")).setInt(idOf(i));
            save.param(QStringLiteral("CUSTNAME")).setString(name);
            save.param(QStringLiteral("MEMO1")).setString(QStringLiteral("메모 %1").arg(i));
            save.execute();
            tr.commit();
        });
        printResult(QStringLiteral("load + save record"), size, program, bare);
    }

    // Deleting a customer with `history` sales and three lines each (made before each timed delete).
    {
        // Registers a customer, then inserts `history` sales in one EXECUTE BLOCK, all in one
        // transaction. Each sale gets three detail lines sharing its code 'D<id>-<I>', and the
        // block adds one image row. With history 1000 that is 1000 sales, 3000 lines and 1 image.
        auto makeCustomer = [&](int i) {
            TCustomer c;
            c.CustName = QStringLiteral("삭제대상%1").arg(i);
            const qint32 id = store.Register(c, false, 1);
            fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& t) {
                fb::Query q(t, QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C VARCHAR(20); BEGIN "
                                   "WHILE (I < %1) DO BEGIN C = 'D%2-' || I; "
                                   "INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO, SDATETIME) "
                                   "VALUES (GEN_ID(GEN_TB_SALES_IDNO, 1), :C, %2, CURRENT_TIMESTAMP); "
                                   "INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO, SDQTY) VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), :C, %2, 1); "
                                   "INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO, SDQTY) VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), :C, %2, 1); "
                                   "INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDCUSTIDNO, SDQTY) VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), :C, %2, 1); "
                                   "I = I + 1; END "
                                   "INSERT INTO TB_IMAGES (IMAGEID, IMGCUSTID) VALUES (GEN_ID(GEN_IMAGEID, 1), %2); END")
                                   .arg(history)
                                   .arg(id));
                // The :C in the block is the block's own variable C, so it must not be taken as a
                // bound parameter.
                q.setNamedParams(false);
                q.execute();
            });
            return id;
        };
        double program = 0, bare = 0;
        // Each round makes two customers with equal histories: an even-numbered one for the
        // program and an odd-numbered one for the bare side. Only the deletes are timed, never the
        // making.
        for (int i = 0; i < deletes; ++i) {
            const qint32 id = makeCustomer(2 * i);
            QElapsedTimer t;
            t.start();
            store.Delete(id);
            // nsecsElapsed divided by 1000 gives microseconds, the same unit microsPerRun reports.
            program += double(t.nsecsElapsed()) / 1000.0;
            const qint32 other = makeCustomer(2 * i + 1);
            t.restart();
            // The bare delete removes the customer, its sales, its lines and its images in one
            // transaction. It matches on the same customer key columns the block filled.
            fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& d) {
                for (const char* sql : {"DELETE FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID",
                                        "DELETE FROM TB_SALES WHERE SCUSTIDNO = :ID",
                                        "DELETE FROM TB_SALES_DETAIL WHERE SDCUSTIDNO = :ID",
                                        "DELETE FROM TB_IMAGES WHERE IMGCUSTID = :ID"}) {
                    fb::Query q(d, QString::fromLatin1(sql));
                    q.param(QStringLiteral("ID")).setInt(other);
                    q.execute();
                }
            });
            bare += double(t.nsecsElapsed()) / 1000.0;
        }
        // Averages per delete. For example, history 1000 gives the label "delete customer with
        // 1000 sales, 3000 lines".
        printResult(QStringLiteral("delete customer with %1 sales, %2 lines").arg(history).arg(3 * history), size,
                    program / deletes, bare / deletes);
    }
    return 0;
}
