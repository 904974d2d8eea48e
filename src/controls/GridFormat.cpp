/*
 * Turns dates, times and numbers into grid cell text from format strings in the data sets'
 * notation. Date formats are rewritten letter by letter into Qt format strings and rendered with
 * the default QLocale. Number formats are parsed into a NumberFormat. Integers and money go
 * through formatScaled, which rounds a scaled integer exactly, and doubles go through fixed-point
 * text. Both paths end in compose, which trims decimals, groups digits and places the sign.
 */
#include "controls/GridFormat.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace GridFormat {

namespace {

void appendLiteral(QString& out, const QString& text)
{
    // Empty text adds nothing, so an empty literal never leaves a stray pair of quotes in the
    // output.
    if (text.isEmpty())
        return;
    // Qt reads letters as fields; quote every literal run (a quote itself is written twice).
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    out += u'\'' + quoted + u'\'';
}

// The parsed first section of a number format. The defaults (no grouping, integer digit required,
// no decimals) are what an empty format yields, which prints the bare rounded integer digits.
struct NumberFormat {
    bool grouped = false;
    bool intRequired = true;   // a "0" in the integer part: zero shows as "0", not as nothing
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Only the text before the first ';' is read. Each '0' after the '.' raises both decimal counts to
// the same value, so ".#0" gives min 2, max 2 and "0.0#" gives min 1, max 2. Characters other than
// '0' and '#' after the dot are ignored.
NumberFormat parseNumberFormat(const QString& format)
{
    NumberFormat f;
    QString section = format;
    const qsizetype semi = section.indexOf(u';');
    if (semi >= 0)
        section = section.left(semi);
    if (section.isEmpty())
        return f;
    f.grouped = section.contains(u',');
    const qsizetype dot = section.indexOf(u'.');
    const QString intPart = dot < 0 ? section : section.left(dot);
    // An integer part with neither '0' nor '#', as in ".00", still requires the digit. Only a
    // '#'-only part such as "#.00" turns 0.5 into ".50".
    f.intRequired = intPart.contains(u'0') || !intPart.contains(u'#');
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < section.size(); ++i) {
            if (section[i] == u'0') {
                ++f.maxDecimals;
                f.minDecimals = f.maxDecimals;
            } else if (section[i] == u'#') {
                ++f.maxDecimals;
            }
        }
    }
    return f;
}

// Digits already rounded: the integer digits (no sign) and maxDecimals fraction digits.
QString compose(bool negative, QString intDigits, QString fracDigits, const NumberFormat& f)
{
    // Trailing zeros are dropped only down to minDecimals: with "0.0#", "50" becomes "5" and "00"
    // becomes "0".
    while (fracDigits.size() > f.minDecimals && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // intZero is taken before the digit is replaced, so it still marks a zero integer part when
    // the optional "0" is dropped.
    const bool intZero = intDigits.isEmpty() || intDigits == QLatin1String("0");
    if (intZero)
        intDigits = f.intRequired ? QStringLiteral("0") : QString();
    if (f.grouped && intDigits.size() > 3) {
        QString grouped;
        const qsizetype n = intDigits.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A comma goes before each digit whose count of digits to its right is a multiple of
            // three: "1234567" (n 7) gets one before index 1 and one before index 4, giving
            // "1,234,567".
            if (i > 0 && (n - i) % 3 == 0)
                grouped += u',';
            grouped += intDigits[i];
        }
        intDigits = grouped;
    }
    QString text = intDigits;
    if (!fracDigits.isEmpty())
        text += u'.' + fracDigits;
    // A value that rounded to zero shows no minus: -0.004 with "0.00" becomes "0.00", not "-0.00".
    bool allZero = intZero;
    for (const QChar d : std::as_const(fracDigits))
        allZero = allZero && d == u'0';
    if (negative && !allZero)
        text.prepend(u'-');
    return text;
}

// A scaled integer (value × 10^-scale) rounded to maxDecimals, half away from zero.
QString formatScaled(qint64 unscaled, int scale, const NumberFormat& f)
{
    const bool negative = unscaled < 0;
    // Unsigned magnitude, so that the most negative value does not overflow.
    quint64 mag = negative ? quint64(0) - quint64(unscaled) : quint64(unscaled);
    int decimals = scale;
    // Excess scale digits are divided off and the remainder decides the rounding. For example,
    // 1234.5678, held as 12345678 at scale 4 and shown with two decimals, gives div 100 and
    // remainder 78; since 156 >= 100, the magnitude becomes 123457.
    if (decimals > f.maxDecimals) {
        quint64 div = 1;
        for (int k = f.maxDecimals; k < decimals; ++k)
            div *= 10;
        const quint64 rem = mag % div;
        mag /= div;
        if (rem * 2 >= div)
            ++mag;
        decimals = f.maxDecimals;
    }
    QString digits = QString::number(mag);
    // Left-pads so that at least one integer digit exists: magnitude 5 with two decimals becomes
    // "005", which splits into "0" and "05".
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals - digits.size() + 1, u'0'));
    const QString intDigits = digits.left(digits.size() - decimals);
    // When scale is below maxDecimals, as for an integer at scale 0, the fraction is padded with
    // zeros up to maxDecimals, and compose trims them back to minDecimals.
    const QString frac = digits.right(decimals) + QString(f.maxDecimals - decimals, u'0');
    return compose(negative, intDigits, frac, f);
}

} // namespace

// Scans left to right. Each run of one letter (case ignored) becomes a Qt field, and everything
// else gathers into literal text. That text is flushed in quotes before the next field and at the
// end, so "yy/mm" yields "yy'-'MM".
QString toQtDateFormat(const QString& format)
{
    QString out;
    QString literal;
    QChar last;  // the last field letter, for "m" after "h"
    const qsizetype n = format.size();
    qsizetype i = 0;
    auto flush = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    // Every field flushes the pending literal first, so literal text keeps its place. last records
    // the field kind and literals leave it unchanged, so in "hh:mm" the "mm" still follows an
    // hour.
    auto field = [&](const QString& qt, QChar kind) {
        flush();
        out += qt;
        last = kind;
    };
    while (i < n) {
        const QChar c = format[i];
        // Both quote marks open a literal that is closed by the same mark; an unclosed one runs to
        // the end of the format.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            literal += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The half-day marks are matched before letter runs, so their "a", "m" and "p" are not
        // read as fields.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            field(QStringLiteral("AP"), u'a');
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            field(QStringLiteral("A"), u'a');
            i += 3;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && format[i + run].toLower() == lc)
            ++run;
        switch (lc.unicode()) {
        case 'y':
            field(run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"), u'y');
            break;
        case 'm':
            // Minutes are chosen only for one or two letters right after an hour field. Otherwise
            // the run is a month of at most four letters, so "mmmmm" still gives "MMMM".
            if (last == u'h' && run <= 2)
                field(run == 1 ? QStringLiteral("m") : QStringLiteral("mm"), u'n');
            else
                field(QString(qMin<qsizetype>(run, 4), u'M'), u'm');
            break;
        case 'n':
            field(run == 1 ? QStringLiteral("m") : QStringLiteral("mm"), u'n');
            break;
        case 'd':
            if (run >= 5)
                field(QStringLiteral("yyyy-MM-dd"), u'd');
            else
                field(QString(run, u'd'), u'd');
            break;
        case 'h':
            field(run == 1 ? QStringLiteral("h") : QStringLiteral("hh"), u'h');
            break;
        case 's':
            field(run == 1 ? QStringLiteral("s") : QStringLiteral("ss"), u's');
            break;
        case 'z':
            field(run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"), u'z');
            break;
        case 't':
            // The composite fields t and c set the kind to seconds, so an "m" after them is read
            // as a month.
            field(run == 1 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"), u's');
            break;
        case 'c':
            field(QStringLiteral("yyyy-MM-dd hh:mm:ss"), u's');
            break;
        case '/':
            literal += QString(run, u'-');
            break;
        // Any other character, letters included, becomes quoted literal text, so Qt never reads it
        // as a field.
        default:
            literal += format.mid(i, run);
            break;
        }
        i += run;
    }
    flush();
    return out;
}

QString formatDate(const QDate& date, const QString& format)
{
    // An invalid value gives empty text; the default QLocale supplies month and day names.
    if (!date.isValid())
        return {};
    return QLocale().toString(date, format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : toQtDateFormat(format));
}

QString formatDateTime(const QDateTime& value, const QString& format)
{
    if (!value.isValid())
        return {};
    return QLocale().toString(value, format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : toQtDateFormat(format));
}

QString formatTime(const QTime& time, const QString& format)
{
    if (!time.isValid())
        return {};
    return QLocale().toString(time, format.isEmpty() ? QStringLiteral("hh:mm:ss") : toQtDateFormat(format));
}

QString formatInteger(qint64 value, const QString& format)
{
    return formatScaled(value, 0, parseNumberFormat(format));
}

QString formatMoney(Money value, const QString& format)
{
    if (format.isEmpty())
        return value.toGroupedText();
    const NumberFormat f = parseNumberFormat(format);
    // Formats with no decimals and a required integer digit use Money's own text. All other
    // formats render the raw value as an exact number scaled by 10^4, so no binary rounding
    // enters.
    if (f.maxDecimals == 0 && f.intRequired)
        return f.grouped ? value.toGroupedText() : value.toWonText();
    return formatScaled(value.raw(), 4, f);
}

QString formatDouble(double value, const QString& format)
{
    // NaN and infinities give empty text.
    if (!std::isfinite(value))
        return {};
    if (format.isEmpty())
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    const NumberFormat f = parseNumberFormat(format);
    // Fixed text with the wanted decimals, then the same composition as the exact types.
    const QString fixed = QString::number(std::fabs(value), 'f', f.maxDecimals);
    const qsizetype dot = fixed.indexOf(u'.');
    const QString intDigits = dot < 0 ? fixed : fixed.left(dot);
    const QString frac = dot < 0 ? QString() : fixed.mid(dot + 1);
    // The sign comes from signbit, so -0.0 counts as negative, but compose drops the minus when
    // all digits are zero. Rounding here comes from the fixed conversion of the binary value, not
    // from formatScaled.
    return compose(std::signbit(value), intDigits, frac, f);
}

} // namespace GridFormat
