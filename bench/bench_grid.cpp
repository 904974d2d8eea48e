// The grid's model and proxy over a large customer list (the 39 columns of the dormant and
// customer lists): reading it from the database, memory per row, sorting, filtering and footer
// sums, each beside the bare SQL doing the same work.
//
//   bench_grid [--rows N]
#include "BenchUtil.h"

#include "app/Money.h"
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

const char16_t* const kSurnames[] = {u"김", u"이", u"박", u"최", u"정", u"강", u"조", u"윤", u"장", u"임"};
const char16_t* const kGiven[] = {u"민준", u"서연", u"도윤", u"지우", u"하준", u"서윤", u"시우", u"하은", u"주원", u"지호"};

void fill(fb::Attachment& db, qint64 rows)
{
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(db);
    tr.start();
    fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME) VALUES (1, '일반')"));
    fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPNAME) VALUES (2, 'VIP')"));
    fb::Query ins(tr, QStringLiteral(
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, GROUPIDNO, CARDNO, CUSTNAME, CARNUMBER, HOMETEL, HP, HOMEZIPCODE, "
        "HOMEJUSO1, HOMEJUSO2, OFFICENAME, OFFPOSITION, OFFICETEL, BIRTHDAY, BSL, YBIRTHDAY, NAI, FM, EMAIL, DMSMS, "
        "TOTAMOUNT, MISUPAY, BONUSPOINT, ORDCNT, REGDATE, LASTORDER) VALUES (:ID, :GRP, :CARD, :NAME, :CAR, :TEL, "
        ":HP, '04524', :JUSO1, :JUSO2, '바른상사', '과장', '02-555-0100', :BIRTH, '양력', :YBIRTH, :NAI, :FM, :EMAIL, "
        ":SMS, :TOT, :MISU, :POINT, :CNT, :REG, :LAST)"));
    for (qint64 i = 1; i <= rows; ++i) {
        const QString name = QString::fromUtf16(kSurnames[i % 10]) + QString::fromUtf16(kGiven[(i / 10) % 10]) +
                             QString::number(i % 97);
        const QDate birth = QDate(1950, 1, 1).addDays(i % 20000);
        ins.param(QStringLiteral("ID")).setInt64(i);
        ins.param(QStringLiteral("GRP")).setInt(1 + int(i % 2));
        ins.param(QStringLiteral("CARD")).setString(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
        ins.param(QStringLiteral("NAME")).setString(name);
        ins.param(QStringLiteral("CAR")).setString(QStringLiteral("12가%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        ins.param(QStringLiteral("TEL")).setString(QStringLiteral("02-%1-%2").arg(100 + i % 900).arg(i % 10000, 4, 10, QLatin1Char('0')));
        ins.param(QStringLiteral("HP")).setString(QStringLiteral("010-%1-%2").arg(1000 + i / 10000).arg(i % 10000, 4, 10, QLatin1Char('0')));
        ins.param(QStringLiteral("JUSO1")).setString(QStringLiteral("서울특별시 중구 세종대로 %1").arg(i % 300));
        ins.param(QStringLiteral("JUSO2")).setString(QStringLiteral("%1동 %2호").arg(i % 20 + 101).arg(i % 1500));
        ins.param(QStringLiteral("BIRTH")).setDateTime(QDateTime(birth, QTime(0, 0)));
        ins.param(QStringLiteral("YBIRTH")).setDateTime(QDateTime(QDate(2024, birth.month(), qMin(birth.day(), 28)), QTime(0, 0)));
        ins.param(QStringLiteral("NAI")).setInt(int(20 + i % 60));
        ins.param(QStringLiteral("FM")).setString(i % 2 ? QStringLiteral("남") : QStringLiteral("여"));
        ins.param(QStringLiteral("EMAIL")).setString(QStringLiteral("user%1@example.com").arg(i));
        ins.param(QStringLiteral("SMS")).setBool(i % 7 == 0);
        ins.param(QStringLiteral("TOT")).setMoney(Money::fromWon((i * 7919) % 5000000));
        ins.param(QStringLiteral("MISU")).setMoney(Money::fromWon(i % 5 ? 0 : (i * 31) % 200000));
        ins.param(QStringLiteral("POINT")).setMoney(Money::fromWon((i * 13) % 30000));
        ins.param(QStringLiteral("CNT")).setInt(int(i % 120));
        ins.param(QStringLiteral("REG")).setDateTime(QDateTime(QDate(2015, 1, 1).addDays(i % 3000), QTime(10, int(i % 60))));
        ins.param(QStringLiteral("LAST")).setDateTime(QDateTime(QDate(2023, 1, 1).addDays(i % 500), QTime(15, 0)));
        ins.execute();
        if (i % 50000 == 0)
            tr.commitRetaining();
    }
    tr.commit();
    std::printf("generated %lld customers in %.1f s\n", rows, t.elapsed() / 1000.0);
    std::fflush(stdout);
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
    fill(db, rows);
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
