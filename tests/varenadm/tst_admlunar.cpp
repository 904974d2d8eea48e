/*
 * Tests the lunar and solar commands, which turn a solar date into a lunar one and back, printing
 * a leap month as a " leap" suffix. Most cases run in-process through RunAdm and compare the exit
 * status (0 converted, 1 date refused, 2 wrong usage), standard output and standard error exactly.
 * They also check that the TestEnv made in each function recorded no dialog. realProgram starts
 * the built binary to check the same through a real process, with a UTF-8 locale.
 */
#include "app/Dialogs.h"
#include "support/AdmRun.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QtTest>

// varenadm lunar / solar: the converter on the command line, never through a dialog.
class TstAdmLunar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void converts_data();
    void converts();
    void refusedDate_data();
    void refusedDate();
    void usageErrors_data();
    void usageErrors();
    void realProgram();
};

// The rows cover the first and last solar days of the table, a leap month both ways, and --leap
// before or after the date. For example, solar 2020-05-23 is lunar 2020-04-01 of the leap month,
// and "solar --leap 2020-04-01" gives 2020-05-23 back.
void TstAdmLunar::converts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::newRow("new year") << QStringList{"lunar", "2023-01-22"} << "2023-01-01\n";
    QTest::newRow("leap month") << QStringList{"lunar", "2020-05-23"} << "2020-04-01 leap\n";
    QTest::newRow("first day") << QStringList{"lunar", "1881-01-30"} << "1881-01-01\n";
    QTest::newRow("last day") << QStringList{"lunar", "2051-02-10"} << "2050-12-29\n";
    QTest::newRow("back, ordinary") << QStringList{"solar", "2023-02-29"} << "2023-03-20\n";
    QTest::newRow("back, leap") << QStringList{"solar", "2023-02-29", "--leap"} << "2023-04-19\n";
    QTest::newRow("leap before the date") << QStringList{"solar", "--leap", "2020-04-01"} << "2020-05-23\n";
    // Lunar 2023-12-20 falls in solar 2024, so the year is not simply carried over.
    QTest::newRow("12-20 in the next solar year") << QStringList{"solar", "2023-12-20"} << "2024-01-30\n";
}

void TstAdmLunar::converts()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    // No deploy.conf is written here, so converting needs no configuration. The TestEnv is there
    // so that dialogs() can show that none appeared.
    TestEnv env;
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, QString());
    QVERIFY(env.dialogs().shown().empty());
}

// Messages are compared whole, trailing line break included, with no "varenadm: " prefix.
// 1881-01-29 is one day before the table begins; the leap second month of 2023 has 29 days, so day
// 30 is refused.
void TstAdmLunar::refusedDate_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("before the table") << QStringList{"lunar", "1881-01-29"}
                                      << "양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다.\n";
    QTest::newRow("no such solar date") << QStringList{"lunar", "2023-02-29"} << "입력된 날자가 올바르지 않습니다.\n";
    QTest::newRow("lunar year range") << QStringList{"solar", "2051-01-01"} << "음력의 입력범위는 1881년 ~ 2050년 입니다.\n";
    QTest::newRow("leap month too short") << QStringList{"solar", "2023-02-30", "--leap"} << "2023-2월은 29일 까지 입니다.\n";
    QTest::newRow("no leap month") << QStringList{"solar", "2023-03-01", "--leap"} << "2023-3월은 윤달이 없습니다\n";
}

void TstAdmLunar::refusedDate()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    TestEnv env;
    const AdmResult r = RunAdm(args);
    // A refused date is status 1 and prints nothing on standard output.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, err);
    QVERIFY(env.dialogs().shown().empty());
}

// The date must be exactly YYYY-MM-DD with two-digit month and day, with no blank before it and no
// line break after it. --leap is taken only by solar, and a misspelled option is refused rather
// than ignored.
void TstAdmLunar::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no date") << QStringList{"lunar"};
    QTest::newRow("two dates") << QStringList{"solar", "2023-01-01", "2023-01-02"};
    QTest::newRow("short month") << QStringList{"lunar", "2023-1-22"};
    QTest::newRow("other separator") << QStringList{"lunar", "2023/01/22"};
    QTest::newRow("leap for lunar") << QStringList{"lunar", "2023-01-22", "--leap"};
    QTest::newRow("unknown option") << QStringList{"solar", "2023-01-01", "--leep"};
    QTest::newRow("line break after the date") << QStringList{"lunar", "2023-01-22\n"};
    QTest::newRow("line break after a lunar date") << QStringList{"solar", "2023-02-29\n", "--leap"};
    QTest::newRow("blank before the date") << QStringList{"lunar", " 2023-01-22"};
}

void TstAdmLunar::usageErrors()
{
    QFETCH(QStringList, args);
    const AdmResult r = RunAdm(args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    // The usage text names the command that was given, lunar or solar.
    QVERIFY(r.err.contains(QStringLiteral("Usage: varenadm ") + args.first()));
}

void TstAdmLunar::realProgram()
{
    const QString program = QStringLiteral(VAREN_BIN_DIR "/varenadm");
    QVERIFY2(QFileInfo::exists(program), "build the varenadm target first");
    TestEnv env;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VAREN_HOME"), env.programFolder());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, {QStringLiteral("lunar"), QStringLiteral("2020-05-23")});
    // Waits up to 60 seconds for each run.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("2020-04-01 leap\n"));

    // The same QProcess is started again once the first run has finished; its output channels hold
    // only the second run's text.
    p.start(program, {QStringLiteral("solar"), QStringLiteral("2023-02-30"), QStringLiteral("--leap")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("2023-2월은 29일 까지 입니다.\n"));
}

QTEST_GUILESS_MAIN(TstAdmLunar)
#include "tst_admlunar.moc"
