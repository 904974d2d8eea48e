/*
 * Runs the built admin program as a child process and checks its exit status, stdout and stderr: 0
 * for success, 1 for a request that fails, 2 for wrong usage. adm starts it through QProcess with
 * VAREN_HOME set to the object's home folder, and can change the environment and limit file size.
 * admRaw starts it with posix_spawn so that arguments can be raw bytes. The tests open the
 * databases it makes through the fb classes and drop the server database they create.
 */
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "support/FbTestDb.h"

#include "db/Schema.h"
#include "db/Upgrade.h"
#include "support/FbServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

// varenadm create-db and version, run as the installer and support staff run them.
class TstAdmDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createThenVersion();
    void versionOfAnOldAndOfAForeignDatabase();
    void refusals_data();
    void refusals();
    void failedCreateLeavesNoFile_data();
    void failedCreateLeavesNoFile();
    void pathThatIsNotUtf8();
    void versionOnTheServer_data();
    void versionOnTheServer();

private:
    // status is -1 when the program did not finish, could not start, or did not exit normally.
    struct Run {
        int status;
        QString out, err;
    };
    // `extra` is added to the environment and `unset` taken out of it; `limitBytes` > 0: the program
    // may write no file larger than that (a disk that is full for it).
    Run adm(const QStringList& args, const QProcessEnvironment& extra = {}, qint64 limitBytes = 0,
            const QStringList& unset = {})
    {
        QProcess p;
        // Starts from the test's own environment. `unset` is applied before `extra`, so a name
        // found in both keeps extra's value.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every test of this object shares the same home folder.
        env.insert("VAREN_HOME", home_.path());
        for (const QString& k : unset)
            env.remove(k);
        for (const QString& k : extra.keys())
            env.insert(k, extra.value(k));
        p.setProcessEnvironment(env);
        if (limitBytes > 0) {
            // The modifier runs in the child between fork and exec, so the limit binds only the
            // program, not the test process.
            p.setChildProcessModifier([limitBytes] {
                // A write past the limit then fails with EFBIG instead of ending the program.
                ::signal(SIGXFSZ, SIG_IGN);
                // Soft and hard limits are both set, so the program cannot raise its own limit.
                const rlimit lim{rlim_t(limitBytes), rlim_t(limitBytes)};
                ::setrlimit(RLIMIT_FSIZE, &lim);
            });
        }
        p.start(QStringLiteral(VAREN_BIN_DIR "/varenadm"), args);
        // Waits up to 60 seconds. On timeout the status is -1 and err holds QProcess's error
        // string.
        if (!p.waitForFinished(60000))
            return {-1, {}, p.errorString()};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // The program with arguments as raw bytes (QProcess can pass only text).
    Run admRaw(const QList<QByteArray>& args)
    {
        // Output goes to temporary files, not pipes, so a child that writes a lot cannot block
        // while the test waits for it.
        QTemporaryFile outFile, errFile;
        if (!outFile.open() || !errFile.open())
            return {-1, {}, QStringLiteral("no temporary files")};
        const QByteArray program = QFile::encodeName(QStringLiteral(VAREN_BIN_DIR "/varenadm"));
        std::vector<QByteArray> argBytes{program};
        // argv[0] is the program path; the test's byte strings follow unchanged.
        argBytes.insert(argBytes.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers are taken only after argBytes is complete, so no later insert can move the
        // buffers they point into.
        for (QByteArray& a : argBytes)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VAREN_HOME", home_.path());
        std::vector<QByteArray> envBytes;
        for (const QString& k : environment.keys())
            envBytes.push_back((k + u'=' + environment.value(k)).toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& e : envBytes)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdin is /dev/null, so the program never waits for input.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outFile.handle(), 1);
        posix_spawn_file_actions_adddup2(&actions, errFile.handle(), 2);
        pid_t pid = 0;
        // posix_spawn takes a full path with no PATH search and returns its error code instead of
        // setting errno.
        const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return {-1, {}, QStringLiteral("cannot start varenadm")};
        int wstatus = 0;
        // Waits again when a signal interrupts the wait, so the child's status is not lost.
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        // The child's writes moved the file offset it shares with these files, so both are rewound
        // before reading.
        outFile.seek(0);
        errFile.seek(0);
        return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, QString::fromUtf8(outFile.readAll()),
                QString::fromUtf8(errFile.readAll())};
    }
    QTemporaryDir home_;
};

// create-db must make the missing data subfolder, print the path and a newline, and produce a file
// that version reports at LatestDataVersion().
void TstAdmDb::createThenVersion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data/data_varenstd.fdb");
    Run r = adm({"create-db", path});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, path + '\n');
    r = adm({"version", path});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString::number(LatestDataVersion()) + QLatin1Char('\n'));

    // What it made is the shop schema: tables, the flag domain and the unique sales code.
    FbTestDb::prepareEngine();
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = path;
    p.user = "SYSDBA";
    db.attach(p);
    fb::Transaction tr(db);
    tr.start();
    // The expected 22 pins the number of TB_ tables in the schema; a change to the schema's tables
    // means changing this number.
    fb::Query q(tr, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TB_'");
    QVERIFY(q.fetchOne());
    QCOMPARE(q.field(0).toInt(), 22);
    fb::executeImmediate(tr, "INSERT INTO TB_SALES (SALESIDNO, SALECODE) VALUES (1, '20261216000001')");
    // The second row repeats the first sale code, so the unique constraint must reject it.
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::executeImmediate(tr, "INSERT INTO TB_SALES (SALESIDNO, SALECODE) VALUES (2, '20261216000001')"));
    // 2 has to fall outside the flag domain of CUSTGROUPYN.
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::executeImmediate(tr, "INSERT INTO TB_CUSTOMERGROUP (CUSTGROUPIDNO, CUSTGROUPYN) VALUES (1, 2)"));
    // Rolled back: the inserts only test the constraints.
    tr.rollback();
}

void TstAdmDb::versionOfAnOldAndOfAForeignDatabase()
{
    FbTestDb old;
    // A database built from the version-0 schema script must report 0.
    QFile v0(QStringLiteral(VAREN_SOURCE_DIR "/src/db/schema_v0.sql"));
    QVERIFY(v0.open(QIODevice::ReadOnly));
    old.runScript(QString::fromUtf8(v0.readAll()));
    // The test's own attachment is closed before the program opens the same file.
    old.attachment().detach();
    Run r = adm({"version", old.path()});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("0\n"));

    // An empty database without the schema: version fails with status 1 and names GEN_DATA_VERSION
    // in its message.
    FbTestDb foreign;
    foreign.attachment().detach();
    r = adm({"version", foreign.path()});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("GEN_DATA_VERSION"));
}

// EXISTING and MISSING are placeholders that refusals replaces with real paths. Status 2 marks
// wrong usage, 1 a request that cannot be carried out.
void TstAdmDb::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("create-db over an existing file") << QStringList{"create-db", "EXISTING"} << 1;
    QTest::newRow("version of no file") << QStringList{"version", "MISSING"} << 1;
    QTest::newRow("create-db without a path") << QStringList{"create-db"} << 2;
    QTest::newRow("version with two paths") << QStringList{"version", "a", "b"} << 2;
    QTest::newRow("create-db with an empty path") << QStringList{"create-db", ""} << 2;
    QTest::newRow("version with an empty name") << QStringList{"version", ""} << 2;
    // create-db treats a server address as wrong usage (2), while version accepts one in
    // versionOnTheServer.
    QTest::newRow("create-db on a server address") << QStringList{"create-db", "127.0.0.1/3050:varenstd"} << 2;
}

void TstAdmDb::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // Each row gets a fresh folder holding a file that is not a database.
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
    // Our own message, never a library's warning.
    QVERIFY2(r.err.startsWith(QLatin1String("varenadm")), qPrintable(r.err));
    // Usage errors must show the usage line with the row's subcommand after the program name.
    if (status == 2)
        QVERIFY2(r.err.contains(QLatin1String("Usage: varenadm ") + args.first()), qPrintable(r.err));
    // Holds for the existing-file, empty-path and server-address rows: in each the file stays
    // exactly as written.
    if (args.first() == "create-db" && args.size() == 2) {
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("not a database"));
    }
}

// Two ways of filling the disk: a 256 KiB tmpfs mounted over the data folder, or a file-size limit
// on the program.
void TstAdmDb::failedCreateLeavesNoFile_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("a disk too small (tmpfs)") << true;
    QTest::newRow("a file size limit") << false;
}

// The engine fails half-way through making the file (the disk is full): nothing stays behind that a
// later create-db would take for an existing database, so that the shop is made once there is room.
void TstAdmDb::failedCreateLeavesNoFile()
{
    QFETCH(bool, tmpfs);
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/data_varenstd.fdb";
    QProcessEnvironment extra;
    qint64 limit = 0;
    // Unmounts on any way out of the test, a failed QCOMPARE included. An empty folder means
    // nothing is mounted.
    struct Unmount {
        QString folder;
        ~Unmount()
        {
            if (!folder.isEmpty())
                QProcess::execute("umount", {folder});
        }
    } unmount;
    if (tmpfs) {
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", folder});
        // Mounting needs rights the test may not have; without them the row is skipped rather than
        // failed.
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("mounting a tmpfs is not permitted here");
        // Set only after the mount succeeded, so the guard never unmounts what it did not mount.
        unmount.folder = folder;
    } else {
        // Under the engine's lock files (about 1 MB each, in a folder of its own), above nothing else.
        QTemporaryDir locks;
        extra.insert("FIREBIRD_LOCK", locks.path());
        // Kept after this block ends so the second create-db uses the same lock folder; it is
        // removed by hand at the end.
        locks.setAutoRemove(false);
        // 1200 × 1024 = 1,228,800 bytes, the cap on any one file the program writes.
        limit = 1200 * 1024;
    }

    Run r = adm({"create-db", path}, extra, limit);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains("varenadm: "), qPrintable(r.err));
    // Hidden and system entries count too, so no partial file of any kind may remain. The message
    // lists whatever is left.
    QVERIFY2(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             qPrintable(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ')));

    // With room the same command makes the shop.
    if (tmpfs) {
        // Unmounted here and checked, then the folder is cleared so the guard does not unmount a
        // second time.
        QCOMPARE(QProcess::execute("umount", {folder}), 0);
        unmount.folder.clear();
    }
    // No size limit now; extra still points at the same lock folder.
    r = adm({"create-db", path}, extra);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, path + '\n');
    r = adm({"version", path}, extra);
    QCOMPARE(r.out, QString::number(LatestDataVersion()) + QLatin1Char('\n'));
    // extra is non-empty only in the file-limit row, whose lock folder was kept.
    if (!extra.isEmpty())
        QDir(extra.value("FIREBIRD_LOCK")).removeRecursively();
}

// A name with bytes that are not UTF-8 would turn into another file name: refused, nothing made.
void TstAdmDb::pathThatIsNotUtf8()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + "/\xB0\xA1\xB0\xA1.fdb";   // "가가" in code page 949
    // admRaw is needed because QProcess takes arguments only as text.
    const Run r = admRaw({"create-db", path});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    // The message must show the bytes that are not UTF-8 as \x escapes.
    QVERIFY2(r.err.contains("\\xB0\\xA1\\xB0\\xA1.fdb"), qPrintable(r.err));
    // Hidden and system entries included: the refusal leaves the folder empty.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));

    // The same through the byte path with a UTF-8 name works.
    const QByteArray good = QFile::encodeName(dir.path()) + "/" + QStringLiteral("가가.fdb").toUtf8();
    // Uses the same spawn route, so a pass shows that the refusal came from the bytes and not from
    // admRaw.
    const Run ok = admRaw({"create-db", good});
    QCOMPARE(ok.status, 0);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("가가.fdb"))));
}

void TstAdmDb::versionOnTheServer_data()
{
    QTest::addColumn<QString>("credentials");   // environment, deploy.conf, wrong
    QTest::newRow("user and password from the environment") << "environment";
    QTest::newRow("password from deploy.conf") << "deploy.conf";
    QTest::newRow("wrong password") << "wrong";
}

// DATABASE as a server address HOST/PORT:ALIAS (here a path, as the server of the tests has no alias
// of its own for it).
void TstAdmDb::versionOnTheServer()
{
    QFETCH(QString, credentials);
    FbServer server;
    VAREN_REQUIRE_FBSERVER(server);
    // A fresh shop database on the test server for this row; it is dropped at the end.
    const QString path = server.newShopDatabase(QStringLiteral("admversion"));
    QProcessEnvironment extra;
    QFile deploy(home_.filePath("deploy.conf"));
    // The process id makes the wrong password unique, so finding it in err can only mean the
    // program echoed it.
    const QString wrong = QStringLiteral("not-the-password-%1").arg(QCoreApplication::applicationPid());
    if (credentials == u"environment") {
        extra.insert("ISC_USER", server.user());
        extra.insert("ISC_PASSWORD", server.password());
    } else {
        // This deploy.conf in home_ gives only DEFAULT_DB_PASSWORD and no user.
        QVERIFY(deploy.open(QIODevice::WriteOnly));
        deploy.write("[DEPLOY]\r\nDEFAULT_DB_PASSWORD=" +
                     (credentials == u"wrong" ? wrong : server.password()).toUtf8() + "\r\n");
        deploy.close();
    }
    // Nothing of the test's own environment speaks for the user.
    const Run r = adm({"version", server.address(path)}, extra, 0, {"ISC_USER", "ISC_PASSWORD"});
    // Removed right after the run, so later rows and tests of this object find no deploy.conf in
    // home_.
    deploy.remove();
    if (credentials == u"wrong") {
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QVERIFY(!r.err.isEmpty());
        // Neither the wrong password nor the real one may show up in the error text.
        QVERIFY(!r.err.contains(wrong));
        QVERIFY(!r.err.contains(server.password()));
    } else {
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString::number(LatestDataVersion()) + QLatin1Char('\n'));
    }
    // Drops the row's database through a direct attachment with the server's parameters.
    fb::Attachment att;
    att.attach(server.params(path));
    att.drop();
}

QTEST_GUILESS_MAIN(TstAdmDb)
#include "tst_admdb.moc"
