/*
 * Starts a private Firebird server once in initTestCase, and all later tests share it in
 * declaration order. stopsByPid stops the server, so it has to stay the last test. The tests
 * create, attach to and drop databases through the server's connection params, both by path and by
 * the alias. They read back what the server reports about each connection and check that bad
 * logins and paths outside the data folder are refused. They also check that a second FbServer,
 * found through the environment, shares the running server without being able to stop it.
 */
#include "db/fb/Fb.h"
#include "support/FbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <ibase.h>

// The private database server of the tests and of shared mode on one machine: its own root
// folder, loopback only, SYSDBA with a generated password, the alias "varenstd", stopped by pid.
class TstFbServer : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and used by every test for host, port, password and paths.
    std::unique_ptr<FbServer> server_;

    // One row of the system context of the current connection.
    struct Seen {
        // Values read from the system context; each stays empty when the query returns no row.
        QString protocol, client, wireEncrypted, user, database;
    };
    // Reads the protocol, client address, wire-encryption flag, user and database file of this
    // connection in one query, then commits its own transaction.
    static Seen whoAmI(fb::Attachment& att)
    {
        fb::Transaction tr(att);
        tr.start();
        fb::Query q(tr, QStringLiteral(
                            "SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') AS PROTO, "
                            "RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS') AS CLIENT, "
                            "RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') AS CRYPT, "
                            "CURRENT_USER AS WHO, MON$DATABASE_NAME AS DB FROM MON$DATABASE"));
        Seen s;
        if (q.fetchOne()) {
            s.protocol = q.field(QStringLiteral("PROTO")).toString();
            s.client = q.field(QStringLiteral("CLIENT")).toString();
            s.wireEncrypted = q.field(QStringLiteral("CRYPT")).toString();
            s.user = q.field(QStringLiteral("WHO")).toString();
            s.database = q.field(QStringLiteral("DB")).toString();
        }
        tr.commit();
        return s;
    }

    // The login is refused with the engine's login error.
    static bool refusedLogin(const fb::ConnectParams& p, QString* message)
    {
        fb::Attachment att;
        try {
            att.attach(p);
        } catch (const fb::Error& e) {
            *message = e.message();
            return e.hasCode(isc_login);
        }
        *message = QStringLiteral("attached");
        return false;
    }

private slots:
    void initTestCase()
    {
        // Always a server of its own: this test stops it.
        server_ = std::make_unique<FbServer>(FbServer::Mode::Private);
        VAREN_REQUIRE_FBSERVER(*server_);
    }

    void runsInItsOwnRootOnLoopback()
    {
        QVERIFY(server_->startedHere());
        QVERIFY(server_->port() > 0);
        QVERIFY(server_->port() != 3050);
        QCOMPARE(server_->host(), QStringLiteral("127.0.0.1"));
        // The generated password: 128 random bits, readable by the owner only.
        QCOMPARE(server_->password().size(), 32);
        const QString pwFile = QDir(server_->rootFolder()).filePath(QStringLiteral("sysdba.password"));
        // Masking out the user and owner read/write bits leaves any group, other or execute bit,
        // and none may remain.
        QCOMPARE(QFile::permissions(pwFile) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFileDevice::Permissions());
        // The pid file names the running server program, started with this root folder.
        const qint64 pid = server_->pid();
        QVERIFY(pid > 0);
        // /proc/<pid>/exe links to the running program, so this shows that the pid names the
        // server binary.
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(),
                 QStringLiteral("/usr/sbin/firebird"));
        QFile env(QStringLiteral("/proc/%1/environ").arg(pid));
        QVERIFY(env.open(QIODevice::ReadOnly));
        // environ holds NUL-separated NAME=value entries, and the root folder is encoded the way
        // file names are before the match.
        QVERIFY(env.readAll().split('\0').contains("FIREBIRD=" + QFile::encodeName(server_->rootFolder())));
    }

    void createsAndAttachesByPath()
    {
        const QString path = server_->newDatabasePath(QStringLiteral("bypath"));
        {
            fb::Attachment att;
            att.create(server_->params(path), 8192);
            fb::Transaction tr(att);
            tr.start();
            // The table is committed before the INSERT starts a new transaction, so the INSERT
            // sees the committed table.
            fb::executeImmediate(tr, QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
            tr.commit();
            tr.start();
            fb::Query ins(tr, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (:ID, :NAME)"));
            ins.param(QStringLiteral("ID")).setInt(7);
            ins.param(QStringLiteral("NAME")).setString(QStringLiteral("고객"));
            ins.execute();
            tr.commit();
            // Detaching inside the block closes the creating connection before the file is
            // attached again below.
            att.detach();
        }
        QVERIFY(QFileInfo::exists(path));

        fb::Attachment att;
        att.attach(server_->params(path));
        const Seen s = whoAmI(att);
        QCOMPARE(s.protocol, QStringLiteral("TCPv4"));
        QVERIFY2(s.client.startsWith(QStringLiteral("127.0.0.1/")), qPrintable(s.client));
        QCOMPARE(s.wireEncrypted, QStringLiteral("TRUE"));
        QCOMPARE(s.user, QStringLiteral("SYSDBA"));
        QCOMPARE(s.database, path);

        fb::Transaction tr(att);
        tr.start();
        fb::Query q(tr, QStringLiteral("SELECT NAME FROM T WHERE ID = 7"));
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(QStringLiteral("NAME")).toString(), QStringLiteral("고객"));
        tr.commit();
        att.drop();
        QVERIFY(!QFileInfo::exists(path));
    }

    void attachesThroughTheAlias()
    {
        const QString file = QDir(server_->dataFolder()).filePath(QStringLiteral("varenstd.fdb"));
        // No earlier test creates this file, so the refused attach below comes from the missing
        // file.
        QVERIFY(!QFileInfo::exists(file));
        // The alias is configured before its file exists; attaching then fails.
        {
            fb::Attachment att;
            QVERIFY_THROWS_EXCEPTION(fb::Error, att.attach(server_->params(QStringLiteral("varenstd"))));
        }
        const qint64 pid = server_->pid();
        QString error;
        // createDatabase makes the file in the data folder by its name and writes the reason into
        // error on failure.
        QVERIFY2(server_->createDatabase(QStringLiteral("varenstd.fdb"), &error), qPrintable(error));
        QVERIFY(QFileInfo::exists(file));
        // Asking the start script again leaves the running server alone.
        QCOMPARE(server_->pid(), pid);

        fb::Attachment att;
        att.attach(server_->params(QStringLiteral("varenstd")));
        const Seen s = whoAmI(att);
        // The alias resolves to the file just created in the data folder.
        QCOMPARE(s.database, file);
        QCOMPARE(s.protocol, QStringLiteral("TCPv4"));
        att.detach();
    }

    void refusesAWrongPassword()
    {
        const QString path = server_->newDatabasePath(QStringLiteral("login"));
        {
            fb::Attachment att;
            // The database must exist so that each refusal below comes from the login check and
            // not from a missing file.
            att.create(server_->params(path));
        }
        fb::ConnectParams p = server_->params(path);
        QString message;
        // The three logins are refused in turn: the password with an extra character, an empty
        // password, and an unknown user with the right password.
        p.password = server_->password() + QStringLiteral("x");
        QVERIFY2(refusedLogin(p, &message), qPrintable(message));
        p.password.clear();
        QVERIFY2(refusedLogin(p, &message), qPrintable(message));
        p.password = server_->password();
        p.user = QStringLiteral("NOBODY");
        QVERIFY2(refusedLogin(p, &message), qPrintable(message));
    }

    void reachesOnlyItsDataFolder()
    {
        const QString outside = QDir(server_->rootFolder()).filePath(QStringLiteral("outside.fdb"));
        fb::Attachment att;
        // A path inside the root folder but outside the data folder is rejected, and no file is
        // left behind.
        QVERIFY_THROWS_EXCEPTION(fb::Error, att.create(server_->params(outside)));
        QVERIFY(!QFileInfo::exists(outside));
    }

    void sharedModeUsesTheNamedServer()
    {
        // As under `make test`: the root folder comes from the environment, nothing is started.
        const QByteArray saved = qgetenv(FbServer::kDirVariable);
        qputenv(FbServer::kDirVariable, QFile::encodeName(server_->rootFolder()));
        {
            // Built without a mode, this FbServer finds the running server through the variable
            // and reports the same port, password and pid.
            FbServer shared;
            QVERIFY2(shared.available(), qPrintable(shared.reason()));
            QVERIFY(!shared.startedHere());
            QCOMPARE(shared.rootFolder(), server_->rootFolder());
            QCOMPARE(shared.port(), server_->port());
            QCOMPARE(shared.password(), server_->password());
            QCOMPARE(shared.pid(), server_->pid());
            QString error;
            // stop fails for a server this object did not start.
            QVERIFY(!shared.stop(&error));
        }
        // qgetenv gives a null array for an unset variable, so the unset state is restored with
        // qunsetenv rather than by setting an empty value.
        if (saved.isNull())
            qunsetenv(FbServer::kDirVariable);
        else
            qputenv(FbServer::kDirVariable, saved);
        // Its end did not stop the server.
        fb::Attachment att;
        att.attach(server_->params(QStringLiteral("varenstd")));
        att.detach();
    }

    void stopsByPid()
    {
        fb::Attachment att;
        // This connection is opened before the stop so the test can check that the stop cuts it.
        att.attach(server_->params(QStringLiteral("varenstd")));
        const qint64 pid = server_->pid();
        QVERIFY(pid > 0);

        QString error;
        QVERIFY2(server_->stop(&error), qPrintable(error));
        // A successful stop also removes the pid file.
        QVERIFY(!QFileInfo::exists(QDir(server_->rootFolder()).filePath(QStringLiteral("pid"))));
        // Gone, or ended and waiting only to be reaped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // stat reads "pid (name) state ...". The name may hold spaces or parentheses, so the
            // state letter is taken two characters after the last ')'. If the file cannot be
            // opened, the process is already gone.
            QCOMPARE(text.at(text.lastIndexOf(')') + 2), 'Z');
        }

        // The open connection is lost, and no new one is accepted.
        try {
            att.ping();
            QFAIL("the connection outlived the server");
        } catch (const fb::Error& e) {
            // isLostConnection tells a dropped connection apart from other errors.
            QVERIFY2(e.isLostConnection(), qPrintable(e.message()));
        }
        fb::Attachment again;
        try {
            again.attach(server_->params(QStringLiteral("varenstd")));
            QFAIL("attached to a stopped server");
        } catch (const fb::Error& e) {
            // A new attach fails with the network error code because nothing listens on the port
            // any more.
            QVERIFY2(e.hasCode(isc_network_error), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TstFbServer)
#include "tst_fbserver.moc"
