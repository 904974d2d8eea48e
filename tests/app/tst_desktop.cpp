/*
 * Checks the keys SetUpDesktop adds to the application. Enter or Return on a focused push or tool
 * button must click it exactly once, in plain windows and in dialogs, but not while a line edit
 * has focus. Alt or F10 must move the keyboard into the menu bar. initTestCase runs the setup once
 * for all rows. Each row builds its own window, shows it and waits until it is active and the
 * target has focus before sending a key.
 */
#include "app/Desktop.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The keys every window shares once the desktop is set up.
class TstDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void menuBarTakesTheKeyboard_data();
    void menuBarTakesTheKeyboard();
};

void TstDesktop::initTestCase() { SetUpDesktop(*qApp); }

void TstDesktop::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    QTest::newRow("window, push button") << false << "push" << int(Qt::Key_Return) << 1;
    QTest::newRow("window, tool button, keypad Enter") << false << "tool" << int(Qt::Key_Enter) << 1;
    // A dialog's own handling must not press it a second time.
    QTest::newRow("dialog, push button") << true << "push" << int(Qt::Key_Return) << 1;
    QTest::newRow("window, edit focused") << false << "edit" << int(Qt::Key_Return) << 0;
    QTest::newRow("window, space still works") << false << "push" << int(Qt::Key_Space) << 1;
}

void TstDesktop::enterPressesTheFocusedButton()
{
    QFETCH(bool, dialog);
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, clicks);
    // A QDialog handles Return itself, which is why the dialog row still expects exactly one
    // click.
    std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
    auto* layout = new QHBoxLayout(window.get());
    auto* edit = new QLineEdit(window.get());
    auto* push = new QPushButton(QStringLiteral("저장"), window.get());
    auto* tool = new QToolButton(window.get());
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(push), static_cast<QWidget*>(tool)})
        layout->addWidget(w);
    // StrongFocus lets the tool button take focus the same way the push button does in the tool
    // row.
    tool->setFocusPolicy(Qt::StrongFocus);
    QSignalSpy pushed(push, &QAbstractButton::clicked);
    QSignalSpy tooled(tool, &QAbstractButton::clicked);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QWidget* target = focused == QLatin1String("push") ? static_cast<QWidget*>(push)
                      : focused == QLatin1String("tool") ? static_cast<QWidget*>(tool)
                                                          : static_cast<QWidget*>(edit);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key));
    // Counting both spies also catches a key that clicked the wrong button; the line after it
    // checks that the clicks landed on the focused one.
    QCOMPARE(pushed.count() + tooled.count(), clicks);
    if (clicks)
        QCOMPARE((focused == QLatin1String("tool") ? tooled : pushed).count(), clicks);
}

void TstDesktop::menuBarTakesTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Alt") << int(Qt::Key_Alt);
    QTest::newRow("F10") << int(Qt::Key_F10);
}

void TstDesktop::menuBarTakesTheKeyboard()
{
    QFETCH(int, key);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("파일"));
    file->addAction(QStringLiteral("종료"));
    window.menuBar()->addMenu(QStringLiteral("도움말"))->addAction(QStringLiteral("프로그램 정보"));
    auto* edit = new QLineEdit(&window);
    window.setCentralWidget(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(window.menuBar()->activeAction(), nullptr);
    // Alt is sent with the Alt modifier, as a real press reports it; F10 is sent with no modifier.
    QTest::keyClick(edit, Qt::Key(key), key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
    // The first menu's action must become active, not merely the bar.
    QTRY_COMPARE(window.menuBar()->activeAction(), file->menuAction());
    // The arrows then walk the menus.
    if (key == Qt::Key_Alt) {
        QTest::keyClick(window.menuBar(), Qt::Key_Right);
        QVERIFY(window.menuBar()->activeAction() != file->menuAction());
    }
    // Closes the menu so that no popup from this row stays open.
    file->close();
}

QTEST_MAIN(TstDesktop)
#include "tst_desktop.moc"
