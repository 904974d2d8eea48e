/*
 * Checks fb::Services backup and restore on a fresh FbTestDb that fill loads with two customer
 * rows. Each test attaches to the service manager as SYSDBA with an empty password and runs
 * backups and restores. An optional callback receives each progress line. The restored file is
 * then attached and its data read back. Failures throw fb::Error and leave the handle attached and
 * ready for the next service, and restoring onto an existing file needs RestoreOptions::replace.
 */
#include "db/fb/Fb.h"
#include "support/FbTestDb.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Backup and restore through the services manager of the embedded engine.
class TstFbServices : public QObject {
    Q_OBJECT

private:
    // The service manager name passed to every attach, defined after the class.
    static const QString kService;

    // The amounts check exactness: 12345.6789 uses all four NUMERIC(18,4) decimals, and -0.0001 is
    // the smallest negative step.
    static void fill(FbTestDb& db)
    {
        db.runScript(QStringLiteral(
            "CREATE TABLE TB_CUSTOMER (CUSTOMERIDNO INTEGER NOT NULL PRIMARY KEY, CUSTNAME VARCHAR(40), "
            "  MISUPAY NUMERIC(18,4));\n"
            "INSERT INTO TB_CUSTOMER VALUES (1, '홍길동', 12345.6789);\n"
            "INSERT INTO TB_CUSTOMER VALUES (2, '김영희', -0.0001);\n"));
    }

private slots:
    void backupAndRestore()
    {
        FbTestDb db;
        fill(db);
        const QString backupFile = db.filePath(QStringLiteral("varenstd_261216_153045.fbk"));
        const QString restored = db.filePath(QStringLiteral("restored.fdb"));

        fb::Services svc;
        svc.attach(kService, QStringLiteral("SYSDBA"), QString());
        QStringList backupLines;
        // The database stays attached meanwhile, as the program's own connection would be.
        svc.backup(db.path(), backupFile, [&](const QString& line) { backupLines.append(line); });
        QVERIFY(QFileInfo(backupFile).size() > 0);
        QVERIFY(!backupLines.isEmpty());
        // The progress output names the tables as they are written, so at least one line mentions
        // TB_CUSTOMER; on failure all lines are shown.
        QVERIFY2(backupLines.filter(QStringLiteral("TB_CUSTOMER")).size() >= 1, qPrintable(backupLines.join(u'\n')));

        QStringList restoreLines;
        svc.restore(backupFile, restored, [&](const QString& line) { restoreLines.append(line); });
        QVERIFY(restoreLines.filter(QStringLiteral("TB_CUSTOMER")).size() >= 1);
        svc.detach();

        fb::Attachment att;
        fb::ConnectParams p = db.params();
        // The same connection parameters as the source are used, with only the file changed.
        p.database = restored;
        att.attach(p);
        fb::Transaction tr(att);
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT CUSTNAME, MISUPAY FROM TB_CUSTOMER ORDER BY CUSTOMERIDNO"));
        q.execute();
        QVERIFY(q.fetch());
        QCOMPARE(q.field(0).toString(), QStringLiteral("홍길동"));
        // toMoney keeps the exact scaled value, so the text shows all four decimals without
        // rounding.
        QCOMPARE(q.field(1).toMoney().toString(), QStringLiteral("12345.6789"));
        QVERIFY(q.fetch());
        QCOMPARE(q.field(1).toMoney().toString(), QStringLiteral("-0.0001"));
        QVERIFY(!q.fetch());
    }

    void koreanFileNames()
    {
        FbTestDb db;
        fill(db);
        // The folder name holds a space and Korean characters, so the test checks that such paths
        // reach the service and come back unchanged.
        QVERIFY(QDir(db.folder()).mkpath(QStringLiteral("고객 데이터")));
        const QString backupFile = db.filePath(QStringLiteral("고객 데이터/백업 261216.fbk"));
        const QString restored = db.filePath(QStringLiteral("고객 데이터/복원.fdb"));
        fb::Services svc;
        svc.attach(kService, QStringLiteral("SYSDBA"), QString());
        svc.backup(db.path(), backupFile);
        svc.restore(backupFile, restored);
        QVERIFY(QFileInfo::exists(backupFile));

        fb::Attachment att;
        fb::ConnectParams p = db.params();
        p.database = restored;
        att.attach(p);
        // The engine reports the restored path exactly as it was given.
        QCOMPARE(att.databaseName(), restored);
        fb::Transaction tr(att);
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM TB_CUSTOMER"));
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 2);
    }

    void quietBackupWaitsForTheEnd()
    {
        FbTestDb db;
        fill(db);
        const QString backupFile = db.filePath(QStringLiteral("quiet.fbk"));
        fb::Services svc;
        svc.attach(kService, QStringLiteral("SYSDBA"), QString());
        // With no callback there is no progress output, yet the backup must still return only once
        // the file is complete.
        svc.backup(db.path(), backupFile);
        // Restoring right away needs a complete file.
        svc.restore(backupFile, db.filePath(QStringLiteral("quiet.fdb")));
        QVERIFY(QFileInfo(db.filePath(QStringLiteral("quiet.fdb"))).size() > 0);
    }

    // A failing service is an error, never a finished backup.
    void failuresAreErrors()
    {
        FbTestDb db;
        fill(db);
        fb::Services svc;
        svc.attach(kService, QStringLiteral("SYSDBA"), QString());
        QStringList lines;
        auto collect = [&](const QString& line) { lines.append(line); };

        // A missing source database and a target folder that does not exist each make the backup
        // throw.
        QVERIFY_THROWS_EXCEPTION(fb::Error, svc.backup(db.filePath(QStringLiteral("missing.fdb")),
                                                       db.filePath(QStringLiteral("x.fbk")), collect));
        QVERIFY_THROWS_EXCEPTION(fb::Error, svc.backup(db.path(), db.filePath(QStringLiteral("no/such/dir/x.fbk")), collect));

        const QString backupFile = db.filePath(QStringLiteral("ok.fbk"));
        svc.backup(db.path(), backupFile);
        // Restoring onto an existing database needs the replace option.
        QVERIFY_THROWS_EXCEPTION(fb::Error, svc.restore(backupFile, db.path(), collect));
        const QString target = db.filePath(QStringLiteral("again.fdb"));
        // The first restore creates the new file, and the second restore over that same file
        // succeeds only with replace set.
        svc.restore(backupFile, target);
        fb::RestoreOptions replace;
        replace.replace = true;
        svc.restore(backupFile, target, collect, replace);
        // A backup file that does not exist makes the restore throw.
        QVERIFY_THROWS_EXCEPTION(fb::Error, svc.restore(db.filePath(QStringLiteral("none.fbk")),
                                                        db.filePath(QStringLiteral("none.fdb")), collect));
        // After all of these failures the handle is still attached.
        QVERIFY(svc.isAttached());
    }

    // A failed service must have ended before the call returns: the next one on the handle would be
    // refused as busy. The race is narrow, so it is run a number of times.
    void nextServiceStartsAfterAFailure()
    {
        FbTestDb db;
        fill(db);
        fb::Services svc;
        svc.attach(kService, QStringLiteral("SYSDBA"), QString());
        const QString backupFile = db.filePath(QStringLiteral("next.fbk"));
        // There are 25 rounds, and in each a success follows a failure on the same handle twice.
        for (int i = 0; i < 25; ++i) {
            QVERIFY_THROWS_EXCEPTION(fb::Error, svc.backup(db.path(), db.filePath(QStringLiteral("no/dir/x.fbk"))));
            svc.backup(db.path(), backupFile);
            // Restoring over the live database without replace fails, and the replace restore that
            // follows must not be refused as busy.
            QVERIFY_THROWS_EXCEPTION(fb::Error, svc.restore(backupFile, db.path()));
            fb::RestoreOptions replace;
            replace.replace = true;
            // {} passes no callback.
            svc.restore(backupFile, db.filePath(QStringLiteral("next.fdb")), {}, replace);
        }
    }
};

// service_mgr is the name of the Firebird services manager.
const QString TstFbServices::kService = QStringLiteral("service_mgr");

QTEST_GUILESS_MAIN(TstFbServices)
#include "tst_fbservices.moc"
