/*
 * Holds a workbook number exactly as a sign, a digit string and a power-of-ten exponent. parse
 * reads decimal text into that form. fromDouble formats a double with std::to_chars, which gives
 * the shortest text that round-trips, and then parses that text. plainText and roundedWhole work
 * only from the stored digits, so no binary fraction enters rounding. Zero is kept as empty
 * digits, not negative, with exponent 0, so "-0", "0.00" and "0E5" are all the same value.
 */
#include "goods/WorkbookNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Exponents beyond this say nothing more about a value that has to fit into 64 bits or a cell.
constexpr int kExponentClamp = 1000000;

} // namespace

std::optional<TWorkbookDecimal> TWorkbookDecimal::parse(QStringView text)
{
    TWorkbookDecimal d;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        d.negative_ = text[i] == u'-';
        ++i;
    }
    QByteArray digits;
    // Counts the digits after the point; they lower the exponent by that many.
    int pointShift = 0;   // digits after the point
    bool anyDigit = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        digits.append(char(text[i].unicode()));
        anyDigit = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            digits.append(char(text[i].unicode()));
            ++pointShift;
            anyDigit = true;
            ++i;
        }
    }
    // A sign or point alone is rejected, while ".5" and "5." are accepted.
    if (!anyDigit)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        // "1E" and "1E+" are rejected: an exponent needs at least one digit.
        if (i >= n || text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            // Once past the clamp, digits stop accumulating but are still consumed, so a very long
            // exponent cannot overflow.
            if (exponent < kExponentClamp)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // Any leftover character, such as a blank or a second point, rejects the whole text.
    if (i != n)
        return std::nullopt;

    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    qsizetype last = digits.size();
    while (last > first && digits[last - 1] == '0')
        --last;
    // Trailing zeros move into the exponent. Example: "1200.50" gives digits "120050" and
    // pointShift 2; stripping leaves "12005", and the exponent becomes 6 - 5 - 2 = -1, so 12005 ×
    // 10^-1 = 1200.5.
    exponent += digits.size() - last - pointShift;
    d.digits_ = digits.mid(first, last - first);
    // All zeros: the value is normalized to the canonical zero, dropping any minus sign.
    if (d.digits_.isEmpty()) {
        d.negative_ = false;
        d.exponent_ = 0;
        return d;
    }
    // Clamped so that exponent plus digit count stays far inside an int.
    d.exponent_ = int(std::clamp<long long>(exponent, -kExponentClamp, kExponentClamp));
    return d;
}

std::optional<TWorkbookDecimal> TWorkbookDecimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    // With no format or precision given, to_chars writes the shortest round-trip form (0.1 →
    // "0.1"), possibly with an exponent such as "1e+25", which parse accepts.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc())
        return std::nullopt;
    return parse(QString::fromLatin1(buf, r.ptr - buf));
}

QString TWorkbookDecimal::plainText() const
{
    if (digits_.isEmpty())
        return QStringLiteral("0");
    const int n = int(digits_.size());
    // Examples: "125" with exponent -1 has point 2 → "12.5"; "1" with exponent -4 has point -3 →
    // "0.0001"; "15" with exponent 24 has point 26 → "1.5E+25"; "15" with exponent -8 has point -6
    // → "1.5E-7".
    const int point = n + exponent_;   // digits before the decimal point
    QString out;
    if (negative_)
        out += u'-';
    const QString digits = QString::fromLatin1(digits_);
    // Whole numbers of up to 21 digits are written out in full, padded with the exponent's zeros.
    if (exponent_ >= 0 && point <= 21) {
        out += digits;
        out += QString(exponent_, u'0');
    } else if (exponent_ < 0 && point > 0) {
        out += digits.left(point);
        out += u'.';
        out += digits.mid(point);
    } else if (point <= 0 && point > -6) {
        out += QStringLiteral("0.");
        out += QString(-point, u'0');
        out += digits;
    } else {
        out += digits.left(1);
        if (n > 1) {
            out += u'.';
            out += digits.mid(1);
        }
        // The exponent of the first digit; point 26 gives E+25.
        const int e = point - 1;
        out += e < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QString::number(std::abs(e));
    }
    return out;
}

std::optional<qint64> TWorkbookDecimal::roundedWhole() const
{
    if (digits_.isEmpty())
        return 0;
    const int n = int(digits_.size());
    const int point = n + exponent_;
    // More than 19 integer digits can never fit. Nineteen still fit in the uint64 accumulator, and
    // the check below catches those beyond qint64.
    if (point > 19)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    if (point > 0) {
        for (int i = 0; i < point; ++i) {
            // Positions past the stored digits are zeros that come from a positive exponent.
            const int digit = i < n ? digits_[i] - '0' : 0;
            magnitude = magnitude * 10 + std::uint64_t(digit);
        }
    }
    // The first digit cut off decides: 5 or more is at least a half, and halves go away from zero.
    if (point >= 0 && point < n && digits_[point] >= '5')
        ++magnitude;
    if (magnitude > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return negative_ ? -qint64(magnitude) : qint64(magnitude);
}
