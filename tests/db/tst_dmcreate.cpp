/*
 * Runs TDm::DataModuleCreate inside a TestEnv, whose dialogs return a scripted answer and record
 * every message shown. When varenstd.conf holds no TYPE, creation asks the single-PC question and
 * stores the answer as "1" or "0". When TYPE is stored, it sets the mode without asking and reads
 * any nonzero value as single PC. Creation also clears the session's login record and sets the
 * config file paths and the date format.
 */
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/Formats.h"
#include "app/IniFile.h"
#include "app/Session.h"
#include "app/SharedRecords.h"
#include "db/Dm.h"
#include "support/TestEnv.h"

#include <QtTest>

// The first steps of the data module's creation: mode decision, operator record, formats. (The
// connection that follows fails here: these folders hold no database.)
class TstDmCreate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartAsksForMode_data();
    void firstStartAsksForMode();
    void storedModeIsNotAsked_data();
    void storedModeIsNotAsked();
    void operatorRecordIsReset();
};

void TstDmCreate::firstStartAsksForMode_data()
{
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("stored");
    QTest::newRow("yes: single PC") << MsgResult::Yes << true << "1";
    QTest::newRow("no: shared") << MsgResult::No << false << "0";
}

void TstDmCreate::firstStartAsksForMode()
{
    QFETCH(MsgResult, answer);
    QFETCH(bool, single);
    QFETCH(QString, stored);
    TestEnv env;
    // The answer is set before the data module is created so that the Yes/No question finds it
    // waiting.
    env.dialogs().answer(answer);
    TDm dm;
    dm.DataModuleCreate();
    // The question comes first; without a database the connection messages follow.
    QVERIFY(!env.dialogs().shown().empty());
    QCOMPARE(env.dialogs().shown().front().text, QStringLiteral("프로그램을 단독(1대)으로 사용하시겠습니까? "));
    QCOMPARE(env.dialogs().shown().front().buttons, MsgButtons::YesNo);
    QCOMPARE(SinglePcMode(), single);
    // Yes stores "1" and No stores "0" under APP/TYPE in the conf file of the test folder.
    QCOMPARE(IniFile(env.file("varenstd.conf")).readString("APP", "TYPE"), stored);
}

void TstDmCreate::storedModeIsNotAsked_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("single");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    // TYPE=7 shows that the stored value is judged as zero or nonzero, not matched against "1".
    QTest::newRow("any nonzero") << "7" << true;
}

void TstDmCreate::storedModeIsNotAsked()
{
    QFETCH(QString, type);
    QFETCH(bool, single);
    TestEnv env;
    env.writeFile("varenstd.conf", QByteArray("[APP]\r\nTYPE=") + type.toLatin1() + "\r\n");
    // The mode is set to the opposite value first, so the comparison below passes only if creation
    // read the stored TYPE.
    SetSinglePcMode(!single);
    TDm dm;
    dm.DataModuleCreate();
    QVERIFY(!env.dialogs().texts().contains(QStringLiteral("프로그램을 단독(1대)으로 사용하시겠습니까? ")));
    QCOMPARE(SinglePcMode(), single);
}

void TstDmCreate::operatorRecordIsReset()
{
    TestEnv env;
    // A stored TYPE keeps the mode question away, leaving only the reset under test.
    env.writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n");
    // A logged-in user at level 1 beforehand means each field checked below must show a value that
    // creation reset.
    TSession::instance().LogIn(QStringLiteral("관리자"), 1);
    TDm dm;
    dm.DataModuleCreate();
    const TLogInInfo& info = TSession::instance().info();
    QCOMPARE(info.FUserName, QString());
    QCOMPARE(info.FUserID, QString());
    // After the reset the level is 3, not the 1 given at login.
    QCOMPARE(info.FLevel, 3);
    QCOMPARE(info.FLogined, false);
    QCOMPARE(ConfigFiles::varenConfPath(), env.file("varenstd.conf"));
    QCOMPARE(ConfigFiles::varenIniPath(), env.file("varenstd.ini"));
    // The date format set during creation writes year, month and day, zero-padded and joined by
    // dashes.
    QCOMPARE(DateToStr(QDate(2026, 12, 16)), QStringLiteral("2026-12-16"));
}

QTEST_GUILESS_MAIN(TstDmCreate)
#include "tst_dmcreate.moc"
