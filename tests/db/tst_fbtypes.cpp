/*
 * Round-trips values of each column type through the fb wrapper and the engine, then reads them
 * back with Query::field conversions. init() creates table T with exact numerics, UTF8 and CHAR
 * text, BIGINT, DOUBLE, date and timestamp columns, a 0/1 SMALLINT domain, binary and text blobs,
 * and GEN_T. The exec helper writes in its own committed transaction, and reads then run in a
 * fresh Transaction. The tests cover Money's fixed four-decimal raw value, NULL handling,
 * parameter binding rules, conversions that the engine does or refuses, RETURNING rows, row
 * counts, and looking up fields by name.
 */
#include "db/fb/Fb.h"
#include "support/FbTestDb.h"

#include <QRandomGenerator>
#include <ibase.h>
#include <QtTest>

// Values through the database and back: exact money, Korean text, blobs, NULLs, dates, flags,
// and conversions the engine does or refuses.
class TstFbTypes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FbTestDb> db_;
    fb::Attachment& att() { return db_->attachment(); }

    // Runs one statement with ID bound, in its own committed transaction.
    void exec(const QString& sql, const std::function<void(fb::Query&)>& bind = {})
    {
        fb::Transaction tr(att());
        tr.start();
        fb::Query q(tr, sql);
        if (bind)
            bind(q);
        q.execute();
        tr.commit();
    }

private slots:
    void init()
    {
        // D_BOOLEAN restricts FLAG to 0 or 1 with default 0. M keeps four decimals and M2 two,
        // both read into Money.
        db_ = std::make_unique<FbTestDb>(QStringLiteral(
            "CREATE DOMAIN D_BOOLEAN AS SMALLINT DEFAULT 0 CHECK (VALUE IN (0, 1));\n"
            "CREATE TABLE T (\n"
            "  ID INTEGER NOT NULL PRIMARY KEY,\n"
            "  M NUMERIC(18,4),\n"
            "  M2 NUMERIC(15,2),\n"
            "  NAME VARCHAR(100) CHARACTER SET UTF8,\n"
            "  FIXED CHAR(10),\n"
            "  BIG BIGINT,\n"
            "  RATE DOUBLE PRECISION,\n"
            "  D DATE,\n"
            "  TS TIMESTAMP,\n"
            "  FLAG D_BOOLEAN,\n"
            "  PIC BLOB SUB_TYPE 0,\n"
            "  MEMO BLOB SUB_TYPE 1\n"
            ");\n"
            "CREATE GENERATOR GEN_T;\n"));
    }
    void cleanup() { db_.reset(); }

    void moneyRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // The raw value holds units of 0.0001, so the largest qint64, 9223372036854775807, is
        // 922337203685477.5807.
        QTest::newRow("max") << "922337203685477.5807";
        QTest::newRow("min") << "-922337203685477.5808";
        QTest::newRow("tiny negative") << "-0.0001";
        QTest::newRow("half") << "0.5";
        QTest::newRow("zero") << "0";
        QTest::newRow("fraction") << "11110.5";
    }
    void moneyRoundTrip()
    {
        QFETCH(QString, text);
        const Money m = Money::parse(text);
        exec(QStringLiteral("INSERT INTO T (ID, M) VALUES (1, :M)"),
             [&](fb::Query& q) { q.param(QStringLiteral("M")).setMoney(m); });

        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT M, CAST(M AS VARCHAR(30)) AS MTEXT FROM T WHERE ID = 1"));
        QVERIFY(sel.fetchOne());
        QCOMPARE(sel.field(QStringLiteral("M")).toMoney().raw(), m.raw());
        // The engine's own text of the stored value: nothing was lost on the way in.
        QCOMPARE(Money::parse(sel.field(QStringLiteral("MTEXT")).toString()).raw(), m.raw());
        // Field lookup ignores case, so "m" finds column M.
        QCOMPARE(sel.field(QStringLiteral("m")).toString(), m.toString());
        // toVariant wraps the column as a Money, keeping the exact raw value.
        QCOMPARE(sel.field(0).toVariant().value<Money>().raw(), m.raw());
    }

    // Values a double cannot hold exactly still arrive to the last digit.
    void twoDecimalColumnReadsExactly_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<qint64>("raw");
        // A two-decimal column is rescaled to Money's four decimals: 9999999999999.99 becomes raw
        // 99999999999999900, which is ×10000.
        QTest::newRow("15 digits") << "9999999999999.99" << qint64(99999999999999900);
        QTest::newRow("tenth") << "1234567890123.10" << qint64(12345678901231000);
        QTest::newRow("negative cent") << "-0.01" << qint64(-100);
    }
    void twoDecimalColumnReadsExactly()
    {
        QFETCH(QString, literal);
        QFETCH(qint64, raw);
        // The value goes in as a SQL literal and not a parameter, so only the read path is under
        // test.
        exec(QStringLiteral("INSERT INTO T (ID, M2) VALUES (1, %1)").arg(literal));
        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT M2 FROM T"));
        QVERIFY(sel.fetchOne());
        QCOMPARE(sel.field(0).toMoney().raw(), raw);
        QCOMPARE(sel.field(0).toString(), Money::fromRaw(raw).toString());
    }

    void koreanTextRoundTrip()
    {
        const QString name = QStringLiteral("홍길동 고객관리 ☎ 010-2468-1357");
        exec(QStringLiteral("INSERT INTO T (ID, NAME, FIXED) VALUES (1, :NAME, '판매')"),
             [&](fb::Query& q) { q.param(QStringLiteral("NAME")).setString(name); });
        exec(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, '김철수')"));

        fb::Transaction tr(att());
        tr.start();
        fb::Query byName(tr, QStringLiteral("SELECT ID, NAME, FIXED FROM T WHERE NAME = :NAME"));
        byName.param(QStringLiteral("NAME")).setString(name);
        QVERIFY(byName.fetchOne());
        QCOMPARE(byName.field(QStringLiteral("ID")).toInt(), 1);
        QCOMPARE(byName.field(QStringLiteral("NAME")).toString(), name);
        // CHAR columns come back without their padding.
        QCOMPARE(byName.field(QStringLiteral("FIXED")).toString(), QStringLiteral("판매"));

        byName.param(QStringLiteral("NAME")).setString(QStringLiteral("김철수"));
        // The same prepared query runs again with a new parameter value and finds row 2.
        QVERIFY(byName.fetchOne());
        QCOMPARE(byName.field(QStringLiteral("ID")).toInt(), 2);

        // Longer than the column: the engine refuses instead of cutting the text.
        fb::Query tooLong(tr, QStringLiteral("UPDATE T SET NAME = :NAME WHERE ID = 2"));
        // 101 characters against VARCHAR(100).
        tooLong.param(QStringLiteral("NAME")).setString(QString(101, QChar(u'가')));
        QVERIFY_THROWS_EXCEPTION(fb::Error, tooLong.execute());
    }

    void blobRoundTrip()
    {
        // The fixed seed makes the random bytes repeatable between runs.
        QByteArray photo(300 * 1024 + 7, Qt::Uninitialized);
        QRandomGenerator rng(20261216);
        for (char& c : photo)
            c = char(rng.bounded(256));
        // 5000 copies of a three-character string give 15000 characters in the text blob.
        const QString memo = QStringLiteral("메모 ").repeated(5000);

        exec(QStringLiteral("INSERT INTO T (ID, PIC, MEMO) VALUES (1, :PIC, :MEMO)"), [&](fb::Query& q) {
            q.param(QStringLiteral("PIC")).setBlob(photo);
            q.param(QStringLiteral("MEMO")).setString(memo);
        });
        exec(QStringLiteral("INSERT INTO T (ID, PIC) VALUES (2, :PIC)"),
             [&](fb::Query& q) { q.param(QStringLiteral("PIC")).setBlob(QByteArray()); });

        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT ID, PIC, MEMO FROM T ORDER BY ID"));
        sel.execute();
        QVERIFY(sel.fetch());
        QCOMPARE(sel.field(QStringLiteral("PIC")).toBlob(), photo);
        QCOMPARE(sel.field(QStringLiteral("MEMO")).toString(), memo);
        QVERIFY(sel.fetch());
        QVERIFY(!sel.field(QStringLiteral("PIC")).isNull());
        QCOMPARE(sel.field(QStringLiteral("PIC")).toBlob(), QByteArray());
        // MEMO was never bound for row 2, so it is NULL.
        QVERIFY(sel.field(QStringLiteral("MEMO")).isNull());
        // Only two rows exist, so the third fetch reports no row.
        QVERIFY(!sel.fetch());

        // The blob functions on their own.
        const fb::BlobId id = fb::createBlob(tr, photo.left(70000));
        QCOMPARE(fb::readBlob(tr, id), photo.left(70000));
    }

    void nullsInAndOut()
    {
        exec(QStringLiteral("INSERT INTO T (ID, M, NAME, BIG, RATE, D, TS, FLAG, PIC) "
                            "VALUES (1, :M, :NAME, :BIG, :RATE, :D, :TS, :FLAG, :PIC)"),
             [](fb::Query& q) {
                 // Binds NULL to every named parameter of the statement, however many it has.
                 for (const QString& n : q.paramNames())
                     q.param(n).setNull();
             });
        exec(QStringLiteral("INSERT INTO T (ID, D, TS) VALUES (2, :D, :TS)"), [](fb::Query& q) {
            // An invalid QDate and an invalid QDateTime are stored as NULL.
            q.param(QStringLiteral("D")).setDate(QDate());
            q.param(QStringLiteral("TS")).setDateTime(QDateTime());
        });

        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT M, NAME, BIG, RATE, D, TS, FLAG, PIC FROM T WHERE ID = :ID"));
        sel.param(QStringLiteral("ID")).setInt(1);
        QVERIFY(sel.fetchOne());
        for (int i = 0; i < sel.fieldCount(); ++i) {
            QVERIFY2(sel.field(i).isNull(), qPrintable(sel.fieldName(i)));
            // A NULL field gives an invalid QVariant, not a zero or empty value.
            QVERIFY(!sel.field(i).toVariant().isValid());
        }
        // The typed getters return default values for NULL instead of throwing.
        QCOMPARE(sel.field(QStringLiteral("M")).toMoney(), Money());
        QCOMPARE(sel.field(QStringLiteral("NAME")).toString(), QString());
        QCOMPARE(sel.field(QStringLiteral("BIG")).toInt64(), 0);
        QVERIFY(!sel.field(QStringLiteral("D")).toDate().isValid());
        QVERIFY(!sel.field(QStringLiteral("TS")).toDateTime().isValid());
        QCOMPARE(sel.field(QStringLiteral("PIC")).toBlob(), QByteArray());

        sel.param(QStringLiteral("ID")).setInt(2);
        QVERIFY(sel.fetchOne());
        QVERIFY(sel.field(QStringLiteral("D")).isNull());
        QVERIFY(sel.field(QStringLiteral("TS")).isNull());
        // An empty text is a value, not NULL.
        exec(QStringLiteral("UPDATE T SET NAME = :NAME WHERE ID = 2"),
             [](fb::Query& q) { q.param(QStringLiteral("NAME")).setString(QString()); });
        // tr is committed and started again before re-reading, so the read is taken after the
        // update's commit.
        tr.commit();
        tr.start();
        QVERIFY(sel.fetchOne());
        QVERIFY(!sel.field(QStringLiteral("NAME")).isNull());
    }

    // The optional-filter idiom: the same name once as "IS NULL" operand and once as a value.
    void nullableFilterParameter()
    {
        exec(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        exec(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        fb::Transaction tr(att());
        tr.start();
        // Both uses of :ID are filled from one binding. NULL makes the first test true and counts
        // both rows; 2 counts only row 2.
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE (:ID IS NULL OR ID = :ID)"));
        q.param(QStringLiteral("ID")).setNull();
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 2);
        q.param(QStringLiteral("ID")).setInt(2);
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 1);
    }

    void unsetParameterIsRefused()
    {
        fb::Transaction tr(att());
        tr.start();
        fb::Query q(tr, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (:ID, :NAME)"));
        q.param(QStringLiteral("ID")).setInt(1);
        // NAME was never bound, so execution is refused and no NULL is sent in its place.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q.execute());
        q.param(QStringLiteral("NAME")).setString(QStringLiteral("x"));
        q.execute();
        QCOMPARE(q.rowsAffected(), 1);
    }

    void datesAndTimes_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("sale time") << QDateTime(QDate(2026, 12, 16), QTime(15, 30, 45, 123));
        QTest::newRow("midnight") << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
        // These values check conversion of dates and timestamps before the engine's epoch, down to
        // year one.
        QTest::newRow("before the engine's epoch") << QDateTime(QDate(1800, 1, 1), QTime(23, 59, 59, 999));
        QTest::newRow("year one") << QDateTime(QDate(1, 1, 1), QTime(12, 0));
    }
    void datesAndTimes()
    {
        QFETCH(QDateTime, value);
        exec(QStringLiteral("INSERT INTO T (ID, D, TS) VALUES (1, :D, :TS)"), [&](fb::Query& q) {
            q.param(QStringLiteral("D")).setDate(value.date());
            q.param(QStringLiteral("TS")).setDateTime(value);
        });
        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT D, TS, CAST(D AS VARCHAR(10)) AS DTEXT FROM T"));
        QVERIFY(sel.fetchOne());
        QCOMPARE(sel.field(QStringLiteral("D")).toDate(), value.date());
        QCOMPARE(sel.field(QStringLiteral("TS")).toDateTime(), value);
        QCOMPARE(sel.field(QStringLiteral("DTEXT")).toString(), value.date().toString(QStringLiteral("yyyy-MM-dd")));
        // The expected text has no milliseconds, so the field's text form drops the fractional
        // second.
        QCOMPARE(sel.field(QStringLiteral("TS")).toString(), value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    void flagsAsSmallint()
    {
        exec(QStringLiteral("INSERT INTO T (ID, FLAG) VALUES (1, :F)"),
             [](fb::Query& q) { q.param(QStringLiteral("F")).setBool(true); });
        exec(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT ID, FLAG FROM T WHERE FLAG = 1"));
        QVERIFY(sel.fetchOne());
        QCOMPARE(sel.field(QStringLiteral("ID")).toInt(), 1);
        QCOMPARE(sel.field(QStringLiteral("FLAG")).toBool(), true);
        fb::Query dflt(tr, QStringLiteral("SELECT FLAG FROM T WHERE ID = 2"));
        QVERIFY(dflt.fetchOne());
        // Row 2 never set FLAG, so it gets the domain default 0.
        QCOMPARE(dflt.field(0).toInt(), 0);
        // The domain's check keeps anything but 0 and 1 out.
        fb::Query bad(tr, QStringLiteral("UPDATE T SET FLAG = :F"));
        bad.param(QStringLiteral("F")).setInt(2);
        // 2 fails the domain's CHECK.
        QVERIFY_THROWS_EXCEPTION(fb::Error, bad.execute());
    }

    // A value of another type goes to the engine as it is; the engine converts or refuses.
    void engineConvertsOrRefuses()
    {
        exec(QStringLiteral("INSERT INTO T (ID, M, BIG, RATE) VALUES (:ID, :M, :BIG, :RATE)"), [](fb::Query& q) {
            q.param(QStringLiteral("ID")).setString(QStringLiteral("7"));
            q.param(QStringLiteral("M")).setString(QStringLiteral("1234.5678"));
            q.param(QStringLiteral("BIG")).setInt64(std::numeric_limits<qint64>::max());
            q.param(QStringLiteral("RATE")).setDouble(3.3);
        });
        fb::Transaction tr(att());
        tr.start();
        fb::Query sel(tr, QStringLiteral("SELECT ID, M, BIG, RATE FROM T"));
        QVERIFY(sel.fetchOne());
        QCOMPARE(sel.field(QStringLiteral("ID")).toInt(), 7);
        QCOMPARE(sel.field(QStringLiteral("M")).toMoney().raw(), qint64(12345678));
        QCOMPARE(sel.field(QStringLiteral("BIG")).toInt64(), std::numeric_limits<qint64>::max());
        QCOMPARE(sel.field(QStringLiteral("RATE")).toDouble(), 3.3);
        // toMoney converts the double 3.3 to four decimals: raw 33000.
        QCOMPARE(sel.field(QStringLiteral("RATE")).toMoney().raw(), qint64(33000));

        fb::Query bad(tr, QStringLiteral("UPDATE T SET ID = :ID"));
        bad.param(QStringLiteral("ID")).setString(QStringLiteral("seven"));
        try {
            bad.execute();
            QFAIL("the engine accepted text that is no number");
        } catch (const fb::Error& e) {
            // A failed text-to-number conversion carries the engine's conversion code, and the
            // message quotes the text that was given.
            QVERIFY(e.hasCode(isc_convert_error));
            QVERIFY2(e.message().contains(QLatin1String("seven")), qPrintable(e.message()));
        }
        // Reading refuses a conversion that would lose the value.
        QVERIFY_THROWS_EXCEPTION(fb::Error, sel.field(QStringLiteral("BIG")).toInt());
    }

    void returningValuesAndRowCounts()
    {
        fb::Transaction tr(att());
        tr.start();
        // With RETURNING, execute leaves one result row readable through hasRow and field. A fresh
        // GEN_T gives IDs 1, 2 and 3.
        fb::Query ins(tr, QStringLiteral("INSERT INTO T (ID, M) VALUES (GEN_ID(GEN_T, 1), :M) RETURNING ID, M"));
        for (int i = 1; i <= 3; ++i) {
            ins.param(QStringLiteral("M")).setMoney(Money::fromWon(i * 1000));
            ins.execute();
            QVERIFY(ins.hasRow());
            QCOMPARE(ins.field(QStringLiteral("ID")).toInt(), i);
            QCOMPARE(ins.field(QStringLiteral("M")).toMoney(), Money::fromWon(i * 1000));
            QCOMPARE(ins.rowsAffected(), 1);
        }
        fb::Query upd(tr, QStringLiteral("UPDATE T SET M = M + :D WHERE ID >= :FROM"));
        // 0.0001 is added to rows 2 and 3 only.
        upd.param(QStringLiteral("D")).setMoney(Money::parse(QStringLiteral("0.0001")));
        upd.param(QStringLiteral("FROM")).setInt(2);
        upd.execute();
        QCOMPARE(upd.rowsAffected(), 2);
        fb::Query sum(tr, QStringLiteral("SELECT SUM(M) FROM T"));
        QVERIFY(sum.fetchOne());
        // 1000 + 2000 + 3000 + 2 × 0.0001 = 6000.0002.
        QCOMPARE(sum.field(0).toMoney().toString(), QStringLiteral("6000.0002"));
    }

    void fieldLookup()
    {
        exec(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'a')"));
        fb::Transaction tr(att());
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT ID AS \"Seq\", NAME FROM T"));
        QVERIFY(q.fetchOne());
        // A quoted, mixed-case alias is also found by a lowercase name.
        QCOMPARE(q.field(QStringLiteral("seq")).toInt(), 1);
        QCOMPARE(q.field(QStringLiteral("name")).toString(), QStringLiteral("a"));
        // fieldIndex reports a missing name as -1, while field() throws for it.
        QCOMPARE(q.fieldIndex(QStringLiteral("NOPE")), -1);
        QVERIFY_THROWS_EXCEPTION(fb::Error, q.field(QStringLiteral("NOPE")));
        // Only indexes 0 and 1 exist.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q.field(2));
        q.close();
        // After close, reading a field throws.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q.field(0).toInt());
    }
};

QTEST_GUILESS_MAIN(TstFbTypes)
#include "tst_fbtypes.moc"
