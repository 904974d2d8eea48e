#pragma once
#include <QDate>
#include <QString>
#include <QUrl>

// Small helpers shared by many windows.

// One Korean character for the weekday, Sunday "일" to Saturday "토"; empty for an invalid date.
// Stored in the weekday columns (SYOIL and the like).
QString WeekdayName(const QDate& date);

// True when the text, with every blank removed, is a date in the process date format.
bool IsValidDateText(const QString& text);

// Korean business registration number check. "-" and blanks are ignored; characters after the
// tenth are not looked at.
bool IsValidBizNo(const QString& text);
// The tenth digit of a business registration number made of these nine; -1 when they are not nine digits.
int BizNoCheckDigit(const QString& nineDigits);

// The digits followed by their GS1 mod-10 (EAN/UPC) check digit. Empty when the text holds
// anything but the digits 0-9, so that a wrong input never yields a plausible barcode.
QString AppendCheckDigit(const QString& digits);

// An http or https address with a host: what the program lets a browser open.
bool IsWebAddress(const QUrl& url);

// Copies folder/fileName into folder/backup/ (created when missing), replacing an older copy.
// The older copy survives when the copy fails. Returns whether the copy is in place.
bool BackupProgramFile(const QString& folder, const QString& fileName);
