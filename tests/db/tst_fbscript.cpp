/*
 * Checks fb::splitScript, which cuts a creation script into statements. Each statement carries its
 * text without the terminator and the line on which it starts. The splitter ignores terminators
 * inside literals and comments, follows SET TERM, keeps a last statement that has no terminator,
 * and yields nothing for comments and blanks. The file also checks FbTestDb::runScript, which runs
 * those statements on a real database. It commits DDL so that later statements can use it,
 * prefixes the failing statement's line to the error, and refuses CREATE DATABASE.
 */
#include "db/fb/Fb.h"
#include "support/FbTestDb.h"

#include <QtTest>

// Creation scripts: cutting into statements, SET TERM, running with DDL commits, errors by line.
class TstFbScript : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("texts");
        // lines holds the 1-based line on which each statement's text begins, not the line where
        // its terminator sits.
        QTest::addColumn<QList<int>>("lines");

        QTest::newRow("two statements") << "CREATE TABLE A (X INTEGER);\nCREATE TABLE B (Y INTEGER);\n"
                                        << QStringList{"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y INTEGER)"}
                                        << QList<int>{1, 2};
        QTest::newRow("terminator in literal and comments")
            << "INSERT INTO A VALUES ('a;b');\n-- c;d\n/* e;\nf */ INSERT INTO A VALUES ('it''s;');"
            << QStringList{"INSERT INTO A VALUES ('a;b')", "INSERT INTO A VALUES ('it''s;')"} << QList<int>{1, 4};
        QTest::newRow("no final terminator") << "SELECT 1 FROM RDB$DATABASE;\n\nSELECT 2 FROM RDB$DATABASE\n"
                                             << QStringList{"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM RDB$DATABASE"}
                                             << QList<int>{1, 3};
        // Lone terminators with nothing before them produce no empty statements.
        QTest::newRow("only comments and blanks") << "  -- nothing ;\n/* ; */\n ;; " << QStringList{} << QList<int>{};
        QTest::newRow("set term")
            << "SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (R INTEGER) AS\nBEGIN\n  R = 1;\n  SUSPEND;\nEND^\n"
               "SET TERM ; ^\nCOMMIT;"
            << QStringList{"CREATE PROCEDURE P RETURNS (R INTEGER) AS\nBEGIN\n  R = 1;\n  SUSPEND;\nEND", "COMMIT"}
            << QList<int>{2, 8};
        // Lower-case set term and a two-character terminator behave the same way, and "set term
        // ;!!" is closed by the current !! with no space.
        QTest::newRow("multi-character terminator")
            << "set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ;!!\nSELECT 1 FROM RDB$DATABASE;"
            << QStringList{"EXECUTE BLOCK AS BEGIN END", "SELECT 1 FROM RDB$DATABASE"} << QList<int>{2, 4};
    }
    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, lines);
        const auto statements = fb::splitScript(script);
        QStringList gotTexts;
        QList<int> gotLines;
        for (const auto& s : statements) {
            gotTexts.append(s.text);
            gotLines.append(s.line);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotLines, lines);
    }

    void runsProceduresAndData()
    {
        // One script covers a domain default, a generator, a PSQL function with its own ; and
        // :variables under SET TERM, a literal containing ;, and a sequence restart. Each
        // splitting rule is therefore checked on the real engine.
        FbTestDb db(QStringLiteral(
            "SET SQL DIALECT 3;\n"
            "SET NAMES UTF8;\n"
            "CREATE DOMAIN D_BOOLEAN AS SMALLINT DEFAULT 0 CHECK (VALUE IN (0, 1));\n"
            "CREATE TABLE TB_GAEJUNG (GJIDNO INTEGER NOT NULL PRIMARY KEY, GJNAME VARCHAR(40), "
            "  GJGUBUN VARCHAR(10) DEFAULT '지출', USEYN D_BOOLEAN);\n"
            "CREATE GENERATOR GEN_TB_GEAJUNGD_IDNO;\n"
            "SET TERM ^ ;\n"
            "CREATE OR ALTER FUNCTION SUBSTR (S VARCHAR(8191), F INTEGER, T INTEGER) RETURNS VARCHAR(8191)\n"
            "AS\n"
            "BEGIN\n"
            "  -- a body with its own ';' and a ':variable'\n"
            "  IF (:F < 1) THEN F = 1;\n"
            "  RETURN SUBSTRING(:S FROM :F FOR :T - :F + 1);\n"
            "END^\n"
            "SET TERM ; ^\n"
            "INSERT INTO TB_GAEJUNG (GJIDNO, GJNAME) VALUES (GEN_ID(GEN_TB_GEAJUNGD_IDNO, 1), '식대; 회식');\n"
            "INSERT INTO TB_GAEJUNG (GJIDNO, GJNAME, GJGUBUN) VALUES (GEN_ID(GEN_TB_GEAJUNGD_IDNO, 1), '매출', '수입');\n"
            "ALTER SEQUENCE GEN_TB_GEAJUNGD_IDNO RESTART WITH 10;\n"));

        fb::Transaction tr(db.attachment());
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT GJIDNO, GJNAME, GJGUBUN, SUBSTR(GJNAME, 1, 2) AS S, USEYN "
                                       "FROM TB_GAEJUNG ORDER BY GJIDNO"));
        q.execute();
        QVERIFY(q.fetch());
        QCOMPARE(q.field(QStringLiteral("GJNAME")).toString(), QStringLiteral("식대; 회식"));
        // The first INSERT left GJGUBUN out, so the column default filled it.
        QCOMPARE(q.field(QStringLiteral("GJGUBUN")).toString(), QStringLiteral("지출"));
        // SUBSTR from 1 to 2 gives the first two characters, which shows the function compiled
        // with its :variables intact.
        QCOMPARE(q.field(QStringLiteral("S")).toString(), QStringLiteral("식대"));
        // USEYN was never given a value, so it holds the domain default 0.
        QCOMPARE(q.field(QStringLiteral("USEYN")).toInt(), 0);
        QVERIFY(q.fetch());
        // The generator starts at 0 and each GEN_ID step adds 1, so the inserts took 1 and then 2.
        QCOMPARE(q.field(QStringLiteral("GJIDNO")).toInt(), 2);
        QCOMPARE(q.field(QStringLiteral("GJGUBUN")).toString(), QStringLiteral("수입"));
        QVERIFY(!q.fetch());
        // A step of 0 reads the generator's current value without changing it; the script's last
        // statement set that value.
        QCOMPARE(fb::genId(tr, QStringLiteral("GEN_TB_GEAJUNGD_IDNO"), 0), 10);
    }

    // The failing line is named, the engine's codes kept, the uncommitted rows before it undone
    // while the committed DDL stays.
    void failureNamesTheLine()
    {
        FbTestDb db;
        const QString script = QStringLiteral("CREATE TABLE A (X INTEGER NOT NULL PRIMARY KEY);\n"
                                              "INSERT INTO A VALUES (1);\n"
                                              "\n"
                                              "INSERT INTO A VALUES (1);\n"
                                              "INSERT INTO A VALUES (2);\n");
        try {
            // runScript throws at the first statement that fails.
            db.runScript(script);
            QFAIL("the duplicate went through");
        } catch (const fb::Error& e) {
            QVERIFY2(e.message().startsWith(QLatin1String("line 4: ")), qPrintable(e.message()));
            // The engine's SQL code for the duplicate key is kept on the error.
            QCOMPARE(e.sqlCode(), -803);
        }
        fb::Transaction tr(db.attachment());
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM A"));
        QVERIFY(q.fetchOne());
        // A count of 0 shows that the first INSERT was undone, while the committed table still
        // exists.
        QCOMPARE(q.field(0).toInt(), 0);
    }

    void createDatabaseIsRefused()
    {
        FbTestDb db;
        QVERIFY_THROWS_EXCEPTION(fb::Error, db.runScript(QStringLiteral("CREATE DATABASE '/tmp/x.fdb';")));
    }
};

QTEST_GUILESS_MAIN(TstFbScript)
#include "tst_fbscript.moc"
