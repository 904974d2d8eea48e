// The customer search at shop size: every condition (rows, median and 95th percentile) beside the
// literal match it must equal (the three-column scan, and for the phone the UNION of three scans), the
// four-digit quick search, the first screen of a search that finds nearly everyone (loadPaged) with
// its memory, the upgrade fill of the phone pieces, and what the trigger costs the updates a sale makes.
//
//   bench_lookup [--customers N] [--sales N] [--runs N] [--scan-runs N] [--literal-runs N] [--updates N]
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "controls/GridModel.h"
#include "customers/CustomerSearch.h"
#include "db/Upgrade.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// Turns a UTF-8 literal into a QString, so both Korean and ASCII literals can be written the same
// way.
QString S(const char* s) { return QString::fromUtf8(s); }

// The customer number comes first because readIds keeps field 0 as the id. Each address is joined
// with COALESCE, so a null half yields the other half rather than a null. The trailing space lets
// a WHERE clause be appended directly.
const QString kCols = S("SELECT CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, BIRTHDAY, CARNUMBER, OFFICENAME, OFFICETEL, "
                        "COALESCE(HOMEJUSO1, '') || COALESCE(HOMEJUSO2, '') AS HOMEJUSO, "
                        "COALESCE(OFFICEJUSO1, '') || COALESCE(OFFICEJUSO2, '') AS OFFICEJUSO FROM TB_CUSTOMER ");

// Wraps the text in % and puts a backslash before %, _ and backslash, to match ESCAPE '\\' in
// literalSql. For example, 12_3 becomes %12\_3%. An empty text gives %%, which matches every
// non-null value.
QString likePattern(const QString& text)
{
    QString p = S("%");
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            p += u'\\';
        p += c;
    }
    return p + u'%';
}

// The literal match without any help: one scan with the three phone columns, or the UNION of three scans.
QString literalSql(TFindBy by, bool unionOfThree)
{
    const QString like = S(" LIKE CAST(:PAT AS VARCHAR(1000)) ESCAPE '\\'");
    // Only customers with DORMANCY = 0 are matched. Because the compare asks for equal lists, the
    // search has to leave dormant customers out as well.
    const QString where = S("WHERE DORMANCY = 0 AND ");
    switch (by) {
    case TFindBy::Name: return kCols + where + S("CUSTNAME") + like;
    case TFindBy::Office: return kCols + where + S("OFFICENAME") + like;
    case TFindBy::Car: return kCols + where + S("CARNUMBER") + like;
    case TFindBy::Tel: break;
    }
    // Tel falls out of the switch into the phone forms. UNION removes duplicate rows, so a
    // customer whose HP and HOMETEL both match appears once, as in the OR form.
    if (unionOfThree)
        return kCols + where + S("HOMETEL") + like + S(" UNION ") + kCols + where + S("HP") + like + S(" UNION ") +
               kCols + where + S("OFFICETEL") + like;
    return kCols + where + S("(HOMETEL") + like + S(" OR HP") + like + S(" OR OFFICETEL") + like + S(")");
}

// Runs a query and reads every row; the customer numbers, sorted.
QList<qint32> readIds(fb::Attachment& db, const QString& sql, const std::function<void(fb::Query&)>& bind)
{
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        QList<qint32> ids;
        fb::Query q(tr, sql);
        bind(q);
        q.execute();
        const int fields = q.fieldCount();
        while (q.fetch()) {
            // Fields after the first are converted and dropped, to pay the same conversion cost as
            // reading rows for display. Only field 0 is kept.
            for (int f = 1; f < fields; ++f)
                (void)q.field(f).toVariant();
            ids << q.field(0).toInt();
        }
        // Sorting makes two results equal however the database ordered the rows.
        std::sort(ids.begin(), ids.end());
        return ids;
    });
}

struct Timing {
    double medianMs = 0, p95Ms = 0;
    qint64 rows = 0;
};

// Takes the list by value and sorts that copy. The median is ms[size/2], and p95 is at floor(size
// * 0.95), capped at the last element. For 30 runs these are indexes 15 and 28. An empty list
// leaves both times at zero.
Timing summarize(QList<double> ms, qint64 rows)
{
    std::sort(ms.begin(), ms.end());
    Timing t;
    t.rows = rows;
    if (!ms.isEmpty()) {
        t.medianMs = ms[ms.size() / 2];
        t.p95Ms = ms[std::min<qsizetype>(ms.size() - 1, qsizetype(ms.size() * 0.95))];
    }
    return t;
}

qint64 rssBytes()
{
    QFile f(S("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    // The second field of statm is the resident page count, multiplied here by the page size. The
    // result is 0 when the file cannot be read.
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// One condition over a set of texts: the search (every row, as the support command reads it) against
// the literal match, the rows compared.
void measure(fb::Attachment& db, const QString& what, TFindBy by, const QStringList& texts, int literalRuns)
{
    // The search runs for every text, but the literal scans only for the first literalRuns texts.
    // differ counts each text whose lists disagree. For the phone, the UNION result is compared
    // with the OR scan, not with the search.
    QList<double> program, literal, unionMs;
    qint64 rows = 0;
    int differ = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const TCustomerSearchQuery q = CustomerSearchQuery(by, text);
        QElapsedTimer t;
        t.start();
        const QList<qint32> found = readIds(db, q.sql, q.bind);
        program << t.nsecsElapsed() / 1e6;
        rows += found.size();
        if (i < literalRuns) {
            const auto bind = [&](fb::Query& query) { query.param(S("PAT")).setString(likePattern(text)); };
            t.restart();
            const QList<qint32> expected = readIds(db, literalSql(by, false), bind);
            literal << t.nsecsElapsed() / 1e6;
            if (expected != found)
                ++differ;
            if (by == TFindBy::Tel) {
                t.restart();
                if (readIds(db, literalSql(by, true), bind) != expected)
                    ++differ;
                unionMs << t.nsecsElapsed() / 1e6;
            }
        }
    }
    const Timing p = summarize(program, rows);
    const Timing l = summarize(literal, 0);
    std::printf("%-44s %3lld texts, %9.1f rows/text: median %8.2f ms, p95 %8.2f ms | literal scan median %8.1f ms",
                qPrintable(what), qint64(texts.size()), double(p.rows) / std::max<qsizetype>(1, texts.size()),
                p.medianMs, p.p95Ms, l.medianMs);
    if (!unionMs.isEmpty())
        std::printf(", UNION of three %8.1f ms", summarize(unionMs, 0).medianMs);
    // The number compared is the count of literal scans, the smaller of the text count and
    // literalRuns.
    std::printf(" | rows %s (%d compared)\n", differ == 0 ? "equal" : "DIFFER", int(literal.size()));
    std::fflush(stdout);
}

// The first screen of a large result, as the search window shows it, and the memory it takes.
void firstScreen(fb::Attachment& db, const QString& what, TFindBy by, const QString& text)
{
    // malloc_trim before each RSS reading hands freed heap back to the system, so the differences
    // from rss0 show memory still held. The first is after the first page, the second after
    // fetchAll.
    const TCustomerSearchQuery q = CustomerSearchQuery(by, text);
    GridModel model;
    malloc_trim(0);
    const qint64 rss0 = rssBytes();
    QElapsedTimer t;
    t.start();
    const int first = model.loadPaged(db, q.sql, q.bind);
    const double firstMs = t.nsecsElapsed() / 1e6;
    malloc_trim(0);
    const qint64 rss1 = rssBytes();
    t.restart();
    model.fetchAll();
    const double allMs = t.nsecsElapsed() / 1e6;
    malloc_trim(0);
    const qint64 rss2 = rssBytes();
    std::printf("%-44s first screen %6d rows in %8.2f ms (RSS +%.1f MB); all %8d rows in %9.1f ms (RSS +%.1f MB)\n",
                qPrintable(what), first, firstMs, (rss1 - rss0) / 1048576.0, model.rowCount(), allMs,
                (rss2 - rss0) / 1048576.0);
    std::fflush(stdout);
}

// A value of the column from a random customer that has one.
QString sample(fb::Attachment& db, const char* column, QRandomGenerator& r, qint64 customers)
{
    // Draws ids from 1 to customers and returns the first non-empty value. It gives an empty
    // string after 100 misses. Each draw also advances the caller's generator, which shifts the
    // picks that follow.
    for (int tries = 0; tries < 100; ++tries) {
        const QVariant v = fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
            fb::Query q(tr, S("SELECT %1 FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID").arg(S(column)));
            q.param(S("ID")).setInt64(qint64(r.bounded(quint64(customers))) + 1);
            return q.fetchOne() ? q.field(0).toVariant() : QVariant();
        });
        if (!v.toString().isEmpty())
            return v.toString();
    }
    return {};
}

// What a sale does to its customer (sums and last order), and a change of a phone number: median per
// update, each in its own transaction.
void updates(fb::Attachment& db, const QString& state, int n, qint64 customers)
{
    // A fresh generator with the same seed on every call, so the runs before and after the trigger
    // touch the same customers with the same phone numbers.
    QRandomGenerator r(99);
    QList<double> sums, phones;
    for (int i = 0; i < n; ++i) {
        const qint64 id = qint64(r.bounded(quint64(customers))) + 1;
        QElapsedTimer t;
        t.start();
        // Each update runs in a transaction of its own, so its time includes the commit. Times are
        // kept in microseconds.
        fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
            fb::Query q(tr, S("UPDATE TB_CUSTOMER SET TOTAMOUNT = TOTAMOUNT + 15000, MISUPAY = MISUPAY + 5000, "
                              "BONUSPOINT = BONUSPOINT + 150, ORDCNT = ORDCNT + 1, LASTORDER = CURRENT_TIMESTAMP "
                              "WHERE CUSTOMERIDNO = :ID"));
            q.param(S("ID")).setInt64(id);
            q.execute();
        });
        sums << t.nsecsElapsed() / 1e3;
        t.restart();
        fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
            fb::Query q(tr, S("UPDATE TB_CUSTOMER SET HP = :HP WHERE CUSTOMERIDNO = :ID"));
            q.param(S("ID")).setInt64(id);
            // The new mobile has a middle part from 2000 to 9999 and a last part from 1000 to
            // 9999.
            q.param(S("HP")).setString(S("010-%1-%2").arg(2000 + r.bounded(8000)).arg(1000 + r.bounded(9000)));
            q.execute();
        });
        phones << t.nsecsElapsed() / 1e3;
    }
    std::sort(sums.begin(), sums.end());
    std::sort(phones.begin(), phones.end());
    std::printf("%-44s sale's customer update median %7.1f us, phone number change median %7.1f us (%d each)\n",
                qPrintable(state), sums.value(sums.size() / 2), phones.value(phones.size() / 2), n);
    std::fflush(stdout);
}

void exec(fb::Attachment& db, const QString& sql)
{
    fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) { fb::executeImmediate(tr, sql); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopSize shop;
    shop.customers = argValue(args, S("--customers"), 100000);
    shop.sales = argValue(args, S("--sales"), 1000);
    shop.purchases = 10;
    const int runs = int(argValue(args, S("--runs"), 30));
    const int literalRuns = int(argValue(args, S("--literal-runs"), 3));
    const int scanRuns = int(argValue(args, S("--scan-runs"), 5));
    const int updateRuns = int(argValue(args, S("--updates"), 2000));

    QTemporaryDir root;
    const auto database = createBenchDatabase(QDir(root.path()).filePath(S("lookup.fdb")));
    fb::Attachment& db = *database;
    // A shop of data version 3 (no phone pieces), as the upgrade meets it.
    exec(db, S("DROP TRIGGER TB_CUSTOMER_TELPIECE"));
    exec(db, S("DROP PROCEDURE CUSTOMER_TELPIECES"));
    exec(db, S("DROP TABLE TB_CUSTOMER_TELPIECE"));
    exec(db, S("ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH 3"));
    // The shop is generated after the drops, so its customers are written without any phone pieces
    // until the upgrade fills them.
    printGenerated(GenerateShop(db, shop, printProgress));
    const qint64 customers = shop.customers;

    updates(db, S("data version 3 (no trigger)"), updateRuns, customers);

    QElapsedTimer t;
    t.start();
    qint64 lastReport = 0;
    // For each step, UpgradeDatabase gets its text printed and a progress callback back. That
    // callback reports once at least 100000 rows have passed since the last report, and again at
    // the end. lastReport is shared across all steps.
    const UpgradeOutcome out = UpgradeDatabase(db, DataUpgradeSteps(), [&](const QString& text) {
        std::fprintf(stderr, "  %s\n", qPrintable(text));
        return [&](qint64 done, qint64 total) {
            if (done - lastReport >= 100000 || done == total) {
                lastReport = done;
                std::fprintf(stderr, "  pieces %lld/%lld\n", done, total);
            }
        };
    });
    const double fillS = t.nsecsElapsed() / 1e9;
    // The count of pieces after the upgrade, printed beside the number of customers.
    const qint64 pieces = fb::inTransaction(db, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
        fb::Query q(tr, S("SELECT COUNT(*) FROM TB_CUSTOMER_TELPIECE"));
        q.fetchOne();
        return q.field(0).toInt64();
    });
    // A failed upgrade adds its error to the line, but the measurements still run.
    std::printf("upgrade to version %lld%s: %lld customers, %lld pieces in %.1f s\n", out.version,
                out.ok() ? "" : qPrintable(S(" FAILED: ") + out.error), customers, pieces, fillS);
    std::fflush(stdout);
    updates(db, S("data version 4 (trigger)"), updateRuns, customers);

    // A fixed seed gives the same texts on every run.
    QRandomGenerator r(20261217);
    QStringList last4, middle4, whole, sixDigits, short3;
    for (int i = 0; i < runs; ++i) {
        // For a number such as 010-1234-5678, right(4) gives 5678 and mid(4, 4) gives 1234. mid(7,
        // 6) gives 4-5678, across the second dash. The three-character piece starts at an index
        // from 4 to 9, so start 9 gives 567 and start 8 gives -56.
        const QString mobile = GeneratedMobile(qint64(r.bounded(quint64(customers))) + 1);   // 010-NNNN-NNNN
        last4 << mobile.right(4);
        middle4 << mobile.mid(4, 4);
        // A whole stored number, from HP or HOMETEL of another random customer.
        whole << sample(db, r.bounded(2) ? "HP" : "HOMETEL", r, customers);
        sixDigits << mobile.mid(7, 6);
        if (i < scanRuns)
            short3 << mobile.mid(r.bounded(4, 10), 3);
    }
    // Warm the page cache with one pass over the customers and the pieces.
    readIds(db, literalSql(TFindBy::Tel, false), [](fb::Query& q) { q.param(S("PAT")).setString(S("%#%")); });

    std::printf("\n%lld customers; each program time reads every row found\n", customers);
    measure(db, S("tel: quick search, last four digits"), TFindBy::Tel, last4, literalRuns);
    measure(db, S("tel: four digits of the middle"), TFindBy::Tel, middle4, literalRuns);
    measure(db, S("tel: a whole number"), TFindBy::Tel, whole, literalRuns);
    measure(db, S("tel: six characters across the dash"), TFindBy::Tel, sixDigits, literalRuns);
    measure(db, S("tel: three digits (scan)"), TFindBy::Tel, short3, literalRuns);
    QStringList names, fullNames, offices, cars;
    for (int i = 0; i < scanRuns; ++i) {
        const QString name = GeneratedName(qint64(r.bounded(quint64(customers))) + 1);
        fullNames << name;
        names << name.left(1);
        offices << sample(db, "OFFICENAME", r, customers).left(2);
        cars << sample(db, "CARNUMBER", r, customers).right(4);
    }
    measure(db, S("name: whole name (scan)"), TFindBy::Name, fullNames, literalRuns);
    measure(db, S("name: family name (scan)"), TFindBy::Name, names, literalRuns);
    measure(db, S("employer: two characters (scan)"), TFindBy::Office, offices, literalRuns);
    measure(db, S("car number: last four (scan)"), TFindBy::Car, cars, literalRuns);

    std::printf("\n");
    // value(0) gives an empty text when runs is 0, which turns this into the search for every
    // customer.
    firstScreen(db, S("quick search (GridModel::loadPaged)"), TFindBy::Tel, last4.value(0));
    firstScreen(db, S("empty phone text (every customer)"), TFindBy::Tel, QString());
    firstScreen(db, S("empty name text (every customer)"), TFindBy::Name, QString());
    firstScreen(db, S("tel 010-2 (an eighth of the customers)"), TFindBy::Tel, S("010-2"));
    return 0;
}
