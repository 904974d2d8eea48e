// The data module's shared services over a large shop database: sales code issuance and a customer
// lookup by mobile number, each beside the bare SQL of the same work.
//
//   bench_dm [--customers N] [--sales N] [--codes N] [--lookups N]
#include "BenchUtil.h"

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
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString phone(qint64 i) { return QStringLiteral("010-%1-%2").arg(1000 + i / 10000).arg(i % 10000, 4, 10, QLatin1Char('0')); }

void fill(const QString& path, qint64 customers, qint64 sales)
{
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    db.attach(p);
    QElapsedTimer t;
    t.start();
    {
        fb::Transaction tr(db);
        tr.start();
        fb::Query ins(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, HP, HOMETEL, "
                                         "REGDATE, TOTAMOUNT, MISUPAY, BONUSPOINT) VALUES "
                                         "(:ID, 1, :CARD, :NAME, :HP, :TEL, CURRENT_TIMESTAMP, 0, 0, 0)"));
        for (qint64 i = 1; i <= customers; ++i) {
            ins.param(QStringLiteral("ID")).setInt64(i);
            ins.param(QStringLiteral("CARD")).setString(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
            ins.param(QStringLiteral("NAME")).setString(QStringLiteral("고객%1").arg(i));
            ins.param(QStringLiteral("HP")).setString(phone(i));
            ins.param(QStringLiteral("TEL")).setString(QStringLiteral("02-%1-%2").arg(100 + i % 900).arg(i % 10000, 4, 10, QLatin1Char('0')));
            ins.execute();
            if (i % 100000 == 0)
                tr.commitRetaining();
        }
        fb::Query sale(tr, QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SYOIL, "
                                          "SSALEPAY, SCASHPAY, SITEMS) VALUES (:ID, :CODE, :CUST, '판매', :DT, '월', 10000, 10000, 1)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
        for (qint64 i = 1; i <= sales; ++i) {
            const QDateTime dt = start.addSecs(i * 120);
            sale.param(QStringLiteral("ID")).setInt64(i);
            sale.param(QStringLiteral("CODE")).setString(dt.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(i % 1000000, 6, 10, QLatin1Char('0')));
            sale.param(QStringLiteral("CUST")).setInt64(1 + i % customers);
            sale.param(QStringLiteral("DT")).setDateTime(dt);
            sale.execute();
            if (i % 100000 == 0)
                tr.commitRetaining();
        }
        tr.commit();
    }
    std::printf("generated %lld customers and %lld sales in %.1f s\n", customers, sales, t.elapsed() / 1000.0);
    std::fflush(stdout);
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
    QDir(root.path()).mkpath(QStringLiteral("program"));
    AppPaths::setProgramFolder(QDir(root.path()).filePath(QStringLiteral("program")));
    IniFile(AppPaths::programFile(QStringLiteral("varenstd.conf"))).writeInteger(QStringLiteral("APP"), QStringLiteral("TYPE"), 1);
    PrepareEmbeddedEngine();
    const QString path = AppPaths::localDatabaseFile();
    CreateShopDatabase(path);
    fill(path, customers, sales);

    TDm dm;
    dm.DataModuleCreate();
    if (!dm.Connected()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    const QString size = QStringLiteral("%1 customers, %2 sales").arg(customers).arg(sales);

    // Sales codes: the program's CreateSalesCode against the same statements written out by hand.
    const QDate dayA(2030, 1, 1), dayB(2030, 1, 2);
    const double program = microsPerRun(codes, [&](int) { dm.CreateSalesCode(dayA); });
    fb::Transaction bareTr(dm.Database, fb::TransactionOptions::readCommitted(fb::TransactionOptions::kNoWait));
    bareTr.start();
    fb::Query lock(bareTr, QStringLiteral("SELECT SQTY FROM TB_SALESCODE WHERE SYMDCODE = :D WITH LOCK"));
    fb::Query up(bareTr, QStringLiteral("UPDATE TB_SALESCODE SET SQTY = SQTY + 1 WHERE SYMDCODE = :D RETURNING SQTY"));
    fb::Query ins(bareTr, QStringLiteral("INSERT INTO TB_SALESCODE (SYMDCODE, SQTY) VALUES (:D, 1)"));
    bareTr.commit();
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
    std::printf("%-40s %.0f codes/s (program), %.0f codes/s (bare)\n", "", 1e6 / program, 1e6 / bare);

    // Customer lookup by mobile number through the shared query, and with one prepared statement.
    auto randomPhone = [&](int) { return phone(1 + QRandomGenerator::global()->bounded(customers)); };
    const double lookProgram = microsPerRun(lookups, [&](int i) {
        dm.UseQuery(QStringLiteral("SELECT CUSTOMERIDNO FROM TB_CUSTOMER WHERE HP = :HP"), [&](fb::Query& q) {
            q.param(QStringLiteral("HP")).setString(randomPhone(i));
            q.fetchOne();
        });
    });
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
