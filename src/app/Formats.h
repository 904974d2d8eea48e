#pragma once
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// The process-wide text formats of dates and times. Every date written into SQL text, shown in a
// grid or parsed from an edit field goes through these, so that all windows agree on one shape.
inline constexpr QLatin1String kDateFormat("yyyy-MM-dd");
inline constexpr QChar kDateSeparator = u'-';
inline constexpr QLatin1String kTimeFormat("hh:mm:ss");

// Called once by the data module at creation: makes the Korean locale the process default (grouping
// and names as the shops' systems have them). Dates and times never take the locale's own short
// formats; they go through the functions below.
void SetProcessFormats();

// Empty text for an invalid value.
QString DateToStr(const QDate& date);
QString TimeToStr(const QTime& time);
QString DateTimeToStr(const QDateTime& dateTime);   // "yyyy-MM-dd hh:mm:ss"

// Strict: exactly four-digit year, two-digit month and day, separated by the date separator, and a
// date that exists. No surrounding blanks are accepted.
std::optional<QDate> StrToDate(const QString& text);
