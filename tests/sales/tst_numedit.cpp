/*
 * Tests the numeric line edits TNumFloatEdit and TNumIntEdit. It covers how keys are filtered
 * while typing, how text is read as a value, how values are written back as text, and how Min, Max
 * and Digits keep the value in range. The float edit has both a double interface and an exact
 * Money interface, and both are checked at their limits. Most typing tests build a Form so focus
 * can enter the edit, which shows its plain text selected, and leave it, which groups the
 * thousands. Messages are checked through TestEnv's record of message boxes.
 */
#include "app/Dialogs.h"
#include "sales/NumEdit.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <limits>

namespace {

// A window with an edit before and after the number entry, so that focus can enter and leave it.
template <class Edit>
struct Form {
    QWidget window;
    // The widgets are created and laid out in the order before, edit, after. That order gives the
    // focus chain that the arrow-key and leave tests rely on.
    QLineEdit* before = new QLineEdit(&window);
    Edit* edit = new Edit(&window);
    QLineEdit* after = new QLineEdit(&window);

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        edit->setObjectName(QStringLiteral("edtNum"));
        window.show();
        // The window is activated so focus changes reach the widgets while the test runs.
        QApplication::setActiveWindow(&window);
        before->setFocus();
    }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { after->setFocus(Qt::TabFocusReason); }
};

void typeKeys(QWidget* w, const QString& keys)
{
    // toLatin1 limits keys to Latin-1 characters, which covers every key string used here.
    for (QChar c : keys)
        QTest::keyClick(w, c.toLatin1());
}

} // namespace

class TstNumEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newControlShowsZeroRightAligned();
    void readOnlyTakesNoTyping();
    void typing_data();
    void typing();
    void leavingGroupsEnteringSelectsPlain();
    void readingValue_data();
    void readingValue();
    void writingValue_data();
    void writingValue();
    void minAboveMaxIsRefused();
    void maxBelowMinIsRefused();
    void digitsRewriteTheValue();
    void moneyIsExact();
    void moneyTyping_data();
    void moneyTyping();
    void moneyWriting_data();
    void moneyWriting();
    void moneyClamping_data();
    void moneyClamping();
    void moneyLimits();
    void rateTyping_data();
    void rateTyping();
    void rateWriting_data();
    void rateWriting();
    void ownerSeesEveryKeyFirst();
    void arrowsMoveBetweenControls();
    void intTyping_data();
    void intTyping();
    void intValue_data();
    void intValue();
    void checkOnLeave_data();
    void checkOnLeave();
    void checkRangeOnDemand_data();
    void checkRangeOnDemand();
};

void TstNumEdit::newControlShowsZeroRightAligned()
{
    TNumFloatEdit f;
    TNumIntEdit i;
    QCOMPARE(f.text(), QStringLiteral("0"));
    QCOMPARE(f.Digits(), 0);
    // Float limits default to twelve nines on either side of zero, and int limits to plus or minus
    // 2147483647.
    QCOMPARE(double(f.Min()), -999999999999.0);
    QCOMPARE(double(f.Max()), 999999999999.0);
    // The default error text acts as no message: the typing rows that clamp while using it record
    // no box.
    QCOMPARE(f.ErrorMessage(), QStringLiteral("[No Text]"));
    QCOMPARE(i.text(), QStringLiteral("0"));
    QCOMPARE(i.Min(), qint64(-2147483647));
    QCOMPARE(i.Max(), qint64(2147483647));
    QVERIFY(f.alignment() & Qt::AlignRight);
    QVERIFY(i.alignment() & Qt::AlignRight);
}

void TstNumEdit::typing_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("messages");

    const double lo = -999999999999.0;
    const double hi = 999999999999.0;
    const QString none = QStringLiteral("[No Text]");
    // Entering selects the shown 0, so the first digit replaces it.
    QTest::newRow("digits replace the selected zero") << 0 << lo << hi << none << "7654321" << "7654321" << "" << QStringList();
    QTest::newRow("point refused without places") << 0 << lo << hi << none << "." << "0" << "0" << QStringList();
    // With places allowed, a lone point becomes 0.0 with the last 0 selected, so the next digit
    // replaces that 0.
    QTest::newRow("point alone gives 0.0") << 2 << lo << hi << none << "." << "0.0" << "0" << QStringList();
    // Only Digits places are accepted, so the 3 after .57 is dropped.
    QTest::newRow("places then refused") << 2 << lo << hi << none << ".573" << "0.57" << "" << QStringList();
    QTest::newRow("second point refused") << 2 << lo << hi << none << "1.5." << "1.5" << "" << QStringList();
    // A minus is refused when Min is 0.
    QTest::newRow("minus refused with Min 0") << 0 << 0.0 << hi << none << "-" << "0" << "0" << QStringList();
    QTest::newRow("minus gives -0") << 0 << lo << hi << none << "-" << "-0" << "0" << QStringList();
    QTest::newRow("second minus refused") << 0 << lo << hi << none << "--" << "-0" << "0" << QStringList();
    // A lone minus shows -0 with the 0 selected, so the next digits give -42. A minus is accepted
    // only as the first character.
    QTest::newRow("minus then digit") << 0 << lo << hi << none << "-42" << "-42" << "" << QStringList();
    QTest::newRow("minus only first") << 0 << lo << hi << none << "5-" << "5" << "" << QStringList();
    // Letters, blanks and commas are dropped as they are typed.
    QTest::newRow("letters and blanks refused") << 0 << lo << hi << none << "1a ,2" << "12" << "" << QStringList();
    // A key that would pass Max puts Max in its place and selects it, so 5009 becomes 500.
    QTest::newRow("above Max, no message") << 0 << lo << 500.0 << none << "5009" << "500" << "500" << QStringList();
    // With a real error text the clamp also records that text once, and the clamped value is shown
    // with thousands groups.
    QTest::newRow("above Max with message")
        << 0 << lo << 1234567.0 << QStringLiteral("범위를 벗어났습니다.") << "12345678" << "1,234,567" << "1,234,567"
        << QStringList{QStringLiteral("범위를 벗어났습니다.")};
    // Typing below Min is raised at once: a 5 against Min 10 shows 10, selected.
    QTest::newRow("below Min") << 0 << 10.0 << 20.0 << none << "5" << "10" << "10" << QStringList();
    // The clamped value is shown with Digits places, giving 99.50.
    QTest::newRow("above Max with places") << 2 << lo << 99.5 << none << "99.6" << "99.50" << "99.50" << QStringList();
}

void TstNumEdit::typing()
{
    QFETCH(int, digits);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, errorMessage);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QStringList, messages);

    TestEnv env;
    Form<TNumFloatEdit> form;
    form.edit->setDigits(digits);
    form.edit->setMin(min);
    form.edit->setMax(max);
    form.edit->setErrorMessage(errorMessage);
    form.enter();
    typeKeys(form.edit, keys);
    QCOMPARE(form.edit->text(), text);
    QCOMPARE(form.edit->selectedText(), selected);
    // A selection left by a clamp runs to the end of the text.
    if (!selected.isEmpty())
        QCOMPARE(form.edit->selectionStart() + selected.size(), text.size());
    QCOMPARE(env.dialogs().texts(), messages);
}

void TstNumEdit::leavingGroupsEnteringSelectsPlain()
{
    TestEnv env;
    Form<TNumFloatEdit> form;
    form.enter();
    QCOMPARE(form.edit->selectedText(), QStringLiteral("0"));
    typeKeys(form.edit, QStringLiteral("7654321"));
    form.leave();
    QCOMPARE(form.edit->text(), QStringLiteral("7,654,321"));
    form.enter();
    // Entering again removes the groups and selects the whole plain text.
    QCOMPARE(form.edit->text(), QStringLiteral("7654321"));
    QCOMPARE(form.edit->selectedText(), QStringLiteral("7654321"));
    // Typing into the grouped text of a value written while focused still reads the whole number.
    form.edit->setValue(1234);
    QCOMPARE(form.edit->text(), QStringLiteral("1,234"));
    form.edit->end(false);
    typeKeys(form.edit, QStringLiteral("5"));
    // Typing after 1,234 gives 12345 because the group commas are skipped when the text is read.
    QCOMPARE(double(form.edit->Value()), 12345.0);
}

void TstNumEdit::readingValue_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    const double lo = -999999999999.0;
    const double hi = 999999999999.0;
    // A lone minus, empty text or a lone point reads as 0 and is then clamped, so the second row
    // gives Min 10.
    QTest::newRow("minus alone") << lo << hi << "-" << 0.0;
    QTest::newRow("minus alone, clamped") << 10.0 << 20.0 << "-" << 10.0;
    QTest::newRow("empty") << lo << hi << "" << 0.0;
    QTest::newRow("point alone") << lo << hi << "." << 0.0;
    QTest::newRow("grouped") << lo << hi << "1,234.5" << 1234.5;
    // Blanks and group commas are skipped when reading.
    QTest::newRow("blanks skipped") << lo << hi << " 1 2 " << 12.0;
    // A misplaced minus, a second point or a letter makes the whole text read as 0.
    QTest::newRow("minus inside") << lo << hi << "1-2" << 0.0;
    QTest::newRow("two points") << lo << hi << "1.2.3" << 0.0;
    QTest::newRow("letter") << lo << hi << "12a" << 0.0;
    // Reading also clamps: 250 against Max 100 gives 100.
    QTest::newRow("above Max") << lo << 100.0 << "250" << 100.0;
    QTest::newRow("negative") << lo << hi << "-0.25" << -0.25;
}

void TstNumEdit::readingValue()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, text);
    QFETCH(double, value);
    TNumFloatEdit edit;
    edit.setMin(min);
    edit.setMax(max);
    edit.setText(text);
    // Value is read from text set directly, with no focus or typing involved.
    QCOMPARE(double(edit.Value()), value);
}

void TstNumEdit::writingValue_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("message");
    const double lo = -999999999999.0;
    const double hi = 999999999999.0;
    QTest::newRow("below Min") << 0 << 10.0 << 20.0 << 5.0 << "10" << true;
    QTest::newRow("above Max") << 0 << 10.0 << 20.0 << 25.0 << "20" << true;
    // Rounding is half away from zero on the decimal value: 1234.565 gives 1,234.57 and -0.125
    // gives -0.13.
    QTest::newRow("half up") << 2 << lo << hi << 1234.565 << "1,234.57" << false;
    QTest::newRow("half away from zero") << 2 << lo << hi << -0.125 << "-0.13" << false;
    // -0.004 rounds to zero and is shown without a minus.
    QTest::newRow("no negative zero") << 2 << lo << hi << -0.004 << "0.00" << false;
    QTest::newRow("whole, rounded") << 0 << lo << hi << 2.5 << "3" << false;
    // The largest default value keeps all twelve digits, with groups.
    QTest::newRow("largest") << 0 << lo << hi << hi << "999,999,999,999" << false;
    QTest::newRow("small fraction") << 4 << lo << hi << 0.0001 << "0.0001" << false;
}

void TstNumEdit::writingValue()
{
    QFETCH(int, digits);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(bool, message);
    TestEnv env;
    TNumFloatEdit edit;
    edit.setDigits(digits);
    edit.setMin(min);
    edit.setMax(max);
    edit.setErrorMessage(QStringLiteral("범위 오류"));
    // Drops any boxes the setup calls may have recorded, so only setValue's boxes count.
    env.dialogs().clear();
    edit.setValue(value);
    QCOMPARE(edit.text(), text);
    QCOMPARE(env.dialogs().texts(), message ? QStringList{QStringLiteral("범위 오류")} : QStringList());
}

void TstNumEdit::minAboveMaxIsRefused()
{
    TestEnv env;
    TNumFloatEdit edit;
    edit.setMax(20);
    edit.setValue(15);
    // A Min above Max is refused with a message. Min becomes Max, 20, and the value 15 is raised
    // to it.
    edit.setMin(50);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Min-Value has to be less than or equal to Max-Value !")});
    QCOMPARE(double(edit.Min()), 20.0);
    QCOMPARE(edit.text(), QStringLiteral("20"));   // the value moved into the new range
}

void TstNumEdit::readOnlyTakesNoTyping()
{
    TNumFloatEdit edit;
    edit.setMoneyValue(Money::fromWon(1500));
    edit.setReadOnly(true);
    edit.show();
    // Read-only keeps the value 1500 even though the keys reach the focused edit.
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("79"));
    QCOMPARE(edit.MoneyValue(), Money::fromWon(1500));
}

void TstNumEdit::maxBelowMinIsRefused()
{
    TestEnv env;
    TNumIntEdit edit;
    edit.setMin(10);
    // Raising Min moves the value from 0 up to 10 without a box, as the single box counted below
    // shows.
    QCOMPARE(edit.text(), QStringLiteral("10"));
    edit.setMax(5);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Max-Value has to be greater than or equal to Min-Value !")});
    QCOMPARE(edit.Max(), qint64(10));
    edit.setMax(10);   // equal: nothing happens
    // A Max equal to Min is allowed and adds no second box.
    QCOMPARE(env.dialogs().texts().size(), qsizetype(1));
}

void TstNumEdit::digitsRewriteTheValue()
{
    TNumFloatEdit edit;
    edit.setDigits(2);
    edit.setValue(1234.5);
    QCOMPARE(edit.text(), QStringLiteral("1,234.50"));
    edit.setDigits(0);
    // Changing Digits reformats the current value. 1234.5 with no places rounds to 1,235, and that
    // rounded value is what three places then show.
    QCOMPARE(edit.text(), QStringLiteral("1,235"));
    edit.setDigits(3);
    QCOMPARE(edit.text(), QStringLiteral("1,235.000"));
    edit.setDigits(25);
    // Digits above 18 are cut to 18.
    QCOMPARE(edit.Digits(), 18);
}

void TstNumEdit::moneyIsExact()
{
    TestEnv env;
    Form<TNumFloatEdit> form;
    form.edit->setDigits(4);
    // With four places the whole 15-digit value round-trips exactly through Money and its text.
    form.edit->setMoneyValue(Money::parse(u"98765432109.8765"));
    QCOMPARE(form.edit->text(), QStringLiteral("98,765,432,109.8765"));
    QCOMPARE(form.edit->MoneyValue(), Money::parse(u"98765432109.8765"));

    form.edit->setDigits(2);
    form.enter();
    typeKeys(form.edit, QStringLiteral("999999999.99"));
    form.leave();
    QCOMPARE(form.edit->text(), QStringLiteral("999,999,999.99"));
    // Money keeps four implied places: 999999999.99 times 10000 is the raw 9999999999900.
    QCOMPARE(form.edit->MoneyValue().raw(), qint64(9999999999900));

    // Clamped exactly to the range.
    form.edit->setMax(100);
    form.edit->setText(QStringLiteral("150"));
    // setText past Max reads back as exactly Max.
    QCOMPARE(form.edit->MoneyValue(), Money::fromWon(100));
    form.edit->setMoneyValue(Money::fromWon(-5));
    // A negative value inside the default range is kept as written.
    QCOMPARE(form.edit->MoneyValue(), Money::fromWon(-5));
}

void TstNumEdit::moneyTyping_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("money");

    const QString lo = QStringLiteral("-999999999999");
    const QString hi = QStringLiteral("999999999999");
    // These are qint64's limits with four implied places, the widest range Money can hold.
    const QString moneyLo = QStringLiteral("-922337203685477.5808");
    const QString moneyHi = QStringLiteral("922337203685477.5807");
    QTest::newRow("money's largest, 19 digits") << 4 << moneyLo << moneyHi << moneyHi << moneyHi << "" << moneyHi;
    // One ten-thousandth past Money's largest value clamps to it, is shown grouped and selected,
    // and records the error box.
    QTest::newRow("one past money's largest")
        << 4 << moneyLo << moneyHi << "922337203685477.5808" << "922,337,203,685,477.5807" << "922,337,203,685,477.5807"
        << moneyHi;
    QTest::newRow("money's smallest") << 4 << moneyLo << moneyHi << moneyLo << moneyLo << "" << moneyLo;
    QTest::newRow("one past money's smallest")
        << 4 << moneyLo << moneyHi << "-922337203685477.5809" << "-922,337,203,685,477.5808"
        << "-922,337,203,685,477.5808" << moneyLo;
    // Four places typed exactly onto a four-place Max are kept with no box, while one
    // ten-thousandth more is replaced by Max.
    QTest::newRow("typed exactly onto Max with four places")
        << 4 << lo << "999999999999.9999" << "999999999999.9999" << "999999999999.9999" << "" << "999999999999.9999";
    QTest::newRow("one ten-thousandth above Max")
        << 4 << lo << "999999999999.9998" << "999999999999.9999" << "999,999,999,999.9998" << "999,999,999,999.9998"
        << "999999999999.9998";
    QTest::newRow("negative exactly on Min")
        << 4 << "-123456789012.3456" << hi << "-123456789012.3456" << "-123456789012.3456" << "" << "-123456789012.3456";
    // One ten-thousandth below Min is replaced by Min, grouped and selected.
    QTest::newRow("negative one below Min")
        << 4 << "-123456789012.3456" << hi << "-123456789012.3457" << "-123,456,789,012.3456" << "-123,456,789,012.3456"
        << "-123456789012.3456";
    // 30 significant digits: beyond what any floating type tells apart from Max itself.
    QTest::newRow("eighteenth place above Max")
        << 18 << lo << hi << "999999999999.000000000000000001" << "999,999,999,999.000000000000000000"
        << "999,999,999,999.000000000000000000" << hi;
    QTest::newRow("eighteenth place below Min")
        << 18 << lo << hi << "-999999999999.000000000000000001" << "-999,999,999,999.000000000000000000"
        << "-999,999,999,999.000000000000000000" << lo;
    // Text within Max is kept as typed, but MoneyValue rounds it to four places, here up to Max
    // itself.
    QTest::newRow("eighteen places just inside Max")
        << 18 << lo << hi << "999999999998.999999999999999999" << "999999999998.999999999999999999" << "" << hi;
    // A Max parsed from 0.3 accepts a typed .3, shown as 0.3.
    QTest::newRow("typed onto a Max of 0.1 + 0.2") << 2 << lo << "0.3" << ".3" << "0.3" << "" << "0.3";
    QTest::newRow("twelve digits and four places") << 4 << lo << hi << "123456789012.3456" << "123456789012.3456" << ""
                                                   << "123456789012.3456";
    // MoneyValue rounds the fifth place half away from zero: 0.00005 becomes 0.0001, -0.00005
    // becomes -0.0001, and 1.23454 drops to 1.2345.
    QTest::newRow("fifth place rounds up") << 6 << lo << hi << "0.00005" << "0.00005" << "" << "0.0001";
    QTest::newRow("fifth place rounds away from zero") << 6 << lo << hi << "-0.00005" << "-0.00005" << "" << "-0.0001";
    QTest::newRow("fifth place 4 rounds down") << 5 << lo << hi << "1.23454" << "1.23454" << "" << "1.2345";
    // All eighteen places stay in the text, but MoneyValue keeps four, giving 0.1235.
    QTest::newRow("eighteen places") << 18 << lo << hi << "0.123456789012345678" << "0.123456789012345678" << ""
                                     << "0.1235";
}

void TstNumEdit::moneyTyping()
{
    QFETCH(int, digits);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, money);

    TestEnv env;
    Form<TNumFloatEdit> form;
    form.edit->setDigits(digits);
    form.edit->setMoneyMax(Money::parse(max));
    form.edit->setMoneyMin(Money::parse(min));
    form.edit->setErrorMessage(QStringLiteral("범위 오류"));
    // Both limits read back exactly as parsed, including 19-digit ones.
    QCOMPARE(form.edit->MoneyMin(), Money::parse(min));
    QCOMPARE(form.edit->MoneyMax(), Money::parse(max));
    form.enter();
    typeKeys(form.edit, keys);
    QCOMPARE(form.edit->text(), text);
    QCOMPARE(form.edit->selectedText(), selected);
    QCOMPARE(form.edit->MoneyValue(), Money::parse(money));
    // A box is expected exactly in the rows where a clamp leaves text selected.
    QCOMPARE(env.dialogs().texts(),
             selected.isEmpty() ? QStringList() : QStringList{QStringLiteral("범위 오류")});
}

void TstNumEdit::moneyWriting_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("money");
    QTest::addColumn<bool>("message");

    const QString lo = QStringLiteral("-999999999999");
    const QString hi = QStringLiteral("999999999999");
    const QString moneyLo = QStringLiteral("-922337203685477.5808");
    const QString moneyHi = QStringLiteral("922337203685477.5807");
    QTest::newRow("largest with four places") << 4 << lo << "999999999999.9999" << "999999999999.9999"
                                              << "999,999,999,999.9999" << "999999999999.9999" << false;
    // Writing a value above Max clamps it to Max, shows it with four places and records the box.
    QTest::newRow("default Max clamps exactly") << 4 << lo << hi << "999999999999.9999" << "999,999,999,999.0000" << hi
                                                << true;
    QTest::newRow("default Min clamps exactly") << 4 << lo << hi << "-999999999999.0001" << "-999,999,999,999.0000"
                                                << lo << true;
    QTest::newRow("twelve digits, four places") << 4 << lo << hi << "123456789012.3456" << "123,456,789,012.3456"
                                                << "123456789012.3456" << false;
    // With two places the value is rounded for display, and MoneyValue reads back the shown
    // 123456789012.35.
    QTest::newRow("twelve digits shown with two places") << 2 << lo << hi << "123456789012.3456"
                                                         << "123,456,789,012.35" << "123456789012.35" << false;
    QTest::newRow("money's largest") << 4 << moneyLo << moneyHi << moneyHi << "922,337,203,685,477.5807" << moneyHi
                                     << false;
    QTest::newRow("money's smallest") << 4 << moneyLo << moneyHi << moneyLo << "-922,337,203,685,477.5808" << moneyLo
                                      << false;
    // A value one ten-thousandth below a negative Min is clamped with the box, while a value
    // exactly on it passes silently.
    QTest::newRow("just below a negative Min") << 4 << "-100.5" << hi << "-100.5001" << "-100.5000" << "-100.5" << true;
    QTest::newRow("on a negative Min") << 4 << "-100.5" << hi << "-100.5" << "-100.5000" << "-100.5" << false;
    // Max 0.3 is exact in Money, so 0.3001 lies above it and is clamped with the box.
    QTest::newRow("just above a Max of 0.3") << 4 << lo << "0.3" << "0.3001" << "0.3000" << "0.3" << true;
}

void TstNumEdit::moneyWriting()
{
    QFETCH(int, digits);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, money);
    QFETCH(bool, message);
    TestEnv env;
    TNumFloatEdit edit;
    edit.setDigits(digits);
    edit.setMoneyMax(Money::parse(max));
    edit.setMoneyMin(Money::parse(min));
    edit.setErrorMessage(QStringLiteral("범위 오류"));
    env.dialogs().clear();
    edit.setMoneyValue(Money::parse(value));
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.MoneyValue(), Money::parse(money));
    QCOMPARE(env.dialogs().texts(), message ? QStringList{QStringLiteral("범위 오류")} : QStringList());
}

void TstNumEdit::moneyClamping_data()
{
    // Limits given as Money, or as double for a range wider than money's own.
    QTest::addColumn<bool>("asMoney");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("money");
    const QString moneyLo = QStringLiteral("-922337203685477.5808");
    const QString moneyHi = QStringLiteral("922337203685477.5807");
    QTest::newRow("above money's largest") << true << moneyLo << moneyHi << "922337203685477.5808" << moneyHi;
    QTest::newRow("far above money's largest") << true << moneyLo << moneyHi << "99999999999999999999999" << moneyHi;
    QTest::newRow("below money's smallest") << true << moneyLo << moneyHi << "-922,337,203,685,477.5809" << moneyLo;
    // 0.30000000000000004 exceeds the exact Money Max 0.3 and is clamped to it.
    QTest::newRow("above a Max of 0.3") << true << "0" << "0.3" << "0.30000000000000004" << "0.3";
    QTest::newRow("above a Max with four places") << true << "0" << "123456789012.3456" << "123456789012.34561"
                                                  << "123456789012.3456";
    QTest::newRow("below a negative Min") << true << "-123456789012.3456" << "0" << "-123456789012.34561"
                                          << "-123456789012.3456";
    // 0.99995 rounds to 1.0000, which Max 1 still allows.
    QTest::newRow("inside, more places than money") << true << "0" << "1" << "0.99995" << "1";
    // Limits set as doubles wider than Money still leave MoneyValue clamped to Money's own range.
    QTest::newRow("rate range wider than money, above") << false << "-1e20" << "1e20" << "99999999999999999999"
                                                        << moneyHi;
    QTest::newRow("rate range wider than money, below") << false << "-1e20" << "1e20" << "-99999999999999999999"
                                                        << moneyLo;
}

void TstNumEdit::moneyClamping()
{
    QFETCH(bool, asMoney);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, text);
    QFETCH(QString, money);
    TestEnv env;
    TNumFloatEdit edit;
    edit.setDigits(5);
    if (asMoney) {
        edit.setMoneyMax(Money::parse(max));
        edit.setMoneyMin(Money::parse(min));
    } else {
        edit.setMax(max.toDouble());
        edit.setMin(min.toDouble());
    }
    edit.setText(text);
    QCOMPARE(edit.MoneyValue(), Money::parse(money));
    // setText clamps without any message box in every row.
    QVERIFY(env.dialogs().texts().isEmpty());
}

void TstNumEdit::moneyLimits()
{
    TestEnv env;
    TNumFloatEdit edit;
    // Money limits default to the same twelve nines as the double ones.
    QCOMPARE(edit.MoneyMin(), Money::fromWon(-999999999999));
    QCOMPARE(edit.MoneyMax(), Money::fromWon(999999999999));
    edit.setDigits(4);
    edit.setMoneyValue(Money::parse(u"500.0005"));
    // Narrowing the range moves the value into it without a message.
    edit.setMoneyMax(Money::parse(u"500.0004"));
    // The value 500.0005 moved down to the new Max, 500.0004.
    QCOMPARE(edit.text(), QStringLiteral("500.0004"));
    QVERIFY(env.dialogs().texts().isEmpty());
    // One ten-thousandth above Max is refused and Min becomes exactly Max.
    edit.setMoneyMin(Money::parse(u"500.0005"));
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Min-Value has to be less than or equal to Max-Value !")});
    QCOMPARE(edit.MoneyMin(), Money::parse(u"500.0004"));
    edit.setMoneyMax(Money::parse(u"500.0003"));
    // The refused Max adds a second box and leaves Max at Min, 500.0004.
    QCOMPARE(env.dialogs().texts().size(), qsizetype(2));
    QCOMPARE(env.dialogs().texts().back(), QStringLiteral("Max-Value has to be greater than or equal to Min-Value !"));
    QCOMPARE(edit.MoneyMax(), Money::parse(u"500.0004"));
    // Equal limits: nothing happens.
    edit.setMoneyMin(Money::parse(u"500.0004"));
    edit.setMoneyMax(Money::parse(u"500.0004"));
    QCOMPARE(env.dialogs().texts().size(), qsizetype(2));
    QCOMPARE(edit.MoneyValue(), Money::parse(u"500.0004"));
}

void TstNumEdit::rateTyping_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point rate") << 2 << 0.0 << 100.0 << "1.5" << "1.5" << 1.5;
    // A typed 0.3 lands on a double Max of 0.3 without being clamped, and the same holds for 0.7
    // and a Min of -0.3.
    QTest::newRow("onto a Max of 0.3") << 2 << 0.0 << 0.3 << ".3" << "0.3" << 0.3;
    QTest::newRow("onto a Max of 0.7") << 1 << 0.0 << 0.7 << ".7" << "0.7" << 0.7;
    QTest::newRow("onto a Min of -0.3") << 1 << -0.3 << 0.0 << "-0.3" << "-0.3" << -0.3;
    // 100.01 passes Max 100 and is replaced by it, shown with two places.
    QTest::newRow("past the Max") << 2 << 0.0 << 100.0 << "100.01" << "100.00" << 100.0;
}

void TstNumEdit::rateTyping()
{
    QFETCH(int, digits);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, value);
    TestEnv env;
    Form<TNumFloatEdit> form;
    form.edit->setDigits(digits);
    form.edit->setMax(max);
    form.edit->setMin(min);
    QCOMPARE(form.edit->Min(), min);
    QCOMPARE(form.edit->Max(), max);
    form.enter();
    typeKeys(form.edit, keys);
    QCOMPARE(form.edit->text(), text);
    QCOMPARE(form.edit->Value(), value);
}

void TstNumEdit::rateWriting_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("readBack");
    QTest::addColumn<bool>("message");
    QTest::newRow("point rate 1.5") << 2 << 1.5 << "1.50" << 1.5 << false;
    // At two places 0.1 + 0.2 shows 0.30, and Value reads back exactly 0.3, so Value follows the
    // shown text. At 18 places the double's tail shows and reads back unchanged.
    QTest::newRow("0.1 + 0.2") << 2 << 0.1 + 0.2 << "0.30" << 0.3 << false;
    QTest::newRow("all places of 0.1 + 0.2") << 18 << 0.1 + 0.2 << "0.300000000000000040" << 0.1 + 0.2 << false;
    QTest::newRow("on the Max") << 1 << 100.0 << "100.0" << 100.0 << false;
    QTest::newRow("above the Max") << 2 << 100.5 << "100.00" << 100.0 << true;
    // -0.01 is below Min 0, so it is clamped to 0.00 with the box.
    QTest::newRow("below the Min") << 2 << -0.01 << "0.00" << 0.0 << true;
    // NaN is written as 0 without a box.
    QTest::newRow("not a number") << 2 << std::numeric_limits<double>::quiet_NaN() << "0.00" << 0.0 << false;
}

void TstNumEdit::rateWriting()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, readBack);
    QFETCH(bool, message);
    TestEnv env;
    TNumFloatEdit edit;
    edit.setDigits(digits);
    edit.setMin(0);
    edit.setMax(100);
    edit.setErrorMessage(QStringLiteral("범위 오류"));
    env.dialogs().clear();
    edit.setValue(value);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.Value(), readBack);
    QCOMPARE(env.dialogs().texts(), message ? QStringList{QStringLiteral("범위 오류")} : QStringList());
}

void TstNumEdit::ownerSeesEveryKeyFirst()
{
    TestEnv env;
    Form<TNumFloatEdit> form;
    QString seen;
    // OnKeyPress sees every key before filtering, letters and Return included. Setting the key to
    // a null QChar drops it.
    form.edit->OnKeyPress = [&](QChar& k) {
        seen += k;
        if (k == u'9')
            k = QChar();   // the owner drops it
    };
    QSignalSpy returns(form.edit, &QLineEdit::returnPressed);
    form.enter();
    typeKeys(form.edit, QStringLiteral("1x9."));
    QTest::keyClick(form.edit, Qt::Key_Return);
    // Return reaches the callback as a carriage return and still emits returnPressed. The x and
    // the point are refused because Digits is 0, which leaves 1.
    QCOMPARE(seen, QStringLiteral("1x9.\r"));
    QCOMPARE(form.edit->text(), QStringLiteral("1"));
    QCOMPARE(returns.count(), 1);
}

void TstNumEdit::arrowsMoveBetweenControls()
{
    Form<TNumIntEdit> form;
    form.enter();
    // Down moves focus to the next control and Up to the previous one.
    QTest::keyClick(form.edit, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form.after);
    form.enter();
    QTest::keyClick(form.edit, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), form.before);
}

void TstNumEdit::intTyping_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // The int edit refuses a point whatever Digits is set to.
    QTest::newRow("point refused") << 0 << "12.5" << "125" << "";
    QTest::newRow("point refused whatever Digits") << 2 << "12.5" << "125" << "";
    QTest::newRow("just below Max") << 0 << "2147483647" << "2147483647" << "";
    // The key that passes the int limit clamps the text and selects it, with no box under the
    // default error text.
    QTest::newRow("one above Max") << 0 << "2147483648" << "2,147,483,647" << "2,147,483,647";
    QTest::newRow("below Min") << 0 << "-2147483648" << "-2,147,483,647" << "-2,147,483,647";
}

void TstNumEdit::intTyping()
{
    QFETCH(int, digits);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    TestEnv env;
    Form<TNumIntEdit> form;
    form.edit->setDigits(digits);
    form.enter();
    typeKeys(form.edit, keys);
    QCOMPARE(form.edit->text(), text);
    QCOMPARE(form.edit->selectedText(), selected);
    QVERIFY(env.dialogs().texts().isEmpty());
}

void TstNumEdit::intValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("grouped") << "1,234" << qint64(1234);
    // Any point makes the text invalid, which reads as 0.
    QTest::newRow("point makes 0") << "1.5" << qint64(0);
    QTest::newRow("minus alone") << "-" << qint64(0);
    // A value past Max reads back as Max.
    QTest::newRow("clamped") << "99999999999" << qint64(2147483647);
    QTest::newRow("letters") << "12b" << qint64(0);
}

void TstNumEdit::intValue()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    TNumIntEdit edit;
    edit.setText(text);
    QCOMPARE(edit.Value(), value);
}

void TstNumEdit::checkOnLeave_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");     // the text before the control is left
    QTest::addColumn<QString>("left");      // the text after it was left
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("message");

    // A range of 4 to 20, as the card-number length.
    QTest::newRow("12 through 1 below Min") << "12" << "12" << "12" << qint64(12) << false;
    QTest::newRow("lower limit") << "4" << "4" << "4" << qint64(4) << false;
    QTest::newRow("upper limit") << "20" << "20" << "20" << qint64(20) << false;
    // With CheckOnLeave set, leaving raises 3 to Min and records the range message once.
    QTest::newRow("below Min on leaving") << "3" << "3" << "4" << qint64(4) << true;
    QTest::newRow("above Max on leaving") << "25" << "25" << "20" << qint64(20) << true;
    // Letters are refused even while range checks wait until the control is left.
    QTest::newRow("letters still refused") << "1x3" << "13" << "13" << qint64(13) << false;
}

void TstNumEdit::checkOnLeave()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(qint64, value);
    QFETCH(bool, message);

    TestEnv env;
    Form<TNumIntEdit> form;
    const QString range = QStringLiteral("4에서 20 사이");
    form.edit->setCheckOnLeave(true);
    form.edit->setMax(20);
    form.edit->setMin(4);
    form.edit->setErrorMessage(range);
    form.enter();
    typeKeys(form.edit, keys);
    QCOMPARE(form.edit->text(), typed);
    QVERIFY(env.dialogs().texts().isEmpty());
    form.leave();
    QCOMPARE(form.edit->text(), left);
    QCOMPARE(form.edit->Value(), value);
    QCOMPARE(env.dialogs().texts(), message ? QStringList{range} : QStringList());
}

void TstNumEdit::checkRangeOnDemand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("after");
    // setText leaves out-of-range text for CheckRange. CheckRange then returns false, moves the
    // text to the nearer limit and shows one box. Empty text counts as outside and becomes Min.
    QTest::newRow("inside") << "12" << true << "12";
    QTest::newRow("below") << "1" << false << "4";
    QTest::newRow("above") << "21" << false << "20";
    QTest::newRow("empty") << "" << false << "4";
}

void TstNumEdit::checkRangeOnDemand()
{
    QFETCH(QString, text);
    QFETCH(bool, inside);
    QFETCH(QString, after);

    TestEnv env;
    TNumIntEdit edit;
    edit.setCheckOnLeave(true);
    edit.setMax(20);
    edit.setMin(4);
    edit.setErrorMessage(QStringLiteral("범위"));
    edit.setText(text);
    QCOMPARE(edit.CheckRange(), inside);
    QCOMPARE(edit.text(), after);
    QCOMPARE(env.dialogs().texts().size(), inside ? 0 : 1);
}

// QTEST_MAIN provides the widget application that the Form tests need.
QTEST_MAIN(TstNumEdit)
#include "tst_numedit.moc"
