// varenadm stock: the stock of a day as tab-separated lines, run in-process on a real database.
#include "app/Dialogs.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "support/AdmRun.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

// One database, seeded in initTestCase, serves the printing and argument tests. sumsAreMadeAnew
// makes its own.
class TstAdmStock : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void printsTheDay_data();
    void printsTheDay();
    void wrongArguments_data();
    void wrongArguments();
    void missingDatabaseFails();
    void sumsAreMadeAnew();
};

void TstAdmStock::initTestCase()
{
    env_ = std::make_unique<TestEnv>();
    env_->writeDeployConf();
    db_ = std::make_unique<FbTestDb>(SchemaScript());
    // Goods 3 is inserted first and retired (GDUYN 1), goods 1 has a tab in its name, and goods 2
    // has a price with a decimal. Goods 1 is sold twice on 03-10 and goods 2 bought once on 03-11.
    fb::Attachment& db = db_->attachment();
    // Inserted out of order; a name with a tab; a price with a decimal; a retired item.
    Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDSPEC, GDINPAY, GDINITQTY, GDUYN) "
                            "VALUES (3, '리본', '', 0.5, 3, 1)"));
    Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDSPEC, GDINPAY, GDINITQTY) "
                            "VALUES (1, '장미' || ASCII_CHAR(9) || '빨강', '1단', 1200, 10)"));
    Exec(db, QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDSPEC, GDINPAY, GDINITQTY) "
                            "VALUES (2, '화분', '대', 1234.5, 0)"));
    Exec(db, QStringLiteral("INSERT INTO TB_SALES (SALESIDNO, SALECODE, SGJONG, SDATETIME) "
                            "VALUES (1, '20240310000001', '판매', '2024-03-10 18:00:00')"));
    Exec(db, QStringLiteral("INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDQTY) VALUES (1, '20240310000001', 1, 2)"));
    Exec(db, QStringLiteral("INSERT INTO TB_BUY (BUYIDNO, BCODE, BDATE) VALUES (1, '20240311000001', '2024-03-11 09:00:00')"));
    Exec(db, QStringLiteral("INSERT INTO TB_BUY_DETAIL (BDIDNO, BDCODE, BDGDCODE, BDQTY) VALUES (1, '20240311000001', 2, 1)"));
}

void TstAdmStock::cleanupTestCase()
{
    db_.reset();
    env_.reset();
}

// Columns are code, name, spec, quantity and quantity × GDINPAY, sorted by code. On 03-11 goods 1
// has 10 − 2 = 8, and 8 × 1200 = 9600; goods 2 has 0 + 1 = 1, worth 1234.5. The retired goods 3 is
// still listed with 3 × 0.5 = 1.5. The tab in "장미 빨강" is printed as a blank, so each line keeps
// five fields, and an empty spec leaves two tabs side by side.
void TstAdmStock::printsTheDay_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("out");
    QTest::newRow("before the sale") << "2024-03-09"
                                     << "1\t장미 빨강\t1단\t10\t12000\n"
                                        "2\t화분\t대\t0\t0\n"
                                        "3\t리본\t\t3\t1.5\n";
    // The 03-10 sale is counted by 03-11. On 03-09 nothing has moved, so the initial quantities
    // stand.
    QTest::newRow("after the purchase") << "2024-03-11"
                                        << "1\t장미 빨강\t1단\t8\t9600\n"
                                           "2\t화분\t대\t1\t1234.5\n"
                                           "3\t리본\t\t3\t1.5\n";
}

void TstAdmStock::printsTheDay()
{
    QFETCH(QString, day);
    QFETCH(QString, out);
    const AdmResult r = RunAdm({QStringLiteral("stock"), db_->path(), day});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
    QVERIFY(env_->dialogs().shown().empty());
}

void TstAdmStock::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no day") << QStringList{"stock", "shop.fdb"};
    QTest::newRow("nothing") << QStringList{"stock"};
    QTest::newRow("one too many") << QStringList{"stock", "shop.fdb", "2024-03-10", "extra"};
    // An impossible day and a date without leading zeros are usage errors (status 2), not failures
    // of the run.
    QTest::newRow("no such day") << QStringList{"stock", "shop.fdb", "2024-02-30"};
    QTest::newRow("short form") << QStringList{"stock", "shop.fdb", "2024-3-1"};
    QTest::newRow("unknown option") << QStringList{"stock", "shop.fdb", "2024-03-10", "--all"};
}

void TstAdmStock::wrongArguments()
{
    QFETCH(QStringList, args);
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Usage: varenadm stock DATABASE YYYY-MM-DD")), qPrintable(r.err));
}

void TstAdmStock::missingDatabaseFails()
{
    // The path is never created. The arguments are well formed, so the status is 1.
    const AdmResult r = RunAdm({QStringLiteral("stock"), env_->file(QStringLiteral("none.fdb")), QStringLiteral("2024-03-10")});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("no such database file")), qPrintable(r.err));
}

// Sums spoiled behind the triggers' back (a purchase line written with them off) are made anew.
void TstAdmStock::sumsAreMadeAnew()
{
    // Uses its own database, so the disabled trigger and the spoiled sums cannot reach the shared
    // one.
    FbTestDb db(SchemaScript());
    Exec(db.attachment(), QStringLiteral("INSERT INTO TB_GOODSCODE (GDIDNO, GOODSNAME, GDINPAY, GDINITQTY) VALUES (1, '장미', 100, 5)"));
    Exec(db.attachment(), QStringLiteral("INSERT INTO TB_BUY (BUYIDNO, BCODE, BDATE) VALUES (1, 'B1', '2024-03-11 09:00:00')"));
    // With the trigger off, the purchase of 4 is stored but not added to the sums.
    Exec(db.attachment(), QStringLiteral("ALTER TRIGGER TR_TB_BUY_DETAIL_STOCK INACTIVE"));
    Exec(db.attachment(), QStringLiteral("INSERT INTO TB_BUY_DETAIL (BDIDNO, BDCODE, BDGDCODE, BDQTY) VALUES (1, 'B1', 1, 4)"));
    Exec(db.attachment(), QStringLiteral("ALTER TRIGGER TR_TB_BUY_DETAIL_STOCK ACTIVE"));
    const QStringList stock{QStringLiteral("stock"), db.path(), QStringLiteral("2024-03-11")};
    // Before the remake, stock still shows 5 (5 × 100 = 500), so the command reads the stored sums
    // and does not count the detail rows itself.
    QCOMPARE(RunAdm(stock).out, QStringLiteral("1\t장미\t\t5\t500\n"));

    // The remake prints nothing on standard output and reports on standard error. Afterwards the
    // day shows 5 + 4 = 9, worth 900.
    const AdmResult r = RunAdm({QStringLiteral("stock-sums"), db.path()});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("varenadm: the stock sums were made anew\n"));
    QCOMPARE(RunAdm(stock).out, QStringLiteral("1\t장미\t\t9\t900\n"));
    // stock-sums takes only the database; an extra argument is a usage error.
    QCOMPARE(RunAdm({QStringLiteral("stock-sums"), db.path(), QStringLiteral("extra")}).status, 2);
}

// Runs with a core application object, without any GUI.
QTEST_GUILESS_MAIN(TstAdmStock)
#include "tst_admstock.moc"
