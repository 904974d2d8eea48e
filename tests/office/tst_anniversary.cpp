/*
 * Tests the customer anniversary code: which reckoning a stored text names, this year's date of a
 * solar or lunar anniversary, the age from a birth date, and the database run RecalculateDays.
 * Each database test builds a new Firebird database from SchemaScript, adds the kFixture customers
 * and runs with the fixed day kToday, then reads back YBIRTHDAY, YMARRYDAY and NAI through
 * readRow. The error tests make the update of customer 4 fail, through a trigger or a row lock
 * held by a second attachment. They check that the run throws fb::Error and that the customers
 * before it stay written.
 */
#include "db/Dm.h"
#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "office/Anniversary.h"
#include "support/DbRead.h"
#include "support/FbTestDb.h"

#include <QtTest>

namespace {

// A fixed day keeps every expected date and age the same whenever the tests run.
const QDate kToday(2023, 6, 15);

// Solar and lunar dates, missing ones, impossible ones (29 February, a lunar day 30 of a 29-day month),
// a dormant customer, a missing reckoning and a birthday stored with a time of day.
const char* kFixture = R"(
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL, MARRYDAY, MSL)
  VALUES (1, 'solar both', '1990-05-15 13:45:00', '양', '2015-10-03', '양');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL) VALUES (2, 'lunar 12-20', '1980-12-20', '음');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, YBIRTHDAY, NAI) VALUES (3, 'no dates', '2022-03-03', 7);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL, YBIRTHDAY, NAI, MARRYDAY, MSL)
  VALUES (4, 'leap day', '2000-02-29', '양', '2022-02-28', 5, '2010-03-30', '음');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, BSL, YBIRTHDAY, NAI, DORMANCY)
  VALUES (5, 'refused lunar', '1975-01-30', '음', '2022-03-02', 3, 1);
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, BIRTHDAY, MARRYDAY, MSL)
  VALUES (6, 'no reckoning', '1999-12-31', '2001-12-30', '음');
)";

struct Row {
    QDateTime yBirthday;
    QDateTime yMarryday;
    QVariant nai;
};

// readRow aborts the test run with qFatal if the customer is missing. The dates come back as
// QDateTime and the age as a QVariant, so NULL can be told apart.
Row readRow(fb::Attachment& db, int id)
{
    const std::optional<QVariantList> r = ReadRow(
        db, QStringLiteral("SELECT YBIRTHDAY, YMARRYDAY, NAI FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID"), {{QStringLiteral("ID"), id}});
    if (!r)
        qFatal("no customer %d", id);
    return Row{r->at(0).toDateTime(), r->at(1).toDateTime(), r->at(2)};
}

// at0 gives a date at midnight, the form the recalculated columns must have.
QDateTime at0(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

} // namespace

class TstAnniversary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FbTestDb::prepareEngine(); }

    void reckoning_data();
    void reckoning();
    void thisYearsDate_data();
    void thisYearsDate();
    void age_data();
    void age();
    void recalculatesEveryCustomer();
    void databaseErrorKeepsCommittedRows();
    void heldCustomerStopsTheRunWithinTheBound();
};

void TstAnniversary::reckoning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lunar");
    QTest::newRow("음") << "음" << true;
    // Trailing blanks do not matter, and anything other than "음", the empty text included, is
    // solar.
    QTest::newRow("음 padded") << "음 " << true;
    QTest::newRow("양") << "양" << false;
    QTest::newRow("empty") << "" << false;
}

void TstAnniversary::reckoning()
{
    QFETCH(QString, text);
    QFETCH(bool, lunar);
    QCOMPARE(ReckoningOf(text) == Reckoning::Lunar, lunar);
}

void TstAnniversary::thisYearsDate_data()
{
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("solar") << QDate(1990, 5, 15) << false << 2023 << QDate(2023, 5, 15) << "";
    // The solar 29 February has no date in a common year. This gives an invalid date but no error
    // message.
    QTest::newRow("solar 29 Feb, common year") << QDate(2000, 2, 29) << false << 2023 << QDate() << "";
    QTest::newRow("solar 29 Feb, leap year") << QDate(2000, 2, 29) << false << 2024 << QDate(2024, 2, 29) << "";
    QTest::newRow("lunar in this year") << QDate(1970, 3, 30) << true << 2023 << QDate(2023, 5, 19) << "";
    // Lunar 2023-12-20 is 2024-01-30: last year's 12-20 is taken.
    QTest::newRow("lunar 12-20 falls into next year") << QDate(1980, 12, 20) << true << 2023 << QDate(2023, 1, 11) << "";
    QTest::newRow("lunar 12-25 falls into next year") << QDate(1980, 12, 25) << true << 2023 << QDate(2023, 1, 16) << "";
    QTest::newRow("lunar 12-30 falls into next year") << QDate(2001, 12, 30) << true << 2023 << QDate(2023, 1, 21) << "";
    QTest::newRow("lunar 11-01 stays in 2020") << QDate(1980, 11, 1) << true << 2020 << QDate(2020, 12, 15) << "";
    // A lunar day 30 of a 29-day month and a year past the table give an invalid date with an
    // error message.
    QTest::newRow("lunar day 30 of a short month")
        << QDate(1975, 1, 30) << true << 2023 << QDate() << "2023-1월은 29일 까지 입니다.";
    QTest::newRow("lunar after the table")
        << QDate(1975, 5, 1) << true << 2051 << QDate() << "음력의 입력범위는 1881년 ~ 2050년 입니다.";
    QTest::newRow("nothing stored") << QDate() << true << 2023 << QDate() << "";
}

void TstAnniversary::thisYearsDate()
{
    QFETCH(QDate, stored);
    QFETCH(bool, lunar);
    QFETCH(int, year);
    QFETCH(QDate, expected);
    QFETCH(QString, error);
    // The message starts as "stale", so every case checks that ThisYearsDate overwrites it, with
    // an empty text when there is no error.
    QString message = QStringLiteral("stale");
    QCOMPARE(ThisYearsDate(stored, lunar ? Reckoning::Lunar : Reckoning::Solar, year, &message), expected);
    QCOMPARE(message, error);
}

void TstAnniversary::age_data()
{
    QTest::addColumn<int>("daysBefore");
    QTest::addColumn<int>("age");
    // By these cases, 0 to 365 days give 1, 366 days give 2, 10957 days give 30, 10958 days give
    // 31, and a birth date after today still gives 1.
    QTest::newRow("born today") << 0 << 1;
    QTest::newRow("10957 days: 29.99 years") << 10957 << 30;
    QTest::newRow("10958 days: 30.0007 years") << 10958 << 31;
    QTest::newRow("365 days") << 365 << 1;
    QTest::newRow("366 days") << 366 << 2;
    QTest::newRow("born tomorrow") << -1 << 1;
}

void TstAnniversary::age()
{
    QFETCH(int, daysBefore);
    QFETCH(int, age);
    QCOMPARE(AgeOn(kToday.addDays(-daysBefore), kToday), age);
}

void TstAnniversary::recalculatesEveryCustomer()
{
    FbTestDb db(SchemaScript());
    db.runScript(QString::fromUtf8(kFixture));

    QList<QPair<int, int>> progress;
    QStringList refused;
    const RecalcResult result = RecalculateDays(
        db.attachment(), kToday, [&](int row, int rows) { progress.append({row, rows}); },
        [&](const QString& message) { refused << message; });
    // Six customers are read. Customer 3 has no dates, so 5 are updated. Two dates are refused:
    // customer 4's solar 29 February, which has no message, and customer 5's lunar 1-30, which
    // reports its message. Only one message is therefore passed to the callback.
    QCOMPARE(result.rows, 6);
    QCOMPARE(result.updated, 5);
    QCOMPARE(result.refused, 2);
    QCOMPARE(refused, QStringList{QStringLiteral("2023-1월은 29일 까지 입니다.")});
    // Progress is reported once per customer as (row, rows), from (1, 6) to (6, 6).
    QCOMPARE(progress.size(), 6);
    QCOMPARE(progress.first(), qMakePair(1, 6));
    QCOMPARE(progress.last(), qMakePair(6, 6));

    Row r = readRow(db.attachment(), 1);
    QCOMPARE(r.yBirthday, at0(2023, 5, 15));   // at midnight, whatever time the birthday carries
    QCOMPARE(r.yMarryday, at0(2023, 10, 3));
    QCOMPARE(r.nai.toInt(), 34);

    r = readRow(db.attachment(), 2);
    QCOMPARE(r.yBirthday, at0(2023, 1, 11));
    QVERIFY(!r.yMarryday.isValid());
    QCOMPARE(r.nai.toInt(), 43);

    r = readRow(db.attachment(), 3);   // nothing to compute: untouched
    QCOMPARE(r.yBirthday, at0(2022, 3, 3));
    QCOMPARE(r.nai.toInt(), 7);

    r = readRow(db.attachment(), 4);   // no 29 February in 2023: last year's date stays, the age moves on
    QCOMPARE(r.yBirthday, at0(2022, 2, 28));
    QCOMPARE(r.nai.toInt(), 24);
    // The lunar wedding day 3-30 gives 2023-05-19, the same date as the lunar case in
    // thisYearsDate.
    QCOMPARE(r.yMarryday, at0(2023, 5, 19));

    // The refused lunar date leaves last year's YBIRTHDAY in place, while the age is still
    // updated.
    r = readRow(db.attachment(), 5);   // dormant, lunar date refused
    QCOMPARE(r.yBirthday, at0(2022, 3, 2));
    QCOMPARE(r.nai.toInt(), 49);

    r = readRow(db.attachment(), 6);   // no reckoning stored: solar
    QCOMPARE(r.yBirthday, at0(2023, 12, 31));
    QCOMPARE(r.yMarryday, at0(2023, 1, 21));
    QCOMPARE(r.nai.toInt(), 24);
}

// Each row is its own transaction: a failing row is rolled back and ends the run, the rows before it
// stay written.
void TstAnniversary::databaseErrorKeepsCommittedRows()
{
    FbTestDb db(SchemaScript());
    db.runScript(QString::fromUtf8(kFixture));
    // The trigger throws on any update of customer 4. Customers 1 and 2 stay written, 4 keeps age
    // 5, and 6 is never reached, so its NAI stays NULL.
    db.runScript(QStringLiteral("CREATE EXCEPTION E_BLOCKED 'row 4 is blocked';\n"
                                "SET TERM ^;\n"
                                "CREATE TRIGGER TB_CUSTOMER_BLOCK FOR TB_CUSTOMER BEFORE UPDATE AS\n"
                                "BEGIN IF (NEW.CUSTOMERIDNO = 4) THEN EXCEPTION E_BLOCKED; END^\n"
                                "SET TERM ;^\n"));
    try {
        RecalculateDays(db.attachment(), kToday);
        QFAIL("no error");
    } catch (const fb::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("row 4 is blocked")), qPrintable(e.message()));
    }
    QCOMPARE(readRow(db.attachment(), 1).yBirthday, at0(2023, 5, 15));
    QCOMPARE(readRow(db.attachment(), 2).yBirthday, at0(2023, 1, 11));
    QCOMPARE(readRow(db.attachment(), 4).nai.toInt(), 5);
    QVERIFY(!readRow(db.attachment(), 6).nai.isValid());
}

// A customer row that another PC holds does not stall the run for ever: it ends after the bound of a
// customer save, as a busy customer, with the rows before it written.
void TstAnniversary::heldCustomerStopsTheRunWithinTheBound()
{
    FbTestDb db(SchemaScript());
    db.runScript(QString::fromUtf8(kFixture));
    // The second attachment updates customer 4 in an open transaction, holding that row until
    // holder.rollback.
    auto other = db.attachAgain();
    fb::Transaction holder(*other);
    holder.start();
    fb::executeImmediate(holder, QStringLiteral("UPDATE TB_CUSTOMER SET MEMO1 = 'busy' WHERE CUSTOMERIDNO = 4"));
    try {
        RecalculateDays(db.attachment(), kToday);
        QFAIL("no error");
    } catch (const fb::Error& e) {
        // The error must be one that IsCustomerBusy recognizes, not merely any database error.
        QVERIFY2(IsCustomerBusy(e), qPrintable(e.message()));
    }
    // The row lock is released before reading back, so readRow is not held up by it.
    holder.rollback();
    QCOMPARE(readRow(db.attachment(), 1).yBirthday, at0(2023, 5, 15));
    QCOMPARE(readRow(db.attachment(), 4).nai.toInt(), 5);
}

QTEST_GUILESS_MAIN(TstAnniversary)
#include "tst_anniversary.moc"
