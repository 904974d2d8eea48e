// varenadm find-customer: the search window's search as tab-separated lines, run in-process on a real
// database.
#include "app/Dialogs.h"
#include "db/Schema.h"
#include "support/AdmRun.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

// One environment and one database serve every row. Both are made once in initTestCase and freed
// in cleanupTestCase.
class TstAdmFindCustomer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<FbTestDb> db_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void printsTheFoundCustomers_data();
    void printsTheFoundCustomers();
    void wrongArguments_data();
    void wrongArguments();
    void missingDatabaseFails();
};

void TstAdmFindCustomer::initTestCase()
{
    // deploy.conf with the test key is written before the database is made.
    env_ = std::make_unique<TestEnv>();
    env_->writeDeployConf();
    db_ = std::make_unique<FbTestDb>(SchemaScript());
    // Inserted out of number order; a name with a tab; a dormant customer who matches everything.
    db_->runScript(QStringLiteral(
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER) "
        "VALUES (12, '김_수', NULL, '010-5678-0000', 'O''Neil', NULL, '34나5678');\n"
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER) "
        "VALUES (3, '김철수' || ASCII_CHAR(9) || '님', '02-555-5678', '010-1234-5678', '100% 정직', NULL, '12가3456');\n"
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER) "
        "VALUES (7, '박1000', NULL, '010-7777-8888', '1000상회', '02-5678-1111', NULL);\n"
        "INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HOMETEL, HP, OFFICENAME, OFFICETEL, CARNUMBER, DORMANCY) "
        "VALUES (5, '김_수', '02-555-5678', '010-5678-0000', '100% O''Neil', NULL, '34나5678', 1);\n"));
}

void TstAdmFindCustomer::cleanupTestCase()
{
    // The database goes first, then the environment, whose destructor clears the program folder
    // settings.
    db_.reset();
    env_.reset();
}

void TstAdmFindCustomer::printsTheFoundCustomers_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("out");
    // Finds 3 and 12, listed by number. The dormant 5 is left out, and the tab in 3's name comes
    // out as a space, so every line keeps exactly one tab.
    QTest::newRow("name") << "name" << "김" << "3\t김철수 님\n12\t김_수\n";
    // '_' matches only itself: "김_" finds 12, but not 3, where a wildcard would match 철.
    QTest::newRow("name: underscore is itself") << "name" << "김_" << "12\t김_수\n";
    // 5678 is in 3's HOMETEL and HP, 7's OFFICETEL and 12's HP. Each customer is listed once, and
    // the dormant 5 is left out.
    QTest::newRow("tel: in the middle, each customer once") << "tel" << "5678" << "3\t김철수 님\n7\t박1000\n12\t김_수\n";
    // '%' matches only itself: "100%" finds 3's "100% 정직", but not 7's "1000상회", which a wildcard
    // would match.
    QTest::newRow("office: percent is itself") << "office" << "100%" << "3\t김철수 님\n";
    // Only 12's O'Neil matches; 5 also has one, but is dormant.
    QTest::newRow("office: apostrophe") << "office" << "'" << "12\t김_수\n";
    // Only 12's car 34나5678 contains 5678; 3's 12가3456 does not.
    QTest::newRow("car") << "car" << "5678" << "12\t김_수\n";
    QTest::newRow("nothing found") << "tel" << "9999" << "";
    // All three active customers have a phone number, so all are listed; 5 stays out as dormant.
    QTest::newRow("empty text: every active customer with a number") << "tel" << "" << "3\t김철수 님\n7\t박1000\n12\t김_수\n";
}

void TstAdmFindCustomer::printsTheFoundCustomers()
{
    QFETCH(QString, condition);
    QFETCH(QString, text);
    QFETCH(QString, out);
    const AdmResult r = RunAdm({QStringLiteral("find-customer"), db_->path(), condition, text});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
    // No dialog may appear; the command reports only through its streams.
    QVERIFY(env_->dialogs().shown().empty());
}

void TstAdmFindCustomer::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // shop.fdb does not exist, yet the status must be 2, so arguments are checked before any
    // database is opened.
    QTest::newRow("no text") << QStringList{"find-customer", "shop.fdb", "name"};
    QTest::newRow("nothing") << QStringList{"find-customer"};
    QTest::newRow("one too many") << QStringList{"find-customer", "shop.fdb", "name", "김", "extra"};
    QTest::newRow("unknown condition") << QStringList{"find-customer", "shop.fdb", "card", "1234"};
    // Condition names are case-sensitive.
    QTest::newRow("condition in capitals") << QStringList{"find-customer", "shop.fdb", "NAME", "김"};
    QTest::newRow("unknown option") << QStringList{"find-customer", "shop.fdb", "name", "김", "--all"};
}

void TstAdmFindCustomer::wrongArguments()
{
    QFETCH(QStringList, args);
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Usage: varenadm find-customer DATABASE name|tel|office|car TEXT")),
             qPrintable(r.err));
}

void TstAdmFindCustomer::missingDatabaseFails()
{
    // A file in the program folder that is never created, with valid arguments, so the failure is
    // 1 rather than a usage error.
    const AdmResult r = RunAdm({QStringLiteral("find-customer"), env_->file(QStringLiteral("none.fdb")),
                                QStringLiteral("name"), QStringLiteral("김")});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("no such database file")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TstAdmFindCustomer)
#include "tst_admfindcustomer.moc"
