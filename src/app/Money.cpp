#include "app/Money.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {


[[noreturn]] void overflow() { throw std::overflow_error("money value out of range"); }

std::int64_t checkedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

// Halves away from zero; divisor > 0.
std::int64_t divRoundHalfAway(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor;   // same sign as value
    // |r| >= divisor - |r| avoids overflow of 2*|r|.
    const std::int64_t absR = r < 0 ? -r : r;
    if (absR >= divisor - absR)
        return value < 0 ? q - 1 : q + 1;
    return q;
}

// Whole won with its sign, optionally grouped by three digits.
QString wholeText(std::int64_t won, bool grouped)
{
    // Work on the unsigned magnitude so that the most negative value needs no special case.
    std::uint64_t mag = won < 0 ? std::uint64_t(0) - std::uint64_t(won) : std::uint64_t(won);
    QString digits = QString::number(mag);
    if (grouped) {
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, u',');
    }
    if (won < 0)
        digits.prepend(u'-');
    return digits;
}

// A count of ten-thousandths given as floating point, to the nearest integer with ties to even,
// independent of the floating-point environment (x - floor(x) is exact).
std::int64_t roundRawHalfEven(long double x)
{
    if (!std::isfinite(x))
        overflow();
    long double r = std::floor(x);
    const long double frac = x - r;
    if (frac > 0.5L || (frac == 0.5L && std::fmod(r, 2.0L) != 0))
        r += 1;
    // 2^63 is exact in long double; the range is [-2^63, 2^63).
    constexpr long double limit = 9223372036854775808.0L;
    if (!(r >= -limit && r < limit))
        overflow();
    return static_cast<std::int64_t>(r);
}

} // namespace

Money Money::fromWon(std::int64_t won) { return Money(checkedMul(won, kScale)); }

Money Money::fromScaled(std::int64_t unscaled, int scale)
{
    const int shift = 4 + scale;   // decimal places to add (positive) or remove (negative)
    if (shift >= 0) {
        if (unscaled == 0)
            return Money();
        if (shift > 18)
            overflow();
        return Money(checkedMul(unscaled, Money::pow10(shift)));
    }
    if (-shift > 18)
        return Money();   // |unscaled| < 0.5 × 10^19: rounds to zero
    return Money(divRoundHalfAway(unscaled, Money::pow10(-shift)));
}

Money Money::fromFloating(long double value)
{
    if (!std::isfinite(value))
        overflow();
    return Money(roundRawHalfEven(value * static_cast<long double>(kScale)));
}

std::optional<Money> Money::tryParse(QStringView text)
{
    try {
        return parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Money Money::parse(QStringView text)
{
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative)
        ++i;
    // Accumulated as a negative number so that -922337203685477.5808 fits.
    std::int64_t acc = 0;
    bool tooBig = false;
    auto addDigit = [&](QChar c) {
        if (__builtin_mul_overflow(acc, std::int64_t(10), &acc)
            || __builtin_sub_overflow(acc, std::int64_t(c.unicode() - u'0'), &acc))
            tooBig = true;
    };
    auto isDigit = [&](qsizetype at) { return at < text.size() && text[at] >= u'0' && text[at] <= u'9'; };

    bool malformed = !isDigit(i);
    for (; isDigit(i); ++i)
        addDigit(text[i]);
    int decimals = 0;
    if (!malformed && i < text.size() && text[i] == u'.') {
        ++i;
        for (; isDigit(i); ++i, ++decimals)
            addDigit(text[i]);
        if (decimals == 0 || decimals > 4)
            malformed = true;
    }
    if (i != text.size())
        malformed = true;
    if (malformed)
        throw std::invalid_argument("not a money value");
    for (int d = decimals; d < 4; ++d) {
        if (__builtin_mul_overflow(acc, std::int64_t(10), &acc))
            tooBig = true;
    }
    if (tooBig || (!negative && acc == std::numeric_limits<std::int64_t>::min()))
        overflow();
    return Money(negative ? acc : -acc);
}

QString Money::toString() const
{
    QString s = toString4();
    while (s.endsWith(u'0') && s.contains(u'.'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString Money::toString4() const
{
    const std::uint64_t mag = raw_ < 0 ? std::uint64_t(0) - std::uint64_t(raw_) : std::uint64_t(raw_);
    QString s = QString::number(mag / kScale) + u'.'
        + QStringLiteral("%1").arg(mag % kScale, 4, 10, QLatin1Char('0'));
    if (raw_ < 0)
        s.prepend(u'-');
    return s;
}

QString Money::toWonText() const { return wholeText(divRoundHalfAway(raw_, kScale), false); }

QString Money::toGroupedText() const { return wholeText(divRoundHalfAway(raw_, kScale), true); }

Money Money::roundToWon() const
{
    // The two extremes round to a won count that no longer fits: fromWon reports it.
    return fromWon(divRoundHalfAway(raw_, kScale));
}

Money Money::truncToWon() const { return Money(raw_ / kScale * kScale); }

Money Money::percent(double rate) const
{
    // In ten-thousandths directly: raw × rate / 100 loses nothing before the one final rounding.
    return Money(roundRawHalfEven(static_cast<long double>(raw_) * static_cast<long double>(rate) / 100.0L));
}

Money Money::operator-() const
{
    if (raw_ == std::numeric_limits<std::int64_t>::min())
        overflow();
    return Money(-raw_);
}

Money& Money::operator+=(Money other)
{
    std::int64_t r = 0;
    if (__builtin_add_overflow(raw_, other.raw_, &r))
        overflow();
    raw_ = r;
    return *this;
}

Money& Money::operator-=(Money other)
{
    std::int64_t r = 0;
    if (__builtin_sub_overflow(raw_, other.raw_, &r))
        overflow();
    raw_ = r;
    return *this;
}

Money& Money::operator*=(std::int64_t factor)
{
    raw_ = checkedMul(raw_, factor);
    return *this;
}
