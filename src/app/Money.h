#pragma once
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

// An amount of money: a signed 64-bit count of ten-thousandths of a won, the fixed-point currency of
// the shops' data (four decimals, -922337203685477.5808 to 922337203685477.5807). Arithmetic is exact;
// every operation that would leave the range throws std::overflow_error instead of wrapping.
// Floating point enters only through the named conversions below, each saying how it rounds.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    // 10^n for n = 0..18, the scales of exact numerics.
    static constexpr std::int64_t pow10(int n)
    {
        std::int64_t p = 1;
        for (int i = 0; i < n; ++i)
            p *= 10;
        return p;
    }

    constexpr Money() = default;

    // Whole won.
    static Money fromWon(std::int64_t won);
    // Ten-thousandths of a won, as stored.
    static constexpr Money fromRaw(std::int64_t raw) { return Money(raw); }
    // The value of `unscaled` × 10^scale (a scaled integer as the database hands it over), rounded to
    // the nearest ten-thousandth with halves away from zero when the scale is finer than four decimals.
    static Money fromScaled(std::int64_t unscaled, int scale);
    // Nearest ten-thousandth, ties to even: the rounding of a floating value assigned to a currency
    // variable. Throws std::overflow_error for values out of range, infinities and NaN.
    static Money fromFloating(long double value);

    // Strict decimal text: optional "-", at least one digit, optionally "." and one to four digits.
    // No blanks, no "+", no thousands separators, no exponent.
    static std::optional<Money> tryParse(QStringView text);
    // As tryParse; throws std::invalid_argument for malformed text and std::overflow_error for a
    // well-formed number out of range.
    static Money parse(QStringView text);

    constexpr std::int64_t raw() const { return raw_; }
    // Whole won, the fraction cut off towards zero.
    constexpr std::int64_t won() const { return raw_ / kScale; }
    constexpr bool isZero() const { return raw_ == 0; }

    // Minimal decimal text: "12345.5", "-0.0001", "0".
    QString toString() const;
    // Always four decimals: "12345.5000".
    QString toString4() const;
    // Whole won rounded half away from zero, no grouping, "-" when negative: the format "0" used for
    // numbers written into SQL text ("-0" never appears).
    QString toWonText() const;
    // Whole won rounded half away from zero with "," between groups of three digits: the display
    // formats "##,###,##0" (grids) and ",0" (reports), which give the same text.
    QString toGroupedText() const;

    // Rounded to whole won, halves away from zero (2.5 → 3, -2.5 → -3).
    Money roundToWon() const;
    // Cut to whole won towards zero (2.9 → 2, -2.9 → -2).
    Money truncToWon() const;

    // this × rate / 100, rate a percentage kept as floating point (the group rates). Computed in
    // extended precision and rounded to the nearest ten-thousandth, ties to even, as a currency
    // variable takes a floating result. Further rounding to won is the caller's rule.
    Money percent(double rate) const;

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    Money& operator*=(std::int64_t factor);

    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend Money operator*(Money a, std::int64_t factor) { return a *= factor; }
    friend Money operator*(std::int64_t factor, Money a) { return a *= factor; }

    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

private:
    constexpr explicit Money(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Money)
