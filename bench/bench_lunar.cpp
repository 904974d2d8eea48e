// The yearly recalculation of this year's birthdays, anniversaries and ages over a large customer
// table, beside the bare SQL of the same updates (values computed beforehand, committed in the same
// runs of rows), and the cost of committing every row by itself.
//
//   bench_lunar [--customers N] [--per-row N]
#include "BenchUtil.h"

#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "office/Anniversary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Generated {
    qint64 id;
    QDate birthday;
    bool birthdayLunar;
    QDate marryday;   // every third customer
    bool marrydayLunar;
};

Generated generated(qint64 i)
{
    Generated g;
    g.id = i;
    g.birthday = QDate(1940, 1, 1).addDays((i * 7919) % 25000);
    g.birthdayLunar = i % 2 == 0;
    g.marryday = i % 3 == 0 ? QDate(1970, 1, 1).addDays((i * 104729) % 18000) : QDate();
    g.marrydayLunar = i % 6 == 0;
    // Only dates that every year can form, so that both paths write the same rows.
    auto formable = [](QDate d, bool lunar) {
        if (d.isValid() && (lunar ? d.day() > 29 : d.month() == 2 && d.day() == 29))
            d = QDate(d.year(), d.month(), lunar ? 29 : 28);
        return d;
    };
    g.birthday = formable(g.birthday, g.birthdayLunar);
    g.marryday = formable(g.marryday, g.marrydayLunar);
    return g;
}

void fill(fb::Attachment& db, qint64 customers)
{
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(db);
    tr.start();
    fb::Query ins(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL, MARRYDAY, MSL, "
                                     "DORMANCY) VALUES (:ID, :NAME, :B, :BSL, :M, :MSL, :DORM)"));
    for (qint64 i = 1; i <= customers; ++i) {
        const Generated g = generated(i);
        ins.param(QStringLiteral("ID")).setInt64(i);
        ins.param(QStringLiteral("NAME")).setString(QStringLiteral("고객%1").arg(i));
        ins.param(QStringLiteral("B")).setDateTime(QDateTime(g.birthday, QTime(0, 0)));
        ins.param(QStringLiteral("BSL")).setString(g.birthdayLunar ? QStringLiteral("음") : QStringLiteral("양"));
        if (g.marryday.isValid())
            ins.param(QStringLiteral("M")).setDateTime(QDateTime(g.marryday, QTime(0, 0)));
        else
            ins.param(QStringLiteral("M")).setNull();
        ins.param(QStringLiteral("MSL")).setString(g.marrydayLunar ? QStringLiteral("음") : QStringLiteral("양"));
        ins.param(QStringLiteral("DORM")).setInt(i % 10 == 0 ? 1 : 0);
        ins.execute();
        if (i % 50000 == 0)
            tr.commitRetaining();
    }
    tr.commit();
    std::printf("generated %lld customers in %.1f s\n", customers, t.elapsed() / 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 customers = argValue(args, QStringLiteral("--customers"), 100000);

    QTemporaryDir root;
    const auto database = createBenchDatabase(QDir(root.path()).filePath(QStringLiteral("bench_lunar.fdb")));
    fb::Attachment& db = *database;
    fill(db, customers);

    const QDate today(2023, 6, 15);
    const QString size = QStringLiteral("%1 customers").arg(customers);

    // The bare SQL first: the updates of this year, computed beforehand.
    struct Update {
        qint64 id;
        QDate yBirthday, yMarryday;
        int nai;
    };
    std::vector<Update> updates;
    updates.reserve(size_t(customers));
    for (qint64 i = 1; i <= customers; ++i) {
        const Generated g = generated(i);
        updates.push_back({i, ThisYearsDate(g.birthday, g.birthdayLunar ? Reckoning::Lunar : Reckoning::Solar, today.year()),
                           g.marryday.isValid() ? ThisYearsDate(g.marryday, g.marrydayLunar ? Reckoning::Lunar
                                                                                               : Reckoning::Solar, today.year())
                                                : QDate(),
                           AgeOn(g.birthday, today)});
    }
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    fb::Query both(tr, QStringLiteral("UPDATE TB_CUSTOMER SET YBIRTHDAY = :YB, NAI = :NAI, YMARRYDAY = :YM "
                                      "WHERE CUSTOMERIDNO = :ID"));
    fb::Query birthdayOnly(tr, QStringLiteral("UPDATE TB_CUSTOMER SET YBIRTHDAY = :YB, NAI = :NAI WHERE CUSTOMERIDNO = :ID"));
    auto update = [&](const Update& u) {
        fb::Query& q = u.yMarryday.isValid() ? both : birthdayOnly;
        q.param(QStringLiteral("YB")).setDateTime(QDateTime(u.yBirthday, QTime(0, 0)));
        q.param(QStringLiteral("NAI")).setInt(u.nai);
        if (u.yMarryday.isValid())
            q.param(QStringLiteral("YM")).setDateTime(QDateTime(u.yMarryday, QTime(0, 0)));
        q.param(QStringLiteral("ID")).setInt64(u.id);
        q.execute();
    };
    // Committed every 1000 rows, as the recalculation does at most.
    const double bareUs = microsPerRun(int(customers), [&](int i) {
        if (!tr.active())
            tr.start();
        update(updates[size_t(i)]);
        if ((i + 1) % 1000 == 0 || i + 1 == customers)
            tr.commit();
    });
    QElapsedTimer t;
    t.start();
    // Then the program, for next year, so that every row changes again and it, not the bare SQL, meets
    // the older record versions of the first pass.
    const RecalcResult result = RecalculateDays(db, today.addYears(1));
    const double programUs = double(t.nsecsElapsed()) / 1000.0 / double(customers);
    if (result.refused != 0)
        std::printf("(%d dates refused)\n", result.refused);

    printResult(QStringLiteral("recalculate anniversaries and ages"), size, programUs, bareUs);
    std::printf("%-40s %.0f customers/s (program), %.0f customers/s (bare)\n", "", 1e6 / programUs, 1e6 / bareUs);

    // Why the rows are not committed one by one: the cost of a commit per row, on a sample.
    const int sample = int(std::min<qint64>(customers, argValue(args, QStringLiteral("--per-row"), 1000)));
    const double perRowUs = microsPerRun(sample, [&](int i) {
        tr.start();
        update(updates[size_t(i)]);
        tr.commit();
    });
    printResult(QStringLiteral("  ... bare SQL with a commit per row"), QStringLiteral("%1 rows").arg(sample),
                programUs, perRowUs);
    db.detach();
    return 0;
}
