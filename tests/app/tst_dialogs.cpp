/*
 * Tests the two dialog services. ScriptedDialogs records each box it is asked for and answers from
 * a queue or with a default. QtDialogs shows real Qt message, input and file dialogs. Those block
 * in exec, so each Qt test arms whenShown first; its timer fires inside the dialog's event loop,
 * finds the visible dialog and clicks, types or closes it. describe copies what was on screen into
 * a SeenBox, which the test checks after the call returns. filterConversion checks how
 * bar-separated description and pattern pairs become Qt name filters.
 */
#include "app/Dialogs.h"
#include "app/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// These declarations let the enums serve as QTest data columns and QFETCH values.
Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgResult)
Q_DECLARE_METATYPE(MsgIcon)

namespace {

// Runs `act` on the first visible dialog of type D once it is on screen (from inside its exec loop).
template <class D>
void whenShown(std::function<void(D*)> act)
{
    // The timer has no parent and polls every 5 ms until a matching dialog is visible; it deletes
    // itself after acting, so it outlives the function that armed it.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<D*>(w);
            if (d && d->isVisible()) {
                // The timer is stopped before act runs, because act may close the dialog or open
                // another one, and it must not fire a second time.
                timer->stop();
                timer->deleteLater();
                act(d);
                return;
            }
        }
    });
    timer->start();
}

QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    // Buttons are matched by their shown caption, so tests pick them by the Korean texts such as
    // "취소".
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A copy taken while the box is on screen, because the box is gone by the time the dialog call
// returns.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QWidget* parent = nullptr;
};

SeenBox describe(QMessageBox* box)
{
    SeenBox s;
    s.seen = true;
    s.title = box->windowTitle();
    s.text = box->text();
    s.format = box->textFormat();
    s.icon = box->icon();
    for (QAbstractButton* b : box->buttons())
        s.buttons << b->text();
    // The captions are sorted, so the comparison ignores the order in which the platform lays out
    // buttons.
    s.buttons.sort();
    if (box->defaultButton())
        s.defaultButton = box->defaultButton()->text();
    s.parent = box->parentWidget();
    return s;
}

// Takes the list by value, so a sorted expectation can be built inline from a brace list.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // Scripted service
    void scriptedRecordsWhatIsShown();
    void scriptedAnswersInOrder();
    void scriptedDefaultsWhenNoAnswerLeft();
    void scriptedOnShowMayShowAnotherBox();
    void installNullRestoresScripted();

    // Qt service
    void messageBoxClick_data();
    void messageBoxClick();
    void enterTakesDefaultButton_data();
    void enterTakesDefaultButton();
    void escapeCancels();
    void textShownAsWritten();
    void boxBelongsToActiveWindow();
    void inputBoxReturnsText();
    void inputBoxCancel();
    void inputBoxPassword();
    void openFileReturnsChosenFile();
    void saveFileTellsTheChosenFilter();
    void filterConversion_data();
    void filterConversion();
};

// There is one call of each kind, and each must leave one Shown entry, in call order.
void TestDialogs::scriptedRecordsWhatIsShown()
{
    ScriptedDialogs d;
    d.information("알림", "저장되었습니다.");
    d.warning("경고", "고객을 선택하세요.");
    d.error("오류", "연결 실패");
    d.question("확인", "삭제할까요?");
    d.inputBox("암호", "암호를 입력하세요", "x", true);
    d.openFileName("파일 열기", "/tmp", "*.fdb");
    d.saveFileName("저장", "list.csv", "CSV|*.csv");
    d.chooseFolder("폴더", "/home");

    QCOMPARE(d.shown().size(), size_t(8));
    const auto& s = d.shown();
    QCOMPARE(s[0].title, QString("알림"));
    QCOMPARE(s[0].icon, MsgIcon::Information);
    // information gets only Ok, while question gets YesNo.
    QCOMPARE(s[0].buttons, MsgButtons::Ok);
    QCOMPARE(s[1].icon, MsgIcon::Warning);
    QCOMPARE(s[2].icon, MsgIcon::Error);
    QCOMPARE(s[3].icon, MsgIcon::Question);
    QCOMPARE(s[3].buttons, MsgButtons::YesNo);
    QCOMPARE(s[4].kind, ScriptedDialogs::Kind::Input);
    QCOMPARE(s[4].text, QString("암호를 입력하세요"));
    QCOMPARE(s[5].kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(s[5].filter, QString("*.fdb"));
    QCOMPARE(s[6].kind, ScriptedDialogs::Kind::SaveFile);
    // For a save dialog the suggested file name is recorded as the text.
    QCOMPARE(s[6].text, QString("list.csv"));
    QCOMPARE(s[7].kind, ScriptedDialogs::Kind::Folder);
    // texts() starts with the first box's message.
    QCOMPARE(d.texts().first(), QString("저장되었습니다."));
    QCOMPARE(d.last()->title, QString("폴더"));
}

// Answers are used in queue order whatever the dialog kind: a result, a text, a cancel, a text
// read as a file path, then another result.
void TestDialogs::scriptedAnswersInOrder()
{
    ScriptedDialogs d;
    d.answer(MsgResult::No);
    d.answerText("홍길동");
    d.answerCancel();
    d.answerText("/data/backup.fbk");
    d.answer(MsgResult::Retry);

    // Because the queued answer is No, question returns false.
    QVERIFY(!d.question("확인", "삭제할까요?"));
    QCOMPARE(d.inputBox("이름", "이름", "", false), std::optional<QString>("홍길동"));
    // answerCancel yields an empty optional, not an empty string.
    QCOMPARE(d.inputBox("이름", "이름", "", false), std::optional<QString>());
    QCOMPARE(d.openFileName("열기", "", ""), QString("/data/backup.fbk"));
    QCOMPARE(d.messageBox("오류", "다시?", MsgIcon::Error, MsgButtons::RetryCancel, MsgResult::Cancel),
             MsgResult::Retry);
    // All five queued answers have been used.
    QCOMPARE(d.pendingAnswers(), size_t(0));
}

// With the queue empty, each call falls back: question to Yes unless another default is given,
// messageBox to its stated default, input to no text, and file and folder choices to an empty
// path.
void TestDialogs::scriptedDefaultsWhenNoAnswerLeft()
{
    ScriptedDialogs d;
    QVERIFY(d.question("확인", "계속할까요?"));   // default Yes
    QVERIFY(!d.question("확인", "계속할까요?", MsgIcon::Warning, MsgResult::No));
    QCOMPARE(d.messageBox("t", "x", MsgIcon::None, MsgButtons::YesNoCancel, MsgResult::Cancel), MsgResult::Cancel);
    QCOMPARE(d.inputBox("t", "p", "offered", false), std::optional<QString>());
    QCOMPARE(d.openFileName("t", "", ""), QString());
    QCOMPARE(d.saveFileName("t", "a.txt", ""), QString());
    QCOMPARE(d.chooseFolder("t", "/"), QString());
    // All seven calls are recorded even though none was answered.
    QCOMPARE(d.shown().size(), size_t(7));
}

// The nested 20 information calls fill seen before the outer call adds its own entry, so the outer
// entry comes last and the count is 20 + 1 = 21.
void TestDialogs::scriptedOnShowMayShowAnotherBox()
{
    ScriptedDialogs d;
    QStringList seen;
    d.onShow = [&](const ScriptedDialogs::Shown& s) {
        // The first box opens a second one while it is "on screen".
        if (s.title == "first") {
            for (int i = 0; i < 20; ++i)
                d.information("nested", QString::number(i));
        }
        seen << s.title + ":" + s.text;
    };
    d.information("first", "outer");
    QCOMPARE(seen.last(), QString("first:outer"));
    QCOMPARE(seen.size(), 21);
    // The outer box is still recorded first in shown(), ahead of the boxes it opened.
    QCOMPARE(d.shown().front().text, QString("outer"));

    // A callback that removes itself.
    d.onShow = [&](const ScriptedDialogs::Shown& s) {
        // onShow is replaced from inside the running callback; the call must still finish, record
        // the title and leave the member empty.
        d.onShow = nullptr;
        seen << s.title;
    };
    d.information("self", "x");
    QCOMPARE(seen.last(), QString("self"));
    QVERIFY(!d.onShow);
}

void TestDialogs::installNullRestoresScripted()
{
    // Installing a shared scripted service makes dialogs() return it.
    auto mine = std::make_shared<ScriptedDialogs>();
    Dialogs::install(mine);
    dialogs().information("a", "b");
    QCOMPARE(mine->shown().size(), size_t(1));
    // Installing null does not keep mine: after it, dialogs() is a different scripted service,
    // which is why mine stays at one entry after the question below.
    Dialogs::install(nullptr);
    // Code without a user interface never blocks: the default answers at once.
    QVERIFY(dynamic_cast<ScriptedDialogs*>(&dialogs()));
    QVERIFY(dialogs().question("t", "q"));
    QCOMPARE(mine->shown().size(), size_t(1));
}

void TestDialogs::messageBoxClick_data()
{
    // Each row gives the buttons and icon, the captions expected on the box, the one to click, and
    // the result and Qt icon that must follow; MsgIcon::Error shows as Critical and None as
    // NoIcon.
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("click");
    QTest::addColumn<MsgResult>("expected");
    QTest::addColumn<QMessageBox::Icon>("qtIcon");

    QTest::newRow("ok") << MsgButtons::Ok << MsgIcon::Information << QStringList{"확인"} << "확인" << MsgResult::Ok
                        << QMessageBox::Information;
    QTest::newRow("ok cancel: cancel") << MsgButtons::OkCancel << MsgIcon::Warning << QStringList{"확인", "취소"}
                                       << "취소" << MsgResult::Cancel << QMessageBox::Warning;
    QTest::newRow("yes no: yes") << MsgButtons::YesNo << MsgIcon::Question << QStringList{"예", "아니오"} << "예"
                                 << MsgResult::Yes << QMessageBox::Question;
    QTest::newRow("yes no: no") << MsgButtons::YesNo << MsgIcon::Warning << QStringList{"예", "아니오"} << "아니오"
                                << MsgResult::No << QMessageBox::Warning;
    QTest::newRow("yes no cancel: cancel") << MsgButtons::YesNoCancel << MsgIcon::Question
                                           << QStringList{"예", "아니오", "취소"} << "취소" << MsgResult::Cancel
                                           << QMessageBox::Question;
    QTest::newRow("retry cancel: retry") << MsgButtons::RetryCancel << MsgIcon::Error
                                         << QStringList{"다시 시도", "취소"} << "다시 시도" << MsgResult::Retry
                                         << QMessageBox::Critical;
    QTest::newRow("abort retry ignore: ignore") << MsgButtons::AbortRetryIgnore << MsgIcon::Error
                                                << QStringList{"중단", "다시 시도", "무시"} << "무시"
                                                << MsgResult::Ignore << QMessageBox::Critical;
    QTest::newRow("abort retry ignore: abort") << MsgButtons::AbortRetryIgnore << MsgIcon::None
                                               << QStringList{"중단", "다시 시도", "무시"} << "중단"
                                               << MsgResult::Abort << QMessageBox::NoIcon;
    QTest::newRow("abort") << MsgButtons::Abort << MsgIcon::Error << QStringList{"중단"} << "중단" << MsgResult::Abort
                           << QMessageBox::Critical;
}

void TestDialogs::messageBoxClick()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgIcon, icon);
    QFETCH(QStringList, texts);
    QFETCH(QString, click);
    QFETCH(MsgResult, expected);
    QFETCH(QMessageBox::Icon, qtIcon);

    SeenBox seen;
    bool clicked = false;
    // Armed before the call, because messageBox does not return until the box closes.
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = describe(box);
        if (QAbstractButton* b = buttonWithText(box, click)) {
            clicked = true;
            b->click();
        } else {
            // Without a matching caption the box is rejected so the call can return; clicked stays
            // false and the test fails.
            box->reject();
        }
    });
    QtDialogs d;
    const MsgResult r = d.messageBox("고객 삭제", "삭제할까요?", icon, buttons, MsgResult::Cancel);
    QVERIFY(seen.seen);
    QVERIFY(clicked);
    QCOMPARE(seen.title, QString("고객 삭제"));
    QCOMPARE(seen.text, QString("삭제할까요?"));
    QCOMPARE(seen.icon, qtIcon);
    QCOMPARE(seen.buttons, sorted(texts));
    QCOMPARE(r, expected);
}

// defaultText is the caption that must be the box's default button, the one Return triggers.
void TestDialogs::enterTakesDefaultButton_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgResult>("defaultButton");
    QTest::addColumn<QString>("defaultText");

    QTest::newRow("yes no, default yes") << MsgButtons::YesNo << MsgResult::Yes << "예";
    QTest::newRow("yes no, default no") << MsgButtons::YesNo << MsgResult::No << "아니오";
    QTest::newRow("yes no cancel, default cancel") << MsgButtons::YesNoCancel << MsgResult::Cancel << "취소";
    QTest::newRow("ok cancel, default cancel") << MsgButtons::OkCancel << MsgResult::Cancel << "취소";
    QTest::newRow("retry cancel, default retry") << MsgButtons::RetryCancel << MsgResult::Retry << "다시 시도";
    // A default that the box does not have falls back to its first button.
    QTest::newRow("ok, default yes") << MsgButtons::Ok << MsgResult::Yes << "확인";
}

void TestDialogs::enterTakesDefaultButton()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgResult, defaultButton);
    QFETCH(QString, defaultText);

    SeenBox seen;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = describe(box);
        // The key goes where the keyboard focus of the box is.
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_Return);
    });
    QtDialogs d;
    const MsgResult r = d.messageBox("확인", "계속할까요?", MsgIcon::Question, buttons, defaultButton);
    QVERIFY(seen.seen);
    QCOMPARE(seen.defaultButton, defaultText);
    // Only the fallback row differs: its box has only Ok, so Return yields Ok rather than the
    // requested Yes.
    const MsgResult expected = defaultText == "확인" ? MsgResult::Ok : defaultButton;
    QCOMPARE(r, expected);
}

void TestDialogs::escapeCancels()
{
    // The test expects Cancel even though the default is Yes.
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QtDialogs d;
    QCOMPARE(d.messageBox("t", "x", MsgIcon::Question, MsgButtons::YesNoCancel, MsgResult::Yes), MsgResult::Cancel);
}

void TestDialogs::textShownAsWritten()
{
    SeenBox seen;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = describe(box);
        box->accept();
    });
    QtDialogs d;
    // A database message with markup-like text, and the platform's line breaks.
    d.information("오류", "column <b>NAME</b> too long\r\n줄 2\r줄 3");
    QVERIFY(seen.seen);
    // Plain text format keeps <b> as literal characters, and both \r\n and a lone \r must become
    // \n.
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.text, QString("column <b>NAME</b> too long\n줄 2\n줄 3"));
}

void TestDialogs::boxBelongsToActiveWindow()
{
    // The box must be parented to whichever window is active, here main.
    QWidget main;
    main.setWindowTitle("main");
    main.show();
    // main is activated explicitly and then waited for, so the active window is settled before the
    // box appears.
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));

    SeenBox seen;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = describe(box);
        box->accept();
    });
    QtDialogs d;
    d.information("알림", "x");
    QVERIFY(seen.seen);
    QCOMPARE(seen.parent, &main);
}

void TestDialogs::inputBoxReturnsText()
{
    QString label;
    QString offered;
    whenShown<QInputDialog>([&](QInputDialog* dlg) {
        label = dlg->labelText();
        offered = dlg->textValue();
        // The edit is cleared first; otherwise the offered "02-" would stay in front of the typed
        // number.
        QLineEdit* edit = dlg->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, "010-2468-1357");
        dlg->accept();
    });
    QtDialogs d;
    const auto r = d.inputBox("전화번호", "전화번호를\r\n입력하세요", "02-");
    // The \r\n in the label prompt must come through as \n.
    QCOMPARE(label, QString("전화번호를\n입력하세요"));
    QCOMPARE(offered, QString("02-"));
    QCOMPARE(r, std::optional<QString>("010-2468-1357"));
}

void TestDialogs::inputBoxCancel()
{
    QStringList buttonTexts;
    whenShown<QInputDialog>([&](QInputDialog* dlg) {
        // The captions of every push button are collected first, so the comparison below shows
        // them even when no Cancel button is found.
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            buttonTexts << b->text();
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == "취소") {
                b->click();
                return;
            }
        dlg->accept();   // no cancel button: the check below fails
    });
    QtDialogs d;
    // Cancel gives an empty optional even though "홍길동" was offered.
    QCOMPARE(d.inputBox("이름", "이름", "홍길동"), std::optional<QString>());
    QCOMPARE(sorted(buttonTexts), sorted({"확인", "취소"}));
}

void TestDialogs::inputBoxPassword()
{
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    whenShown<QInputDialog>([&](QInputDialog* dlg) {
        // The fourth argument true sets password echo; accepting returns the offered text
        // unchanged.
        mode = dlg->findChild<QLineEdit*>()->echoMode();
        dlg->accept();
    });
    QtDialogs d;
    QCOMPARE(d.inputBox("암호", "암호", "secret", true), std::optional<QString>("secret"));
    QCOMPARE(mode, QLineEdit::Password);
}

void TestDialogs::openFileReturnsChosenFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is created so the dialog has a real file to select.
    const QString path = dir.filePath("data_varenstd.fdb");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QString title;
    whenShown<QFileDialog>([&](QFileDialog* dlg) {
        title = dlg->windowTitle();
        dlg->selectFile(path);
        // accept is protected in QFileDialog, so it is called through QDialog, where it is public;
        // the override still runs.
        static_cast<QDialog*>(dlg)->accept();
    });
    QtDialogs d;
    QCOMPARE(d.openFileName("데이터베이스 선택", dir.path(), "*.fdb"), path);
    QCOMPARE(title, QString("데이터베이스 선택"));

    // A rejected folder dialog must give an empty string.
    whenShown<QFileDialog>([](QFileDialog* dlg) { dlg->reject(); });
    QCOMPARE(d.chooseFolder("폴더 선택", dir.path()), QString());
}

void TestDialogs::saveFileTellsTheChosenFilter()
{
    // There are three description and pattern pairs, and the index is 1-based: index 2 makes the
    // dialog offer the CSV pair first, and picking nameFilters().at(2), the third, reports back 3.
    const QString filter = QStringLiteral("텍스트 파일|*.txt|CSV 파일|*.csv|엑셀 파일|*.xls");
    // Scripted: the programmed filter comes back only with a path.
    ScriptedDialogs s;
    // The scripted answer is a path together with the filter index that comes back with it.
    s.answerSaveAs("/tmp/목록.csv", 2);
    int index = 1;
    QCOMPARE(s.saveFileName("저장", "목록", filter, &index), QString("/tmp/목록.csv"));
    // The caller's 1 is replaced by the scripted 2.
    QCOMPARE(index, 2);

    // Qt: the filter offered first is the one asked for, and the one picked is returned.
    QTemporaryDir dir;
    QString offered;
    whenShown<QFileDialog>([&](QFileDialog* dlg) {
        offered = dlg->selectedNameFilter();
        // at(2) is the third filter, the .xls one, which is why index becomes 3.
        dlg->selectNameFilter(dlg->nameFilters().at(2));
        dlg->selectFile(dir.filePath("목록.xls"));
        static_cast<QDialog*>(dlg)->accept();
    });
    QtDialogs d;
    index = 2;
    QCOMPARE(d.saveFileName("저장", dir.filePath("목록"), filter, &index), dir.filePath("목록.xls"));
    QCOMPARE(offered, QString("CSV 파일 (*.csv)"));
    QCOMPARE(index, 3);
}

void TestDialogs::filterConversion_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain pattern") << "*.exe" << "*.exe";
    QTest::newRow("qt form passes") << "Text (*.txt);;All (*)" << "Text (*.txt);;All (*)";
    // Each description|patterns pair becomes "description (patterns)": semicolons between patterns
    // turn into spaces, pairs are joined by ;; and *.* becomes *.
    QTest::newRow("pairs") << "엑셀 파일|*.xls;*.xlsx|모든 파일|*.*"
                           << "엑셀 파일 (*.xls *.xlsx);;모든 파일 (*)";
    QTest::newRow("one pair") << "Firebird|*.fdb" << "Firebird (*.fdb)";
    QTest::newRow("empty") << "" << "";
    // Qt filters by the last brackets: a description's own list takes the real patterns, once.
    QTest::newRow("description shows its patterns") << "JPEG Image File (*.jpg)|*.jpg;*.jpeg"
                                                    << "JPEG Image File (*.jpg *.jpeg)";
    // A bracket list at the very end counts as the shown patterns even without a blank before it,
    // so nothing is appended.
    QTest::newRow("shown list without a blank") << "엑셀(97~2013)(*.xls)|*.xls" << "엑셀(97~2013)(*.xls)";
    // Semicolons and blanks inside the shown list collapse to single spaces.
    QTest::newRow("shown list with semicolons") << "그림 (*.jpg; *.png)|*.jpg;*.png" << "그림 (*.jpg *.png)";
    QTest::newRow("shown list of every file") << "모든 파일 (*.*)|*.*" << "모든 파일 (*)";
    // The real patterns replace the shown list and keep their case (*.TXT), and the trailing bar
    // adds no empty pair.
    QTest::newRow("several shown lists, trailing bar")
        << "텍스트 파일(*.txt)|*.TXT|쉼표 구분자 텍스트 파일 (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|"
        << "텍스트 파일(*.TXT);;쉼표 구분자 텍스트 파일 (*.CSV);;HTML file (*.HTM)";
    // A bracket that holds no patterns, is empty, or is not at the end stays as text, and the
    // patterns are appended after a blank.
    QTest::newRow("bracket that is no pattern list") << "엑셀(97~2013)|*.xls" << "엑셀(97~2013) (*.xls)";
    QTest::newRow("empty bracket") << "자료 ()|*.dat" << "자료 () (*.dat)";
    QTest::newRow("list not at the end") << "그림 (*.jpg) 인쇄용|*.jpg" << "그림 (*.jpg) 인쇄용 (*.jpg)";
    // Only a list at the very end counts, so the inner (*.x) stays as text and both patterns are
    // appended.
    QTest::newRow("nested brackets") << "자료 (옛 (*.x))|*.x;*.y" << "자료 (옛 (*.x)) (*.x *.y)";
}

void TestDialogs::filterConversion()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    // qtFilter is static, so it is tested without any dialog on screen.
    QCOMPARE(QtDialogs::qtFilter(filter), expected);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
