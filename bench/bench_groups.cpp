// Whether a customer group is in use, asked before a group is deleted, over a large shop: a group
// nobody uses, one used by a single dormant customer, and one used by many customers; the guarded
// delete that leaves a group in use; each beside the bare SQL doing the same work, then beside the
// plain EXISTS, and the same checks without the index on the customers' group.
//
//   bench_groups [--customers N] [--used N] [--sales N] [--checks N]
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "customers/GroupStore.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// The statements of the group store, written out.
const QString kCheck = QStringLiteral(
    "SELECT 1 FROM RDB$DATABASE WHERE EXISTS "
    "(SELECT FIRST 1 1 FROM TB_CUSTOMER WHERE GROUPIDNO = :GROUPIDNO ORDER BY GROUPIDNO)");
const QString kGuardedDelete = QStringLiteral(
    "DELETE FROM TB_CUSTOMERGROUP WHERE CUSTGROUPIDNO = :CUSTGROUPIDNO AND NOT EXISTS "
    "(SELECT FIRST 1 1 FROM TB_CUSTOMER WHERE GROUPIDNO = :GROUPIDNO ORDER BY GROUPIDNO)");
// The check as first written, which collects every customer of the group from the index.
const QString kPlainCheck = QStringLiteral(
    "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM TB_CUSTOMER WHERE GROUPIDNO = :GROUPIDNO)");

// One statement in a transaction of its own; `bind` sets its parameters.
void run(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& bind = {})
{
    fb::inTransaction(db, fb::WorkOptions::readCommitted(), [&](fb::Transaction& tr) {
        fb::Query q(tr, sql);
        if (bind)
            bind(q);
        q.execute();
    });
}

qint32 addGroup(TGroupStore& store, const QString& name)
{
    TCustGroup g;
    g.CustGroupName = name;
    g.CustGroupPrepaid = 100;
    g.CustGroupDanga = 1;
    return store.Insert(g);
}

struct Case {
    QString name;
    qint32 group;
};

// The check through the store against `bareSql` prepared once, with a transaction of its own per
// check as the store has.
void measureChecks(fb::Attachment& db, const QList<Case>& cases, const QString& size, int checks,
                   const QString& operation, const QString& bareSql)
{
    TGroupStore store(db);
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted();
    options.readOnly = true;
    fb::Transaction tr(db, options);
    tr.start();
    fb::Query q(tr, bareSql);
    q.prepare();
    tr.commit();
    for (const Case& c : cases) {
        store.InUse(c.group);   // warms the cache for both sides
        const double program = microsPerRun(checks, [&](int) { store.InUse(c.group); });
        const double bare = microsPerRun(checks, [&](int) {
            tr.start();
            q.param(QStringLiteral("GROUPIDNO")).setInt(c.group);
            q.fetchOne();
            tr.commit();
        });
        printResult(QStringLiteral("%1: %2").arg(operation, c.name), size, program, bare);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopSize shop;
    shop.customers = qMax<qint64>(2, argValue(args, QStringLiteral("--customers"), 1000000));
    shop.sales = argValue(args, QStringLiteral("--sales"), 10000);
    const qint64 used = qBound<qint64>(1, argValue(args, QStringLiteral("--used"), 200000), shop.customers - 1);
    const int checks = int(qMax<qint64>(1, argValue(args, QStringLiteral("--checks"), 2000)));

    QTemporaryDir root;
    const auto database = createBenchDatabase(QDir(root.path()).filePath(QStringLiteral("groups.fdb")));
    fb::Attachment& db = *database;
    printGenerated(GenerateShop(db, shop, printProgress));

    // Three groups of the shapes asked about: nobody in the first, the last customer (dormant) in the
    // second, the first `used` customers in the third.
    TGroupStore store(db);
    const qint32 unused = addGroup(store, QStringLiteral("미사용"));
    const qint32 dormant = addGroup(store, QStringLiteral("휴면 한 명"));
    const qint32 many = addGroup(store, QStringLiteral("다수"));
    run(db, QStringLiteral("UPDATE TB_CUSTOMER SET GROUPIDNO = :G WHERE CUSTOMERIDNO <= :N"), [&](fb::Query& q) {
        q.param(QStringLiteral("G")).setInt(many);
        q.param(QStringLiteral("N")).setInt64(used);
    });
    run(db, QStringLiteral("UPDATE TB_CUSTOMER SET GROUPIDNO = :G, DORMANCY = 1 WHERE CUSTOMERIDNO = :N"),
        [&](fb::Query& q) {
            q.param(QStringLiteral("G")).setInt(dormant);
            q.param(QStringLiteral("N")).setInt64(shop.customers);
        });
    const QList<Case> cases{{QStringLiteral("group unused"), unused},
                            {QStringLiteral("one dormant customer"), dormant},
                            {QStringLiteral("%1 customers").arg(used), many}};
    const QString size = QStringLiteral("%1 customers").arg(shop.customers);

    measureChecks(db, cases, size, checks, QStringLiteral("in-use check"), kCheck);
    // Beside the plain EXISTS, which reads every customer of the group from the index first.
    measureChecks(db, cases, size, checks, QStringLiteral("in-use check vs plain EXISTS"), kPlainCheck);

    // The delete of a group in use, refused by the statement itself.
    {
        fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
        tr.start();
        fb::Query del(tr, kGuardedDelete);
        del.prepare();
        tr.commit();
        for (const Case& c : cases.mid(1)) {
            const double program = microsPerRun(checks, [&](int) { store.Delete(c.group); });
            const double bare = microsPerRun(checks, [&](int) {
                tr.start();
                del.param(QStringLiteral("CUSTGROUPIDNO")).setInt(c.group);
                del.param(QStringLiteral("GROUPIDNO")).setInt(c.group);
                del.execute();
                tr.commit();
            });
            printResult(QStringLiteral("guarded delete refused: %1").arg(c.name), size, program, bare);
        }
    }

    // What the index saves: the same checks reading the customers without it.
    run(db, QStringLiteral("ALTER INDEX IX_TB_CUSTOMER_GROUPIDNO INACTIVE"));
    measureChecks(db, cases, size, qMax(1, checks / 500), QStringLiteral("in-use check, no index"), kCheck);
    run(db, QStringLiteral("ALTER INDEX IX_TB_CUSTOMER_GROUPIDNO ACTIVE"));
    return 0;
}
