/*
 * Drives the recalculation dialog against a throwaway database, usually seeded with three
 * customers, under a fixed clock of 2023-06-15 so that the current year is 2023. Each test builds
 * the dialog on the attachment, clicks its start button, then checks the progress bar, the info
 * label and the message boxes recorded by TestEnv. It also checks the dates written back, read
 * straight from the table with storedDate. The results therefore show what the dialog stored, not
 * only what it displayed.
 */
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "db/Schema.h"
#include "office/FrmReCalculateDays.h"
#include "support/Child.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Customer 2 is meant to fail: its lunar month 1 day 30 does not exist in lunar 2023, so its
// YBIRTHDAY must keep the old 2022-03-02. Customer 3 is dormant and has a '양' marriage day, yet it
// is still processed and keeps its month and day in 2023.
const char* kFixture = R"(
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL) VALUES (1, 'lunar 12-20', '1980-12-20', '음');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL, YBIRTHDAY) VALUES (2, 'refused', '1975-01-30', '음', '2022-03-02');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, MARRYDAY, MSL, DORMANCY) VALUES (3, 'dormant', '2015-10-03', '양', 1);
)";

// The column name is spliced into the SQL text while the id is bound as a parameter. The
// blocked-row test relies on an unset column reading back as an invalid date.
QDate storedDate(fb::Attachment& db, const QString& column, int id)
{
    return ReadValue(db, QStringLiteral("SELECT %1 FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID").arg(column), {{QStringLiteral("ID"), id}})
        .toDateTime()
        .date();
}

} // namespace

class TstFrmReCalculateDays : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FbTestDb::prepareEngine(); }
    void init() { Clock::install(std::make_shared<FixedClock>(QDateTime(QDate(2023, 6, 15), QTime(10, 0)))); }
    void cleanup() { Clock::install(nullptr); }

    void runsOverAllCustomers();
    void databaseErrorIsShown();
    void noCustomersStillShowsTheEnd();
};

void TstFrmReCalculateDays::runsOverAllCustomers()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    db.runScript(QString::fromUtf8(kFixture));
    TFrmReCalculateDays dlg(db.attachment());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("금년생일 및 기념일을  정리합니다."));
    QVERIFY(dlg.isModal());

    child<QPushButton>(dlg, "btnStart")->click();
    auto* bar = child<QProgressBar>(dlg, "ProgressBar1");
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(child<QLabel>(dlg, "lblInfo")->text(), QStringLiteral("정리가 끝났습니다. (고객 3명)"));
    QVERIFY(child<QPushButton>(dlg, "btnStart")->isEnabled());
    // The converter's refusal is shown and the run went on.
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("2023-1월은 29일 까지 입니다.")});
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Error);
    // A lunar month 12, day 20 lands in January of solar 2023, not at the end of it.
    QCOMPARE(storedDate(db.attachment(), QStringLiteral("YBIRTHDAY"), 1), QDate(2023, 1, 11));
    QCOMPARE(storedDate(db.attachment(), QStringLiteral("YBIRTHDAY"), 2), QDate(2022, 3, 2));
    QCOMPARE(storedDate(db.attachment(), QStringLiteral("YMARRYDAY"), 3), QDate(2023, 10, 3));
}

void TstFrmReCalculateDays::databaseErrorIsShown()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    db.runScript(QString::fromUtf8(kFixture));
    db.runScript(QStringLiteral("CREATE EXCEPTION E_BLOCKED 'row 3 is blocked';\n"
                                "SET TERM ^;\n"
                                "CREATE TRIGGER TB_CUSTOMER_BLOCK FOR TB_CUSTOMER BEFORE UPDATE AS\n"
                                "BEGIN IF (NEW.CUSTOMERIDNO = 3) THEN EXCEPTION E_BLOCKED; END^\n"
                                "SET TERM ;^\n"));
    TFrmReCalculateDays dlg(db.attachment());
    child<QPushButton>(dlg, "btnStart")->click();
    // Two boxes are expected: the lunar refusal for customer 2, then the trigger's error for
    // customer 3.
    QCOMPARE(env.dialogs().shown().size(), size_t(2));
    QVERIFY2(env.dialogs().last()->text.contains(QStringLiteral("row 3 is blocked")), qPrintable(env.dialogs().last()->text));
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Error);
    QVERIFY(child<QPushButton>(dlg, "btnStart")->isEnabled());
    // Customer 1's update survives the later failure, while customer 3's anniversary stays unset;
    // the start button is usable again afterwards.
    QCOMPARE(storedDate(db.attachment(), QStringLiteral("YBIRTHDAY"), 1), QDate(2023, 1, 11));
    QVERIFY(!storedDate(db.attachment(), QStringLiteral("YMARRYDAY"), 3).isValid());
}

void TstFrmReCalculateDays::noCustomersStillShowsTheEnd()
{
    TestEnv env;
    FbTestDb db(SchemaScript());
    // No fixture runs here, so the customer table is empty.
    TFrmReCalculateDays dlg(db.attachment());
    const QString before = child<QLabel>(dlg, "lblInfo")->text();
    child<QPushButton>(dlg, "btnStart")->click();
    auto* bar = child<QProgressBar>(dlg, "ProgressBar1");
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->text(), QStringLiteral("0 / 0"));
    QCOMPARE(child<QLabel>(dlg, "lblInfo")->text(), QStringLiteral("정리가 끝났습니다. (고객 0명)"));
    // The label must still change to the closing text even when no customer was processed.
    QVERIFY(before != child<QLabel>(dlg, "lblInfo")->text());
    QVERIFY(env.dialogs().texts().isEmpty());
}

QTEST_MAIN(TstFrmReCalculateDays)
#include "tst_frmrecalculatedays.moc"
