/*
 * Tests the single-instance guard and the process lookup. SingleInstance should refuse a second
 * copy under the same name and signal the first copy. Its name should come from a title and the
 * user id, and a leftover socket file should not stop it from starting. ProcessList::find is
 * checked against a fake process directory built from status files. A real copied sleep process is
 * then found and ended through terminateOwn.
 */
#include "platform/ProcessList.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include <unistd.h>

// The main window's platform parts: one copy per user, and ending the message sender of this user only.
class TstFrmMainPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondInstanceIsRefusedAndRaisesTheFirst();
    void nameDependsOnTitleAndUser();
    void leftoverSocketDoesNotLockOut();
    void senderFilter_data();
    void senderFilter();
    void ownProcessIsFoundAndEnded();
};

void TstFrmMainPlatform::secondInstanceIsRefusedAndRaisesTheFirst()
{
    // The pid suffix keeps this name apart from other test runs on the same machine.
    const QString name = QStringLiteral("varen-test-single-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QVERIFY(first.tryRun());
    QVERIFY(first.isRunning());

    SingleInstance second(name);
    QVERIFY(!second.tryRun());
    QVERIFY(!second.isRunning());
    // QTRY_COMPARE keeps running the event loop until the first guard's raiseRequested has been
    // emitted once after the refused tryRun.
    QTRY_COMPARE(raised.count(), 1);
}

void TstFrmMainPlatform::nameDependsOnTitleAndUser()
{
    const QString a = SingleInstance::nameFor(QStringLiteral("Varen 고객관리"));
    QCOMPARE(a, SingleInstance::nameFor(QStringLiteral("Varen 고객관리")));
    QVERIFY(a != SingleInstance::nameFor(QStringLiteral("Other")));
    // The suffix is the numeric user id, so users running the same title get different names.
    QVERIFY(a.endsWith(QStringLiteral("-%1").arg(uint(::getuid()))));
}

void TstFrmMainPlatform::leftoverSocketDoesNotLockOut()
{
    const QString name = QStringLiteral("varen-test-leftover-%1").arg(QCoreApplication::applicationPid());
    // A socket file nobody listens on, as a crashed copy leaves it.
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    // An empty file at the temp path this name is expected to use must not make tryRun fail.
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance guard(name);
    QVERIFY(guard.tryRun());
}

namespace {
// Writes a minimal status file under root/<pid> with Name and all four Uid fields, the layout a
// Linux /proc entry has.
void fakeProcess(const QTemporaryDir& root, qint64 pid, const QByteArray& name, uid_t uid)
{
    QDir(root.path()).mkdir(QString::number(pid));
    QFile f(root.filePath(QStringLiteral("%1/status").arg(pid)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Name:\t" + name + "\nUmask:\t0022\nState:\tS (sleeping)\nPid:\t" + QByteArray::number(pid) + "\nUid:\t"
            + QByteArray::number(uid) + "\t" + QByteArray::number(uid) + "\t" + QByteArray::number(uid) + "\t"
            + QByteArray::number(uid) + "\n");
}
} // namespace

void TstFrmMainPlatform::senderFilter_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QList<qint64>>("expected");
    // Case and a trailing .exe are ignored here: VarenSend, varensend and VarenSend.exe match, but
    // VarenSender does not, and 103 drops out because of its uid.
    QTest::newRow("design name") << "VarenSend.exe" << QList<qint64>{101, 102, 104};
    QTest::newRow("upper case") << "VARENSEND.EXE" << QList<qint64>{101, 102, 104};
    QTest::newRow("other program") << "VarenUtil.exe" << QList<qint64>{105};
}

void TstFrmMainPlatform::senderFilter()
{
    QFETCH(QString, program);
    QFETCH(QList<qint64>, expected);
    QTemporaryDir proc;
    const uid_t me = 1000;
    fakeProcess(proc, 101, "VarenSend", me);
    fakeProcess(proc, 102, "varensend", me);
    fakeProcess(proc, 103, "VarenSend", 1001);      // another user's
    fakeProcess(proc, 104, "VarenSend.exe", me);    // run under a compatibility layer
    fakeProcess(proc, 105, "VarenUtil", me);
    fakeProcess(proc, 106, "VarenSender", me);
    QDir(proc.path()).mkdir(QStringLiteral("self"));  // not a process number
    // Passing the temporary directory as the root keeps real processes out of the result.
    std::vector<qint64> found = ProcessList::find(program, me, proc.path());
    // Sorting makes the comparison independent of directory listing order.
    std::sort(found.begin(), found.end());
    QCOMPARE(QList<qint64>(found.begin(), found.end()), expected);
}

void TstFrmMainPlatform::ownProcessIsFoundAndEnded()
{
    // A real process of this user under a name no other program has, found and ended with SIGTERM.
    QTemporaryDir bin;
    const QString name = QStringLiteral("vts%1").arg(QCoreApplication::applicationPid());
    const QString program = bin.filePath(name);
    // The copy gives the process a Name unique to this run.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess sleeper;
    sleeper.start(program, {QStringLiteral("300")});
    QVERIFY(sleeper.waitForStarted());
    const std::vector<qint64> found = ProcessList::find(name.toUpper() + QStringLiteral(".exe"), ::getuid());
    QCOMPARE(QList<qint64>(found.begin(), found.end()), QList<qint64>{sleeper.processId()});
    // The count of 1 is the sleeper alone. Sleep does not handle SIGTERM, so it dies by the signal
    // and QProcess reports CrashExit.
    QCOMPARE(ProcessList::terminateOwn(name + QStringLiteral(".exe")), 1);
    QVERIFY(sleeper.waitForFinished(10000));
    QCOMPARE(sleeper.exitStatus(), QProcess::CrashExit);
}

QTEST_GUILESS_MAIN(TstFrmMainPlatform)
#include "tst_frmmain_platform.moc"
