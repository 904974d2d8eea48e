#pragma once
#include <QDate>
#include <QString>
#include <functional>

namespace fb {
class Attachment;
}

// This year's solar date of a birthday or anniversary and the customer's age, shared by the customer
// window and the yearly recalculation.

enum class Reckoning { Solar, Lunar };

// The stored reckoning texts of BSL and MSL.
inline constexpr const char16_t* kSolarMark = u"양";
inline constexpr const char16_t* kLunarMark = u"음";

// "음" is lunar; anything else (also an empty or missing value) is solar.
Reckoning ReckoningOf(const QString& text);

// The solar date in `thisYear` of the anniversary stored as `stored`. Solar: the same month and day
// in this year. Lunar: the stored month and day as a lunar date (ordinary month) of this year, or of
// last year when this year's falls into the next solar year. An invalid date when it cannot be formed:
// 29 February in a year without it (error left empty) or a lunar date the converter refuses (error
// gets its message).
QDate ThisYearsDate(const QDate& stored, Reckoning reckoning, int thisYear, QString* error = nullptr);

// The age kept in NAI: whole years of 365.25 days lived, plus 1.
int AgeOn(const QDate& birthday, const QDate& today);

struct RecalcResult {
    int rows = 0;       // customers read
    int updated = 0;    // rows written
    int refused = 0;    // dates that could not be formed (their columns kept)
};

// Called before each row with its number (1-based) and the number of rows.
using RecalcProgress = std::function<void(int row, int rows)>;
// Called with the converter's message for each lunar date it refuses.
using RecalcRefused = std::function<void(const QString& message)>;

// Recomputes YBIRTHDAY, NAI and YMARRYDAY of every customer (dormant ones too) for today's year. A date
// that cannot be formed leaves its column as it is and the run goes on. Rows are committed as the run
// goes (in short runs of rows, never held for long). A database error undoes the row being written,
// keeps every row before it and is thrown (fb::Error); a customer row that another PC holds longer
// than a customer save waits (kCustomerLockTimeout x kCustomerAttempts seconds) is such an error.
RecalcResult RecalculateDays(fb::Attachment& database, const QDate& today, const RecalcProgress& progress = {},
                             const RecalcRefused& refused = {});
