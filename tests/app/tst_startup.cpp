#include "app/AppPaths.h"
#include "app/Application.h"
#include "db/Schema.h"
#include "platform/SingleInstance.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The real program started headless from a program folder named by VAREN_HOME, with its single-PC
// database beside it: it connects and runs its message loop.
class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsInItsProgramFolder();
    void secondCopyAsksTheFirstBeforeTheDatabase();
};

void TstStartup::startsInItsProgramFolder()
{
    TestEnv env;
    env.writeDeployConf();
    env.writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n");
    FbTestDb::prepareEngine();
    CreateShopDatabase(AppPaths::localDatabaseFile());
    // A working folder elsewhere: the program must move into its own.
    QTemporaryDir elsewhere;
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("VAREN_HOME", env.programFolder());
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(pe);
    p.setWorkingDirectory(elsewhere.path());
    p.start(QStringLiteral(VAREN_BIN_DIR "/VarenStd"), {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));

    // Running means past the splash and into the message loop; the cwd shows the program folder.
    const QString cwdLink = QStringLiteral("/proc/%1/cwd").arg(p.processId());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(cwdLink).symLinkTarget(), QDir(env.programFolder()).canonicalPath(), 10000);
    // Connected: the process holds the database file open.
    auto holdsDatabase = [&] {
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(p.processId());
        for (const QFileInfo& fd : QDir(fdDir).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == QFileInfo(AppPaths::localDatabaseFile()).canonicalFilePath())
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(holdsDatabase(), 10000);
    QVERIFY(!p.waitForFinished(1500));
    QCOMPARE(p.state(), QProcess::Running);

    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

void TstStartup::secondCopyAsksTheFirstBeforeTheDatabase()
{
    // The test plays the running copy; the program it starts has no database at all, so a copy that
    // connected first would stop at the database's error and never reach the running copy.
    SingleInstance first(SingleInstance::nameFor(QString::fromUtf16(kAppTitle)));
    if (!first.tryRun())
        QSKIP("a copy of the program is running for this user");
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    TestEnv env;
    env.writeDeployConf();
    env.writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n");
    QVERIFY(!QFileInfo::exists(AppPaths::localDatabaseFile()));
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("VAREN_HOME", env.programFolder());
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(pe);
    p.start(QStringLiteral(VAREN_BIN_DIR "/VarenStd"), {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 15000);
    // It waits at its warning; nothing is left of it once that is answered.
    p.kill();
    p.waitForFinished(5000);
    QVERIFY(!QFileInfo::exists(AppPaths::localDatabaseFile()));
}

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
