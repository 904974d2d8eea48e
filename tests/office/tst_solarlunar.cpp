/*
 * Checks the lunar calendar table, the two conversions built on it, and the TSolarLunar component
 * that wraps them. The table tests confirm that every year's month lengths add up and that the
 * table's ends fall on 1881-01-30 and 2051-02-10. The conversion tests compare fixed examples,
 * check refusals against their exact messages and round-trip every day in the range. The component
 * tests set text on one side, read the other, and watch OnChange and the recorded message boxes.
 * Where today's date matters they install a fixed clock, which cleanup removes.
 */
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "office/SolarLunar.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QtTest>

using namespace SolarLunar;

namespace {
// Formats a lunar day the way the expected strings are written, adding " leap" for the leap month.
QString lunarText(const LunarDay& l)
{
    return DateText(l.year, l.month, l.day) + (l.leap ? QStringLiteral(" leap") : QString());
}
}

class TstSolarLunar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::install(nullptr); }

    void tableAddsUp();
    void tableEnds();
    void referenceExamples_data();
    void referenceExamples();
    void refused_data();
    void refused();
    void everyDayOfLeapYear2023();
    void wholeRangeRoundTrips();

    void componentStartsWithToday();
    void settingSolarConverts();
    void settingLunarUsesLeapRequest();
    void shortTextClearsOtherSide();
    void refusalShowsErrorBoxAndEmptiesResult_data();
    void refusalShowsErrorBoxAndEmptiesResult();
};

void TstSolarLunar::tableAddsUp()
{
    // A year has 13 months exactly when its length passes 380 days, and only those years name a
    // leapAfter month.
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        const LunarYear& y = LunarYearInfo(year);
        int sum = 0;
        for (int i = 0; i < y.monthCount; ++i) {
            QVERIFY(y.monthDays[size_t(i)] == 29 || y.monthDays[size_t(i)] == 30);
            sum += y.monthDays[size_t(i)];
        }
        QVERIFY2(sum == y.length, qPrintable(QString::number(year)));
        QCOMPARE(y.monthCount, y.length > 380 ? 13 : 12);
        QCOMPARE(y.leapAfter > 0, y.monthCount == 13);
    }
}

void TstSolarLunar::tableEnds()
{
    // Day numbers count from 1899-12-30 as day 0. kFirstDay is the start of the first lunar year,
    // and kLastDay is the day before the year after the last one.
    QCOMPARE(DayNumber(QDate(1899, 12, 30)), 0);
    QCOMPARE(LunarYearStart(kFirstYear), kFirstDay);
    QCOMPARE(DateOfDayNumber(kFirstDay), QDate(1881, 1, 30));
    QCOMPARE(LunarYearStart(kLastYear + 1) - 1, kLastDay);
    QCOMPARE(DateOfDayNumber(kLastDay), QDate(2051, 2, 10));
    // The shortcut point for later dates.
    QCOMPARE(LunarYearStart(1966), 24129);
    QCOMPARE(DateOfDayNumber(24129), QDate(1966, 1, 22));
    // A year outside the table throws instead of being clamped.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LunarYearInfo(1880));
}

void TstSolarLunar::referenceExamples_data()
{
    QTest::addColumn<QDate>("solar");
    QTest::addColumn<QString>("lunar");
    // large is true in rows whose month reaches day 30 elsewhere in this file, such as 2023 month
    // 3. It is false for 2023 month 1 and leap month 2, which the refusals show end at day 29.
    QTest::addColumn<bool>("large");
    QTest::newRow("new year 2023") << QDate(2023, 1, 22) << "2023-01-01" << false;
    QTest::newRow("2020 leap 4") << QDate(2020, 5, 23) << "2020-04-01 leap" << false;
    QTest::newRow("2023 leap 2 last day") << QDate(2023, 4, 19) << "2023-02-29 leap" << false;
    QTest::newRow("2023 month 3 after leap") << QDate(2023, 5, 19) << "2023-03-30" << true;
    QTest::newRow("1881 leap 7") << QDate(1881, 8, 25) << "1881-07-01 leap" << false;
    QTest::newRow("first day") << QDate(1881, 1, 30) << "1881-01-01" << false;
    QTest::newRow("last day") << QDate(2051, 2, 10) << "2050-12-29" << false;
    QTest::newRow("12-20 next solar year") << QDate(2024, 1, 30) << "2023-12-20" << true;
    QTest::newRow("2023 ordinary 2-29") << QDate(2023, 3, 20) << "2023-02-29" << true;
    QTest::newRow("2033 leap 11") << QDate(2033, 12, 22) << "2033-11-01 leap" << false;
}

void TstSolarLunar::referenceExamples()
{
    QFETCH(QDate, solar);
    QFETCH(QString, lunar);
    QFETCH(bool, large);
    LunarDay l;
    // Preset so the check proves that a successful call clears the error text.
    QString error = QStringLiteral("stale");
    QVERIFY(SolarToLunar(solar.year(), solar.month(), solar.day(), l, error));
    QCOMPARE(error, QString());
    QCOMPARE(lunarText(l), lunar);
    QCOMPARE(l.largeMonth, large);

    QDate back;
    QVERIFY(LunarToSolar(l.year, l.month, l.day, l.leap, back, error));
    QCOMPARE(back, solar);
}

void TstSolarLunar::refused_data()
{
    QTest::addColumn<bool>("fromSolar");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("입력된 날자가 올바르지 않습니다.");
    const QString solarRange = QStringLiteral("양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다.");
    const QString lunarRange = QStringLiteral("음력의 입력범위는 1881년 ~ 2050년 입니다.");
    QTest::newRow("solar before the table") << true << 1881 << 1 << 29 << false << solarRange;
    QTest::newRow("solar after the table") << true << 2051 << 2 << 11 << false << solarRange;
    QTest::newRow("solar 2023-02-29") << true << 2023 << 2 << 29 << false << invalid;
    QTest::newRow("solar month 13") << true << 2023 << 13 << 1 << false << invalid;
    QTest::newRow("lunar 1880") << false << 1880 << 12 << 1 << false << lunarRange;
    QTest::newRow("lunar 2051") << false << 2051 << 1 << 1 << false << lunarRange;
    QTest::newRow("leap 02-30 of 2023") << false << 2023 << 2 << 30 << true << "2023-2월은 29일 까지 입니다.";
    QTest::newRow("no leap 3 in 2023") << false << 2023 << 3 << 1 << true << "2023-3월은 윤달이 없습니다";
    QTest::newRow("no leap in 2022") << false << 2022 << 1 << 1 << true << "2022-1월은 윤달이 없습니다";
    QTest::newRow("ordinary 01-30 of 2023") << false << 2023 << 1 << 30 << false << "2023-1월은 29일 까지 입니다.";
    QTest::newRow("last month 12-30 of 2050") << false << 2050 << 12 << 30 << false << "2050-12월은 29일 까지 입니다.";
    QTest::newRow("lunar day 0") << false << 2023 << 1 << 0 << false << invalid;
    QTest::newRow("lunar month 13") << false << 2023 << 13 << 1 << false << invalid;
}

void TstSolarLunar::refused()
{
    QFETCH(bool, fromSolar);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);
    QFETCH(QString, message);
    QString error;
    if (fromSolar) {
        LunarDay l;
        QVERIFY(!SolarToLunar(year, month, day, l, error));
    } else {
        // Preset to a valid date so the check proves that a refused call leaves the output
        // invalid.
        QDate solar = QDate(2000, 1, 1);
        QVERIFY(!LunarToSolar(year, month, day, leap, solar, error));
        QVERIFY(!solar.isValid());
    }
    QCOMPARE(error, message);
}

// Lunar 2023 has a leap month 2: every one of its 384 days, in order, and back.
void TstSolarLunar::everyDayOfLeapYear2023()
{
    // Lunar 2023 runs from its first day number to the day before lunar 2024 begins. Its 384 days
    // make it a 13-month year by the table rule.
    const int first = LunarYearStart(2023);
    const int last = LunarYearStart(2024) - 1;
    QCOMPARE(last - first + 1, 384);
    // Tracking starts at day 0 of month 1, so the first day must be month 1, day 1, and not leap.
    int month = 1, day = 0, leapDays = 0;
    bool leap = false;
    for (int n = first; n <= last; ++n) {
        const QDate solar = DateOfDayNumber(n);
        LunarDay l;
        QString error;
        QVERIFY(SolarToLunar(solar, l, error));
        // Each day follows the previous one: next day of the month, or day 1 of the next month
        // (the leap month 2 comes between months 2 and 3).
        if (l.day != day + 1) {
            QCOMPARE(l.day, 1);
            if (month == 2 && !leap)
                QVERIFY(l.leap && l.month == 2);
            else
                QVERIFY(!l.leap && l.month == month + 1);
        } else {
            QCOMPARE(l.month, month);
            QCOMPARE(l.leap, leap);
        }
        QCOMPARE(l.year, 2023);
        month = l.month;
        day = l.day;
        leap = l.leap;
        leapDays += l.leap ? 1 : 0;
        QDate back;
        QVERIFY(LunarToSolar(l.year, l.month, l.day, l.leap, back, error));
        QCOMPARE(back, solar);
    }
    // The leap month has 29 days, and the walk ends in month 12.
    QCOMPARE(leapDays, 29);
    QCOMPARE(month, 12);
}

void TstSolarLunar::wholeRangeRoundTrips()
{
    // Every day from kFirstDay to kLastDay must convert, convert back to itself, and either follow
    // the previous lunar day or start a month at day 1. Each failure message names the solar date.
    LunarDay prev;
    for (int n = kFirstDay; n <= kLastDay; ++n) {
        const QDate solar = DateOfDayNumber(n);
        LunarDay l;
        QString error;
        if (!SolarToLunar(solar, l, error))
            QFAIL(qPrintable(solar.toString(Qt::ISODate) + error));
        QDate back;
        if (!LunarToSolar(l.year, l.month, l.day, l.leap, back, error) || back != solar)
            QFAIL(qPrintable(solar.toString(Qt::ISODate) + QLatin1Char(' ') + lunarText(l)));
        if (n > kFirstDay && l.day != prev.day + 1 && l.day != 1)
            QFAIL(qPrintable(solar.toString(Qt::ISODate)));
        prev = l;
    }
}

void TstSolarLunar::componentStartsWithToday()
{
    TestEnv env;
    // Solar 2023-01-22 is lunar new year, so the component starts with both sides filled from
    // today, without any box.
    Clock::install(std::make_shared<FixedClock>(QDateTime(QDate(2023, 1, 22), QTime(15, 30))));
    TSolarLunar sl;
    QCOMPARE(sl.SolarDate(), QStringLiteral("2023-01-22"));
    QCOMPARE(sl.LunarDate(), QStringLiteral("2023-01-01"));
    QVERIFY(env.dialogs().shown().empty());
}

void TstSolarLunar::settingSolarConverts()
{
    TestEnv env;
    TSolarLunar sl;
    QSignalSpy changed(&sl, &TSolarLunar::OnChange);
    // The lunar side comes back with '-' separators.
    sl.setSolarDate(QStringLiteral("2020/05/23"));   // any separator
    QCOMPARE(sl.LunarDate(), QStringLiteral("2020-04-01"));
    QVERIFY(sl.IntercalaryMoon());
    QVERIFY(!sl.LargeMonthBool());
    // OnChange fires once for each successful conversion.
    QCOMPARE(changed.count(), 1);
    sl.setSolarDate(QStringLiteral("2023-05-19"));
    QCOMPARE(sl.LunarDate(), QStringLiteral("2023-03-30"));
    QVERIFY(!sl.IntercalaryMoon());
    QVERIFY(sl.LargeMonthBool());
    QCOMPARE(changed.count(), 2);
    QVERIFY(env.dialogs().shown().empty());
}

void TstSolarLunar::settingLunarUsesLeapRequest()
{
    TestEnv env;
    TSolarLunar sl;
    QSignalSpy changed(&sl, &TSolarLunar::OnChange);
    // The leap request is set before the lunar text, so 2023.02.29 converts as the ordinary month
    // 2, matching the reference row for 2023-03-20.
    sl.setIntercalaryMoon(false);
    sl.setLunarDate(QStringLiteral("2023.02.29"));
    QCOMPARE(sl.SolarDate(), QStringLiteral("2023-03-20"));
    QCOMPARE(sl.LunarDate(), QStringLiteral("2023-02-29"));
    // Asking for the leap month converts the same lunar date again.
    sl.setIntercalaryMoon(true);
    QCOMPARE(sl.SolarDate(), QStringLiteral("2023-04-19"));
    QVERIFY(sl.IntercalaryMoon());
    QVERIFY(changed.count() >= 2);
    QVERIFY(env.dialogs().shown().empty());
}

void TstSolarLunar::shortTextClearsOtherSide()
{
    TestEnv env;
    TSolarLunar sl;
    QSignalSpy changed(&sl, &TSolarLunar::OnChange);
    // Text shorter than a full date is kept as typed and clears the other side. It does not
    // convert and does not fire OnChange.
    sl.setSolarDate(QStringLiteral("2023-1-22"));
    QCOMPARE(sl.SolarDate(), QStringLiteral("2023-1-22"));
    QCOMPARE(sl.LunarDate(), QString());
    sl.setLunarDate(QString());
    QCOMPARE(sl.SolarDate(), QString());
    QCOMPARE(changed.count(), 0);
    QVERIFY(env.dialogs().shown().empty());
}

void TstSolarLunar::refusalShowsErrorBoxAndEmptiesResult_data()
{
    QTest::addColumn<bool>("solarSide");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("solar out of range") << true << false << "1881-01-29" << "양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다.";
    QTest::newRow("solar not a date") << true << false << "2023-02-29" << "입력된 날자가 올바르지 않습니다.";
    QTest::newRow("solar not digits") << true << false << "2023-0a-01" << "입력된 날자가 올바르지 않습니다.";
    QTest::newRow("leap 02-30") << false << true << "2023-02-30" << "2023-2월은 29일 까지 입니다.";
    QTest::newRow("lunar 2051") << false << false << "2051-01-01" << "음력의 입력범위는 1881년 ~ 2050년 입니다.";
}

void TstSolarLunar::refusalShowsErrorBoxAndEmptiesResult()
{
    QFETCH(bool, solarSide);
    QFETCH(bool, leap);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestEnv env;
    Clock::install(std::make_shared<FixedClock>(QDateTime(QDate(2023, 6, 1), QTime(9, 0))));
    TSolarLunar sl;
    if (leap) {
        // The request converts the current lunar date again: first one of the leap month.
        sl.setLunarDate(QStringLiteral("2023-02-01"));
        sl.setIntercalaryMoon(true);
        QCOMPARE(sl.SolarDate(), QStringLiteral("2023-03-22"));
    }
    // The spy starts after the setup, so only the refused call is counted.
    QSignalSpy changed(&sl, &TSolarLunar::OnChange);
    if (solarSide) {
        sl.setSolarDate(text);
        QCOMPARE(sl.LunarDate(), QString());
    } else {
        sl.setLunarDate(text);
        QCOMPARE(sl.SolarDate(), QString());
    }
    // A refusal keeps the message in ErrorText, empties the other side, shows exactly one error
    // box with an Abort button and fires no OnChange.
    QCOMPARE(sl.ErrorText(), message);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(env.dialogs().texts(), QStringList{message});
    QCOMPARE(env.dialogs().last()->icon, MsgIcon::Error);
    QCOMPARE(env.dialogs().last()->buttons, MsgButtons::Abort);
}

// Runs without a widget application; message boxes are checked through TestEnv's record.
QTEST_GUILESS_MAIN(TstSolarLunar)
#include "tst_solarlunar.moc"
