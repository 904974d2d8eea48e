#include "app/Dialogs.h"
#include "sales/NumEdit.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with an edit before and after the number entry, so that focus can enter and leave it.
template <class Edit>
struct Form {
    QWidget window;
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
        QApplication::setActiveWindow(&window);
        before->setFocus();
    }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { after->setFocus(Qt::TabFocusReason); }
};

void typeKeys(QWidget* w, const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(w, c.toLatin1());
}

} // namespace

class TstNumEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newControlShowsZeroRightAligned();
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
    void ownerSeesEveryKeyFirst();
    void arrowsMoveBetweenControls();
    void intTyping_data();
    void intTyping();
    void intValue_data();
    void intValue();
};

void TstNumEdit::newControlShowsZeroRightAligned()
{
    TNumFloatEdit f;
    TNumIntEdit i;
    QCOMPARE(f.text(), QStringLiteral("0"));
    QCOMPARE(f.Digits(), 0);
    QCOMPARE(double(f.Min()), -999999999999.0);
    QCOMPARE(double(f.Max()), 999999999999.0);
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
    QTest::newRow("digits replace the selected zero") << 0 << lo << hi << none << "7654321" << "7654321" << "" << QStringList();
    QTest::newRow("point refused without places") << 0 << lo << hi << none << "." << "0" << "0" << QStringList();
    QTest::newRow("point alone gives 0.0") << 2 << lo << hi << none << "." << "0.0" << "0" << QStringList();
    QTest::newRow("places then refused") << 2 << lo << hi << none << ".573" << "0.57" << "" << QStringList();
    QTest::newRow("second point refused") << 2 << lo << hi << none << "1.5." << "1.5" << "" << QStringList();
    QTest::newRow("minus refused with Min 0") << 0 << 0.0 << hi << none << "-" << "0" << "0" << QStringList();
    QTest::newRow("minus gives -0") << 0 << lo << hi << none << "-" << "-0" << "0" << QStringList();
    QTest::newRow("second minus refused") << 0 << lo << hi << none << "--" << "-0" << "0" << QStringList();
    QTest::newRow("minus then digit") << 0 << lo << hi << none << "-42" << "-42" << "" << QStringList();
    QTest::newRow("minus only first") << 0 << lo << hi << none << "5-" << "5" << "" << QStringList();
    QTest::newRow("letters and blanks refused") << 0 << lo << hi << none << "1a ,2" << "12" << "" << QStringList();
    QTest::newRow("above Max, no message") << 0 << lo << 500.0 << none << "5009" << "500" << "500" << QStringList();
    QTest::newRow("above Max with message")
        << 0 << lo << 1234567.0 << QStringLiteral("범위를 벗어났습니다.") << "12345678" << "1,234,567" << "1,234,567"
        << QStringList{QStringLiteral("범위를 벗어났습니다.")};
    QTest::newRow("below Min") << 0 << 10.0 << 20.0 << none << "5" << "10" << "10" << QStringList();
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
    QCOMPARE(form.edit->text(), QStringLiteral("7654321"));
    QCOMPARE(form.edit->selectedText(), QStringLiteral("7654321"));
    // Typing into the grouped text of a value written while focused still reads the whole number.
    form.edit->setValue(1234);
    QCOMPARE(form.edit->text(), QStringLiteral("1,234"));
    form.edit->end(false);
    typeKeys(form.edit, QStringLiteral("5"));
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
    QTest::newRow("minus alone") << lo << hi << "-" << 0.0;
    QTest::newRow("minus alone, clamped") << 10.0 << 20.0 << "-" << 10.0;
    QTest::newRow("empty") << lo << hi << "" << 0.0;
    QTest::newRow("point alone") << lo << hi << "." << 0.0;
    QTest::newRow("grouped") << lo << hi << "1,234.5" << 1234.5;
    QTest::newRow("blanks skipped") << lo << hi << " 1 2 " << 12.0;
    QTest::newRow("minus inside") << lo << hi << "1-2" << 0.0;
    QTest::newRow("two points") << lo << hi << "1.2.3" << 0.0;
    QTest::newRow("letter") << lo << hi << "12a" << 0.0;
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
    QTest::newRow("half up") << 2 << lo << hi << 1234.565 << "1,234.57" << false;
    QTest::newRow("half away from zero") << 2 << lo << hi << -0.125 << "-0.13" << false;
    QTest::newRow("no negative zero") << 2 << lo << hi << -0.004 << "0.00" << false;
    QTest::newRow("whole, rounded") << 0 << lo << hi << 2.5 << "3" << false;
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
    edit.setMin(50);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Min-Value has to be less than or equal to Max-Value !")});
    QCOMPARE(double(edit.Min()), 20.0);
    QCOMPARE(edit.text(), QStringLiteral("20"));   // the value moved into the new range
}

void TstNumEdit::maxBelowMinIsRefused()
{
    TestEnv env;
    TNumIntEdit edit;
    edit.setMin(10);
    QCOMPARE(edit.text(), QStringLiteral("10"));
    edit.setMax(5);
    QCOMPARE(env.dialogs().texts(), QStringList{QStringLiteral("Max-Value has to be greater than or equal to Min-Value !")});
    QCOMPARE(edit.Max(), qint64(10));
    edit.setMax(10);   // equal: nothing happens
    QCOMPARE(env.dialogs().texts().size(), qsizetype(1));
}

void TstNumEdit::digitsRewriteTheValue()
{
    TNumFloatEdit edit;
    edit.setDigits(2);
    edit.setValue(1234.5);
    QCOMPARE(edit.text(), QStringLiteral("1,234.50"));
    edit.setDigits(0);
    QCOMPARE(edit.text(), QStringLiteral("1,235"));
    edit.setDigits(3);
    QCOMPARE(edit.text(), QStringLiteral("1,235.000"));
    edit.setDigits(25);
    QCOMPARE(edit.Digits(), 18);
}

void TstNumEdit::moneyIsExact()
{
    TestEnv env;
    Form<TNumFloatEdit> form;
    form.edit->setDigits(4);
    form.edit->setMoneyValue(Money::parse(u"98765432109.8765"));
    QCOMPARE(form.edit->text(), QStringLiteral("98,765,432,109.8765"));
    QCOMPARE(form.edit->MoneyValue(), Money::parse(u"98765432109.8765"));

    form.edit->setDigits(2);
    form.enter();
    typeKeys(form.edit, QStringLiteral("999999999.99"));
    form.leave();
    QCOMPARE(form.edit->text(), QStringLiteral("999,999,999.99"));
    QCOMPARE(form.edit->MoneyValue().raw(), qint64(9999999999900));

    // Clamped exactly to the range.
    form.edit->setMax(100);
    form.edit->setText(QStringLiteral("150"));
    QCOMPARE(form.edit->MoneyValue(), Money::fromWon(100));
    form.edit->setMoneyValue(Money::fromWon(-5));
    QCOMPARE(form.edit->MoneyValue(), Money::fromWon(-5));
}

void TstNumEdit::ownerSeesEveryKeyFirst()
{
    TestEnv env;
    Form<TNumFloatEdit> form;
    QString seen;
    form.edit->OnKeyPress = [&](QChar& k) {
        seen += k;
        if (k == u'9')
            k = QChar();   // the owner drops it
    };
    QSignalSpy returns(form.edit, &QLineEdit::returnPressed);
    form.enter();
    typeKeys(form.edit, QStringLiteral("1x9."));
    QTest::keyClick(form.edit, Qt::Key_Return);
    QCOMPARE(seen, QStringLiteral("1x9.\r"));
    QCOMPARE(form.edit->text(), QStringLiteral("1"));
    QCOMPARE(returns.count(), 1);
}

void TstNumEdit::arrowsMoveBetweenControls()
{
    Form<TNumIntEdit> form;
    form.enter();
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
    QTest::newRow("point refused") << 0 << "12.5" << "125" << "";
    QTest::newRow("point refused whatever Digits") << 2 << "12.5" << "125" << "";
    QTest::newRow("just below Max") << 0 << "2147483647" << "2147483647" << "";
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
    QTest::newRow("point makes 0") << "1.5" << qint64(0);
    QTest::newRow("minus alone") << "-" << qint64(0);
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

QTEST_MAIN(TstNumEdit)
#include "tst_numedit.moc"
