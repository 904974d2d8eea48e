/*
 * Tests the phone-number line edit and the formatting function it uses. FormatPhoneText is checked
 * directly against a table of inputs. TPhoneDBEdit is then driven with synthetic key events to
 * check several things: the text is reshaped after every key, PData holds the text without dashes,
 * the OnKeyPress hook sees each key before filtering and can cancel it, and a QDataWidgetMapper
 * loads shaped text and writes it back. Latin keys go through typeKeys and Korean text through
 * typeText.
 */
#include "customers/PhoneEdit.h"
#include "customers/PhoneFormat.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Each character is sent as its own key click through toLatin1, so only Latin-1 characters arrive
// as meant; Korean text uses typeText instead.
void typeKeys(QWidget* w, const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(w, c.toLatin1());
}

// Types one character the way a Korean input method delivers it.
void typeText(QWidget* w, const QString& text)
{
    // Key code 0 with only the text filled makes the edit decide on the text alone, with no
    // Qt::Key value to go by.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

} // namespace

class TstPhoneEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void typing_data();
    void typing();
    void typingStepByStep();
    void backspaceOverADashPutsItBack();
    void koreanAndControlCharactersPass();
    void ownerSeesKeysBeforeTheyAreDropped();
    void loadingARowFormatsItAndEditsWriteBack();
};

// Dashes are removed first and the remaining characters are counted. The count and prefix then
// pick the split. For example, "0276543210" is 10 characters after 02, so it becomes 2-4-4,
// "02-7654-3210"; with 9 characters it is 2-3-4.
void TstPhoneEdit::format_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shaped");
    // Seoul
    QTest::newRow("02, 3") << "027" << "02-7";
    QTest::newRow("02, 4") << "0276" << "02-76";
    QTest::newRow("02, 5") << "02765" << "02-765";
    QTest::newRow("02, 6") << "027654" << "02-765-4";
    QTest::newRow("02, 7") << "0276543" << "02-765-43";
    QTest::newRow("02, 8") << "02765432" << "02-765-432";
    QTest::newRow("02, 9") << "027654321" << "02-765-4321";
    QTest::newRow("02, 10") << "0276543210" << "02-7654-3210";
    // Stripped to 11 characters, a 02 number has no shape, so it comes back without its dashes.
    QTest::newRow("02, 11 as is") << "02-7654-32109" << "02765432109";
    // Other prefixes
    QTest::newRow("0, 3 as is") << "010" << "010";
    QTest::newRow("0, 4") << "0102" << "010-2";
    QTest::newRow("0, 5") << "01024" << "010-24";
    QTest::newRow("0, 6") << "010246" << "010-246";
    QTest::newRow("0, 7") << "0102468" << "010-246-8";
    QTest::newRow("0, 8") << "01024681" << "010-246-81";
    QTest::newRow("0, 9") << "010246813" << "010-246-813";
    QTest::newRow("0, 10") << "0317654321" << "031-765-4321";
    QTest::newRow("0, 11") << "01024681357" << "010-2468-1357";
    // Local numbers
    QTest::newRow("local, 3 as is") << "567" << "567";
    QTest::newRow("local, 4") << "5678" << "567-8";
    QTest::newRow("local, 6") << "567890" << "567-890";
    QTest::newRow("local, 7") << "5678901" << "567-8901";
    QTest::newRow("local, 8") << "56789012" << "5678-9012";
    QTest::newRow("local, 9 as is") << "567-890123" << "567890123";
    // Always as they are
    QTest::newRow("lone 0") << "0" << "0";
    QTest::newRow("02 alone") << "02" << "02";
    QTest::newRow("12 long") << "010-2468-13579" << "010246813579";
    QTest::newRow("empty") << "" << "";
    // Dashes are dropped before counting, so a text of dashes alone becomes empty.
    QTest::newRow("only dashes") << "--" << "";
    // Other characters are kept and counted.
    QTest::newRow("blank counts") << "567 890" << "567- 890";
    QTest::newRow("Korean kept") << "가나다라" << "가나다-라";
}

void TstPhoneEdit::format()
{
    QFETCH(QString, input);
    QFETCH(QString, shaped);
    QCOMPARE(FormatPhoneText(input), shaped);
}

void TstPhoneEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pdata");
    QTest::newRow("mobile") << "01024681357" << "010-2468-1357" << "01024681357";
    QTest::newRow("Seoul") << "027654321" << "02-765-4321" << "027654321";
    QTest::newRow("Seoul, one more") << "0276543210" << "02-7654-3210" << "0276543210";
    QTest::newRow("local 7") << "5678901" << "567-8901" << "5678901";
    QTest::newRow("local 8") << "56789012" << "5678-9012" << "56789012";
    QTest::newRow("local 9 loses its dashes") << "567890123" << "567890123" << "567890123";
    // While typing, letters, dashes, dots and brackets are refused and only 02765 is kept. PData
    // still keeps a typed blank, as the next row shows.
    QTest::newRow("letters and dashes refused") << "02a-7B6.5(" << "02-765" << "02765";
    QTest::newRow("blank stays") << "567 890" << "567- 890" << "567 890";
}

void TstPhoneEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, pdata);
    TPhoneDBEdit edit;
    typeKeys(&edit, keys);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.PData(), pdata);
    // After every reshape the cursor is expected at the end of the text.
    QCOMPARE(edit.cursorPosition(), int(text.size()));
}

void TstPhoneEdit::typingStepByStep()
{
    TPhoneDBEdit edit;
    QStringList steps;
    for (QChar c : QStringLiteral("01024681357")) {
        QTest::keyClick(&edit, c.toLatin1());
        steps << edit.text();
    }
    // The dash moves at the eleventh digit: 10 digits shape as 3-3-4, 11 as 3-4-4.
    QCOMPARE(steps, (QStringList{"0", "01", "010", "010-2", "010-24", "010-246", "010-246-8", "010-246-81",
                                 "010-246-813", "010-246-8135", "010-2468-1357"}));
}

void TstPhoneEdit::backspaceOverADashPutsItBack()
{
    TPhoneDBEdit edit;
    edit.setText(QStringLiteral("01024681357"));
    QCOMPARE(edit.text(), QStringLiteral("010-2468-1357"));
    // Backspace here deletes the dash, but the digits are unchanged, so the reshape gives back the
    // same text.
    edit.setCursorPosition(9);   // just after the second dash
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("010-2468-1357"));
    // A Backspace at the end takes a digit and the shape follows.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("010-246-8135"));
}

void TstPhoneEdit::koreanAndControlCharactersPass()
{
    TPhoneDBEdit edit;
    typeKeys(&edit, QStringLiteral("02"));
    typeText(&edit, QStringLiteral("가"));
    // "02가" is three characters after a 02 prefix, so it shapes as 02-가. Backspace, a control key,
    // passes the filter and removes both the character and the dash.
    QCOMPARE(edit.text(), QStringLiteral("02-가"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("02"));
}

void TstPhoneEdit::ownerSeesKeysBeforeTheyAreDropped()
{
    TPhoneDBEdit edit;
    QString seen;
    // The hook gets the character by reference, and setting it to a null QChar drops the key. The
    // edit's own filter then drops '-' and 'a', leaving "012", which is 3 characters with a 0
    // prefix and so unshaped.
    edit.OnKeyPress = [&](QChar& k) {
        seen += k;
        if (k == u'9')
            k = QChar();
    };
    typeKeys(&edit, QStringLiteral("0-a912"));
    QCOMPARE(seen, QStringLiteral("0-a912"));
    QCOMPARE(edit.text(), QStringLiteral("012"));
}

void TstPhoneEdit::loadingARowFormatsItAndEditsWriteBack()
{
    // Row 0 is stored without dashes and must show shaped. Row 1 is already shaped and must show
    // unchanged.
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("0212345678"));
    model.setData(model.index(1, 0), QStringLiteral("010-2468-1357"));
    TPhoneDBEdit edit;
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    // With ManualSubmit nothing reaches the model until submit(), so the typed value is written in
    // one place only.
    mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper.addMapping(&edit, 0);
    mapper.toFirst();
    QCOMPARE(edit.text(), QStringLiteral("02-1234-5678"));
    mapper.toNext();
    QCOMPARE(edit.text(), QStringLiteral("010-2468-1357"));
    edit.clear();
    typeKeys(&edit, QStringLiteral("0317654321"));
    QVERIFY(mapper.submit());
    // The model receives the shaped text with dashes, not PData.
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("031-765-4321"));
}

QTEST_MAIN(TstPhoneEdit)
#include "tst_phoneedit.moc"
