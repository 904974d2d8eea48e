#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <array>

// The Korean lunar calendar over the lunar years 1881 to 2050 and conversions between it and the
// solar (Gregorian) calendar. Day numbers count days from 1899-12-30 (day 0).
namespace SolarLunar {

constexpr int kFirstYear = 1881;
constexpr int kLastYear = 2050;
constexpr int kFirstDay = -6908;   // solar 1881-01-30 = lunar 1881-01-01
constexpr int kLastDay = 55194;    // solar 2051-02-10 = lunar 2050-12-29

// The texts of refused conversions.
QString InvalidDateText();   // "입력된 날자가 올바르지 않습니다."
QString SolarRangeText();    // the solar range message
QString LunarRangeText();    // the lunar year range message

int DayNumber(const QDate& date);
QDate DateOfDayNumber(int dayNumber);

// One lunar year of the table: its months in order, the leap month inserted after its ordinary
// month (12 or 13 entries of 29 or 30 days).
struct LunarYear {
    int length = 0;         // days of the year
    int leapAfter = 0;      // ordinary month the leap month follows; 0: none
    int monthCount = 0;     // 12 or 13
    std::array<int, 13> monthDays{};
};
// Throws std::out_of_range for a year outside the table.
const LunarYear& LunarYearInfo(int year);
// Day number of lunar year-01-01; the year may be kLastYear + 1 (the day after the table).
int LunarYearStart(int year);

struct LunarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;         // in the leap month
    bool largeMonth = false;   // the month has 30 days
};

// Each gives the result, or false with the message that explains the refusal in error.
bool SolarToLunar(int year, int month, int day, LunarDay& result, QString& error);
bool SolarToLunar(const QDate& date, LunarDay& result, QString& error);
// leap asks for the leap month that follows `month`.
bool LunarToSolar(int year, int month, int day, bool leap, QDate& result, QString& error);

// "yyyy-mm-dd" texts: year in characters 1-4, month in 6-7, day in 9-10, any separator. False for a
// text that is not 10 characters long or whose numbers are not digits.
bool SplitDateText(const QString& text, int& year, int& month, int& day);
// The date written with the process date separator.
QString DateText(int year, int month, int day);

} // namespace SolarLunar

// The solar/lunar converter as the windows use it: setting one date computes the other. A refused
// conversion is shown in an error box (through the dialog service) and leaves the result empty;
// ErrorText() keeps the message of the last conversion (empty after a successful one).
class TSolarLunar : public QObject {
    Q_OBJECT
public:
    // Starts with today's date (the program's clock) as SolarDate.
    explicit TSolarLunar(QObject* parent = nullptr);

    QString SolarDate() const { return solarDate_; }
    QString LunarDate() const { return lunarDate_; }
    bool IntercalaryMoon() const { return intercalaryMoon_; }
    bool LargeMonthBool() const { return largeMonthBool_; }
    QString ErrorText() const { return errorText_; }

    // A text not 10 characters long only clears LunarDate.
    void setSolarDate(const QString& text);
    // Converted with IntercalaryMoon as the leap-month request; a text not 10 characters long only
    // clears SolarDate.
    void setLunarDate(const QString& text);
    // Stores the request and converts LunarDate again.
    void setIntercalaryMoon(bool leap);

    // The error box of a refused conversion.
    static void ShowError(const QString& text);

Q_SIGNALS:
    // After a solar date was set and converted.
    void OnChange();

private:
    QString solarDate_;
    QString lunarDate_;
    bool intercalaryMoon_ = false;
    bool largeMonthBool_ = false;
    QString errorText_;
};
