/*
 * Tests TDm, which connects to the shop database at startup and hands out daily sales and purchase
 * codes, card numbers, user info and customer balances. Each test writes deploy.conf and
 * varenstd.conf into a TestEnv. It then uses either a single-PC database file made by singlePc or
 * a Firebird server from FbServer, calls DataModuleCreate, and checks the connection, the
 * termination flag and the dialogs recorded by env.dialogs(). Code tests hold counter rows from a
 * second attachment and replace the pause between retries with setCodePause. The two-process test
 * starts this same executable again with --coder, and main routes that to runCoder.
 */
#include "app/Application.h"
#include "app/AppPaths.h"
#include "app/Changes.h"
#include "app/ConfigCipher.h"
#include "app/Dialogs.h"
#include "app/SharedRecords.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/Upgrade.h"
#include "db/fb/Attachment.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "office/ScheduleStore.h"
#include "shell/UserInfoStore.h"
#include "support/FbServer.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <numeric>

namespace {

// The same key goes into deploy.conf and into EncryptConfigValue, so the PC can read back the
// password it encrypts.
const QString kKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

QString readSource(const QString& relative)
{
    // VAREN_SOURCE_DIR is joined at compile time. qFatal stops the whole run if the file cannot be
    // read.
    QFile f(QStringLiteral(VAREN_SOURCE_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(relative));
    return QString::fromUtf8(f.readAll());
}

// A single-PC installation: deploy.conf, varenstd.conf with TYPE=1 and the database beside it,
// created from `script` (the current schema unless told otherwise; "" for an empty database).
void singlePc(TestEnv& env, const std::optional<QString>& script = std::nullopt)
{
    env.writeDeployConf(kKey);
    env.writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n");
    // The engine is prepared before any file is created or attached.
    FbTestDb::prepareEngine();
    const QString path = AppPaths::localDatabaseFile();
    // With no script, the program's own CreateShopDatabase builds the file. Otherwise a bare
    // database is made and filled by the script.
    if (!script) {
        CreateShopDatabase(path);
        return;
    }
    // The folder is made first so that create has a place for the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    db.create(p, 8192);
    if (!script->isEmpty())
        fb::runScript(db, *script);
    // Detaching leaves no test attachment open when TDm connects to the file.
    db.detach();
}

// Runs one statement on its own connection to the single-PC database.
void exec(const QString& sql)
{
    fb::Attachment db;
    fb::ConnectParams p;
    p.database = AppPaths::localDatabaseFile();
    p.user = QStringLiteral("SYSDBA");
    db.attach(p);
    // The statement is committed on its own transaction, so TDm sees it when it attaches later.
    fb::Transaction tr(db);
    tr.start();
    fb::executeImmediate(tr, sql);
    tr.commit();
}

qint64 scalar(TDm& dm, const QString& sql)
{
    // A query that returns no row gives -1, which a real count or sum of 0 never does.
    qint64 v = -1;
    dm.UseQuery(sql, [&](fb::Query& q) {
        if (q.fetchOne())
            v = q.field(0).toInt64();
    });
    return v;
}

} // namespace

class TstDm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Resets the termination flag before every test, so an ending in one test does not carry into
    // the next.
    void init() { Application::ResetTermination(); }

    void singlePcConnects();
    void missingDatabaseEndsTheProgram();
    void versionZeroIsUpgraded();
    void latestVersionAndMissingGeneratorAreLeftAlone_data();
    void latestVersionAndMissingGeneratorAreLeftAlone();
    void codesCountPerDayAndKind();
    void lockedCounterGivesEmptyCodeWithin250ms();
    void counterFreedBetweenTriesGivesTheCode_data();
    void counterFreedBetweenTriesGivesTheCode();
    void twoProcessesTakeCodesOfOneDay_data();
    void twoProcessesTakeCodesOfOneDay();
    void cardNumbersAndUserInfo();
    void customerBalance();
    void scheduleRows();
    void deletedAttachmentIsALostConnection();

    void sharedModeConnectsThroughTheAlias();
    void sharedModeWrongPasswordShowsSettingsAndEnds();
    void sharedModeAsksForServerWhenIpIsEmpty();
    void stoppedServerIsALostConnection();
};

void TstDm::singlePcConnects()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY(env.dialogs().shown().empty());
    QVERIFY(dm.Connected());
    QVERIFY(!Application::Terminated());
    QVERIFY(SinglePcMode());
    QCOMPARE(dm.DatabaseName(), AppPaths::localDatabaseFile());
    QCOMPARE(scalar(dm, "SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE"), LatestDataVersion());
}

void TstDm::missingDatabaseEndsTheProgram()
{
    TestEnv env;
    env.writeDeployConf(kKey);
    env.writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n");
    bool settingsShown = false;
    // The settings dialog is replaced by a flag setter and put back to empty afterwards, so later
    // tests are not affected.
    TDbInfo::setSettingsDialog([&] { settingsShown = true; });
    TDm dm;
    dm.DataModuleCreate();
    TDbInfo::setSettingsDialog({});
    QVERIFY(!dm.Connected());
    QVERIFY(Application::Terminated());
    QVERIFY(!settingsShown); // single-PC mode has no server to correct
    const auto& shown = env.dialogs().shown();
    // Exactly two messages are expected: the connection error, then the notice that the program
    // ends.
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[0].title, QStringLiteral("DB 접속 오류"));
    QCOMPARE(shown[0].text, '"' + AppPaths::localDatabaseFile() + QStringLiteral("\" 에 연결 할 수가 없습니다."));
    QCOMPARE(shown[0].icon, MsgIcon::Warning);
    QCOMPARE(shown[1].title, QStringLiteral("프로그램 종료"));
    QCOMPARE(shown[1].text, QStringLiteral("프로그램을 종료합니다.\r\n\r\n다시 실행하세요."));
}

void TstDm::versionZeroIsUpgraded()
{
    TestEnv env;
    // The database starts at schema version 0. A customer is inserted before TDm upgrades it, to
    // check what the upgrade does to existing rows.
    singlePc(env, readSource("src/db/schema_v0.sql"));
    exec("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (1, '김옛날')");
    TDm dm;
    dm.DataModuleCreate();
    // Only the progress bars of the steps that fill data, no message.
    for (const auto& s : env.dialogs().shown())
        QCOMPARE(s.kind, ScriptedDialogs::Kind::Progress);
    QCOMPARE(scalar(dm, "SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE"), LatestDataVersion());
    // The upgraded old row must read 0 in the new DORMANCY column.
    QCOMPARE(scalar(dm, "SELECT DORMANCY FROM TB_CUSTOMER WHERE CUSTOMERIDNO = 1"), 0);
    // New rows go in without naming the flag, and the flag takes 0 and 1 as the windows write them.
    dm.UseQuery("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (2, '이신규')", [](fb::Query& q) { q.execute(); });
    dm.UseQuery("UPDATE TB_CUSTOMER SET DORMANCY = 1, LOGIN = '관리자', DORMTIME = CURRENT_TIMESTAMP "
                "WHERE CUSTOMERIDNO = 1",
                [](fb::Query& q) { q.execute(); });
    // SUM ignores NULL, so 1 shows that only customer 1 carries the flag set to 1.
    QCOMPARE(scalar(dm, "SELECT SUM(DORMANCY) FROM TB_CUSTOMER"), 1);
}

void TstDm::latestVersionAndMissingGeneratorAreLeftAlone_data()
{
    QTest::addColumn<bool>("emptyDatabase");
    QTest::newRow("latest version") << false;
    // An empty script leaves no GEN_DATA_VERSION generator. TDm must then connect without
    // upgrading or creating tables, which the TB_CUSTOMER count checks.
    QTest::newRow("no generator") << true;
}

void TstDm::latestVersionAndMissingGeneratorAreLeftAlone()
{
    QFETCH(bool, emptyDatabase);
    TestEnv env;
    if (emptyDatabase)
        singlePc(env, QString());
    else
        singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY(dm.Connected());
    QVERIFY(env.dialogs().shown().empty());
    if (!emptyDatabase)
        QCOMPARE(scalar(dm, "SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE"), LatestDataVersion());
    else
        QCOMPARE(scalar(dm, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_CUSTOMER'"), 0);
}

void TstDm::codesCountPerDayAndKind()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    const QDate day(2026, 12, 16);
    // A code is yyyyMMdd followed by a 6-digit counter. Counters run per day and per kind:
    // purchases start at 000001 on their own, the next day starts at 000001, and the 16th goes on
    // at 000004.
    QCOMPARE(dm.CreateSalesCode(day), QStringLiteral("20261216000001"));
    QCOMPARE(dm.CreateSalesCode(day), QStringLiteral("20261216000002"));
    QCOMPARE(dm.CreateSalesCode(day), QStringLiteral("20261216000003"));
    QCOMPARE(dm.CreateBuyCode(day), QStringLiteral("20261216000001"));
    QCOMPARE(dm.CreateSalesCode(day.addDays(1)), QStringLiteral("20261217000001"));
    QCOMPARE(dm.CreateBuyCode(day), QStringLiteral("20261216000002"));
    QCOMPARE(dm.CreateSalesCode(day), QStringLiteral("20261216000004"));
    QVERIFY(env.dialogs().shown().empty());
}

void TstDm::lockedCounterGivesEmptyCodeWithin250ms()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    const QDate day(2026, 12, 16);
    QCOMPARE(dm.CreateSalesCode(day), QStringLiteral("20261216000001"));
    // CodeAttempts counts the tries of the last call, so 1 means no retry was needed.
    QCOMPARE(dm.CodeAttempts(), 1);

    // Another PC is in the middle of taking the day's next code and keeps its row lock.
    fb::Attachment other;
    fb::ConnectParams p;
    p.database = AppPaths::localDatabaseFile();
    p.user = QStringLiteral("SYSDBA");
    other.attach(p);
    // A second attachment locks the day's sales counter row and keeps its transaction open. TDm's
    // tries must fail fast rather than wait for it.
    fb::Transaction tr(other, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query lock(tr, "SELECT SQTY FROM TB_SALESCODE WHERE SYMDCODE = :D WITH LOCK");
    lock.param("D").setDate(day);
    QVERIFY(lock.fetchOne());

    // The pauses between the tries, as the code asks for them (not slept here, so that a slow
    // machine does not cut the tries short).
    QList<int> pauses;
    // The callback stands in for the sleep. It receives the 1-based number of the failed try and
    // the pause asked for, and the check makes sure the numbers run 1, 2, 3 in order.
    dm.setCodePause([&](int failedAttempt, int ms) {
        QCOMPARE(failedAttempt, int(pauses.size()) + 1);
        pauses << ms;
    });
    // One try and its retries, all while the other PC held the row: the code never waited for it
    // (waiting would never end here, the holder being this very thread).
    QCOMPARE(dm.CreateSalesCode(day), QString());
    // The first try plus kCodeRetries retries, one pause per retry, and the pauses together within
    // kCodeRetryWindowMs.
    QCOMPARE(dm.CodeAttempts(), 1 + TDm::kCodeRetries);
    QCOMPARE(int(pauses.size()), TDm::kCodeRetries);
    QVERIFY(std::accumulate(pauses.begin(), pauses.end(), 0) <= TDm::kCodeRetryWindowMs);
    // The holder's transaction is still active, so TDm gave up without ending it.
    QVERIFY(tr.active());
    // The purchase counter is another row and stays free.
    QCOMPARE(dm.CreateBuyCode(day), QStringLiteral("20261216000001"));
    // The attempt count starts over with each call.
    QCOMPARE(dm.CodeAttempts(), 1);
    tr.rollback();
    // The locking transaction only read the row, so rolling it back frees it. The next code is
    // 000002, which shows the failed tries used up no number.
    QCOMPARE(dm.CreateSalesCode(day), QStringLiteral("20261216000002"));
    QVERIFY(env.dialogs().shown().empty());
}

void TstDm::counterFreedBetweenTriesGivesTheCode_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::newRow("sales code") << false;
    QTest::newRow("purchase code") << true;
}

// The other PC ends its code while this one pauses: the next try gets the number after the other's.
void TstDm::counterFreedBetweenTriesGivesTheCode()
{
    QFETCH(bool, purchase);
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    const QDate day(2026, 12, 16);
    auto take = [&] { return purchase ? dm.CreateBuyCode(day) : dm.CreateSalesCode(day); };
    QCOMPARE(take(), QStringLiteral("20261216000001"));

    fb::Attachment other;
    fb::ConnectParams p;
    p.database = AppPaths::localDatabaseFile();
    p.user = QStringLiteral("SYSDBA");
    other.attach(p);
    fb::Transaction tr(other, fb::TransactionOptions::readCommitted());
    tr.start();
    // The other attachment raises the counter without committing, which holds the row. TDm's tries
    // 1 and 2 fail; after the pause that follows try 2 the other side commits, so try 3 reads 2
    // and gives 000003.
    fb::Query next(tr, purchase ? "UPDATE TB_BUYCODE SET BQTY = BQTY + 1 WHERE BYMDCODE = :D"
                                : "UPDATE TB_SALESCODE SET SQTY = SQTY + 1 WHERE SYMDCODE = :D");
    next.param("D").setDate(day);
    next.execute();
    dm.setCodePause([&](int failedAttempt, int) {
        if (failedAttempt == 2)
            tr.commit();
    });
    QCOMPARE(take(), QStringLiteral("20261216000003"));
    QCOMPARE(dm.CodeAttempts(), 3);
    QVERIFY(env.dialogs().shown().empty());
}

namespace {
// The child of the two-process test: `count` codes of one day, one per line ("" as "-").
int runCoder(const QStringList& args)
{
    // The arguments are the program, "--coder", the database path, the kind and the count. A
    // return of 2 means no server; main returns 3 on an exception.
    const QString path = args.value(2);
    const bool purchase = args.value(3) == QLatin1String("purchase");
    const int count = args.value(4).toInt();
    FbServer server;
    if (!server.available())
        return 2;
    TDm dm;
    // The child attaches directly instead of calling DataModuleCreate, so it needs no config
    // files.
    dm.Database.attach(server.params(path));
    const QDate day(2026, 12, 16);
    QTextStream out(stdout);
    for (int i = 0; i < count; ++i) {
        const QString code = purchase ? dm.CreateBuyCode(day) : dm.CreateSalesCode(day);
        // An empty code is written as "-" because the parent splits with SkipEmptyParts, which
        // would otherwise drop it silently.
        out << (code.isEmpty() ? QStringLiteral("-") : code) << '\n';
        // The PC stores its sale and the next one starts: the shortest time between two codes.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(20));
    }
    out.flush();
    dm.DataModuleDestroy();
    return 0;
}
}

void TstDm::twoProcessesTakeCodesOfOneDay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sales codes") << "sales";
    QTest::newRow("purchase codes") << "purchase";
}

// Two PCs take codes of the same day on the server, sale after sale, the day's first row included:
// every code is given, none twice, and the day's counter counts them all.
void TstDm::twoProcessesTakeCodesOfOneDay()
{
    QFETCH(QString, kind);
    FbServer server;
    VAREN_REQUIRE_FBSERVER(server);
    const QString path = server.newShopDatabase(QStringLiteral("codes"));
    constexpr int kCount = 150;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both children get the server's root folder through the environment variable, so the FbServer
    // in each child uses the same folder.
    env.insert(QString::fromLatin1(FbServer::kDirVariable), server.rootFolder());
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int pc = 1; pc <= 2; ++pc) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Child errors go to the test's stderr, while stdout stays captured for the codes.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {"--coder", path, kind, QString::number(kCount)});
        QVERIFY(p->waitForStarted());
        procs.push_back(std::move(p));
    }
    QStringList codes;
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        codes << QString::fromLatin1(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // 2 × 150 = 300 lines, none of them "-", all 300 distinct, and each one 14 characters for the
    // 16th.
    QCOMPARE(int(codes.size()), 2 * kCount);
    QCOMPARE(int(codes.count(QStringLiteral("-"))), 0);
    QCOMPARE(int(QSet<QString>(codes.begin(), codes.end()).size()), 2 * kCount);
    for (const QString& c : codes)
        QVERIFY2(c.startsWith(QLatin1String("20261216")) && c.size() == 14, qPrintable(c));

    fb::Attachment att;
    att.attach(server.params(path));
    {
        fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
        tr.start();
        // Only one day was used, so there is one counter row. Its value must equal the 300 codes
        // handed out.
        fb::Query q(tr, kind == u"purchase" ? "SELECT BQTY FROM TB_BUYCODE" : "SELECT SQTY FROM TB_SALESCODE");
        QVERIFY(q.fetchOne());
        QCOMPARE(q.field(0).toInt(), 2 * kCount);
        tr.commit();
    }
    // The database made for this test is dropped at the end.
    att.drop();
}

void TstDm::cardNumbersAndUserInfo()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    // Card numbers are positive and consecutive from one call to the next.
    const qint64 first = dm.NewCardNo();
    QVERIFY(first > 0);
    QCOMPARE(dm.NewCardNo(), first + 1);

    // The global UserInfo is reset. With no TB_USERINFO row, GetUserInfo must leave the preset
    // FSangho as it was.
    UserInfo() = TUserInfo();
    UserInfo().FSangho = QStringLiteral("이전값");
    GetUserInfo(dm.Database);
    QCOMPARE(UserInfo().FSangho, QStringLiteral("이전값")); // no row: kept
    dm.UseQuery("INSERT INTO TB_USERINFO (NUM, SANGHO, SANO, CEONAME, TEL, JUSO1, JUSO2, NOTICE) VALUES "
                "(1, '바렌상회', '123-45-67890', '홍길동', '02-765-4321', '서울시 종로구', '1층', '감사합니다')",
                [](fb::Query& q) { q.execute(); });
    GetUserInfo(dm.Database);
    QCOMPARE(UserInfo().FSangho, QStringLiteral("바렌상회"));
    QCOMPARE(UserInfo().FSaNo, QStringLiteral("123-45-67890"));
    QCOMPARE(UserInfo().FceoName, QStringLiteral("홍길동"));
    QCOMPARE(UserInfo().FTel, QStringLiteral("02-765-4321"));
    QCOMPARE(UserInfo().FJuso1, QStringLiteral("서울시 종로구"));
    QCOMPARE(UserInfo().FJuso2, QStringLiteral("1층"));
    QCOMPARE(UserInfo().FNotice, QStringLiteral("감사합니다"));
}

void TstDm::customerBalance()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    dm.UseQuery("INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, MISUPAY, BONUSPOINT) "
                "VALUES (7, '박고객', 12345.5, 922337203685477.5807)",
                [](fb::Query& q) { q.execute(); });
    // -1 and -2 are sentinels. For customer 8, which does not exist, the call still returns true
    // and leaves both outputs untouched.
    Money points = Money::fromWon(-1);
    Money misu = Money::fromWon(-2);
    QVERIFY(dm.GetCustPointAndMisupay(8, points, misu));
    QCOMPARE(points, Money::fromWon(-1));
    QCOMPARE(misu, Money::fromWon(-2));
    QVERIFY(dm.GetCustPointAndMisupay(7, points, misu));
    QCOMPARE(misu, Money::parse(u"12345.5"));
    // 922337203685477.5807 is the largest value a 64-bit integer with four decimal places holds,
    // and it must come back with every digit.
    QCOMPARE(points, Money::parse(u"922337203685477.5807"));
    QVERIFY(env.dialogs().shown().empty());
}

void TstDm::scheduleRows()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    TScheduleStore schedule(dm.Database);
    // Three inserts and one update give 4 change signals. The last one carries Kind::Schedule and
    // the updated id.
    QSignalSpy changes(&TChanges::instance(), &TChanges::changed);
    const int a = schedule.Insert("20261201", "월초 정산");
    const int b = schedule.Insert("20261231", "재고 조사\r\n오후 3시");
    schedule.Insert("20270101", "신정");
    QVERIFY(a != b);
    schedule.Update(a, "월초 정산 끝");
    QCOMPARE(changes.size(), 4);
    QCOMPARE(changes.last().at(0).value<TChanges::Kind>(), TChanges::Kind::Schedule);
    QCOMPARE(changes.last().at(1).toLongLong(), qint64(a));
    // Both ends of the range are included, so the 1st and the 31st are found and 2027-01-01 is
    // not. Rows come back in date order.
    auto rows = schedule.ByDate("20261201", "20261231");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].SDMEMO, QStringLiteral("월초 정산 끝"));
    QCOMPARE(rows[1].SDMEMO, QStringLiteral("재고 조사\r\n오후 3시"));
    schedule.Delete(b);
    QCOMPARE(schedule.ByDate("20261201", "20261231").size(), 1);
}

void TstDm::deletedAttachmentIsALostConnection()
{
    TestEnv env;
    singlePc(env);
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY(dm.Connected());
    // The attachment id of TDm's own connection, read from inside it, so another attachment can
    // delete that exact row in MON$ATTACHMENTS.
    qint64 myId = scalar(dm, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");

    fb::Attachment admin;
    fb::ConnectParams p;
    p.database = AppPaths::localDatabaseFile();
    p.user = QStringLiteral("SYSDBA");
    admin.attach(p);
    fb::Transaction tr(admin);
    tr.start();
    fb::Query kill(tr, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    kill.param("ID").setInt64(myId);
    kill.execute();
    tr.commit();

    Money points, misu;
    // The first call after the cut fails. Termination is polled with QTRY_VERIFY rather than
    // checked at once.
    QVERIFY(!dm.GetCustPointAndMisupay(1, points, misu));
    QTRY_VERIFY(Application::Terminated());
    QVERIFY(env.dialogs().texts().contains(QStringLiteral("서버와의 연결이 끊겠습니다.\r프로그램을 종료합니다.")));
}

namespace {
// A shared-mode PC of the private server: varenstd.conf pointing at it, the password encrypted.
void sharedPc(TestEnv& env, const FbServer& server, const QString& password)
{
    env.writeDeployConf(kKey);
    // TYPE=0 selects shared mode. The password is encrypted with the key written to deploy.conf.
    const QString conf = QStringLiteral("[APP]\r\nTYPE=0\r\n[DBMS]\r\nIP=127.0.0.1\r\nPORT=%1\r\nID=SYSDBA\r\nPW=%2\r\n")
                             .arg(server.port())
                             .arg(EncryptConfigValue(password, kKey));
    env.writeFile("varenstd.conf", conf.toUtf8());
}

void createAliasDatabase(const FbServer& server)
{
    fb::Attachment db;
    db.create(server.params(QString::fromLatin1(kDatabaseAlias)), 8192);
    fb::runScript(db, SchemaScript());
    db.detach();
}
}

void TstDm::sharedModeConnectsThroughTheAlias()
{
    FbServer server(FbServer::Mode::Private);
    VAREN_REQUIRE_FBSERVER(server);
    createAliasDatabase(server);
    TestEnv env;
    sharedPc(env, server, server.password());
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY2(dm.Connected(), qPrintable(env.dialogs().texts().join('|')));
    QVERIFY(!SinglePcMode());
    QCOMPARE(dm.DatabaseName(), QStringLiteral("127.0.0.1/%1:varenstd").arg(server.port()));
    QCOMPARE(dm.CreateSalesCode(QDate(2026, 12, 16)), QStringLiteral("20261216000001"));

    // A second PC on the same server, in the middle of the same day's code.
    TestEnv env2;
    sharedPc(env2, server, server.password());
    fb::Attachment other;
    other.attach(server.params(QString::fromLatin1(kDatabaseAlias)));
    fb::Transaction tr(other, fb::TransactionOptions::readCommitted());
    tr.start();
    fb::Query lock(tr, "SELECT SQTY FROM TB_SALESCODE WHERE SYMDCODE = :D WITH LOCK");
    lock.param("D").setDate(QDate(2026, 12, 16));
    QVERIFY(lock.fetchOne());
    // The other PC's row lock on the server gives an empty code. After it commits, the next code
    // is 000002.
    QCOMPARE(dm.CreateSalesCode(QDate(2026, 12, 16)), QString());
    tr.commit();
    QCOMPARE(dm.CreateSalesCode(QDate(2026, 12, 16)), QStringLiteral("20261216000002"));
}

void TstDm::sharedModeWrongPasswordShowsSettingsAndEnds()
{
    FbServer server(FbServer::Mode::Shared);
    VAREN_REQUIRE_FBSERVER(server);
    TestEnv env;
    sharedPc(env, server, QStringLiteral("not-the-password"));
    int settingsShown = 0;
    TDbInfo::setSettingsDialog([&] { ++settingsShown; });
    TDm dm;
    dm.DataModuleCreate();
    TDbInfo::setSettingsDialog({});
    QVERIFY(!dm.Connected());
    QVERIFY(Application::Terminated());
    // The settings dialog opens once, and then the error message and the ending message follow.
    QCOMPARE(settingsShown, 1);
    const QStringList texts = env.dialogs().texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("\"127.0.0.1/%1:varenstd\" 에 연결 할 수가 없습니다.").arg(server.port()));
    QCOMPARE(texts[1], QStringLiteral("프로그램을 종료합니다.\r\n\r\n다시 실행하세요."));
}

void TstDm::sharedModeAsksForServerWhenIpIsEmpty()
{
    FbServer server(FbServer::Mode::Private);
    VAREN_REQUIRE_FBSERVER(server);
    createAliasDatabase(server);
    TestEnv env;
    env.writeDeployConf(kKey);
    // First start: no varenstd.conf. "No" to the single-PC question, then the settings dialog saves.
    env.dialogs().answer(MsgResult::No);
    int settingsShown = 0;
    TDbInfo::setSettingsDialog([&] {
        ++settingsShown;
        sharedPc(env, server, server.password());
    });
    TDm dm;
    dm.DataModuleCreate();
    TDbInfo::setSettingsDialog({});
    QCOMPARE(settingsShown, 1);
    QVERIFY2(dm.Connected(), qPrintable(env.dialogs().texts().join('|')));
    QCOMPARE(dm.DbInfo().Ip, QStringLiteral("127.0.0.1"));
    // DbInfo holds the password decrypted, the same as the server's.
    QCOMPARE(dm.DbInfo().UserPassword, server.password());
}

void TstDm::stoppedServerIsALostConnection()
{
    FbServer server(FbServer::Mode::Private);
    VAREN_REQUIRE_FBSERVER(server);
    createAliasDatabase(server);
    TestEnv env;
    sharedPc(env, server, server.password());
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY(dm.Connected());
    QString error;
    // Stopping the server makes the next code empty and ends the program with the lost-connection
    // message.
    QVERIFY2(server.stop(&error), qPrintable(error));
    QCOMPARE(dm.CreateSalesCode(QDate(2026, 12, 16)), QString());
    QTRY_VERIFY(Application::Terminated());
    QVERIFY(env.dialogs().texts().contains(QStringLiteral("서버와의 연결이 끊겠습니다.\r프로그램을 종료합니다.")));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The --coder check runs before QTest, so a child process only takes codes and never runs the
    // tests. Any exception is printed and ends the child with 3.
    if (args.value(1) == QStringLiteral("--coder")) {
        try {
            return runCoder(args);
        } catch (const std::exception& e) {
            fprintf(stderr, "coder: %s\n", e.what());
            return 3;
        }
    }
    TstDm t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_dm.moc"
