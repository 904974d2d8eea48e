// The duplicate-name checks asked before a new customer or supplier is made.
#include "customers/CustomerStore.h"
#include "db/Schema.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "goods/CompanyStore.h"
#include "support/FbTestDb.h"

#include <QtTest>

class TstNameChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a name and whether it should count as taken. Only the exact stored name
    // matches. A name one syllable off does not match, and neither does a name with a single quote
    // inside it. A null name is also reported free.
    void exactNamesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same") << QStringLiteral("홍길동") << true;
        QTest::newRow("other") << QStringLiteral("홍길순") << false;
        QTest::newRow("quote") << QStringLiteral("홍'길동") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void exactNamesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        // A fresh database is built for each data row, so rows never see each other's inserts.
        FbTestDb db(SchemaScript());
        fb::inTransaction(db.attachment(), fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
            // The same name goes into both the customer table and the company table, so one
            // expected value serves both stores below.
            fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (1, '홍길동')"));
            fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_COMPANY (COMPANYIDNO, SANGHO) VALUES (1, '홍길동')"));
        });
        // The customer store and the company store must give the same answer for every row.
        QCOMPARE(TCustomerStore(db.attachment()).NameExists(name), taken);
        QCOMPARE(TCompanyStore(db.attachment()).NameExists(name), taken);
    }
};

QTEST_GUILESS_MAIN(TstNameChecks)
#include "tst_namechecks.moc"
