/*
 * Converts between solar dates and Korean lunar dates from a packed table of lunar years. The
 * table is decoded once into month lengths per year and the day number on which each year begins.
 * SolarToLunar finds the year by binary search over those start days and then walks the month
 * list. LunarToSolar adds the lengths of the months before the wanted one to the year's start.
 * TSolarLunar keeps a solar text and a lunar text in step: a lunar conversion ends by setting the
 * solar text, which rewrites the lunar text and emits OnChange.
 */
#include "office/SolarLunar.h"

#include "app/Application.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/Formats.h"

#include <algorithm>
#include <stdexcept>

namespace SolarLunar {

namespace {

// One entry per lunar year from 1881 to 2050, five characters each:
//  1: the year's length: '1' 353, '2' 354, '3' 355, '4' 383, '5' 384, '6' 385 days;
//  2: the leap month, ' ' for none. The letter's number k (A = 1 ... L = 12) is the leap month's
//     position in the year's 13-month list, so it follows ordinary month k - 1 ("E" = a leap month 4).
//     Reading it as "the month it follows" would put every leap month one month late. Upper case:
//     the leap month has 29 days, lower case 30;
//  3-5: twelve bits, month 1 highest; a set bit is a month of 30 days, a clear one 29.
constexpr const char* kTable[kLastYear - kFirstYear + 1] = {
    "5H57A", "3 55B", "2 25D", "5F95B", "2 92B", "2 A95", "5ED95", "2 B4A", "3 B55", "5C6D5",   // 1881
    "3 55B", "5G277", "2 257", "2 52B", "4FAAA", "3 E95", "2 6AA", "5DBAA", "3 AB5", "5I4BD",   // 1891
    "2 4AE", "3 A57", "4F54D", "2 D26", "3 D95", "5e655", "2 56A", "3 9AD", "5C55D", "2 4AE",   // 1901
    "5GA5B", "2 A4D", "2 D25", "5FDA9", "3 B55", "2 56A", "5CADA", "3 95D", "5H4BB", "2 49B",   // 1911
    "2 A4B", "5FB4B", "2 6A9", "2 AD4", "6EBB5", "2 2B6", "3 95B", "5C537", "2 497", "4G656",   // 1921
    "2 E4A", "3 EA5", "5f6A9", "3 5B5", "2 2B6", "5d8AE", "2 92E", "5hC8D", "2 C95", "2 D4A",   // 1931
    "5gD8A", "3 B69", "3 56D", "5e25B", "2 25D", "2 92D", "5CD2B", "2 A95", "5HD55", "2 B4A",   // 1941
    "3 B55", "5f555", "3 4DB", "2 25B", "5d857", "2 52B", "5IA9B", "2 695", "2 6AA", "5GAEA",   // 1951
    "3 AB5", "2 4B6", "5EAAE", "3 A57", "2 527", "4D726", "3 D95", "5H6B5", "2 56A", "3 9AD",   // 1961
    "5F4DD", "2 4AE", "2 A4E", "5ED4D", "2 D25", "5ID59", "2 B54", "3 D6A", "5g95A", "3 95B",   // 1971
    "2 49B", "5EA9B", "2 A4B", "5KB27", "2 6A5", "2 6D4", "6GB75", "2 2B6", "3 95B", "5F4B7",   // 1981
    "2 497", "2 64B", "4D74A", "3 EA5", "5I6D9", "3 5AD", "2 2B6", "5F96E", "2 92E", "2 C96",   // 1991
    "5EE95", "2 D4A", "3 DA5", "5C755", "2 56C", "6HABB", "2 25D", "2 92D", "5FCAB", "2 A95",   // 2001
    "2 B4A", "5dB4A", "3 B55", "5J55D", "2 4BA", "3 A5B", "5F557", "2 52B", "2 A95", "5EB95",   // 2011
    "2 6AA", "3 AD5", "5C6B5", "2 4B6", "5GA6E", "3 A57", "2 527", "4F6A6", "3 D93", "2 5AA",   // 2021
    "5DB6A", "3 96D", "5L4AF", "2 4AE", "2 A4D", "5gD0D", "2 D25", "2 D52", "5FDD4", "3 B6A",   // 2031
    "3 96D", "5C55B", "2 49B", "5HA57", "2 A4B", "2 B25", "5fB25", "2 6D4", "3 ADA", "5d8B6",   // 2041
};

// 2050 - 1881 + 1 = 170 entries, one per lunar year.
constexpr int kYears = kLastYear - kFirstYear + 1;

// Both letter cases are accepted; any other character throws, which surfaces while the table is
// being built.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw std::logic_error("lunar table: bad hexadecimal digit");
}

LunarYear decode(const char* entry)
{
    static constexpr int kLengths[] = {353, 354, 355, 383, 384, 385};
    LunarYear y;
    // Length codes '1' to '6' become indexes 0 to 5 into kLengths; for example '5' gives 384 days.
    const int lengthCode = entry[0] - '1';
    if (lengthCode < 0 || lengthCode > 5)
        throw std::logic_error("lunar table: bad year length");
    y.length = kLengths[lengthCode];

    // Characters 3 to 5 are read as three hex digits forming a 12-bit mask, month 1 in bit 11 and
    // month 12 in bit 0.
    const int bits = (hexDigit(entry[2]) << 8) | (hexDigit(entry[3]) << 4) | hexDigit(entry[4]);
    int leapDays = 0;
    const char leap = entry[1];
    // An upper-case letter makes a 29-day leap month and a lower-case one a 30-day one; a space or
    // any other character leaves leapAfter at 0 and the year at 12 months.
    if (leap >= 'A' && leap <= 'L') {
        y.leapAfter = leap - 'A';
        leapDays = 29;
    } else if (leap >= 'a' && leap <= 'l') {
        y.leapAfter = leap - 'a';
        leapDays = 30;
    }
    int n = 0;
    // Builds the list in calendar order, inserting the leap entry right after the month equal to
    // leapAfter. With leapAfter 4 the order is 1, 2, 3, 4, leap 4, 5, ..., 12 and monthCount
    // becomes 13.
    for (int month = 1; month <= 12; ++month) {
        // For example, a mask of 0x800 sets only bit 11, so month 1 gets 30 days and the other
        // eleven get 29.
        y.monthDays[size_t(n++)] = (bits >> (12 - month)) & 1 ? 30 : 29;
        if (month == y.leapAfter)
            y.monthDays[size_t(n++)] = leapDays;
    }
    y.monthCount = n;
    return y;
}

struct Table {
    std::array<LunarYear, kYears> years;
    std::array<int, kYears + 1> starts;   // day number of each lunar new year, and the day after the table

    // Each year starts where the previous one ended, beginning at kFirstDay. Since every length is
    // positive, starts is strictly ascending, which the binary search in SolarToLunar relies on.
    Table()
    {
        int start = kFirstDay;
        for (int i = 0; i < kYears; ++i) {
            years[size_t(i)] = decode(kTable[i]);
            starts[size_t(i)] = start;
            start += years[size_t(i)].length;
        }
        starts[kYears] = start;
    }
};

// The table is built on the first call and kept for the life of the process. C++ initializes a
// function-local static once, even with concurrent first callers. An exception from decode
// propagates out of this call.
const Table& table()
{
    static const Table t;
    return t;
}

} // namespace

QString InvalidDateText() { return QStringLiteral("입력된 날자가 올바르지 않습니다."); }
QString SolarRangeText() { return QStringLiteral("양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다."); }
QString LunarRangeText() { return QStringLiteral("음력의 입력범위는 1881년 ~ 2050년 입니다."); }

int DayNumber(const QDate& date)
{
    // Day 0 is 1899-12-30, so the day after it is day 1 and the day before it is -1.
    static const qint64 day0 = QDate(1899, 12, 30).toJulianDay();
    return int(date.toJulianDay() - day0);
}

QDate DateOfDayNumber(int dayNumber)
{
    return QDate(1899, 12, 30).addDays(dayNumber);
}

const LunarYear& LunarYearInfo(int year)
{
    if (year < kFirstYear || year > kLastYear)
        throw std::out_of_range("lunar year outside the table");
    return table().years[size_t(year - kFirstYear)];
}

int LunarYearStart(int year)
{
    // One year past kLastYear is accepted because starts has kYears + 1 entries, the last being
    // the first day after the table.
    if (year < kFirstYear || year > kLastYear + 1)
        throw std::out_of_range("lunar year outside the table");
    return table().starts[size_t(year - kFirstYear)];
}

bool SolarToLunar(const QDate& date, LunarDay& result, QString& error)
{
    if (!date.isValid()) {
        error = InvalidDateText();
        return false;
    }
    const int n = DayNumber(date);
    if (n < kFirstDay || n > kLastDay) {
        error = SolarRangeText();
        return false;
    }
    // The lunar year: the last new year on or before the day.
    const Table& t = table();
    // upper_bound finds the first start after n, so the entry before it is the year holding n.
    // Because n >= kFirstDay = starts[0], index is never negative. If n equals a year's start, r
    // comes out as 1.
    const auto next = std::upper_bound(t.starts.begin(), t.starts.end(), n);
    const int index = int(next - t.starts.begin()) - 1;
    const LunarYear& y = t.years[size_t(index)];
    int r = n - t.starts[size_t(index)] + 1;
    int p = 0;   // zero-based position in the month list
    // Whole months are subtracted until r fits. For example, r = 45 with a 30-day first month
    // stops at p = 1 with day 15.
    while (r > y.monthDays[size_t(p)]) {
        r -= y.monthDays[size_t(p)];
        ++p;
    }
    result.year = kFirstYear + index;
    result.day = r;
    result.largeMonth = y.monthDays[size_t(p)] == 30;
    const int position = p + 1;
    // Positions after the leap month are one higher than their month number. With leapAfter 4,
    // positions 1 to 4 are months 1 to 4, position 5 is leap month 4, and position 6 is month 5.
    if (y.leapAfter > 0) {
        result.leap = position == y.leapAfter + 1;
        result.month = position >= y.leapAfter + 1 ? position - 1 : position;
    } else {
        result.leap = false;
        result.month = position;
    }
    error.clear();
    return true;
}

bool SolarToLunar(int year, int month, int day, LunarDay& result, QString& error)
{
    if (!QDate::isValid(year, month, day)) {
        error = InvalidDateText();
        return false;
    }
    return SolarToLunar(QDate(year, month, day), result, error);
}

bool LunarToSolar(int year, int month, int day, bool leap, QDate& result, QString& error)
{
    // result is reset first so that every refusal leaves an invalid QDate behind.
    result = QDate();
    if (year < kFirstYear || year > kLastYear) {
        error = LunarRangeText();
        return false;
    }
    if (month < 1 || month > 12 || day < 1) {
        error = InvalidDateText();
        return false;
    }
    const LunarYear& y = LunarYearInfo(year);
    // A leap request is refused unless the year's leap month follows exactly this month. A year
    // with no leap month has leapAfter 0, so it refuses every leap request.
    if (leap && y.leapAfter != month) {
        error = QStringLiteral("%1-%2월은 윤달이 없습니다").arg(year).arg(month);
        return false;
    }
    // Zero-based position of the month meant in the month list.
    int p = month - 1;
    // With leapAfter 4: month 3 gives p = 2, ordinary month 4 gives p = 3, leap month 4 gives p =
    // 4, and month 5 gives p = 5.
    if (y.leapAfter > 0 && (month > y.leapAfter || leap))
        ++p;
    const int length = y.monthDays[size_t(p)];
    if (day > length) {
        error = QStringLiteral("%1-%2월은 %3일 까지 입니다.").arg(year).arg(month).arg(length);
        return false;
    }
    // The result is the year's start, plus every earlier month in the list, plus day - 1; day 1 of
    // the first month is the start itself.
    int n = LunarYearStart(year);
    for (int i = 0; i < p; ++i)
        n += y.monthDays[size_t(i)];
    result = DateOfDayNumber(n + day - 1);
    error.clear();
    return true;
}

bool SplitDateText(const QString& text, int& year, int& month, int& day)
{
    if (text.size() != 10)
        return false;
    // The lambda accepts digits only, with no sign or spaces. Characters 4 and 7 are never looked
    // at, so any separator passes. Ranges of month and day are left to the conversions.
    auto number = [&text](int from, int count, int& value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        return true;
    };
    return number(0, 4, year) && number(5, 2, month) && number(8, 2, day);
}

QString DateText(int year, int month, int day)
{
    // Each part is zero-padded to 4, 2 and 2 digits with kDateSeparator between them; month 3
    // becomes "03" and year 812 becomes "0812".
    return QStringLiteral("%1%2%3%4%5")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(kDateSeparator)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(kDateSeparator)
        .arg(day, 2, 10, QLatin1Char('0'));
}

} // namespace SolarLunar

TSolarLunar::TSolarLunar(QObject* parent) : QObject(parent)
{
    // Converting today fills LunarDate at once; a day outside the table shows the range error box.
    const QDate today = Clock::instance().today();
    setSolarDate(SolarLunar::DateText(today.year(), today.month(), today.day()));
}

void TSolarLunar::ShowError(const QString& text)
{
    // The box offers only an Abort button, which is also its default result.
    dialogs().messageBox(QString::fromUtf16(kAppTitle), text, MsgIcon::Error, MsgButtons::Abort, MsgResult::Abort);
}

void TSolarLunar::setSolarDate(const QString& text)
{
    // The text is stored before any check, so SolarDate holds what was given even when it fails to
    // convert.
    solarDate_ = text;
    errorText_.clear();
    // Other lengths give no message and no signal, and the leap and large-month flags keep their
    // old values.
    if (text.size() != 10) {
        lunarDate_.clear();
        return;
    }
    int year = 0, month = 0, day = 0;
    SolarLunar::LunarDay lunar;
    QString error;
    if (!SolarLunar::SplitDateText(text, year, month, day))
        error = SolarLunar::InvalidDateText();
    else
        SolarLunar::SolarToLunar(year, month, day, lunar, error);
    // On failure the flags keep their previous values and OnChange is not emitted.
    if (!error.isEmpty()) {
        lunarDate_.clear();
        errorText_ = error;
        ShowError(error);
        return;
    }
    lunarDate_ = SolarLunar::DateText(lunar.year, lunar.month, lunar.day);
    // The leap flag is overwritten from the result, so a following setLunarDate uses the flag of
    // the day shown.
    intercalaryMoon_ = lunar.leap;
    largeMonthBool_ = lunar.largeMonth;
    Q_EMIT OnChange();
}

void TSolarLunar::setLunarDate(const QString& text)
{
    lunarDate_ = text;
    errorText_.clear();
    if (text.size() != 10) {
        solarDate_.clear();
        return;
    }
    int year = 0, month = 0, day = 0;
    QDate solar;
    QString error;
    if (!SolarLunar::SplitDateText(text, year, month, day))
        error = SolarLunar::InvalidDateText();
    else
        SolarLunar::LunarToSolar(year, month, day, intercalaryMoon_, solar, error);
    if (!error.isEmpty()) {
        solarDate_.clear();
        errorText_ = error;
        ShowError(error);
        return;
    }
    // Success goes through setSolarDate, which converts back, rewrites lunarDate_ in DateText
    // form, resets both flags from the result and emits OnChange.
    setSolarDate(SolarLunar::DateText(solar.year(), solar.month(), solar.day()));
}

void TSolarLunar::setIntercalaryMoon(bool leap)
{
    intercalaryMoon_ = leap;
    // Reconverting with the new flag can be refused, for example for a month without a leap month,
    // and show the error box; a LunarDate that is not 10 characters long only clears SolarDate.
    setLunarDate(lunarDate_);
}
