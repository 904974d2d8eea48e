/*
 * Checks the key handling that FocusNavigation attaches to a window's input widgets. Enter, keypad
 * Enter and the arrow keys move the focus to the next or previous enabled, visible widget, while
 * memos, grids and drop-downs keep the keys they need. Each test builds a fresh Dialog, whose
 * constructor runs attachAll once every child exists, then shows and activates the window so key
 * clicks reach the focus widget. keysOf reports the keys a widget was given, and attach replaces
 * them without adding a second handler. Navigation wraps at the ends and stays inside one MDI
 * subwindow.
 */
#include "controls/FocusNavigation.h"
#include "customers/PhoneEdit.h"
#include "sales/NumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// An input dialog as the windows build them; tab order is the order of creation.
struct Dialog {
    // dlg is declared first, so it already exists when the member initialisers below call add,
    // which parents each widget to it.
    QDialog dlg;
    QLineEdit* edtName = add<QLineEdit>("edtName");
    QComboBox* cbGrade = add<QComboBox>("cbGrade");
    QDateEdit* edtDate = add<QDateEdit>("edtDate");
    TPhoneDBEdit* edtTel = add<TPhoneDBEdit>("edtTel");
    QLineEdit* edtDisabled = add<QLineEdit>("edtDisabled");
    QLineEdit* edtHidden = add<QLineEdit>("edtHidden");
    TNumFloatEdit* edtPay = add<TNumFloatEdit>("edtPay");
    QPlainTextEdit* memo = add<QPlainTextEdit>("memo");
    QTableView* grid = add<QTableView>("grid");
    QCheckBox* chkClose = add<QCheckBox>("chkClose");
    QPushButton* btnOk = add<QPushButton>("btnOk");

    template <class T>
    T* add(const char* name)
    {
        // The first add creates the layout and later calls reuse it, so the widgets stack in
        // member declaration order.
        if (!dlg.layout())
            new QVBoxLayout(&dlg);
        auto* w = new T(&dlg);
        w->setObjectName(QLatin1String(name));
        dlg.layout()->addWidget(w);
        return w;
    }

    Dialog()
    {
        // Three items give the Down key in arrowsStayWithDropDowns an item to move to (index 0 to
        // 1).
        cbGrade->addItems({QStringLiteral("마스터"), QStringLiteral("직원"), QStringLiteral("없음")});
        // edtDisabled and edtHidden sit between edtTel and edtPay, so the rows that skip them
        // prove navigation passes over both states.
        edtDisabled->setEnabled(false);
        edtHidden->hide();
        // With a default button, a QDialog accepts on Enter. enterIsSwallowed relies on this to
        // show that an edit consumes Enter.
        btnOk->setDefault(true);
        QObject::connect(btnOk, &QPushButton::clicked, &dlg, &QDialog::accept);
        FocusNavigation::attachAll(&dlg);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
    }
    // An empty name returns null, because findChild with an empty name would match any child.
    QWidget* named(const QString& name) { return name.isEmpty() ? nullptr : dlg.findChild<QWidget*>(name); }
};

} // namespace

class TstFocusNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysMoveTheFocus_data();
    void keysMoveTheFocus();
    void enterIsSwallowed();
    void arrowsStayWithDropDowns();
    void attachReplacesKeys();
    void staysInsideItsMdiChild();
};

// Each row gives the widget focused first, the key pressed once, and the widget that must hold the
// focus afterwards. When from and to are the same, the widget keeps the key for itself.
void TstFocusNavigation::keysMoveTheFocus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Enter in an edit") << "edtName" << int(Qt::Key_Return) << "cbGrade";
    QTest::newRow("keypad Enter") << "edtName" << int(Qt::Key_Enter) << "cbGrade";
    QTest::newRow("Down in an edit") << "edtName" << int(Qt::Key_Down) << "cbGrade";
    QTest::newRow("Enter in a drop-down") << "cbGrade" << int(Qt::Key_Return) << "edtDate";
    QTest::newRow("Enter in a date box") << "edtDate" << int(Qt::Key_Return) << "edtTel";
    QTest::newRow("Up in a phone edit") << "edtTel" << int(Qt::Key_Up) << "edtDate";
    QTest::newRow("skips disabled and hidden") << "edtTel" << int(Qt::Key_Down) << "edtPay";
    QTest::newRow("back over them") << "edtPay" << int(Qt::Key_Up) << "edtTel";
    QTest::newRow("Enter in a number edit") << "edtPay" << int(Qt::Key_Return) << "memo";
    QTest::newRow("memo keeps Enter") << "memo" << int(Qt::Key_Return) << "memo";
    QTest::newRow("memo keeps Down") << "memo" << int(Qt::Key_Down) << "memo";
    QTest::newRow("grid keeps Down") << "grid" << int(Qt::Key_Down) << "grid";
    QTest::newRow("Up wraps to the end") << "edtName" << int(Qt::Key_Up) << "btnOk";
}

void TstFocusNavigation::keysMoveTheFocus()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    Dialog d;
    QWidget* start = d.named(from);
    // The focus is checked before the key is pressed, so a setup failure shows up here and not as
    // a navigation failure.
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    // Key_Enter is sent with KeypadModifier, as a keypad Enter arrives in Qt, so the keypad path
    // is the one under test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Guards the dereference below, so a lost focus fails the test instead of crashing it.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void TstFocusNavigation::enterIsSwallowed()
{
    Dialog d;
    QSignalSpy accepted(&d.dlg, &QDialog::accepted);
    d.edtName->setFocus();
    // Enter in an edit must move the focus and be consumed before the dialog's default-button
    // handling sees it.
    QTest::keyClick(d.edtName, Qt::Key_Return);
    QCOMPARE(accepted.count(), 0);   // the default button did not fire
    // Buttons keep Enter.
    d.btnOk->setFocus();
    // On the default button itself, Enter still clicks it and accepts the dialog once.
    QTest::keyClick(d.btnOk, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
}

void TstFocusNavigation::arrowsStayWithDropDowns()
{
    Dialog d;
    d.cbGrade->setFocus();
    QTest::keyClick(d.cbGrade, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.cbGrade);
    // Down on a drop-down changes its item from 0 to 1 instead of moving the focus.
    QCOMPARE(d.cbGrade->currentIndex(), 1);
    // The drop-down gets only Enter, the memo and check box get nothing, and the phone edit gets
    // both Enter and Up/Down. This matches the focus rows in the data table.
    QCOMPARE(FocusNavigation::keysOf(d.cbGrade), FocusNavigation::Keys(FocusNavigation::Enter));
    QCOMPARE(FocusNavigation::keysOf(d.memo), FocusNavigation::Keys());
    QCOMPARE(FocusNavigation::keysOf(d.chkClose), FocusNavigation::Keys());
    QCOMPARE(FocusNavigation::keysOf(d.edtTel), FocusNavigation::Enter | FocusNavigation::UpDown);
}

void TstFocusNavigation::attachReplacesKeys()
{
    Dialog d;
    // attach on an edit that attachAll already covered replaces its keys. With UpDown only, Enter
    // no longer moves the focus.
    FocusNavigation::attach(d.edtName, FocusNavigation::UpDown);
    // The default button is turned off, so an Enter the edit no longer handles cannot accept the
    // dialog and disturb the focus check.
    d.btnOk->setDefault(false);
    d.edtName->setFocus();
    QTest::keyClick(d.edtName, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edtName);
    QTest::keyClick(d.edtName, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.cbGrade);
    // Exactly one FocusNavigation child remains on the edit, so attach replaced the earlier
    // handler instead of stacking a second one.
    QCOMPARE(d.edtName->findChildren<FocusNavigation*>().size(), qsizetype(1));
}

void TstFocusNavigation::staysInsideItsMdiChild()
{
    QMdiArea area;
    QLineEdit* first[2] = {};
    QLineEdit* last[2] = {};
    // Two subwindows, each with its own first and last edit and its own attachAll call. Navigation
    // could reach the other form's edits unless the subwindow bounds it.
    for (int i = 0; i < 2; ++i) {
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        first[i] = new QLineEdit(form);
        last[i] = new QLineEdit(form);
        layout->addWidget(first[i]);
        layout->addWidget(last[i]);
        FocusNavigation::attachAll(form);
        area.addSubWindow(form)->show();
    }
    area.resize(600, 400);
    area.show();
    QApplication::setActiveWindow(&area);
    last[0]->setFocus();
    // Enter on the first form's last edit wraps to that form's first edit, not into the second
    // form, and Up from there wraps back.
    QTest::keyClick(last[0], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), first[0]);
    QTest::keyClick(first[0], Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), last[0]);
}

QTEST_MAIN(TstFocusNavigation)
#include "tst_focusnavigation.moc"
