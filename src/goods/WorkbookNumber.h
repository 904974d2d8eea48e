#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// A number as a workbook holds it: digits × 10^exponent, exact. An .xlsx stores numbers as decimal
// text; an .xls as doubles, taken here as the shortest decimal that reads back as the same double
// (what Excel shows). Amounts are then rounded from the decimal, never from a binary fraction.
class TWorkbookDecimal {
public:
    // "[+|-]digits[.digits][(E|e)[+|-]digits]", with at least one digit before or after the point.
    // Nothing else: no blanks, no grouping, no "inf" or "nan".
    static std::optional<TWorkbookDecimal> parse(QStringView text);
    // Finite values only; infinities and NaN give nothing.
    static std::optional<TWorkbookDecimal> fromDouble(double value);

    bool isZero() const { return digits_.isEmpty(); }
    bool isNegative() const { return negative_; }

    // Plain decimals as a person writes them ("8801234567890", "-12.5", "0.0001"); beyond 21 integer
    // digits or below 0.000001, Excel's scientific form ("1.5E+25", "1.5E-7"). Zero is "0".
    QString plainText() const;
    // Whole units, halves away from zero (2.5 → 3, -2.5 → -3); empty beyond the 64-bit range.
    std::optional<qint64> roundedWhole() const;

private:
    bool negative_ = false;
    QByteArray digits_;   // no leading or trailing zeros; empty for zero
    int exponent_ = 0;
};
