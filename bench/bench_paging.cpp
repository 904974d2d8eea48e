// Large read-only lists read in pages: the time to the first screen with GridModel::loadPaged against
// reading the whole list with loadFromQuery, the time to read the rest (fetchAll), and the memory of the
// first page and of every row (the values the model holds, and the process's resident memory), for the
// customer list and the sales history of a generated shop.
//
//   bench_paging [--customers N] [--sales N] [--page N]
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "controls/GridModel.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <unistd.h>

namespace {

const QString kCustomerList = QStringLiteral(
    "SELECT CUSTOMERIDNO, CUSTGROUPNAME, CUSTNAME, CARNUMBER, HOMETEL, HP, HOMEZIPCODE, HOMEJUSO1, HOMEJUSO2, "
    "OFFICENAME, OFFPOSITION,OFFICETEL, OFFICEEX,  OFFICEZIPCODE, OFFICEJUSO1, OFFICEJUSO2, BIRTHDAY,  MARRYDAY,  "
    "BSL,  MSL,  YBIRTHDAY, YMARRYDAY,NAI, FM, EMAIL, DMSMS, DMEMAIL, DMPOST, DMTO, CARDNO, TOTAMOUNT, MISUPAY, "
    "BONUSPOINT,  ORDCNT, ISSUEDCNT, REGDATE, LASTORDER FROM TB_CUSTOMER LEFT JOIN TB_CUSTOMERGROUP ON  "
    "GROUPIDNO = CUSTGROUPIDNO WHERE DORMANCY=0");

const QString kSalesHistory = QStringLiteral(
    "SELECT SALESIDNO, SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SYOIL, SSALEPAY, SCASHPAY, SCARDPAY, SETCPAY, "
    "SUSEPOINT, SMIPAY,  SBONUSPOINT, SBIGO, SDAMDANG,CUSTOMERIDNO,CUSTNAME, HOMETEL, HP, HOMEZIPCODE, HOMEJUSO1, "
    "HOMEJUSO2, OFFICENAME, OFFPOSITION, OFFICETEL, OFFICEEX, OFFICEZIPCODE, OFFICEJUSO1, OFFICEJUSO2, EMAIL,  "
    "YBIRTHDAY, YMARRYDAY, DMSMS, DMEMAIL, DMPOST, DMTO FROM TB_SALES LEFT JOIN TB_CUSTOMER ON  "
    "SCUSTIDNO = CUSTOMERIDNO WHERE CAST(SDATETIME as DATE) >= :SDATE AND CAST(SDATETIME AS DATE) <= :EDATE");

qint64 rssBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Resident memory after giving freed heap back, so that growth means memory still held.
qint64 trimmedRss()
{
    malloc_trim(0);
    return rssBytes();
}

double timed(const std::function<void()>& fn)
{
    return microsPerRun(1, [&](int) { fn(); });
}

// The bare SQL: runs the query and reads every field of up to `limit` rows, keeping nothing.
qint64 bareRead(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& bind,
                qint64 limit)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted();
    options.readOnly = true;
    fb::Transaction tr(db, options);
    tr.start();
    fb::Query q(tr, sql);
    if (bind)
        bind(q);
    q.execute();
    const int fields = q.fieldCount();
    qint64 n = 0;
    while (n < limit && q.fetch()) {
        for (int f = 0; f < fields; ++f)
            (void)q.field(f).toVariant();
        ++n;
    }
    q.close();
    tr.commit();
    return n;
}

void printMemory(const QString& what, qint64 rows, qint64 rssGrowth, qint64 held)
{
    const qint64 perRow = qMax<qint64>(1, rows);
    std::printf("%-40s %9lld rows: RSS +%8.1f MB (%5lld bytes/row), values held %8.1f MB (%5lld bytes/row)\n",
                qPrintable(what), rows, rssGrowth / 1048576.0, rssGrowth / perRow, held / 1048576.0, held / perRow);
    std::fflush(stdout);
}

void measureList(fb::Attachment& db, const QString& name, const QString& sql,
                 const std::function<void(fb::Query&)>& bind, int pageSize)
{
    std::printf("\n%s\n", qPrintable(name));
    // Warm the engine's page cache for both sides and learn the size.
    const qint64 total = bareRead(db, sql, bind, std::numeric_limits<qint64>::max());
    const QString size = QStringLiteral("%1 rows, pages of %2").arg(total).arg(pageSize);

    // First screen.
    auto paged = std::make_unique<GridModel>();
    const qint64 rss0 = trimmedRss();
    int first = 0;
    const double firstUs = timed([&] { first = paged->loadPaged(db, sql, bind, pageSize); });
    const qint64 rss1 = trimmedRss();
    const qint64 held1 = paged->approximateBytes();
    const double bareFirstUs = timed([&] { bareRead(db, sql, bind, pageSize); });
    printResult(QStringLiteral("first screen: loadPaged"), size, firstUs, bareFirstUs);
    printMemory(QStringLiteral("  memory of the first page"), first, rss1 - rss0, held1);

    // The rest, as sorting, the footer, export or printing ask for it.
    const double restUs = timed([&] { paged->fetchAll(); });
    const qint64 rss2 = trimmedRss();
    const qint64 held2 = paged->approximateBytes();
    const double bareAllUs = timed([&] { bareRead(db, sql, bind, std::numeric_limits<qint64>::max()); });
    printResult(QStringLiteral("rest of the list: fetchAll"), size, restUs, bareAllUs);
    printMemory(QStringLiteral("  memory of every row, paged"), paged->rowCount(), rss2 - rss0, held2);
    if (!paged->fetchError().isEmpty())
        std::printf("  read stopped: %s\n", qPrintable(paged->fetchError()));
    paged.reset();

    // The whole list at once, as before.
    auto whole = std::make_unique<GridModel>();
    const qint64 rss3 = trimmedRss();
    int rows = 0;
    const double wholeUs = timed([&] {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted();
        options.readOnly = true;
        fb::Transaction tr(db, options);
        tr.start();
        fb::Query q(tr, sql);
        if (bind)
            bind(q);
        rows = whole->loadFromQuery(q);
        tr.commit();
    });
    const qint64 rss4 = trimmedRss();
    printResult(QStringLiteral("whole list: loadFromQuery"), size, wholeUs, bareAllUs);
    printMemory(QStringLiteral("  memory of every row, whole"), rows, rss4 - rss3, whole->approximateBytes());
    std::printf("%-40s first screen %.0fx sooner than the whole list\n", "", firstUs > 0 ? wholeUs / firstUs : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopSize shop;
    shop.customers = argValue(args, QStringLiteral("--customers"), 300000);
    shop.sales = argValue(args, QStringLiteral("--sales"), 300000);
    const int pageSize = int(qBound(qint64(1), argValue(args, QStringLiteral("--page"), 500), qint64(1000000)));

    QTemporaryDir root;
    const auto database = createBenchDatabase(QDir(root.path()).filePath(QStringLiteral("paging.fdb")));
    fb::Attachment& db = *database;
    printGenerated(GenerateShop(db, shop, printProgress));

    measureList(db, QStringLiteral("customer list (every active customer, 37 columns)"), kCustomerList, {}, pageSize);
    const QDate from = shop.lastDay.addYears(-shop.years);
    measureList(db, QStringLiteral("sales history (every sale of the period with its customer, 36 columns)"),
                kSalesHistory,
                [&](fb::Query& q) {
                    q.param(QStringLiteral("SDATE")).setDate(from);
                    q.param(QStringLiteral("EDATE")).setDate(shop.lastDay);
                },
                pageSize);
    return 0;
}
