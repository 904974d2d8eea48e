/*
 * Tests Money, an exact amount held as a qint64 count of ten-thousandths of a won: each raw column
 * is the amount times 10000, so 12345.5 is 123455000. The slots check strict text parsing, the
 * four text forms, rounding to whole won, and arithmetic that throws std::overflow_error instead
 * of wrapping. They also cover conversion from scaled integers and doubles, percentages, and
 * storage in a QVariant.
 */
#include "app/Money.h"

#include <QVariant>
#include <QtTest>
#include <cmath>
#include <limits>

// The exact money type: text in and out, rounding to won, checked arithmetic.
class TstMoney : public QObject {
    Q_OBJECT

    static constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // Its magnitude is one more than kMax, which is why negating it must throw.
    static constexpr qint64 kMin = std::numeric_limits<qint64>::min();

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("half") << "12345.5" << qint64(123455000);
        QTest::newRow("smallest negative") << "-0.0001" << qint64(-1);
        // The qint64 limits, read as four decimals.
        QTest::newRow("largest") << "922337203685477.5807" << kMax;
        QTest::newRow("most negative") << "-922337203685477.5808" << kMin;
        QTest::newRow("zero") << "0" << qint64(0);
        // Minus zero parses to plain zero.
        QTest::newRow("minus zero") << "-0" << qint64(0);
        QTest::newRow("leading zeros") << "007.10" << qint64(71000);
        QTest::newRow("whole") << "33331" << qint64(333310000);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QCOMPARE(Money::parse(text).raw(), raw);
        // tryParse agrees with parse on every valid text.
        QCOMPARE(Money::tryParse(text)->raw(), raw);
    }

    void parseRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overflow");
        // Accepted text is plain ASCII digits with an optional leading minus and, after a point,
        // one to four decimals. A plus sign, blanks, grouping, an exponent, hex and non-ASCII
        // digits are all refused.
        for (const char* bad : {"", "-", "+1", " 1", "1 ", "1,000", "1.", ".5", "1.23456", "1e3", "0x10", "--1",
                                "1.2.3", "١", "１", "12a"})
            QTest::newRow(bad) << QString::fromUtf8(bad) << false;
        // Text out of range throws overflow_error, and every other refusal throws
        // invalid_argument.
        QTest::newRow("one above the largest") << "922337203685477.5808" << true;
        QTest::newRow("one below the most negative") << "-922337203685477.5809" << true;
        QTest::newRow("far too long") << "99999999999999999999999" << true;
    }
    void parseRefuses()
    {
        QFETCH(QString, text);
        QFETCH(bool, overflow);
        QVERIFY(!Money::tryParse(text).has_value());
        if (overflow)
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::parse(text));
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Money::parse(text));
    }

    void text_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("minimal");
        QTest::addColumn<QString>("four");
        QTest::addColumn<QString>("won");
        QTest::addColumn<QString>("grouped");
        // The columns are the shortest text, fixed four decimals, rounding to won, and rounding
        // with thousands grouping.
        QTest::newRow("zero") << qint64(0) << "0" << "0.0000" << "0" << "0";
        // Halves round away from zero in both directions.
        QTest::newRow("half up") << qint64(12345675000) << "1234567.5" << "1234567.5000" << "1234568" << "1,234,568";
        QTest::newRow("half down") << qint64(-12345675000) << "-1234567.5" << "-1234567.5000" << "-1234568"
                                   << "-1,234,568";
        QTest::newRow("just under half") << qint64(4999) << "0.4999" << "0.4999" << "0" << "0";
        // -0.4 rounds to 0, which is shown without a minus.
        QTest::newRow("small negative") << qint64(-4000) << "-0.4" << "-0.4000" << "0" << "0";
        // Rounding 999.5 up to 1000 gains a digit and with it a group separator.
        QTest::newRow("carry into a group") << qint64(9995000) << "999.5" << "999.5000" << "1000" << "1,000";
        QTest::newRow("exact thousands") << qint64(1000000000) << "100000" << "100000.0000" << "100000" << "100,000";
        QTest::newRow("smallest negative") << qint64(-1) << "-0.0001" << "-0.0001" << "0" << "0";
        // The rounded won text of the limits lies beyond the range itself (roundToWon throws
        // there), yet the text forms still succeed.
        QTest::newRow("largest") << kMax << "922337203685477.5807" << "922337203685477.5807" << "922337203685478"
                                 << "922,337,203,685,478";
        QTest::newRow("most negative") << kMin << "-922337203685477.5808" << "-922337203685477.5808"
                                       << "-922337203685478" << "-922,337,203,685,478";
    }
    void text()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, minimal);
        QFETCH(QString, four);
        QFETCH(QString, won);
        QFETCH(QString, grouped);
        const Money m = Money::fromRaw(raw);
        QCOMPARE(m.toString(), minimal);
        QCOMPARE(m.toString4(), four);
        QCOMPARE(m.toWonText(), won);
        QCOMPARE(m.toGroupedText(), grouped);
        // Both decimal forms parse back to the same value.
        QCOMPARE(Money::parse(minimal), m);
        QCOMPARE(Money::parse(four), m);
    }

    void roundingToWon_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("truncated");
        // roundToWon sends halves away from zero, while truncToWon drops the fraction toward zero.
        QTest::newRow("2.5") << "2.5" << "3" << "2";
        QTest::newRow("-2.5") << "-2.5" << "-3" << "-2";
        QTest::newRow("2.4999") << "2.4999" << "2" << "2";
        QTest::newRow("-2.4999") << "-2.4999" << "-2" << "-2";
        QTest::newRow("2.9") << "2.9" << "3" << "2";
        QTest::newRow("-2.9") << "-2.9" << "-3" << "-2";
        QTest::newRow("999.93 points") << "999.93" << "1000" << "999";
        QTest::newRow("33331.5") << "33331.5" << "33332" << "33331";
        QTest::newRow("whole") << "-7" << "-7" << "-7";
    }
    void roundingToWon()
    {
        QFETCH(QString, value);
        QFETCH(QString, rounded);
        QFETCH(QString, truncated);
        const Money m = Money::parse(value);
        QCOMPARE(m.roundToWon(), Money::parse(rounded));
        QCOMPARE(m.truncToWon(), Money::parse(truncated));
        // won() matches the whole amount left after truncation.
        QCOMPARE(m.won(), Money::parse(truncated).won());
    }

    void checkedArithmetic()
    {
        const Money max = Money::fromRaw(kMax);
        const Money min = Money::fromRaw(kMin);
        const Money unit = Money::fromRaw(1);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, max + unit);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, min - unit);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -min);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, max * 2);
        // fromWon scales by 10000, so one won above kMax / 10000 overflows.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromWon(kMax / 10000 + 1));
        // Rounding the largest value up needs a raw above kMax. Truncating goes down instead, to
        // kMax - 5807.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, max.roundToWon());
        QCOMPARE(max.truncToWon().raw(), kMax - 5807);

        // A failed operation leaves the value as it was.
        Money m = max;
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, m += unit);
        QCOMPARE(m, max);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, m *= 3);
        QCOMPARE(m, max);

        // The range is one wider on the negative side, so the two limits sum to raw -1.
        QCOMPARE((min + max).raw(), qint64(-1));
        QCOMPARE(-max + unit - unit, Money::fromRaw(-kMax));
        // Quantity × unit price of the design's example.
        QCOMPARE((Money::parse(QStringLiteral("11110.5")) * 3).toString(), QStringLiteral("33331.5"));
        // An integer can multiply a Money from either side.
        QCOMPARE((-2 * Money::fromWon(1500)).toString(), QStringLiteral("-3000"));
        QVERIFY(Money::parse(QStringLiteral("-0.0001")) < Money());
        QVERIFY(Money::fromWon(2) > Money::parse(QStringLiteral("1.9999")));
        QVERIFY(Money().isZero());
    }

    void fromScaled_data()
    {
        QTest::addColumn<qint64>("unscaled");
        QTest::addColumn<int>("scale");
        QTest::addColumn<qint64>("raw");
        // fromScaled(unscaled, scale) is unscaled × 10^scale, so 1234 at -2 is 12.34, which is raw
        // 123400.
        QTest::newRow("two decimals") << qint64(1234) << -2 << qint64(123400);
        QTest::newRow("four decimals") << kMax << -4 << kMax;
        // Digits finer than four decimals round half away from zero: 0.123450 is raw 1234.5, which
        // becomes 1235.
        QTest::newRow("six decimals, half away up") << qint64(123450) << -6 << qint64(1235);
        QTest::newRow("six decimals, half away down") << qint64(-123450) << -6 << qint64(-1235);
        QTest::newRow("six decimals, below half") << qint64(123449) << -6 << qint64(1234);
        QTest::newRow("integer") << qint64(-77) << 0 << qint64(-770000);
        // 5 × 10^2 is 500, which is raw 5000000.
        QTest::newRow("positive scale") << qint64(5) << 2 << qint64(5000000);
        // A value far below the smallest unit rounds to zero instead of failing.
        QTest::newRow("far finer than money") << kMax << -30 << qint64(0);
    }
    void fromScaled()
    {
        QFETCH(qint64, unscaled);
        QFETCH(int, scale);
        QFETCH(qint64, raw);
        QCOMPARE(Money::fromScaled(unscaled, scale).raw(), raw);
    }

    void fromScaledOverflow()
    {
        // 10^15 won is beyond the largest amount, about 9.2 × 10^14.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromScaled(1, 15));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromScaled(kMax, -2));
        // Zero at any scale is zero, even where 10^40 itself could not be held.
        QCOMPARE(Money::fromScaled(0, 40).raw(), qint64(0));
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("expected");
        // 3% of 33331 is 999.93, which is raw 9999300.
        QTest::newRow("3% of 33331") << qint64(333310000) << 3.0 << qint64(9999300);
        QTest::newRow("90% of 12345") << qint64(123450000) << 90.0 << qint64(111105000);
        // Unlike rounding to won, ties in raw units go to even: 0.5 becomes 0, 1.5 becomes 2, 2.5
        // becomes 2 and -2.5 becomes -2.
        QTest::newRow("tie to even, down") << qint64(1) << 50.0 << qint64(0);
        QTest::newRow("tie to even, up") << qint64(3) << 50.0 << qint64(2);
        QTest::newRow("tie to even, 2.5") << qint64(5) << 50.0 << qint64(2);
        QTest::newRow("negative tie") << qint64(-5) << 50.0 << qint64(-2);
        QTest::newRow("zero rate") << qint64(123456789) << 0.0 << qint64(0);
        QTest::newRow("fractional rate") << qint64(100000000) << 2.5 << qint64(2500000);
    }
    void percent()
    {
        QFETCH(qint64, raw);
        QFETCH(double, rate);
        QFETCH(qint64, expected);
        QCOMPARE(Money::fromRaw(raw).percent(rate).raw(), expected);
    }

    void fromFloating()
    {
        QCOMPARE(Money::fromFloating(0.1).raw(), qint64(1000));
        QCOMPARE(Money::fromFloating(-0.1).raw(), qint64(-1000));
        // 999.93 is slightly below itself as a double, yet it lands on raw 9999300, so the
        // conversion rounds to the nearest unit rather than truncating.
        QCOMPARE(Money::fromFloating(999.93).raw(), qint64(9999300));
        QCOMPARE(Money::fromFloating(12345 * (100 - 10) * 0.01L).raw(), qint64(111105000));
        // 1e15 is out of range, and NaN and infinity also throw overflow_error.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromFloating(1e15));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromFloating(std::nan("")));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromFloating(INFINITY));
        // percent throws when its result leaves the range.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromRaw(kMax).percent(200));
    }

    void variant()
    {
        const Money m = Money::parse(QStringLiteral("-12.5"));
        // The value comes back out of the QVariant equal to what went in.
        const QVariant v = QVariant::fromValue(m);
        QCOMPARE(v.value<Money>(), m);
    }
};

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
