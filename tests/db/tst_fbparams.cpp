/*
 * Checks how fb::parseNamedParams turns each :name outside literals, comments and quoted
 * identifiers into a ? placeholder. It also checks how fb::Query uses that result to bind
 * parameters by name on real statements in an FbTestDb. The parser returns the rewritten text and
 * slotNames, which holds one upper-cased name per placeholder in order. It also returns names,
 * which holds each distinct name once in first-seen order. Binding one name sets every placeholder
 * that carries it. A query can also turn translation off, and it rejects unknown names and
 * placeholders that have no name.
 */
#include "db/fb/Fb.h"
#include "support/FbTestDb.h"

#include <QtTest>

// Named parameters: what counts as a parameter in SQL text, and binding them on a real statement.
class TstFbParams : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // slotNames has one entry per ? in order, repeats included; names keeps each name once.
        QTest::addColumn<QStringList>("slotNames");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("plain") << "SELECT MISUPAY FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :p0"
                               << "SELECT MISUPAY FROM TB_CUSTOMER WHERE CUSTOMERIDNO = ?"
                               << QStringList{"P0"} << QStringList{"P0"};
        // Names match regardless of case and are upper-cased, so :Amt and :AMT both become AMT:
        // three slots but two names.
        QTest::newRow("repeated, any case") << "UPDATE T SET A = :Amt, B = :b WHERE C = :AMT"
                                            << "UPDATE T SET A = ?, B = ? WHERE C = ?"
                                            << QStringList{"AMT", "B", "AMT"} << QStringList{"AMT", "B"};
        // A doubled quote stays inside the literal, so the :NO after it is still text, not a
        // parameter.
        QTest::newRow("string literal") << "SELECT ':NOT' || 'it''s :NO' FROM T WHERE X = :YES"
                                        << "SELECT ':NOT' || 'it''s :NO' FROM T WHERE X = ?"
                                        << QStringList{"YES"} << QStringList{"YES"};
        QTest::newRow("time in a literal") << "WHERE TS >= '2026-12-16 12:30:00' AND ID = :ID"
                                           << "WHERE TS >= '2026-12-16 12:30:00' AND ID = ?"
                                           << QStringList{"ID"} << QStringList{"ID"};
        QTest::newRow("line comment") << "SELECT 1 -- :C1 here\nFROM T WHERE A = :A"
                                      << "SELECT 1 -- :C1 here\nFROM T WHERE A = ?" << QStringList{"A"}
                                      << QStringList{"A"};
        QTest::newRow("block comment") << "SELECT /* :C2 ; ' */ :A FROM T" << "SELECT /* :C2 ; ' */ ? FROM T"
                                       << QStringList{"A"} << QStringList{"A"};
        QTest::newRow("quoted identifier") << "SELECT \"A:B\" FROM T WHERE \"X\" = :X"
                                           << "SELECT \"A:B\" FROM T WHERE \"X\" = ?" << QStringList{"X"}
                                           << QStringList{"X"};
        // A q-quoted literal with brace delimiters hides both its lone apostrophe and the :NO
        // inside it.
        QTest::newRow("q literal") << "SELECT q'{it's :NO}' FROM T WHERE A=:A"
                                   << "SELECT q'{it's :NO}' FROM T WHERE A=?" << QStringList{"A"} << QStringList{"A"};
        // :P_1$X and :p_1$x are the same name after upper-casing, which gives two slots and one
        // name.
        QTest::newRow("name with digits, underscore, dollar")
            << "VALUES (:P_1$X,:p_1$x)" << "VALUES (?,?)" << QStringList{"P_1$X", "P_1$X"} << QStringList{"P_1$X"};
        // A colon followed by a digit starts no name, so the array slice is left as it is and both
        // lists are empty.
        QTest::newRow("colon without a name") << "SELECT A[1:2] FROM T" << "SELECT A[1:2] FROM T"
                                              << QStringList{} << QStringList{};
        QTest::newRow("korean literal") << "WHERE SGJONG = '판매' AND D = :D" << "WHERE SGJONG = '판매' AND D = ?"
                                        << QStringList{"D"} << QStringList{"D"};
    }
    void parse()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, slotNames);
        QFETCH(QStringList, names);
        const fb::ParsedSql p = fb::parseNamedParams(sql);
        QCOMPARE(p.sql, expected);
        QCOMPARE(p.slotNames, slotNames);
        QCOMPARE(p.names, names);
    }

    void repeatedNameBindsEveryPlace()
    {
        FbTestDb db(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER, NOTE VARCHAR(60));"));
        fb::Transaction tr(db.attachment());
        tr.start();
        fb::Query ins(tr, QStringLiteral("INSERT INTO T (A, B, NOTE) VALUES (:V, :v + 1, "
                                         "':V stays -- and /* this */ too')"));
        // Lower-case v binds the upper-case V, and this one call fills both places: A gets 41 and
        // B gets 42.
        ins.param(QStringLiteral("v")).setInt(41);
        ins.execute();
        QCOMPARE(ins.paramNames(), QStringList{QStringLiteral("V")});

        fb::Query sel(tr, QStringLiteral("SELECT NOTE FROM T WHERE A = :X AND B = :X + 1"));
        sel.param(QStringLiteral("X")).setInt(41);
        QVERIFY(sel.fetchOne());
        QCOMPARE(sel.field(0).toString(), QStringLiteral(":V stays -- and /* this */ too"));
        // Rebinding to 42 needs A = 42 and B = 43, which the stored row (41, 42) does not have, so
        // no row comes back.
        sel.param(QStringLiteral("X")).setInt(42);
        QVERIFY(!sel.fetchOne());
    }

    void unknownAndUnnamedParameters()
    {
        FbTestDb db(QStringLiteral("CREATE TABLE T (A INTEGER);"));
        fb::Transaction tr(db.attachment());
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT A FROM T WHERE A = :A"));
        // hasParam matches the name regardless of case.
        QVERIFY(q.hasParam(QStringLiteral("a")));
        // An unknown name throws instead of handing back a parameter that nothing uses.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q.param(QStringLiteral("B")));
        fb::Query positional(tr, QStringLiteral("SELECT A FROM T WHERE A = ?"));
        // A bare ? has no name to bind by, so running the statement throws.
        QVERIFY_THROWS_EXCEPTION(fb::Error, positional.execute());
    }

    // PSQL bodies use ":name" for their variables; with translation off the text goes unchanged.
    void untranslatedText()
    {
        FbTestDb db;
        fb::Transaction tr(db.attachment());
        tr.start();
        fb::Query q(tr);
        // Translation is switched off before the text is set, so :X stays a PSQL variable: X is 20
        // and R comes out as 21.
        q.setNamedParams(false);
        q.setSql(QStringLiteral("EXECUTE BLOCK RETURNS (R INTEGER) AS DECLARE X INTEGER = 20; "
                                "BEGIN R = :X + 1; SUSPEND; END"));
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(QStringLiteral("R")).toInt(), 21);
    }

    void variantValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // An invalid QVariant binds SQL NULL, which reads back as null and as an empty string.
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("int") << QVariant(42) << "42";
        // 9000000000 is beyond the 32-bit range, so it tests the 64-bit path.
        QTest::newRow("longlong") << QVariant(qlonglong(9000000000)) << "9000000000";
        // Money keeps all four decimals and the sign through the cast.
        QTest::newRow("money") << QVariant::fromValue(Money::parse(QStringLiteral("-12.3456"))) << "-12.3456";
        QTest::newRow("text") << QVariant(QStringLiteral("한글")) << "한글";
        QTest::newRow("date") << QVariant(QDate(2026, 12, 16)) << "2026-12-16";
        // true binds as the number 1.
        QTest::newRow("bool") << QVariant(true) << "1";
    }
    void variantValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        FbTestDb db;
        fb::Transaction tr(db.attachment());
        tr.start();
        // Casting to VARCHAR lets one query compare every type by its text form, and RDB$DATABASE
        // has exactly one row.
        fb::Query q(tr, QStringLiteral("SELECT CAST(:V AS VARCHAR(40)) AS S FROM RDB$DATABASE"));
        q.param(QStringLiteral("V")).setValue(value);
        QVERIFY(q.fetchOne());
        // Only the invalid-QVariant row should read as null.
        QCOMPARE(q.field(QStringLiteral("S")).isNull(), !value.isValid());
        QCOMPARE(q.field(QStringLiteral("S")).toString(), text);
    }
};

QTEST_GUILESS_MAIN(TstFbParams)
#include "tst_fbparams.moc"
