/*
 * Fixed-pattern formatting and strict parsing of dates and times, independent of the Korean
 * default locale set here. An invalid value formats as empty text.
 */
#include "app/Formats.h"

#include <QLocale>

void SetProcessFormats()
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}

QString DateToStr(const QDate& date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString TimeToStr(const QTime& time)
{
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

QString DateTimeToStr(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return DateToStr(dateTime.date()) + QLatin1Char(' ') + TimeToStr(dateTime.time());
}

std::optional<QDate> StrToDate(const QString& text)
{
    // Checked by hand first: the parser would also take digits of other scripts.
    if (text.size() != 10 || text[4] != kDateSeparator || text[7] != kDateSeparator)
        return std::nullopt;
    // The eight digit positions, skipping the separators at 4 and 7. Text that passes here can
    // still name a day that does not exist, such as month 13, and is rejected below.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}
