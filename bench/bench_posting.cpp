// Posting of sales: sales with 3 lines saved per second through TSalesPosting beside the bare SQL of
// the same rows, on the embedded engine and on the database server; then 2 processes posting to 10
// shared customers at once through the server, followed by the check that every customer's figures
// equal the sums over the customer's history.
//
//   bench_posting [--sales N] [--concurrent N]
// The server is the one named by VAREN_FBSERVER_DIR (scripts/fbserver-start.sh); without it the
// server lines are skipped.
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "customers/CustInfo.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "sales/SalesPosting.h"
#include "sales/SalesRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// allTerms and the posting processes use customer numbers 1 to kCustomers, so prepareShop
// generates exactly this many customers.
const int kCustomers = 10;

// Returns the file's first line with surrounding whitespace and the line break trimmed, or an
// empty string when the file cannot be opened; serverParams treats a missing file the same as an
// empty one.
QString firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

// The server of VAREN_FBSERVER_DIR; nothing when there is none. The password stays in memory.
std::optional<fb::ConnectParams> serverParams(const QString& path, QString* why)
{
    const QString root = qEnvironmentVariable("VAREN_FBSERVER_DIR");
    if (root.isEmpty()) {
        *why = QStringLiteral("VAREN_FBSERVER_DIR is not set");
        return std::nullopt;
    }
    // The port and the SYSDBA password are read from files in the server folder; if either is
    // empty, whether the file is missing or blank, no parameters are returned and `why` explains.
    const QString port = firstLine(QDir(root).filePath(QStringLiteral("port")));
    fb::ConnectParams p;
    p.user = QStringLiteral("SYSDBA");
    p.password = firstLine(QDir(root).filePath(QStringLiteral("sysdba.password")));
    if (port.isEmpty() || p.password.isEmpty()) {
        *why = QStringLiteral("no port or password file in %1").arg(root);
        return std::nullopt;
    }
    p.database = QStringLiteral("127.0.0.1/%1:%2").arg(port, path.isEmpty() ? QDir(root).filePath(QStringLiteral("data")) : path);
    return p;
}

QString serverDataPath(const QString& name)
{
    // main and the child processes build the same path from the same file name, so all of them
    // attach to one database.
    return QDir(qEnvironmentVariable("VAREN_FBSERVER_DIR")).filePath(QStringLiteral("data/") + name);
}

void exec(fb::Attachment& db, const QString& sql)
{
    // Each statement gets its own transaction, committed at once, so the resets before the
    // concurrent run are visible to the child processes that attach afterwards.
    fb::Transaction tr(db);
    tr.start();
    fb::executeImmediate(tr, sql);
    tr.commit();
}

// A new shop of ten customers in groups with their point rates, goods and a short history.
void prepareShop(fb::Attachment& db)
{
    // The schema script runs before GenerateShop, which fills the tables the script creates.
    fb::runScript(db, SchemaScript());
    ShopSize shop;
    shop.customers = kCustomers;
    // 200 sales give the customers some history before the timed postings add to their figures.
    shop.sales = 200;
    GenerateShop(db, shop);
}

TSalesPosting::CodeSource codes(int pc)
{
    // The counter is shared by every copy of the returned function, so copies made by the posting
    // keep counting in one series.
    auto n = std::make_shared<int>(0);
    return [n, pc](const QDate& d) {
        // The code is the date as yyyyMMdd followed by six digits, pc * 100000 plus the counter.
        // For pc 1 the third code on 2030-01-01 is 20300101100003, so different pc values give
        // different codes as long as each series stays under 100000 sales.
        return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(pc * 100000 + ++*n, 6, 10, QLatin1Char('0'));
    };
}

// The customer's group terms as the sales window loads them.
TCustInfo terms(fb::Attachment& db, int cust)
{
    std::optional<qint32> group;
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT GROUPIDNO FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :C"));
    q.param(QStringLiteral("C")).setInt(cust);
    // A missing customer row or a null GROUPIDNO leaves `group` empty, and LoadCustTerms is then
    // called without a group.
    if (q.fetchOne() && !q.field(0).isNull())
        group = q.field(0).toInt();
    tr.commit();
    TCustInfo c;
    c.CustNo = cust;
    LoadCustTerms(db, group, c);
    return c;
}

// The terms of the ten customers, read once.
std::vector<TCustInfo> allTerms(fb::Attachment& db)
{
    std::vector<TCustInfo> all;
    for (int c = 1; c <= kCustomers; ++c)
        all.push_back(terms(db, c));
    return all;
}

TPostingEntry threeLineSale(const TCustInfo& c, int i)
{
    // Every sale falls on one fixed date. Its three lines are goods 1 to 3 with quantities 1 to 3,
    // and the list prices vary with i: i = 5 gives 1036, 1037 and 1038 before the customer's
    // discount.
    TPostingEntry e;
    e.Kind = EntryKind::Sale;
    e.Date = QDate(2030, 1, 1);
    e.Damdang = QStringLiteral("bench");
    for (int l = 1; l <= 3; ++l) {
        TSaleLine line;
        line.gCode = l;
        line.Danga = DiscountedUnitPrice(1000 + 7 * i + l, c.DcRate);
        line.Qty = l;
        e.Lines << line;
    }
    // The payment kind cycles through four kinds with i, and the whole sale total is paid in that
    // one kind.
    e.Pay = OneKindPayment(SaleTotal(e.Lines), PayKind(i % 4), c);
    return e;
}

// Sales per second through the posting and through the same statements prepared once.
void measure(fb::Attachment& db, const QString& where, int n)
{
    // codes(1) here and codes(2) for the bare run keep the two series of sale codes apart in the
    // same database.
    TSalesPosting posting(db, codes(1));
    // The terms are read before timing starts, so each timed run costs only the posting.
    const std::vector<TCustInfo> customers = allTerms(db);
    const double program = microsPerRun(n, [&](int i) {
        // Customers are taken in turn, i modulo ten.
        TCustInfo c = customers[size_t(i % kCustomers)];
        TPostingEntry e = threeLineSale(c, i);
        if (!posting.InsertEntry(c, e).ok())
            std::fprintf(stderr, "posting failed\n");
    });
    // The three statements are prepared once in this transaction, which is then committed. Each
    // timed run restarts the same transaction object and reuses the statements, with one commit
    // per sale.
    fb::Transaction tr(db);
    tr.start();
    fb::Query sale(tr, QStringLiteral(
                           "INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SYOIL, SSALEPAY, SCASHPAY, "
                           "SCARDPAY, SETCPAY, SUSEPOINT, SMIPAY, SBONUSPOINT, SBIGO, SDAMDANG, SITEMS) VALUES "
                           "(GEN_ID(GEN_TB_SALES_IDNO, 1), :CODE, :CUST, '판매', :DT, '화', :S, :S, 0, 0, 0, 0, :B, '', 'bench', 3)"));
    fb::Query cust(tr, QStringLiteral("UPDATE TB_CUSTOMER SET TOTAMOUNT = TOTAMOUNT + :S, MISUPAY = MISUPAY + 0, "
                                      "BONUSPOINT = BONUSPOINT + :B, ORDCNT = ORDCNT + 1, LASTORDER = :D WHERE CUSTOMERIDNO = :C"));
    fb::Query line(tr, QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDANGA, SDQTY, SDSALEPAY, SDBIGO, "
                                      "SDCUSTIDNO, SDINDX) VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1), :CODE, :GD, :DANGA, :QTY, "
                                      ":SUM, '', :CUST, :IDX)"));
    tr.commit();
    const auto bareCodes = codes(2);
    const double bare = microsPerRun(n, [&](int i) {
        const TCustInfo& c = customers[size_t(i % kCustomers)];
        const TPostingEntry e = threeLineSale(c, i);
        const QString code = bareCodes(e.Date);
        tr.start();
        sale.param(QStringLiteral("CODE")).setString(code);
        sale.param(QStringLiteral("CUST")).setInt(c.CustNo);
        sale.param(QStringLiteral("DT")).setDateTime(QDateTime(e.Date, QTime(12, 0)));
        sale.param(QStringLiteral("S")).setMoney(e.Pay.Salepay);
        // Bonus points, unit prices and line sums are rounded to whole won before binding.
        sale.param(QStringLiteral("B")).setMoney(e.Pay.BonusPoint.roundToWon());
        sale.execute();
        cust.param(QStringLiteral("S")).setMoney(e.Pay.Salepay);
        cust.param(QStringLiteral("B")).setMoney(e.Pay.BonusPoint.roundToWon());
        cust.param(QStringLiteral("D")).setDate(e.Date);
        cust.param(QStringLiteral("C")).setInt(c.CustNo);
        cust.execute();
        // The three detail rows carry the header's sale code and are numbered 1 to 3 in SDINDX.
        for (int l = 0; l < 3; ++l) {
            line.param(QStringLiteral("CODE")).setString(code);
            line.param(QStringLiteral("GD")).setInt(e.Lines[l].gCode);
            line.param(QStringLiteral("DANGA")).setMoney(e.Lines[l].Danga.roundToWon());
            line.param(QStringLiteral("QTY")).setInt(e.Lines[l].Qty);
            line.param(QStringLiteral("SUM")).setMoney(e.Lines[l].SUMPAY().roundToWon());
            line.param(QStringLiteral("CUST")).setInt(c.CustNo);
            line.param(QStringLiteral("IDX")).setInt(l + 1);
            line.execute();
        }
        tr.commit();
    });
    printResult(QStringLiteral("save a sale with 3 lines (%1)").arg(where), QStringLiteral("%1 sales").arg(n), program, bare);
    std::printf("%-40s %.0f sales/s (program), %.0f sales/s (bare)\n", "", 1e6 / program, 1e6 / bare);
    std::fflush(stdout);
}

QStringList differences(fb::Attachment& db)
{
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    // The LEFT JOIN with COALESCE gives a customer without sales sums of 0, so after the reset
    // such a customer still matches. BONUSPOINT is compared with points earned minus points used.
    fb::Query q(tr, QStringLiteral("SELECT C.CUSTOMERIDNO, C.TOTAMOUNT, C.MISUPAY, C.BONUSPOINT, COALESCE(SUM(S.SSALEPAY), 0), "
                                   "COALESCE(SUM(S.SMIPAY), 0), COALESCE(SUM(S.SBONUSPOINT - S.SUSEPOINT), 0) "
                                   "FROM TB_CUSTOMER C LEFT JOIN TB_SALES S ON S.SCUSTIDNO = C.CUSTOMERIDNO "
                                   "GROUP BY C.CUSTOMERIDNO, C.TOTAMOUNT, C.MISUPAY, C.BONUSPOINT"));
    q.execute();
    QStringList diffs;
    // The order of names follows the field pairs compared: field 1 with 4, 2 with 5, 3 with 6.
    static const char* names[] = {"TOTAMOUNT", "MISUPAY", "BONUSPOINT"};
    while (q.fetch())
        for (int i = 0; i < 3; ++i)
            if (q.field(1 + i).toMoney() != q.field(4 + i).toMoney())
                diffs << QStringLiteral("customer %1 %2 = %3, history sums to %4")
                             .arg(q.field(0).toInt())
                             .arg(QString::fromLatin1(names[i]), q.field(1 + i).toMoney().toString(),
                                  q.field(4 + i).toMoney().toString());
    tr.commit();
    return diffs;
}

// One of the posting processes: `n` sales on random customers of the shared ten.
int child(const QString& path, int pc, int n)
{
    QString why;
    // This runs in a process started by main with --child. It exits with 2 when there is no server
    // and with 1 when any posting failed.
    const auto p = serverParams(path, &why);
    if (!p)
        return 2;
    fb::Attachment db;
    db.attach(*p);
    TSalesPosting posting(db, codes(pc));
    // Up to 100 attempts are allowed for each entry. Each result's attempts minus one is added to
    // the retry count printed at the end.
    posting.setMaxAttempts(100);
    // The generator is seeded with the pc number, so a given process picks the same sequence of
    // customers on every run.
    QRandomGenerator rng{quint32(pc)};
    const std::vector<TCustInfo> customers = allTerms(db);
    int failed = 0, retries = 0;
    for (int i = 0; i < n; ++i) {
        TCustInfo c = customers[size_t(rng.bounded(kCustomers))];
        TPostingEntry e = threeLineSale(c, i);
        const TPostingResult r = posting.InsertEntry(c, e);
        retries += r.attempts - 1;
        if (!r.ok())
            ++failed;
    }
    std::printf("process %d: %d sales, %d retried transactions, %d failed\n", pc, n, retries, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A copy of this program started by main below runs only the child part.
    if (args.value(1) == QStringLiteral("--child"))
        return child(args.value(2), args.value(3).toInt(), args.value(4).toInt());

    const int sales = int(argValue(args, QStringLiteral("--sales"), 2000));
    const int concurrent = int(argValue(args, QStringLiteral("--concurrent"), 500));

    PrepareEmbeddedEngine();
    {
        // The database is declared after the folder, so it is destroyed before the folder is
        // removed at the end of the block.
        QTemporaryDir dir;
        fb::Attachment db;
        fb::ConnectParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("bench.fdb"));
        p.user = QStringLiteral("SYSDBA");
        db.create(p, 8192);
        prepareShop(db);
        measure(db, QStringLiteral("embedded"), sales);
        // The database is dropped while the temporary folder still exists.
        db.drop();
    }

    QString why;
    // The process id in the name keeps separate bench runs from sharing one server database.
    const QString name = QStringLiteral("bench_posting_%1.fdb").arg(QCoreApplication::applicationPid());
    auto params = serverParams(serverDataPath(name), &why);
    if (!params) {
        std::printf("database server: %s; server lines skipped\n", qPrintable(why));
        return 0;
    }
    fb::Attachment db;
    try {
        // Creating the database is the first contact with the server, so a failure here skips the
        // server lines instead of aborting.
        db.create(*params, 8192);
    } catch (const fb::Error& e) {
        std::printf("database server not reachable (%s); server lines skipped\n", qPrintable(e.message()));
        return 0;
    }
    prepareShop(db);
    measure(db, QStringLiteral("server"), sales);

    // Two PCs at once on the same ten customers.
    exec(db, QStringLiteral("DELETE FROM TB_SALES_DETAIL"));
    // The details are deleted before the sales they belong to. With the customer figures zeroed,
    // the check afterwards compares them only with what the two processes posted.
    exec(db, QStringLiteral("DELETE FROM TB_SALES"));
    exec(db, QStringLiteral("UPDATE TB_CUSTOMER SET TOTAMOUNT = 0, MISUPAY = 0, BONUSPOINT = 0, ORDCNT = 0"));
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<QProcess>> procs;
    // pc 3 and 4 give sale codes apart from the codes(1) and codes(2) series used earlier.
    for (int pc = 3; pc <= 4; ++pc) {
        auto proc = std::make_unique<QProcess>();
        // The children's output goes straight to this console, interleaved with this process's
        // output.
        proc->setProcessChannelMode(QProcess::ForwardedChannels);
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), serverDataPath(name), QString::number(pc), QString::number(concurrent)});
        procs.push_back(std::move(proc));
    }
    bool ok = true;
    for (auto& proc : procs)
        ok = proc->waitForFinished(-1) && proc->exitStatus() == QProcess::NormalExit && proc->exitCode() == 0 && ok;
    const double secs = t.nsecsElapsed() / 1e9;
    std::printf("2 processes x %d sales on %d shared customers: %.2f s, %.0f sales/s%s\n", concurrent, kCustomers, secs,
                2 * concurrent / secs, ok ? "" : " (a process failed)");
    const QStringList diffs = differences(db);
    if (diffs.isEmpty())
        std::printf("customer figures equal their history sums\n");
    for (const QString& d : diffs)
        std::printf("DIFFERENCE: %s\n", qPrintable(d));
    db.drop();
    // The exit code is nonzero when a figure differs or a process failed.
    return diffs.isEmpty() && ok ? 0 : 1;
}
