/*
 * Helpers that the benchmark programs share: timing a loop of calls, reading integer options from
 * the command line, making and attaching a fresh shop database on the embedded engine, and
 * printing result figures to stdout while progress lines go to stderr.
 */
#include "BenchUtil.h"
#include "ShopGenerator.h"

#include "db/Schema.h"
#include "db/fb/Attachment.h"

#include <cstdio>

void printResult(const QString& operation, const QString& size, double programUs, double bareUs)
{
    // The ratio is printed as 0 when the bare SQL time is not positive, so a zero measurement
    // never divides.
    std::printf("%-40s %-32s program %10.1f us/op   bare SQL %10.1f us/op   ratio %5.2f\n",
                qPrintable(operation), qPrintable(size), programUs, bareUs, bareUs > 0 ? programUs / bareUs : 0.0);
    std::fflush(stdout);
}

double microsPerRun(int n, const std::function<void(int)>& fn)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        fn(i);
    // Elapsed nanoseconds become microseconds per run; for example, 5,000,000 ns over 1000 runs
    // gives 5.0.
    return double(t.nsecsElapsed()) / 1000.0 / n;
}

qint64 argValue(const QStringList& args, const QString& name, qint64 def)
{
    const int i = args.indexOf(name);
    // The value must follow the name; a name given last, or not at all, yields def. A value that
    // is not a number reads as 0 through toLongLong.
    if (i >= 0 && i + 1 < args.size())
        return args[i + 1].toLongLong();
    return def;
}

std::unique_ptr<fb::Attachment> createBenchDatabase(const QString& path)
{
    // The engine is prepared and the database created before a separate attachment opens it as
    // SYSDBA; the caller owns that attachment.
    PrepareEmbeddedEngine();
    CreateShopDatabase(path);
    auto db = std::make_unique<fb::Attachment>();
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    db->attach(p);
    return db;
}

void printProgress(const QString& line)
{
    std::fprintf(stderr, "  %s\n", qPrintable(line));
    std::fflush(stderr);
}

void printGenerated(const ShopStats& s)
{
    std::printf("generated %lld customers, %lld sales with %lld lines, %lld goods, %lld purchases with %lld lines "
                "in %.1f s\n",
                s.customers, s.sales, s.saleLines, s.goods, s.purchases, s.purchaseLines, s.seconds);
    std::fflush(stdout);
}
