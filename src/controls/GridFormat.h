#pragma once
#include "app/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Display formats of grid columns, written in the notation the data sets have always used, turned
// into text here.
namespace GridFormat {

// A date/time format in the data sets' notation as a Qt format string. Letters are read without
// regard to case; "m"/"mm" right after an hour is minutes ("hh:mm"), otherwise the month; "n" is
// minutes; "/" is the date separator "-"; "am/pm" is the half-day mark; quoted text stays as it is.
// "yyyy.mm.dd hh:mm:ss" → "yyyy.MM.dd hh:mm:ss"; "mm.dd hh:mm:ss" → "MM.dd hh:mm:ss".
QString toQtDateFormat(const QString& format);

QString formatDate(const QDate& date, const QString& format);          // empty format: "yyyy-MM-dd"
QString formatDateTime(const QDateTime& value, const QString& format);  // empty: "yyyy-MM-dd hh:mm:ss"
QString formatTime(const QTime& time, const QString& format);           // empty: "hh:mm:ss"

// Numbers in the notation "##,###,##0", ",0", "0", "#,##0.00", "0.##": a "," anywhere groups the
// integer digits in threes; "0" after "." is a decimal always shown, "#" one shown when not zero.
// Rounding is half away from zero. Only the first ";"-section counts. Empty format: plain digits.
QString formatInteger(qint64 value, const QString& format);
// Empty format: "##,###,##0", the money format of every grid.
QString formatMoney(Money value, const QString& format);
// Empty format: the shortest text that reads back as the same value.
QString formatDouble(double value, const QString& format);

} // namespace GridFormat
