/*
 * Small validation and conversion helpers. They cover weekday names, date-text and business-number
 * checks, and GS1 check digits. They also test web addresses and make a backup copy that replaces
 * the older copy only once the new one is complete.
 */
#include "app/Helpers.h"

#include "app/Formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

QString WeekdayName(const QDate& date)
{
    static const char16_t* const names[] = {u"일", u"월", u"화", u"수", u"목", u"금", u"토"};
    if (!date.isValid())
        return {};
    // dayOfWeek() is 1 for Monday .. 7 for Sunday.
    return QString::fromUtf16(names[date.dayOfWeek() % 7]);
}

bool IsValidDateText(const QString& text)
{
    QString s = text;
    s.remove(u' ');
    if (s.size() < 10)
        return false;
    return StrToDate(s).has_value();
}

bool IsValidBizNo(const QString& text)
{
    QString s = text;
    s.remove(u'-');
    s.remove(u' ');
    if (s.size() < 10)
        return false;
    if (!isAsciiDigit(s[9]))
        return false;
    const int check = BizNoCheckDigit(s.left(9));
    // check is -1 when one of the first nine characters is not an ASCII digit, so such text never
    // matches.
    return check >= 0 && s[9].unicode() - u'0' == check;
}

int BizNoCheckDigit(const QString& nineDigits)
{
    if (nineDigits.size() != 9)
        return -1;
    int d[9];
    for (int i = 0; i < 9; ++i) {
        if (!isAsciiDigit(nineDigits[i]))
            return -1;
        d[i] = nineDigits[i].unicode() - u'0';
    }
    static const int weights[8] = {1, 3, 7, 1, 3, 7, 1, 3};
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += d[i] * weights[i];
    // The ninth digit is weighted 5, and the tens and units of the product are both added: digit 7
    // gives 35, adding 3 + 5 = 8.
    const int t = d[8] * 5;
    sum += t / 10 + t % 10;
    const int a = sum % 10;
    // The check digit brings the sum up to a multiple of ten: a sum of 43 gives 10 - 3 = 7, and a
    // sum ending in 0 gives 0.
    return a == 0 ? 0 : 10 - a;
}

QString AppendCheckDigit(const QString& digits)
{
    const qsizetype n = digits.size();
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isAsciiDigit(digits[i]))
            return {};
        const int d = digits[i].unicode() - u'0';
        // Weight 3 for the rightmost digit and every second one to its left.
        sum += ((n - i) % 2 == 1) ? d * 3 : d;
    }
    const int a = sum % 10;
    return digits + QChar(u'0' + (a == 0 ? 0 : 10 - a));
}

bool BackupProgramFile(const QString& folder, const QString& fileName)
{
    // Only a plain file name of that folder; never a path that leads elsewhere.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    const QDir dir(folder);
    const QString source = dir.filePath(fileName);
    if (!QFileInfo(source).isFile())
        return false;
    if (!dir.mkpath(QStringLiteral("backup")))
        return false;
    const QDir backup(dir.filePath(QStringLiteral("backup")));
    const QString target = backup.filePath(fileName);
    const QString partial = backup.filePath(QStringLiteral(".") + fileName + QStringLiteral(".part"));

    // Copy beside the old copy first and then replace it in one step, so that a failed copy
    // leaves the previous backup intact.
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    std::error_code ec;
    // std::filesystem::rename replaces an existing target in one step, which QFile::rename does
    // not do.
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
