#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "support/FbTestDb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// varenadm create-db and version, run as the installer and support staff run them.
class TstAdmDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createThenVersion();
    void versionOfAnOldAndOfAForeignDatabase();
    void refusals_data();
    void refusals();

private:
    struct Run {
        int status;
        QString out, err;
    };
    Run adm(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VAREN_HOME", home_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VAREN_BIN_DIR "/varenadm"), args);
        if (!p.waitForFinished(60000))
            return {-1, {}, p.errorString()};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QTemporaryDir home_;
};

void TstAdmDb::createThenVersion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data/data_varenstd.fdb");
    Run r = adm({"create-db", path});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, path + '\n');
    r = adm({"version", path});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("1\n"));

    // What it made is the shop schema: tables, the flag domain and the unique sales code.
    FbTestDb::prepareEngine();
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = path;
    p.user = "SYSDBA";
    db.attach(p);
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TB_'");
    QVERIFY(q.fetchOne());
    QCOMPARE(q.field(0).toInt(), 20);
    fb::executeImmediate(tr, "INSERT INTO TB_SALES (SALESIDNO, SALECODE) VALUES (1, '20261216000001')");
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::executeImmediate(tr, "INSERT INTO TB_SALES (SALESIDNO, SALECODE) VALUES (2, '20261216000001')"));
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::executeImmediate(tr, "INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPYN) VALUES (1, 2)"));
    tr.rollback();
}

void TstAdmDb::versionOfAnOldAndOfAForeignDatabase()
{
    FbTestDb old;
    QFile v0(QStringLiteral(VAREN_SOURCE_DIR "/src/db/schema_v0.sql"));
    QVERIFY(v0.open(QIODevice::ReadOnly));
    old.runScript(QString::fromUtf8(v0.readAll()));
    old.attachment().detach();
    Run r = adm({"version", old.path()});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("0\n"));

    FbTestDb foreign;
    foreign.attachment().detach();
    r = adm({"version", foreign.path()});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("GEN_DATA_VERSION"));
}

void TstAdmDb::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("create-db over an existing file") << QStringList{"create-db", "EXISTING"} << 1;
    QTest::newRow("version of no file") << QStringList{"version", "MISSING"} << 1;
    QTest::newRow("create-db without a path") << QStringList{"create-db"} << 2;
    QTest::newRow("version with two paths") << QStringList{"version", "a", "b"} << 2;
}

void TstAdmDb::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QTemporaryDir dir;
    QFile existing(dir.filePath("existing.fdb"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("not a database");
    existing.close();
    args.replaceInStrings("EXISTING", existing.fileName());
    args.replaceInStrings("MISSING", dir.filePath("missing.fdb"));
    const Run r = adm(args);
    QCOMPARE(r.status, status);
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(r.out, QString());
    if (args.first() == "create-db" && args.size() == 2) {
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("not a database"));
    }
}

QTEST_GUILESS_MAIN(TstAdmDb)
#include "tst_admdb.moc"
