// The yearly recalculation of this year's birthdays, anniversaries and ages over a large customer
// table, beside the bare SQL of the same updates (values computed beforehand, committed in the same
// runs of rows), and the cost of committing every row by itself.
//
//   bench_lunar [--customers N] [--per-row N]
#include "BenchUtil.h"
#include "ShopGenerator.h"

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

struct Stored {
    qint64 id;
    QDate birthday;
    bool birthdayLunar;
    QDate marryday;   // invalid when there is none
    bool marrydayLunar;
};

// The generated birthdays and anniversaries, read back before anything is timed.
std::vector<Stored> readStored(fb::Attachment& db)
{
    std::vector<Stored> rows;
    fb::Transaction tr(db, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query q(tr, QStringLiteral("SELECT CUSTOMERIDNO, BIRTHDAY, BSL, MARRYDAY, MSL FROM TB_CUSTOMER ORDER BY CUSTOMERIDNO"));
    q.execute();
    while (q.fetch())
        rows.push_back({q.field(0).toInt64(), q.field(1).toDate(), ReckoningOf(q.field(2).toString()) == Reckoning::Lunar,
                        q.field(3).toDate(), ReckoningOf(q.field(4).toString()) == Reckoning::Lunar});
    tr.commit();
    return rows;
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
    ShopSize shop;
    shop.customers = customers;
    // The recalculation reads customers only; a short history keeps the fill quick.
    shop.sales = std::min<qint64>(customers, 3000);
    printGenerated(GenerateShop(db, shop, printProgress));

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
    for (const Stored& g : readStored(db)) {
        updates.push_back({g.id, ThisYearsDate(g.birthday, g.birthdayLunar ? Reckoning::Lunar : Reckoning::Solar, today.year()),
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
