// The data-version upgrade: from every older version to the newest, the order and failure of the
// steps, their data fills with progress, and what the data module shows.
#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/Upgrade.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Work.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Built from the compile-time source path, so the schema scripts are read from the source tree
// where they are kept.
const QString kDbFolder = QStringLiteral(VAREN_SOURCE_DIR "/src/db");

// qFatal aborts the whole test run, so a missing script cannot pass as an empty schema.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

// What a schema is made of, one line per column, index and generator, without the engine's own names.
QStringList metadata(fb::Attachment& db)
{
    // All three queries run in one read-only transaction. Each query's lines are sorted, and
    // columns come first, then indexes, then generators, so two schemas built by different paths
    // give equal lists exactly when their user metadata match.
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
        QStringList lines;
        // Column-level settings from RF win over domain-level ones from F through COALESCE. Names
        // starting with RDB$ are engine-generated and become '-', so an auto-named domain made by
        // CREATE TABLE and one made by ALTER TABLE compare equal.
        fb::Query cols(tr, QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' pos=' || RF.RDB$FIELD_POSITION "
            "|| ' type=' || F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) "
            "|| ' len=' || COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) "
            "|| ' prec=' || COALESCE(F.RDB$FIELD_PRECISION, 0) || ' scale=' || F.RDB$FIELD_SCALE "
            "|| ' cs=' || COALESCE(F.RDB$CHARACTER_SET_ID, -1) "
            "|| ' coll=' || COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, -1) "
            "|| ' notnull=' || COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
            "|| ' domain=' || IIF(RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '-', TRIM(RF.RDB$FIELD_SOURCE)) "
            "|| ' default=' || COALESCE(CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)), '-') "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        cols.execute();
        while (cols.fetch())
            lines << cols.field(0).toString();
        // LIST joins the index's segment field names with commas, one line per index. Engine-named
        // indexes such as primary keys show as '-' for the same reason as domains.
        fb::Query idx(tr, QStringLiteral(
            "SELECT TRIM(I.RDB$RELATION_NAME) || ' ' || IIF(I.RDB$INDEX_NAME STARTING WITH 'RDB$', '-', TRIM(I.RDB$INDEX_NAME)) "
            "|| ' unique=' || COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' desc=' || COALESCE(I.RDB$INDEX_TYPE, 0) "
            "|| ' on=' || LIST(TRIM(S.RDB$FIELD_NAME), ',') "
            "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
            "GROUP BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE ORDER BY 1"));
        idx.execute();
        while (idx.fetch())
            lines << idx.field(0).toString();
        fb::Query gens(tr, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        gens.execute();
        while (gens.fetch())
            lines << QStringLiteral("generator ") + gens.field(0).toString();
        return lines;
    });
}

// Returns -1 when the query yields no row, so a missing value cannot be mistaken for a count of 0.
qint64 scalar(fb::Attachment& db, const QString& sql)
{
    return fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
        fb::Query q(tr, sql);
        return q.fetchOne() ? q.field(0).toInt64() : qint64(-1);
    });
}

// A step after the newest version: a side table with a row per customer, filled in short runs. It
// makes only what is missing, so a failed try can run again.
UpgradeStep sideTableStep(int* failFillAfter = nullptr)
{
    // from is the newest version, so this step runs only after every real step and moves the
    // version one past the newest.
    UpgradeStep s;
    s.from = LatestDataVersion();
    s.fillText = QStringLiteral("고객 정보를 정리하고 있습니다.");
    s.schema = [](fb::Transaction& tr) {
        // The table is created only when RDB$RELATIONS lacks it, so running the schema part again
        // after a failed fill does not fail on CREATE TABLE.
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_SIDE'"));
        if (q.fetchOne() && q.field(0).toInt() == 0)
            fb::executeImmediate(tr, QStringLiteral("CREATE TABLE TB_SIDE (CUSTOMERIDNO INTEGER NOT NULL PRIMARY KEY, N INTEGER)"));
    };
    // total and done are counted at the start of each try, so a rerun resumes from the rows
    // already committed. With 35 customers and a limit of 20, the first try reports 10 and 20,
    // then throws. The rerun counts 20 done, then reports 30 and 35.
    s.fill = [failFillAfter](fb::Attachment& db, const UpgradeProgress& progress) {
        const qint64 total = scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER"));
        qint64 done = scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_SIDE"));
        while (done < total) {
            // Each batch commits in its own transaction and inserts at most 10 missing customers
            // in id order, so rows written before a failure stay.
            fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
                fb::Query q(tr, QStringLiteral("INSERT INTO TB_SIDE (CUSTOMERIDNO, N) SELECT FIRST 10 C.CUSTOMERIDNO, 1 "
                                               "FROM TB_CUSTOMER C WHERE NOT EXISTS "
                                               "(SELECT 1 FROM TB_SIDE S WHERE S.CUSTOMERIDNO = C.CUSTOMERIDNO) "
                                               "ORDER BY C.CUSTOMERIDNO"));
                q.execute();
                done += q.rowsAffected();
            });
            // Progress is reported after each commit and before the failure check, so the batch
            // that reaches the limit is still reported.
            if (progress)
                progress(done, total);
            if (failFillAfter && done >= *failFillAfter)
                throw std::runtime_error("disk full");
        }
    };
    return s;
}

// One transaction with one prepared insert, reused for ids 1 to n.
void addCustomers(fb::Attachment& db, int n)
{
    fb::inTransaction(db, fb::WorkOptions::concurrency(), [&](fb::Transaction& tr) {
        fb::Query q(tr, QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (:ID, :NAME)"));
        for (int i = 1; i <= n; ++i) {
            q.param(QStringLiteral("ID")).setInt(i);
            q.param(QStringLiteral("NAME")).setString(QStringLiteral("고객%1").arg(i));
            q.execute();
        }
    });
}

} // namespace

// Covers the data-version upgrade against real engine databases built by FbTestDb.
class TstUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The engine is prepared once for all tests.
    void initTestCase() { FbTestDb::prepareEngine(); }
    // dataModuleShowsTheFailedVersion checks Application::Terminated, so the flag is cleared
    // before every test.
    void init() { Application::ResetTermination(); }

    void newDatabaseIsTheNewestVersion()
    {
        // A database made from SchemaScript already stores the newest version in GEN_DATA_VERSION,
        // so the real steps find nothing to do and the outcome reports that same version.
        FbTestDb db(SchemaScript());
        QCOMPARE(scalar(db.attachment(), QStringLiteral("SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE")),
                 LatestDataVersion());
        const UpgradeOutcome out = UpgradeDatabase(db.attachment(), DataUpgradeSteps());
        QVERIFY(out.ok());
        QCOMPARE(out.version, LatestDataVersion());
    }

    // Every older creation script (schema_vN.sql) upgrades to exactly the schema of a new database,
    // keeping the rows it had.
    void fromEveryOlderVersion_data()
    {
        QTest::addColumn<QString>("script");
        // Scripts are found by pattern and sorted by name, and each becomes one row named after
        // its file.
        const QStringList old = QDir(kDbFolder).entryList({QStringLiteral("schema_v*.sql")}, QDir::Files, QDir::Name);
        QVERIFY(!old.isEmpty());
        for (const QString& name : old)
            QTest::newRow(qPrintable(name)) << name;
        // One script per older version means versions 0 up to the newest minus one are each
        // covered.
        QCOMPARE(old.size(), int(LatestDataVersion()));   // one script per older version
    }
    void fromEveryOlderVersion()
    {
        QFETCH(QString, script);
        // A fresh database is the reference that the upgraded one must match column for column.
        FbTestDb fresh(SchemaScript());
        FbTestDb old(readFile(kDbFolder + QLatin1Char('/') + script));
        // A row inserted under the old schema must still be there after the upgrade, with DORMANCY
        // equal to 0.
        Exec(old.attachment(), QStringLiteral("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (1, '김옛날')"));
        const UpgradeOutcome out = UpgradeDatabase(old.attachment(), DataUpgradeSteps());
        QVERIFY2(out.ok(), qPrintable(out.error));
        QCOMPARE(out.version, LatestDataVersion());
        QCOMPARE(scalar(old.attachment(), QStringLiteral("SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE")),
                 LatestDataVersion());
        QCOMPARE(metadata(old.attachment()), metadata(fresh.attachment()));
        QCOMPARE(scalar(old.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER WHERE DORMANCY = 0")), 1);
    }

    // A step with a fill: its progress is reported to the end, the version moves only after it, and a
    // fill that fails leaves the version for the next start, which finishes the work.
    void fillReportsProgressAndRunsAgainAfterFailure()
    {
        FbTestDb db(SchemaScript());
        addCustomers(db.attachment(), 35);
        std::vector<UpgradeStep> steps = DataUpgradeSteps();
        int failAfter = 20;
        // The side step follows the real ones, and failAfter is read through the pointer, so
        // changing it later changes the next run.
        steps.push_back(sideTableStep(&failAfter));
        QStringList texts;
        QList<QPair<qint64, qint64>> reported;
        // UpgradeDatabase calls the factory with a step's fillText and reports that fill's
        // progress through the returned callback. texts therefore gains one entry per run that
        // reaches the fill.
        const auto factory = [&](const QString& text) {
            texts << text;
            return [&](qint64 done, qint64 total) { reported.append({done, total}); };
        };

        UpgradeOutcome out = UpgradeDatabase(db.attachment(), steps, factory);
        // failedAt is the from version of the failing step. The version and the generator stay at
        // the newest, so the next start retries that step.
        QCOMPARE(out.failedAt, std::optional<qint64>(LatestDataVersion()));
        QCOMPARE(out.error, QStringLiteral("disk full"));
        QCOMPARE(out.version, LatestDataVersion());
        QCOMPARE(scalar(db.attachment(), QStringLiteral("SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE")),
                 LatestDataVersion());
        // The failure text names the version the failed step started from.
        QCOMPARE(UpgradeFailureText(*out.failedAt),
                 QStringLiteral("데이터 호완성 자동 업데이트 오류.\r데이터 베이스 버전 [%1].").arg(LatestDataVersion()));

        // The limit is now above the 35 customers, so the second run completes the fill.
        failAfter = 1000;
        reported.clear();
        out = UpgradeDatabase(db.attachment(), steps, factory);
        QVERIFY2(out.ok(), qPrintable(out.error));
        QCOMPARE(out.version, LatestDataVersion() + 1);
        QCOMPARE(texts, QStringList(2, QStringLiteral("고객 정보를 정리하고 있습니다.")));
        QCOMPARE(reported.last(), (QPair<qint64, qint64>(35, 35)));
        QCOMPARE(reported.first(), (QPair<qint64, qint64>(30, 35)));   // the first try's rows stay
        QCOMPARE(scalar(db.attachment(), QStringLiteral("SELECT COUNT(*) FROM TB_SIDE")), 35);
        // Nothing is left to do.
        reported.clear();
        // The version is now one past the side step's from, so no step applies and the fill
        // reports nothing.
        QVERIFY(UpgradeDatabase(db.attachment(), steps, factory).ok());
        QVERIFY(reported.isEmpty());
    }

    // Steps run in order from the version found, each once.
    void stepsRunInOrderFromTheVersionFound()
    {
        FbTestDb db(SchemaScript());
        Exec(db.attachment(), QStringLiteral("CREATE TABLE TB_LOG (N INTEGER)"));
        std::vector<UpgradeStep> steps;
        // Steps start at 0, at the newest version and at one past it. The database is at the
        // newest version, so step 0 is skipped and the other two run in turn, each moving the
        // version by one.
        for (qint64 from : {qint64(0), LatestDataVersion(), LatestDataVersion() + 1}) {
            UpgradeStep s;
            s.from = from;
            s.schema = [from](fb::Transaction& tr) {
                fb::executeImmediate(tr, QStringLiteral("INSERT INTO TB_LOG (N) VALUES (%1)").arg(from));
            };
            steps.push_back(s);
        }
        const UpgradeOutcome out = UpgradeDatabase(db.attachment(), steps);
        QVERIFY(out.ok());
        QCOMPARE(out.version, LatestDataVersion() + 2);
        const QString log = fb::inTransaction(db.attachment(), fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
            // The subquery orders the rows so that LIST gives the steps in the order they ran.
            fb::Query q(tr, QStringLiteral("SELECT LIST(N, ',') FROM (SELECT N FROM TB_LOG ORDER BY N)"));
            return q.fetchOne() ? q.field(0).toString() : QString();
        });
        QCOMPARE(log, QStringLiteral("%1,%2").arg(LatestDataVersion()).arg(LatestDataVersion() + 1));
    }

    // The data module at start: a step that fails says which version, the program goes on with the
    // old schema, and the next start tries again.
    void dataModuleShowsTheFailedVersion()
    {
        TestEnv env;
        env.writeDeployConf();
        // TYPE=1 in the APP section leads the data module to the local database path created
        // below.
        env.writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n");
        const QString path = AppPaths::localDatabaseFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            fb::Attachment db;
            fb::ConnectParams p;
            p.database = path;
            p.user = QStringLiteral("SYSDBA");
            db.create(p, 8192);
            fb::runScript(db, readFile(kDbFolder + QStringLiteral("/schema_v0.sql")));
            // A column of the step's is there already: its ALTER fails.
            Exec(db, QStringLiteral("ALTER TABLE TB_CUSTOMER ADD LOGIN VARCHAR(20)"));
            // The database is detached before TDm opens the same file.
            db.detach();
        }
        {
            TDm dm;
            // Connects and runs the upgrade. The failure shows one Information message, the
            // program is not terminated, and the version stays 0 for the next start.
            dm.DataModuleCreate();
            QVERIFY(dm.Connected());
            QVERIFY(!Application::Terminated());
            // The version, then the database's own message.
            QCOMPARE(env.dialogs().texts().size(), 1);
            const QString text = env.dialogs().texts().front();
            // The version text comes first, and after CRLF comes the engine's message, which names
            // the LOGIN column.
            QVERIFY2(text.startsWith(QStringLiteral("데이터 호완성 자동 업데이트 오류.\r데이터 베이스 버전 [0].\r\n")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("LOGIN")), qPrintable(text));
            QCOMPARE(env.dialogs().last()->icon, MsgIcon::Information);
            QCOMPARE(ReadDataVersion(dm.Database), std::optional<qint64>(0));
        }
    }
};

QTEST_GUILESS_MAIN(TstUpgrade)
#include "tst_upgrade.moc"
