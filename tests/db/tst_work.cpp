// One unit of work: commit, rollback, whole-transaction retry on conflicts, no wait, and the kinds of
// engine errors that callers react to.
#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Work.h"
#include "support/FbTestDb.h"

#include <QtTest>
#include <stdexcept>

namespace {

const QString kTable = QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER);\n"
                                      "INSERT INTO T (ID, N) VALUES (1, 0);\n");

int valueOf(fb::Attachment& db, int id = 1)
{
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("SELECT N FROM T WHERE ID = :ID"));
        q.param(QStringLiteral("ID")).setInt(id);
        return q.fetchOne() ? q.field(0).toInt() : -1;
    });
}

void setValue(fb::Transaction& tr, int n, int id = 1)
{
    fb::Query q(tr, QStringLiteral("UPDATE T SET N = :N WHERE ID = :ID"));
    q.param(QStringLiteral("N")).setInt(n);
    q.param(QStringLiteral("ID")).setInt(id);
    q.execute();
}

} // namespace

class TstWork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commitsAndReturns()
    {
        FbTestDb db(kTable);
        const int got = fb::inTransaction(db.attachment(), fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
            setValue(tr, 7);
            return 42;
        });
        QCOMPARE(got, 42);
        QCOMPARE(valueOf(db.attachment()), 7);
    }

    // Whatever the work throws rolls everything back and reaches the caller as it was thrown.
    void rollsBackAndRethrows()
    {
        FbTestDb db(kTable);
        fb::Transaction kept(db.attachment());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, fb::inTransaction(kept, [](fb::Transaction& tr) {
                                     setValue(tr, 9);
                                     throw std::logic_error("refused");
                                 }));
        QVERIFY(!kept.active());
        QCOMPARE(valueOf(db.attachment()), 0);
        // An engine error half-way undoes the statements before it.
        try {
            fb::inTransaction(db.attachment(), fb::WorkOptions::concurrency(), [](fb::Transaction& tr) {
                setValue(tr, 5);
                fb::executeImmediate(tr, QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 1)"));
            });
            QFAIL("a duplicate key passed");
        } catch (const fb::Error& e) {
            QCOMPARE(e.kind(), fb::ErrorKind::DuplicateKey);
        }
        QCOMPARE(valueOf(db.attachment()), 0);
    }

    // A transaction the caller already runs is not taken over, and not ended.
    void activeTransactionIsRefusedAndKept()
    {
        FbTestDb db(kTable);
        fb::Transaction tr(db.attachment());
        tr.start();
        setValue(tr, 3);
        bool ran = false;
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::inTransaction(tr, [&](fb::Transaction&) { ran = true; }));
        QVERIFY(!ran);
        QVERIFY(tr.active());
        tr.commit();
        QCOMPARE(valueOf(db.attachment()), 3);
    }

    // Another PC changes the row after this snapshot began: with tries left the whole transaction runs
    // again on fresh data; without, the update conflict reaches the caller.
    void updateConflictRetriesTheWholeTransaction_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("saved");
        QTest::newRow("one try") << 1 << 1 << false;
        QTest::newRow("three tries") << 3 << 2 << true;
    }
    void updateConflictRetriesTheWholeTransaction()
    {
        QFETCH(int, attempts);
        QFETCH(int, runs);
        QFETCH(bool, saved);
        FbTestDb db(kTable);
        auto other = db.attachAgain();
        int calls = 0;
        QList<int> pauses;
        fb::WorkOptions o = fb::WorkOptions::concurrency(fb::TransactionOptions::kWait, attempts);
        o.pause = [&](int failed) { pauses << failed; };
        auto work = [&](fb::Transaction& tr) {
            const int seen = [&] {
                fb::Query q(tr, QStringLiteral("SELECT N FROM T WHERE ID = 1"));
                return q.fetchOne() ? q.field(0).toInt() : -1;
            }();
            if (++calls == 1) {
                fb::inTransaction(*other, fb::WorkOptions::concurrency(), [](fb::Transaction& t) { setValue(t, 100); });
            }
            setValue(tr, seen + 1);
        };
        if (saved) {
            fb::inTransaction(db.attachment(), o, work);
            QCOMPARE(valueOf(db.attachment()), 101);   // computed from the other PC's value
            QCOMPARE(pauses, QList<int>{1});
        } else {
            try {
                fb::inTransaction(db.attachment(), o, work);
                QFAIL("the conflict passed");
            } catch (const fb::Error& e) {
                QCOMPARE(e.kind(), fb::ErrorKind::UpdateConflict);
            }
            QCOMPARE(valueOf(db.attachment()), 100);
            QVERIFY(pauses.isEmpty());
        }
        QCOMPARE(calls, runs);
    }

    // No wait: a row held by another transaction fails at once as a lock conflict, and only lock and
    // update conflicts are tried again.
    void noWaitFailsAtOnceAndOtherErrorsAreNotRetried()
    {
        FbTestDb db(kTable);
        auto other = db.attachAgain();
        fb::Transaction holder(*other);
        holder.start();
        setValue(holder, 50);

        int calls = 0;
        fb::WorkOptions noWait = fb::WorkOptions::readCommitted(fb::TransactionOptions::kNoWait, 2);
        noWait.pause = [](int) {};
        try {
            fb::inTransaction(db.attachment(), noWait, [&](fb::Transaction& tr) {
                ++calls;
                setValue(tr, 1);
            });
            QFAIL("the held row was written");
        } catch (const fb::Error& e) {
            // The engine calls a held row an update conflict, as it does a row changed after a snapshot.
            QVERIFY(e.kind() == fb::ErrorKind::UpdateConflict || e.kind() == fb::ErrorKind::LockConflict);
        }
        QCOMPARE(calls, 2);
        holder.rollback();

        calls = 0;
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::inTransaction(db.attachment(), noWait, [&](fb::Transaction& tr) {
                                     ++calls;
                                     fb::executeImmediate(tr, QStringLiteral("UPDATE NO_SUCH_TABLE SET N = 1"));
                                 }));
        QCOMPARE(calls, 1);
    }

    // A caller may try other errors again (two PCs inserting the same first row): the predicate sees
    // each failed try, and what it refuses ends the work.
    void retryIfDecidesWhatIsTriedAgain_data()
    {
        QTest::addColumn<bool>("duplicatesAgain");
        QTest::newRow("default: conflicts only") << false;
        QTest::newRow("duplicate keys too") << true;
    }
    void retryIfDecidesWhatIsTriedAgain()
    {
        QFETCH(bool, duplicatesAgain);
        FbTestDb db(kTable);
        int calls = 0;
        QList<int> asked;
        fb::WorkOptions o = fb::WorkOptions::concurrency(fb::TransactionOptions::kNoWait, 3);
        o.pause = [](int) {};
        if (duplicatesAgain) {
            o.retryIf = [&](const std::exception& e, int failed) {
                asked << failed;
                const auto* fe = dynamic_cast<const fb::Error*>(&e);
                return fe && fe->kind() == fb::ErrorKind::DuplicateKey;
            };
        }
        auto work = [&](fb::Transaction& tr) {
            ++calls;   // the first try takes the key that is there already
            fb::executeImmediate(tr, QStringLiteral("INSERT INTO T (ID, N) VALUES (%1, 0)").arg(calls));
        };
        if (duplicatesAgain) {
            fb::inTransaction(db.attachment(), o, work);
            QCOMPARE(calls, 2);
            QCOMPARE(asked, QList<int>{1});
            QCOMPARE(valueOf(db.attachment(), 2), 0);
        } else {
            QVERIFY_THROWS_EXCEPTION(fb::Error, fb::inTransaction(db.attachment(), o, work));
            QCOMPARE(calls, 1);
        }
    }

    // The kept transaction object keeps its prepared statements from one unit of work to the next.
    void keptTransactionRunsAgain()
    {
        FbTestDb db(kTable);
        fb::Transaction tr(db.attachment(), fb::TransactionOptions::readCommitted());
        fb::Query q(tr, QStringLiteral("UPDATE T SET N = N + 1 WHERE ID = 1"));
        for (int i = 0; i < 3; ++i)
            fb::inTransaction(tr, [&](fb::Transaction&) { q.execute(); });
        QCOMPARE(valueOf(db.attachment()), 3);
    }
};

QTEST_GUILESS_MAIN(TstWork)
#include "tst_work.moc"
