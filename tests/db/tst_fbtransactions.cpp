/*
 * Exercises the fb wrapper's transactions across two attachments to one test database, standing in
 * for two PCs. Each test gets a fresh database with table T and generator GEN_T from init(), and
 * cleanup() drops it. Tests open a second attachment with attachAgain() and run Transaction and
 * Query objects on both, checking isolation levels, row-lock waits and refusals, update conflicts,
 * error codes, and behaviour after detach, reattach or a forced disconnect. The two static helpers
 * read and write T in separate transactions so that one side's commit is visible to the other.
 */
#include "db/fb/Fb.h"
#include "support/FbTestDb.h"

#include <QtTest>
#include <ibase.h>
#include <thread>

// Transactions between attachments (as between PCs): isolation, row locks, conflicts, errors,
// a lost connection, generators.
class TstFbTransactions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FbTestDb> db_;

    // Defaults to counting every row; a custom where clause is appended to the statement as text.
    // COUNT(*) always yields a row, so -1 only reports that fetchOne found none.
    static int countRows(fb::Transaction& tr, const QString& where = QStringLiteral("1 = 1"))
    {
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + where);
        if (!q.fetchOne())
            return -1;
        return q.field(0).toInt();
    }

    // Commits at once in its own transaction, so readers on other attachments see the row as soon
    // as this returns.
    static void insertCommitted(fb::Attachment& att, int id, int qty = 0)
    {
        fb::Transaction tr(att);
        tr.start();
        fb::Query q(tr, QStringLiteral("INSERT INTO T (ID, QTY) VALUES (:ID, :QTY)"));
        q.param(QStringLiteral("ID")).setInt(id);
        q.param(QStringLiteral("QTY")).setInt(qty);
        q.execute();
        tr.commit();
    }

private slots:
    // QtTest calls init before each test function and cleanup after it, so every test starts from
    // an empty T and a generator that has not been used.
    void init()
    {
        db_ = std::make_unique<FbTestDb>(
            QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER);\n"
                           "CREATE GENERATOR GEN_T;\n"));
    }
    void cleanup() { db_.reset(); }

    void isolation_data()
    {
        QTest::addColumn<int>("isolation");
        QTest::addColumn<int>("seenAfterCommit");
        // The second column is the row count the reader expects after the other attachment
        // commits, while the reader's transaction is still open.
        QTest::newRow("concurrency keeps its snapshot") << int(fb::Isolation::Concurrency) << 0;
        QTest::newRow("read committed sees the commit") << int(fb::Isolation::ReadCommitted) << 1;
    }
    void isolation()
    {
        QFETCH(int, isolation);
        QFETCH(int, seenAfterCommit);
        auto other = db_->attachAgain();
        fb::TransactionOptions o;
        o.isolation = fb::Isolation(isolation);
        // The reader works on the first attachment and the writer on a second one, so the commit
        // really comes from another connection.
        fb::Transaction reader(db_->attachment(), o);
        reader.start();
        QCOMPARE(countRows(reader), 0);
        insertCommitted(*other, 1);
        // With Concurrency the reader keeps the snapshot it took at start and sees 0.
        // ReadCommitted sees the committed row and gets 1.
        QCOMPARE(countRows(reader), seenAfterCommit);
        reader.commit();
        // Restarting takes a new snapshot, so both isolation levels see the row here.
        reader.start();
        QCOMPARE(countRows(reader), 1);
    }

    void uncommittedWorkIsRolledBack()
    {
        {
            fb::Transaction tr(db_->attachment());
            tr.start();
            fb::Query q(tr, QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
            q.execute();
        }   // destroyed while active
        fb::Transaction tr(db_->attachment());
        tr.start();
        // The row from the destroyed transaction is absent, so destroying an active Transaction
        // rolls it back.
        QCOMPARE(countRows(tr), 0);

        // Closing the attachment rolls back its active transactions; the objects stay usable to
        // destroy afterwards.
        auto other = db_->attachAgain();
        fb::Transaction open(*other);
        open.start();
        fb::Query ins(open, QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        ins.execute();
        other->detach();
        QVERIFY(!open.active());
        // The query's transaction ended with the detach, so executing again must raise fb::Error
        // and must not crash.
        QVERIFY_THROWS_EXCEPTION(fb::Error, ins.execute());
        tr.commit();
        tr.start();
        // Still 0: row 1 was rolled back when its transaction was destroyed, and row 2 when its
        // attachment detached.
        QCOMPARE(countRows(tr), 0);
    }

    // The sales-code counter pattern: one PC holds the row lock, the other must fail fast.
    void rowLockRefusedAtOnceWithoutWait_data()
    {
        QTest::addColumn<int>("isolation");
        QTest::newRow("concurrency") << int(fb::Isolation::Concurrency);
        QTest::newRow("read committed") << int(fb::Isolation::ReadCommitted);
    }
    void rowLockRefusedAtOnceWithoutWait()
    {
        QFETCH(int, isolation);
        insertCommitted(db_->attachment(), 20261216, 3);
        auto pc2 = db_->attachAgain();
        const QString lockSql = QStringLiteral("SELECT QTY FROM T WHERE ID = :ID WITH LOCK");

        // kNoWait makes the second lock attempt fail at once instead of waiting for the holder to
        // finish.
        fb::Transaction holder(db_->attachment(), {fb::Isolation(isolation), fb::TransactionOptions::kNoWait, false});
        holder.start();
        fb::Query lock1(holder, lockSql);
        lock1.param(QStringLiteral("ID")).setInt(20261216);
        QVERIFY(lock1.fetchOne());
        QCOMPARE(lock1.field(0).toInt(), 3);

        fb::Transaction waiter(*pc2, {fb::Isolation(isolation), fb::TransactionOptions::kNoWait, false});
        waiter.start();
        fb::Query lock2(waiter, lockSql);
        lock2.param(QStringLiteral("ID")).setInt(20261216);
        try {
            lock2.fetchOne();
            QFAIL("the second lock was granted");
        } catch (const fb::Error& e) {
            // A refused row lock must be reported as a lock conflict and not as a lost connection,
            // so callers can retry instead of reconnecting.
            QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
            QVERIFY(!e.isLostConnection());
        }
        // The refused transaction is rolled back. Later the same lock2 query is reused after
        // waiter starts again.
        waiter.rollback();

        // Once the first releases it, the second gets it and sees the new count.
        fb::Query upd(holder, QStringLiteral("UPDATE T SET QTY = QTY + 1 WHERE ID = 20261216"));
        upd.execute();
        holder.commit();
        waiter.start();
        QVERIFY(lock2.fetchOne());
        // 4 is the starting 3 plus the holder's committed increment; the waiter's new transaction
        // reads it under its lock.
        QCOMPARE(lock2.field(0).toInt(), 4);
    }

    // A lock time-out that runs out fails as a lock conflict.
    void rowLockWithTimeoutFailsAfterWaiting()
    {
        insertCommitted(db_->attachment(), 1);
        auto pc2 = db_->attachAgain();
        fb::Transaction holder(db_->attachment());
        holder.start();
        fb::Query lock1(holder, QStringLiteral("SELECT ID FROM T WHERE ID = 1 WITH LOCK"));
        QVERIFY(lock1.fetchOne());

        // The argument is the lock time-out, per the comments here. A short one lets the attempt
        // expire while the holder is still active.
        fb::Transaction waiter(*pc2, fb::TransactionOptions::readCommitted(1));
        waiter.start();
        fb::Query lock2(waiter, QStringLiteral("SELECT ID FROM T WHERE ID = 1 WITH LOCK"));
        try {
            lock2.fetchOne();
            QFAIL("the second lock was granted");
        } catch (const fb::Error& e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
        }
    }

    // With a lock time-out the second PC waits: a lock released meanwhile is granted to it.
    void rowLockWaitsForRelease()
    {
        insertCommitted(db_->attachment(), 1, 5);
        auto pc2 = db_->attachAgain();
        fb::Transaction holder(db_->attachment());
        holder.start();
        fb::Query lock1(holder, QStringLiteral("SELECT QTY FROM T WHERE ID = 1 WITH LOCK"));
        QVERIFY(lock1.fetchOne());
        fb::Query upd(holder, QStringLiteral("UPDATE T SET QTY = 6 WHERE ID = 1"));
        upd.execute();

        // The holder finishes on another thread while this one waits in the engine.
        std::thread release([&holder] {
            // The delay gives the main thread time to block in the lock wait before the commit
            // releases the row.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.commit();
        });
        // The long time-out lets the engine keep the waiter blocked until the other thread
        // commits.
        fb::Transaction waiter(*pc2, fb::TransactionOptions::readCommitted(60));
        waiter.start();
        fb::Query lock2(waiter, QStringLiteral("SELECT QTY FROM T WHERE ID = 1 WITH LOCK"));
        bool granted = false;
        int qty = 0;
        try {
            // The error is only logged, so join still runs. A failing QVERIFY returns from the
            // function, and a joinable std::thread destroyed then would terminate the process.
            granted = lock2.fetchOne();
            qty = lock2.field(0).toInt();
        } catch (const fb::Error& e) {
            qWarning("%s", qPrintable(e.message()));
        }
        release.join();
        QVERIFY(granted);
        QCOMPARE(qty, 6);
    }

    void updateConflict()
    {
        insertCommitted(db_->attachment(), 1, 10);
        auto pc2 = db_->attachAgain();
        // A no-wait concurrency snapshot is taken before the other attachment commits its update
        // to the same row.
        fb::Transaction snapshot(db_->attachment(), fb::TransactionOptions::concurrency(fb::TransactionOptions::kNoWait));
        snapshot.start();
        QCOMPARE(countRows(snapshot), 1);

        fb::Transaction other(*pc2);
        other.start();
        fb::Query upd2(other, QStringLiteral("UPDATE T SET QTY = 11 WHERE ID = 1"));
        upd2.execute();
        other.commit();

        fb::Query upd1(snapshot, QStringLiteral("UPDATE T SET QTY = 12 WHERE ID = 1"));
        try {
            upd1.execute();
            QFAIL("a stale snapshot overwrote a committed change");
        } catch (const fb::Error& e) {
            QVERIFY2(e.isUpdateConflict(), qPrintable(e.message()));
            // The wrapper also reports an update conflict as a lock conflict, so one retry check
            // covers both cases.
            QVERIFY(e.isLockConflict());
        }
    }

    void errorCarriesCodesAndText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("sqlCode");
        QTest::addColumn<QString>("fragment");
        // Each row gives the expected ISC status code, the SQLCODE, and a fragment that must
        // appear in the message.
        QTest::newRow("unknown table") << "SELECT * FROM NO_SUCH_TABLE" << qint64(isc_dsql_relation_err) << -204
                                       << "NO_SUCH_TABLE";
        // This fails because the test body inserts ID 1 before running the statement.
        QTest::newRow("duplicate key") << "INSERT INTO T (ID) VALUES (1)" << qint64(isc_unique_key_violation) << -803
                                       << "PRIMARY";
        // Checks that a non-ASCII object name keeps its text in the engine's message.
        QTest::newRow("korean object name") << "SELECT * FROM \"고객\"" << qint64(isc_dsql_relation_err) << -204
                                            << "고객";
    }
    void errorCarriesCodesAndText()
    {
        QFETCH(QString, sql);
        QFETCH(qint64, code);
        QFETCH(int, sqlCode);
        QFETCH(QString, fragment);
        insertCommitted(db_->attachment(), 1);
        fb::Transaction tr(db_->attachment());
        tr.start();
        fb::Query q(tr, sql);
        try {
            q.execute();
            QFAIL("no error");
        } catch (const fb::Error& e) {
            QVERIFY2(e.hasCode(std::intptr_t(code)), qPrintable(e.message()));
            QCOMPARE(e.sqlCode(), sqlCode);
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
            // what() must carry the same text encoded as UTF-8, so code that catches
            // std::exception still shows the object name.
            QVERIFY(QString::fromUtf8(e.what()).contains(fragment));
            QVERIFY(!e.isLostConnection());
            QVERIFY(!e.isLockConflict());
        }
        // The transaction survives a failed statement.
        QCOMPARE(countRows(tr), 1);
    }

    // An attachment removed through the monitoring tables, as an administrator would cut a PC off.
    void lostConnectionIsReportedOnce()
    {
        auto victim = db_->attachAgain();
        QList<QString> reported;
        // The handler records every call, so the count afterwards shows how many times the loss
        // was reported.
        victim->setLostConnectionHandler([&](const fb::Error& e) { reported.append(e.message()); });

        fb::Transaction vtr(*victim, fb::TransactionOptions::readCommitted());
        vtr.start();
        fb::Query who(vtr, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        QVERIFY(who.fetchOne());
        // CURRENT_CONNECTION is the victim's attachment id, the key used to delete its
        // MON$ATTACHMENTS row from the other attachment.
        const qint64 id = who.field(0).toInt64();

        fb::Transaction admin(db_->attachment());
        admin.start();
        fb::Query kill(admin, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"));
        kill.param(QStringLiteral("ID")).setInt64(id);
        kill.execute();
        admin.commit();

        // Two failing fetches test that every call keeps failing as a lost connection, while the
        // handler fires only on the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                QVERIFY(who.fetchOne());
                QFAIL("the removed attachment still works");
            } catch (const fb::Error& e) {
                QVERIFY2(e.isLostConnection(), qPrintable(e.message()));
            }
        }
        QVERIFY(victim->isLost());
        QCOMPARE(reported.size(), 1);
        victim->detach();   // forgets the dead connection without throwing
        QVERIFY(!victim->isConnected());

        // The other attachment is untouched.
        admin.start();
        // The admin attachment starts a new transaction and still works; T is empty in this test.
        QCOMPARE(countRows(admin), 0);
    }

    // The backup windows close the connection and open it again; what was built on it still works.
    void reattachKeepsTransactionsAndQueries()
    {
        fb::Attachment& att = db_->attachment();
        int lostCalls = 0;
        // Counts handler calls to show that a deliberate detach is not reported as a lost
        // connection.
        att.setLostConnectionHandler([&](const fb::Error&) { ++lostCalls; });
        fb::Transaction tr(att);
        // The query is built and bound before the transaction starts, so it must prepare lazily on
        // first use.
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE ID > :ID"));
        q.param(QStringLiteral("ID")).setInt(0);
        tr.start();
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 0);

        att.detach();
        QVERIFY(!tr.active());
        // While the attachment is detached, starting its transaction must throw.
        QVERIFY_THROWS_EXCEPTION(fb::Error, tr.start());
        // The temporary second attachment lives until the end of this statement. It commits row 5
        // while the first one is detached, so the count after reattach changes from 0 to 1.
        insertCommitted(*db_->attachAgain(), 5);

        // attach() is called on the same Attachment object, so tr and q, which refer to it, work
        // again without being rebuilt.
        att.attach(db_->params());
        tr.start();
        QVERIFY(q.fetchOne());   // prepared again on the new connection, parameter kept
        QCOMPARE(q.field(0).toInt(), 1);
        tr.commit();
        QCOMPARE(lostCalls, 0);
        QVERIFY(!att.isLost());
    }

    // A cursor left open when its connection is detached: reading on fails as an error and letting
    // the query go does not crash the client library.
    void cursorOutlivesItsConnection()
    {
        for (int i = 1; i <= 3; ++i)
            insertCommitted(db_->attachment(), i);
        auto att = db_->attachAgain();
        fb::Transaction tr(*att, fb::TransactionOptions::readCommitted());
        // Held by a unique_ptr so the query can be destroyed after its attachment has detached.
        auto q = std::make_unique<fb::Query>(tr, QStringLiteral("SELECT ID FROM T ORDER BY ID"));
        tr.start();
        q->execute();
        QVERIFY(q->fetch());
        att->detach();
        // The open cursor cannot fetch once its connection is detached, so this must throw
        // fb::Error.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q->fetch());
        q.reset();
        // The same query object on a destroyed attachment.
        auto gone = db_->attachAgain();
        fb::Transaction tr2(*gone, fb::TransactionOptions::readCommitted());
        fb::Query q2(tr2, QStringLiteral("SELECT ID FROM T ORDER BY ID"));
        tr2.start();
        q2.execute();
        QVERIFY(q2.fetch());
        // Here the attachment object itself is destroyed while tr2 and q2 still refer to it. The
        // next fetch must throw, and close must not throw.
        gone.reset();
        QVERIFY_THROWS_EXCEPTION(fb::Error, q2.fetch());
        q2.close();
    }

    void generators()
    {
        fb::Transaction tr(db_->attachment(), fb::TransactionOptions::readCommitted());
        tr.start();
        // With no increment given, genId adds 1, so a new GEN_T returns 1.
        QCOMPARE(fb::genId(tr, QStringLiteral("GEN_T")), 1);
        // The lowercase name reaches the same generator, as unquoted names are matched without
        // regard to case.
        QCOMPARE(fb::genId(tr, QStringLiteral("gen_t"), 1), 2);
        // An increment of 0 reads the current value without changing it. The next call adds 10: 2
        // + 10 = 12.
        QCOMPARE(fb::genId(tr, QStringLiteral("GEN_T"), 0), 2);
        QCOMPARE(fb::genId(tr, QStringLiteral("GEN_T"), 10), 12);
        tr.rollback();   // generators are outside transaction control
        tr.start();
        QCOMPARE(fb::genId(tr, QStringLiteral("GEN_T"), 0), 12);
        // An unknown generator name raises fb::Error. The test does not cover whether the
        // transaction can be used afterwards.
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::genId(tr, QStringLiteral("NO_SUCH_GEN")));
    }

    void generatorNameIsChecked_data()
    {
        QTest::addColumn<QString>("name");
        // Every name here must fail isPlainIdentifier, including one that would end the GEN_ID
        // expression and add another statement if spliced into SQL.
        QTest::newRow("statement") << "GEN_T, 1) FROM RDB$DATABASE; DELETE FROM T; --";
        QTest::newRow("empty") << "";
        QTest::newRow("quoted") << "\"GEN_T\"";
        QTest::newRow("leading digit") << "1GEN";
        QTest::newRow("blank") << "GEN T";
        // 32 repeated letters is treated as too long and refused.
        QTest::newRow("too long") << QString(32, QChar(u'G'));
        QTest::newRow("hangul") << "생성기";
    }
    void generatorNameIsChecked()
    {
        QFETCH(QString, name);
        QVERIFY(!fb::isPlainIdentifier(name));
        fb::Transaction tr(db_->attachment());
        tr.start();
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::genId(tr, name));
        // GEN_T still reads 0 in the same transaction, so the refused name neither ran anything
        // nor broke the transaction.
        QCOMPARE(fb::genId(tr, QStringLiteral("GEN_T"), 0), 0);
    }

    void readOnlyRefusesWrites()
    {
        insertCommitted(db_->attachment(), 1);
        fb::TransactionOptions o = fb::TransactionOptions::readCommitted();
        o.readOnly = true;
        fb::Transaction tr(db_->attachment(), o);
        tr.start();
        QCOMPARE(countRows(tr), 1);
        fb::Query ins(tr, QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        try {
            ins.execute();
            QFAIL("a read-only transaction wrote");
        } catch (const fb::Error& e) {
            // The refusal carries the engine's read-only-transaction code, not a generic wrapper
            // error.
            QVERIFY2(e.hasCode(isc_read_only_trans), qPrintable(e.message()));
        }
    }

    void transactionStateErrors()
    {
        fb::Transaction tr(db_->attachment());
        QVERIFY(!tr.active());
        // Committing a transaction that was never started throws instead of doing nothing.
        QVERIFY_THROWS_EXCEPTION(fb::Error, tr.commit());
        fb::Query q(tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        // Executing a query on a transaction that is not active throws.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q.execute());
        tr.start();
        // Starting a transaction twice is an error.
        QVERIFY_THROWS_EXCEPTION(fb::Error, tr.start());
        QVERIFY(q.fetchOne());
        // commitRetaining commits but keeps the transaction active, so the prepared query can run
        // again without start.
        tr.commitRetaining();
        QVERIFY(tr.active());
        QVERIFY(q.fetchOne());   // still prepared, on the retained transaction
        tr.commit();
        QVERIFY(!tr.active());
    }
};

// Builds a console test runner without a GUI application. The moc include below supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TstFbTransactions)
#include "tst_fbtransactions.moc"
