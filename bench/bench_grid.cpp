// The grid's model and proxy over a large customer list (the 39 columns of the dormant and
// customer lists): reading it from the database, memory per row, sorting, filtering and footer
// sums, each beside the bare SQL doing the same work.
//
//   bench_grid [--rows N] [--sales N]   (--sales: history rows behind the customers' figures, default N)
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "controls/GridModel.h"
#include "controls/GridProxy.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

const QString kColumns = QStringLiteral(
    "CUSTOMERIDNO, CUSTGROUPNAME, CUSTNAME, CARNUMBER, HOMETEL, HP, HOMEZIPCODE, HOMEJUSO1, HOMEJUSO2, OFFICENAME, "
    "OFFPOSITION, OFFICETEL, OFFICEEX, OFFICEZIPCODE, OFFICEJUSO1, OFFICEJUSO2, BIRTHDAY, MARRYDAY, BSL, MSL, "
    "YBIRTHDAY, YMARRYDAY, NAI, FM, EMAIL, DMSMS, DMEMAIL, DMPOST, DMTO, CARDNO, TOTAMOUNT, MISUPAY, BONUSPOINT, "
    "ORDCNT, ISSUEDCNT, REGDATE, LASTORDER, LOGIN, DORMTIME");
const QString kFrom = QStringLiteral(" FROM TB_CUSTOMER LEFT JOIN TB_CUSTOMERGROUP ON GROUPIDNO = CUSTGROUPIDNO");

qint64 rssBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Reads every field of every row, as the model does, but keeps nothing.
qint64 fetchAll(fb::Query& q)
{
    q.execute();
    qint64 n = 0;
    const int fields = q.fieldCount();
    while (q.fetch()) {
        for (int f = 0; f < fields; ++f)
            (void)q.field(f).toVariant();
        ++n;
    }
    return n;
}

double timed(const std::function<void()>& fn)
{
    return microsPerRun(1, [&](int) { fn(); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argValue(app.arguments(), QStringLiteral("--rows"), 100000);

    QTemporaryDir root;
    const auto database = createBenchDatabase(QDir(root.path()).filePath(QStringLiteral("grid.fdb")));
    fb::Attachment& db = *database;
    ShopSize shop;
    shop.customers = rows;
    shop.sales = argValue(app.arguments(), QStringLiteral("--sales"), rows);
    printGenerated(GenerateShop(db, shop, printProgress));
    const QString size = QStringLiteral("%1 rows x 39 columns").arg(rows);

    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT ") + kColumns + kFrom);
    fetchAll(q);  // warm the page cache for both sides

    // Reading the list into the model.
    malloc_trim(0);
    const qint64 rssBefore = rssBytes();
    auto model = std::make_unique<GridModel>();
    const double load = timed([&] { model->loadFromQuery(q); });
    const qint64 rssAfter = rssBytes();
    const double bareLoad = timed([&] { fetchAll(q); });
    printResult(QStringLiteral("load the list into the model"), size, load, bareLoad);
    std::printf("%-40s %lld bytes/row by RSS, %lld bytes/row held by the values\n", "memory of the model",
                (rssAfter - rssBefore) / qMax<qint64>(1, rows), model->approximateBytes() / qMax<qint64>(1, rows));

    const int name = model->columnIndex(QStringLiteral("CUSTNAME"));
    const int total = model->columnIndex(QStringLiteral("TOTAMOUNT"));
    const int misu = model->columnIndex(QStringLiteral("MISUPAY"));
    const int reg = model->columnIndex(QStringLiteral("REGDATE"));
    model->setColumnFooter(misu, GridFooter::Sum);
    model->setColumnFooter(total, GridFooter::Sum);
    model->setTypeFormat(GridType::Money, QStringLiteral(",0"));
    GridProxy proxy;
    proxy.setGridModel(model.get());

    // Two-column sort (name, then amount descending) on typed values.
    const double sort = timed([&] { proxy.setSortKeys({{name, Qt::AscendingOrder}, {total, Qt::DescendingOrder}}); });
    q.setSql(QStringLiteral("SELECT ") + kColumns + kFrom + QStringLiteral(" ORDER BY CUSTNAME, TOTAMOUNT DESC"));
    const double bareSort = timed([&] { fetchAll(q); });
    printResult(QStringLiteral("sort by name, amount desc"), size, sort, bareSort);
    const double sortDate = timed([&] { proxy.setSortKeys({{reg, Qt::DescendingOrder}}); });
    q.setSql(QStringLiteral("SELECT ") + kColumns + kFrom + QStringLiteral(" ORDER BY REGDATE DESC"));
    const double bareSortDate = timed([&] { fetchAll(q); });
    printResult(QStringLiteral("sort by registration date"), size, sortDate, bareSortDate);

    // Filter row: a syllable in the name, with the footer sums over what is left.
    QString footer;
    const double filter = timed([&] {
        proxy.setColumnFilter(name, QStringLiteral("김"));
        footer = proxy.footerText(total);
    });
    q.setSql(QStringLiteral("SELECT ") + kColumns + kFrom + QStringLiteral(" WHERE CUSTNAME CONTAINING :T ORDER BY REGDATE DESC"));
    q.param(QStringLiteral("T")).setString(QStringLiteral("김"));
    qint64 bareRows = 0;
    const double bareFilter = timed([&] { bareRows = fetchAll(q); });
    printResult(QStringLiteral("filter name \"김\" + footer sums"), size, filter, bareFilter);
    std::printf("%-40s %d rows shown (bare SQL %lld), sum %s\n", "", proxy.rowCount(), bareRows, qPrintable(footer));
    const double unfilter = timed([&] {
        proxy.clearFilters();
        footer = proxy.footerText(total);
    });
    q.setSql(QStringLiteral("SELECT SUM(TOTAMOUNT), SUM(MISUPAY) FROM TB_CUSTOMER"));
    const double bareSum = timed([&] { fetchAll(q); });
    printResult(QStringLiteral("clear filter + footer sums"), size, unfilter, bareSum);
    tr.commit();

    // Rows appended by a window, against keeping the same values as plain variant lists.
    GridModel coded;
    coded.setColumns(model->columns());
    const int columns = model->columnCount();
    std::vector<QVariantList> source(size_t(qMin<qint64>(rows, 1000)));
    for (size_t r = 0; r < source.size(); ++r) {
        for (int c = 0; c < columns; ++c)
            source[r] << model->value(int(r), c);
    }
    const double append = timed([&] {
        for (qint64 r = 0; r < rows; ++r)
            coded.appendRow(source[size_t(r) % source.size()]);
    });
    std::vector<QVariantList> plain;
    const double bareAppend = timed([&] {
        for (qint64 r = 0; r < rows; ++r)
            plain.push_back(source[size_t(r) % source.size()]);
    });
    printResult(QStringLiteral("append rows from code"), size, append, bareAppend);
    return 0;
}
