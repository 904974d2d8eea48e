// The data module's shared services over a large shop database: sales code issuance and a customer
// lookup by mobile number, each beside the bare SQL of the same work.
//
//   bench_dm [--customers N] [--sales N] [--codes N] [--lookups N]
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "app/AppPaths.h"
#include "app/DeployConfig.h"
#include "app/IniFile.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Attaches to the file as SYSDBA through an Attachment of its own. It then generates a shop with
// default sizes except for customers and sales, and prints the counts. The attachment goes out of
// scope when fill returns, before the data module is created.
void fill(const QString& path, qint64 customers, qint64 sales)
{
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    db.attach(p);
    ShopSize size;
    size.customers = customers;
    size.sales = sales;
    const ShopStats stats = GenerateShop(db, size, printProgress);
    printGenerated(stats);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 customers = argValue(args, QStringLiteral("--customers"), 1000000);
    const qint64 sales = argValue(args, QStringLiteral("--sales"), 1000000);
    const int codes = int(argValue(args, QStringLiteral("--codes"), 5000));
    const int lookups = int(argValue(args, QStringLiteral("--lookups"), 20000));

    QTemporaryDir root;
    // The program folder sits inside the temporary directory, and its config gets APP/TYPE = 1.
    // This happens before the engine is prepared and the local database file is created and
    // filled.
    QDir(root.path()).mkpath(QStringLiteral("program"));
    AppPaths::setProgramFolder(QDir(root.path()).filePath(QStringLiteral("program")));
    IniFile(AppPaths::programFile(QStringLiteral("varenstd.conf"))).writeInteger(QStringLiteral("APP"), QStringLiteral("TYPE"), 1);
    PrepareEmbeddedEngine();
    const QString path = AppPaths::localDatabaseFile();
    CreateShopDatabase(path);
    fill(path, customers, sales);

    TDm dm;
    // DataModuleCreate must run before Connected is checked. Without a connection the benchmark
    // exits with 1.
    dm.DataModuleCreate();
    if (!dm.Connected()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    const QString size = QStringLiteral("%1 customers, %2 sales").arg(customers).arg(sales);

    // Sales codes: the program's CreateSalesCode against the same statements written out by hand.
    const QDate dayA(2030, 1, 1), dayB(2030, 1, 2);
    const double program = microsPerRun(codes, [&](int) { dm.CreateSalesCode(dayA); });
    // Read committed with no wait: a row already locked elsewhere gives an error at once instead
    // of waiting.
    fb::Transaction bareTr(dm.Database, fb::TransactionOptions::readCommitted(fb::TransactionOptions::kNoWait));
    bareTr.start();
    fb::Query lock(bareTr, QStringLiteral("SELECT SQTY FROM TB_SALESCODE WHERE SYMDCODE = :D WITH LOCK"));
    fb::Query up(bareTr, QStringLiteral("UPDATE TB_SALESCODE SET SQTY = SQTY + 1 WHERE SYMDCODE = :D RETURNING SQTY"));
    fb::Query ins(bareTr, QStringLiteral("INSERT INTO TB_SALESCODE (SYMDCODE, SQTY) VALUES (:D, 1)"));
    bareTr.commit();
    // Each bare issuance locks the day's row. If the row exists, SQTY is raised by one; otherwise
    // it is inserted with 1. With 5000 codes, that is one insert followed by 4999 updates, each
    // committed.
    const double bare = microsPerRun(codes, [&](int) {
        bareTr.start();
        lock.param(QStringLiteral("D")).setDate(dayB);
        if (lock.fetchOne()) {
            up.param(QStringLiteral("D")).setDate(dayB);
            up.execute();
        } else {
            ins.param(QStringLiteral("D")).setDate(dayB);
            ins.execute();
        }
        bareTr.commit();
    });
    printResult(QStringLiteral("sales code issuance"), size, program, bare);
    // Converts microseconds per code into codes per second; for example, 250 µs gives 4000
    // codes/s.
    std::printf("%-40s %.0f codes/s (program), %.0f codes/s (bare)\n", "", 1e6 / program, 1e6 / bare);

    // Customer lookup by mobile number through the shared query, and with one prepared statement.
    auto randomPhone = [&](int) { return GeneratedMobile(1 + QRandomGenerator::global()->bounded(customers)); };
    const double lookProgram = microsPerRun(lookups, [&](int i) {
        dm.UseQuery(QStringLiteral("SELECT CUSTOMERIDNO FROM TB_CUSTOMER WHERE HP = :HP"), [&](fb::Query& q) {
            q.param(QStringLiteral("HP")).setString(randomPhone(i));
            q.fetchOne();
        });
    });
    // The first bare measure runs all lookups inside one read-committed transaction. The measure
    // after it starts and commits a transaction around each lookup.
    fb::Transaction lookTr(dm.Database, fb::TransactionOptions::readCommitted());
    lookTr.start();
    fb::Query look(lookTr, QStringLiteral("SELECT CUSTOMERIDNO FROM TB_CUSTOMER WHERE HP = :HP"));
    const double lookBare = microsPerRun(lookups, [&](int i) {
        look.param(QStringLiteral("HP")).setString(randomPhone(i));
        look.fetchOne();
    });
    lookTr.commit();
    printResult(QStringLiteral("customer lookup by mobile number"), size, lookProgram, lookBare);
    // The same with a transaction of its own per lookup, as the shared query's protocol has it.
    const double lookBareTr = microsPerRun(lookups, [&](int i) {
        lookTr.start();
        look.param(QStringLiteral("HP")).setString(randomPhone(i));
        look.fetchOne();
        lookTr.commit();
    });
    printResult(QStringLiteral("  ... bare SQL with a transaction each"), size, lookProgram, lookBareTr);
    return 0;
}
