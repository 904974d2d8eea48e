// The logged-in operator: one session, changed only through its own calls, followed by its signal.
#include "app/Session.h"
#include "app/SharedRecords.h"

#include <QSignalSpy>
#include <QtTest>

class TstSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { TSession::instance().Reset(); }

    void loginLogoffAndRename();
    void readableAsTheSharedRecord();
};

void TstSession::loginLogoffAndRename()
{
    TSession& session = TSession::instance();
    session.Reset();
    QSignalSpy changed(&session, &TSession::changed);
    QCOMPARE(session.level(), 3);
    QVERIFY(!session.info().FLogined);

    session.LogIn(QStringLiteral("kim"), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(session.info().FUserName, QStringLiteral("kim"));
    QCOMPARE(session.level(), 2);
    QVERIFY(session.info().FLogined);
    QCOMPARE(session.info().FUserID, QString());

    // A log off keeps the operator until the next login, which is told even when it is the same.
    session.LogIn(QStringLiteral("kim"), 2);
    QCOMPARE(changed.count(), 2);

    session.Rename(QStringLiteral("kim2"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(session.info().FUserName, QStringLiteral("kim2"));
    QCOMPARE(session.level(), 2);
    session.Rename(QStringLiteral("kim2"));
    QCOMPARE(changed.count(), 3);

    session.Reset();
    QCOMPARE(changed.count(), 4);
    QCOMPARE(session.info().FUserName, QString());
    QCOMPARE(session.level(), 3);
    QVERIFY(!session.info().FLogined);
}

void TstSession::readableAsTheSharedRecord()
{
    TSession::instance().LogIn(QStringLiteral("마스터"), 1);
    QCOMPARE(&LogInInfo(), &TSession::instance().info());
    QCOMPARE(LogInInfo().FUserName, QStringLiteral("마스터"));
    QCOMPARE(LogInInfo().FLevel, 1);
    QVERIFY(LogInInfo().FLogined);
}

QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
