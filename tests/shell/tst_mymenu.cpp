/*
 * Qt Test cases for TMyMenu, the hub that opens work windows inside a QMdiArea and keeps a
 * TMdiTabBar tab beside each. Every case builds a Shell, registers factories only for the WindowId
 * values it exercises, and calls the hub's menu methods. It then checks sub-windows, tabs and
 * their icon indices, captions, the scripted message boxes, and the queued notify signal. init
 * gives each case a fresh TestEnv and installs a RecordingLauncher, so program starts are recorded
 * rather than performed. cleanup uninstalls the launcher and the URL opener and resets termination
 * before the environment is released.
 */
#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/Session.h"
#include "db/Dm.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFiles.h"
#include "shell/MdiTabBar.h"
#include "shell/MyMenu.h"
#include "shell/WorkWindows.h"
#include "support/RecordingLauncher.h"
#include "support/ScopedLogin.h"
#include "support/TestChooserDialog.h"
#include "support/TestEnv.h"
#include "support/TestWorkWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QtTest>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

// The main window's parts as the hub sees them.
struct Shell {
    // Members are constructed in declaration order, so main, area and tabs exist before hub
    // receives them. They are destroyed in reverse order, so hub goes before main.
    QMainWindow main;
    // Created with new and handed to main in the constructor as central and menu widgets, after
    // which main owns them.
    QMdiArea* area = new QMdiArea;
    TMdiTabBar* tabs = new TMdiTabBar(area);
    // Factories reach the owner window again through hub.FOwnerForm, which testDialog uses as the
    // dialog parent.
    TMyMenu hub{&main, area, tabs};
    Shell()
    {
        main.setCentralWidget(area);
        main.setMenuWidget(tabs);
        // Showing the main window at a fixed size gives sub-windows a visible parent, so they can
        // be activated and minimized as on screen.
        main.resize(1000, 700);
        main.show();
    }
    // Counts every sub-window in the area, including one whose factory reported that no record was
    // found.
    int windows() const { return int(area->subWindowList().size()); }
};

// A stand-in work window named after the window it replaces; a customer window takes its
// arguments as a real one does. Counts its creations and keeps the arguments it was made with.
template <WindowId Id>
TMyMenu::Factory<Id> testWindow(const char* name, int* created = nullptr, std::vector<WindowArgsOf<Id>>* made = nullptr)
{
    // Both counters are captured by pointer and may be null. The window is always reported as
    // found, so the hub gives it a tab.
    return [=](TMyMenu&, const WindowArgsOf<Id>& args) {
        if (created)
            ++*created;
        if (made)
            made->push_back(args);
        // Only customer windows receive the arguments and a found flag of true; every other id
        // gets a plain window carrying the given name.
        if constexpr (std::is_same_v<WindowArgsOf<Id>, TViewCustomerArgs>)
            return TMyMenu::Created{new TestWorkWindow(QLatin1String(name), args, true), true};
        else
            return TMyMenu::Created{new TestWorkWindow(QLatin1String(name)), true};
    };
}

// A modal picking window that closes itself with `result` as soon as its loop runs.
template <WindowId Id>
TMyMenu::Factory<Id> testDialog(int result, std::optional<qint64> chosen = std::nullopt, int* created = nullptr)
{
    // The dialog is parented to the hub's owner form; result and chosen are what the hub reads
    // once the dialog's loop ends.
    return [=](TMyMenu& hub, const WindowArgsOf<Id>&) {
        if (created)
            ++*created;
        return TMyMenu::Created{new TestChooserDialog(result, chosen, hub.FOwnerForm), true};
    };
}

// Returns null when the sub-window holds some other widget.
TestWorkWindow* workWindow(QMdiSubWindow* sub) { return qobject_cast<TestWorkWindow*>(sub->widget()); }

// Closing only schedules deletion. Delivering DeferredDelete at once removes the sub-window, and
// so its tab, before the caller checks them.
void closeAndDelete(QMdiSubWindow* w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Text of the information box that each menu entry in unregisteredShowsNoticeOnly is expected to
// show.
const QString kNotReady = QStringLiteral("준비 중인 기능입니다.");

} // namespace

class TstMyMenu : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        // Single-PC mode is global, so it is switched off before every case; the backup cases rely
        // on shared mode unless they set it themselves.
        SetSinglePcMode(false);
        Application::ResetTermination();
        // The test keeps its own reference to the launcher it installs, so it can read the
        // recorded launches after the hub used them.
        launcher_ = std::make_shared<RecordingLauncher>();
        ProcessLauncher::install(launcher_);
    }
    void cleanup()
    {
        // Global hooks are cleared before the environment goes away, so nothing installed by one
        // case is still active in the next.
        ProcessLauncher::install(nullptr);
        TMyMenu::setUrlOpener(nullptr);
        Application::ResetTermination();
        env_.reset();
    }

    // Customer windows are keyed by number. Repeated requests for 17 reuse one window, whose tab
    // uses icon 3 and whose widget carries Tag 17 and varenWindow ViewCustomer, while 18 gets a
    // second window and tab.
    void keyedCustomerWindowsOncePerNumber()
    {
        Shell s;
        int created = 0;
        s.hub.registerWindow<WindowId::ViewCustomer>(testWindow<WindowId::ViewCustomer>("TFrmCustomSalesInfo", &created));
        s.hub.ViewCustomer(17);
        s.hub.ViewCustomer(17, QStringLiteral("0000017"), true);
        QCOMPARE(created, 1);
        QCOMPARE(s.windows(), 1);
        QCOMPARE(s.tabs->count(), 1);
        QCOMPARE(s.tabs->iconIndexAt(0), 3);
        QMdiSubWindow* first = s.hub.FindChild(WindowId::ViewCustomer, 17);
        QVERIFY(first);
        QCOMPARE(first->widget()->property("Tag").toLongLong(), 17);
        QCOMPARE(first->widget()->property("varenWindow").toString(), QStringLiteral("ViewCustomer"));
        // The second request only tells the open window that the card lies in the terminal.
        QVERIFY(first->widget()->findChild<QCheckBox*>(QStringLiteral("PetCardIN"))->isChecked());
        QCOMPARE(workWindow(first)->reopenCalls, 1);

        s.hub.ViewCustomer(18);
        QCOMPARE(created, 2);
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.tabs->count(), 2);

        // A minimized window comes back at normal size.
        first->showMinimized();
        // Asking again restores the minimized window and activates it, without calling the
        // factory.
        s.hub.ViewCustomer(17);
        QCOMPARE(created, 2);
        QVERIFY(!first->isMinimized());
        QCOMPARE(s.area->activeSubWindow(), first);
    }

    // A factory that reports the record as missing still gets its widget placed in the area, but
    // no tab.
    void customerNotFoundHasNoTab()
    {
        Shell s;
        s.hub.registerWindow<WindowId::ViewCustomer>(
            [](TMyMenu&, const TViewCustomerArgs&) { return TMyMenu::Created{new QWidget, false}; });
        s.hub.ViewCustomer(99);
        QCOMPARE(s.windows(), 1);
        QCOMPARE(s.tabs->count(), 0);
    }

    void customerWindowSettingsByGrade_data()
    {
        // Grade 1 is the master level seen in the login tests and 2 a staff level. The third row's
        // customer no longer exists, even though the card is in.
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("isPet");
        QTest::newRow("master") << 1 << true << false;
        QTest::newRow("staff, card in") << 2 << true << true;
        QTest::newRow("master, customer gone") << 1 << false << true;
    }
    void customerWindowSettingsByGrade()
    {
        QFETCH(int, grade);
        QFETCH(bool, found);
        QFETCH(bool, isPet);
        ScopedLogin login(QStringLiteral("operator"), grade);
        Shell s;
        std::vector<TViewCustomerArgs> made;
        s.hub.registerWindow<WindowId::ViewCustomer>([found, &made](TMyMenu&, const TViewCustomerArgs& args) {
            made.push_back(args);
            return TMyMenu::Created{new TestWorkWindow(QStringLiteral("TFrmCustomSalesInfo"), args, found), found};
        });
        // The arguments must reach the factory unchanged. btnCustDelete is enabled only for grade
        // 1 on an existing record, and PetCardIN is checked only when the record exists and the
        // card is in.
        s.hub.ViewCustomer(8, QStringLiteral("0000008"), isPet);
        QCOMPARE(made.size(), size_t(1));
        QCOMPARE(made.front().key, 8);
        QCOMPARE(made.front().cardNo, QStringLiteral("0000008"));
        QCOMPARE(made.front().isPet, isPet);
        TestWorkWindow* w = workWindow(s.hub.FindChild(WindowId::ViewCustomer, 8));
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("btnCustDelete"))->isEnabled(), found && grade == 1);
        QCOMPARE(w->findChild<QCheckBox*>(QStringLiteral("PetCardIN"))->isChecked(), found && isPet);
        if (found)   // a window of a missing customer is left as it was made
            QCOMPARE(w->findChild<QStatusBar*>(QStringLiteral("StatusBar"))->isVisible(), isPet);
        // The hub gives the grade only to a window whose record exists.
        QCOMPARE(w->gradeCalls, found ? 1 : 0);
        if (found)
            QCOMPARE(w->lastGrade, grade);
        // Only a found customer gets a tab, the same rule as in customerNotFoundHasNoTab.
        QCOMPARE(s.tabs->count(), found ? 1 : 0);
    }

    void singletonBroughtForward()
    {
        Shell s;
        int created = 0;
        // Windows without a key are single. The second GoodsCode request, made after Account
        // opened, creates nothing and activates the existing window, whose tab uses icon 5.
        s.hub.registerWindow<WindowId::GoodsCode>(testWindow<WindowId::GoodsCode>("TFrmGoodsCode", &created));
        s.hub.registerWindow<WindowId::Account>(testWindow<WindowId::Account>("TFrmAccount"));
        s.hub.GoodsCode();
        s.hub.Account();
        s.hub.GoodsCode();
        QCOMPARE(created, 1);
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.area->activeSubWindow(), s.hub.FindChild(WindowId::GoodsCode));
        QCOMPARE(s.tabs->iconIndexAt(s.tabs->tabOf(s.hub.FindChild(WindowId::GoodsCode))), 5);
        // The caption of the window stands in the frame and the tab.
        QCOMPARE(s.hub.FindChild(WindowId::GoodsCode)->windowTitle(), QStringLiteral("상품코드 관리"));
    }

    void childOpensAtItsDesignedSize()
    {
        Shell s;
        // The factory sets 640x480 on a widget that has a layout, and the widget keeps that size
        // after the hub places it in the area.
        s.hub.registerWindow<WindowId::Employee>([](TMyMenu&, const TNoArgs&) {
            auto* w = new QWidget;
            auto* layout = new QVBoxLayout(w);
            layout->addWidget(new QLineEdit(w));
            w->resize(640, 480);
            return TMyMenu::Created{w, true};
        });
        s.hub.Employee();
        QMdiSubWindow* sub = s.hub.FindChild(WindowId::Employee);
        QVERIFY(sub);
        QCOMPARE(sub->widget()->size(), QSize(640, 480));
    }

    void tabFollowsCaptionAndGoesWithWindow()
    {
        Shell s;
        s.hub.registerWindow<WindowId::ViewCustomer>(testWindow<WindowId::ViewCustomer>("TFrmCustomSalesInfo"));
        s.hub.ViewCustomer(5);
        s.hub.ViewCustomer(6);
        QMdiSubWindow* five = s.hub.FindChild(WindowId::ViewCustomer, 5);
        QMdiSubWindow* six = s.hub.FindChild(WindowId::ViewCustomer, 6);
        // Tab text follows a title set directly on the widget. CustFormCaptionChanged sets it by
        // customer number and ignores a number with no open window.
        five->widget()->setWindowTitle(QStringLiteral("홍길동"));
        QCOMPARE(s.tabs->tabText(s.tabs->tabOf(five)), QStringLiteral("홍길동"));
        s.hub.CustFormCaptionChanged(6, QStringLiteral("김철수"));
        QCOMPARE(s.tabs->tabText(s.tabs->tabOf(six)), QStringLiteral("김철수"));
        s.hub.CustFormCaptionChanged(7, QStringLiteral("nobody"));   // none open: nothing happens

        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        closeAndDelete(five);
        // Flushing posted events delivers the queued notify. Closing a customer window yields
        // exactly one, with 1 as its first argument.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.front().at(0).toInt(), 1);
        QCOMPARE(s.windows(), 1);
        QCOMPARE(s.tabs->count(), 1);
        QCOMPARE(s.tabs->windowAt(0), six);
        // A closed window is opened anew.
        s.hub.ViewCustomer(5);
        QCOMPARE(s.tabs->count(), 2);
    }

    void newCustomerNameQuestion_data()
    {
        // The rows cover the new-customer path: cancelling the name prompt, a new name, a known
        // name answered Yes or No, and a name check that throws. created says whether a window
        // appears, and notified whether a posted notify with code 1 follows.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("notified");
        QTest::newRow("cancel") << true << false << false << int(MsgResult::No) << false << false;
        QTest::newRow("new name") << false << false << false << int(MsgResult::No) << true << false;
        QTest::newRow("known name, yes") << false << true << false << int(MsgResult::Yes) << true << false;
        QTest::newRow("known name, no") << false << true << false << int(MsgResult::No) << false << true;
        QTest::newRow("database error") << false << false << true << int(MsgResult::No) << false << true;
    }
    void newCustomerNameQuestion()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, exists);
        QFETCH(bool, fails);
        QFETCH(int, answer);
        QFETCH(bool, created);
        QFETCH(bool, notified);
        Shell s;
        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        int made = 0;
        std::vector<TNewCustomerArgs> requests;
        s.hub.registerWindow<WindowId::NewCustomer>(testWindow<WindowId::NewCustomer>("TFrmCustomInfo", &made, &requests));
        QStringList checked;
        s.hub.setCustomerNameCheck([&](const QString& name) {
            checked << name;
            if (fails)
                throw std::runtime_error("lock conflict");
            return exists;
        });
        // Answers are queued in the order the hub asks: the name prompt first, then the Yes/No
        // question for a known name.
        ScriptedDialogs& d = env_->dialogs();
        if (cancel)
            d.answerCancel();
        else
            d.answerText(QStringLiteral("홍길동"));
        d.answer(MsgResult(answer));

        // A key of -1 starts the new-customer path instead of opening an existing customer.
        s.hub.ViewCustomer(-1);

        QCOMPARE(d.shown().front().kind, ScriptedDialogs::Kind::Input);
        QCOMPARE(d.shown().front().title, QStringLiteral("신규 등록"));
        QCOMPARE(d.shown().front().text, QStringLiteral("성명을 입력하세요"));
        if (cancel) {
            // A cancelled prompt never reaches the name check.
            QVERIFY(checked.isEmpty());
        } else {
            QCOMPARE(checked, QStringList({QStringLiteral("홍길동")}));
        }
        if (exists) {
            QCOMPARE(d.shown().at(1).text, QStringLiteral("이미 등록된 이름이 있습니다.\r\n\r\n등록할까요?"));
            QCOMPARE(d.shown().at(1).buttons, MsgButtons::YesNo);
        }
        // An exception from the name check appears as an error box carrying its message. No window
        // is made, and a notify is still posted.
        if (fails) {
            QCOMPARE(d.last()->title, QStringLiteral("성명 확인 오류 알림"));
            QCOMPARE(d.last()->icon, MsgIcon::Error);
            QCOMPARE(d.last()->text, QStringLiteral("lock conflict"));
        }
        QCOMPARE(made, created ? 1 : 0);
        QCOMPARE(s.windows(), created ? 1 : 0);
        if (created) {
            QCOMPARE(requests.size(), size_t(1));
            QCOMPARE(requests.front().name, QStringLiteral("홍길동"));
            QCOMPARE(requests.front().key, -1);
            QCOMPARE(requests.front().cardNo, QString());
            QMdiSubWindow* w = s.area->subWindowList().front();
            // The title shows the card number in brackets, empty here, and the tab uses icon 0.
            // The request keeps key -1 and the typed name.
            QCOMPARE(w->windowTitle(), QStringLiteral("신규 등록 []"));
            QCOMPARE(s.tabs->iconIndexAt(s.tabs->tabOf(w)), 0);
        }
        // The notification arrives later, never inside the call.
        QCOMPARE(spy.count(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), notified ? 1 : 0);
        if (notified)
            QCOMPARE(spy.front().at(0).toInt(), 1);
    }

    void newCustomerFromCardAlwaysNewWindow()
    {
        Shell s;
        std::vector<TNewCustomerArgs> requests;
        s.hub.registerWindow<WindowId::NewCustomer>(testWindow<WindowId::NewCustomer>("TFrmCustomInfo", nullptr, &requests));
        s.hub.setCustomerNameCheck([](const QString&) { return false; });
        env_->dialogs().answerText(QStringLiteral("가"));
        env_->dialogs().answerText(QStringLiteral("나"));
        // Key 0 with a card number also prompts for a name and opens a new window on every call,
        // even for the same card. The title shows the card number and Tag stays 0.
        s.hub.ViewCustomer(0, QStringLiteral("1234567"), true);
        s.hub.ViewCustomer(0, QStringLiteral("1234567"), true);
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.area->subWindowList().front()->windowTitle(), QStringLiteral("신규 등록 [1234567]"));
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests.back().name, QStringLiteral("나"));
        QCOMPARE(requests.back().key, 0);
        QCOMPARE(requests.back().cardNo, QStringLiteral("1234567"));
        QCOMPARE(s.area->subWindowList().front()->widget()->property("Tag").toLongLong(), 0);
    }

    void walkInSaleCreatedEachTime()
    {
        // Set before the calls so that the arguments given to the factory carry simple mode.
        VarenIni::setSimpleMode(true);
        Shell s;
        std::vector<bool> modes;
        s.hub.registerWindow<WindowId::NoneCustSales>([&](TMyMenu&, const TWalkInSaleArgs& args) {
            modes.push_back(args.simpleMode);
            return TMyMenu::Created{new QWidget, true};
        });
        // Walk-in sale windows are never reused: two calls make two windows and two tabs, each
        // with icon 12 and the same caption.
        s.hub.NoneCustSales();
        s.hub.NoneCustSales();
        QCOMPARE(s.windows(), 2);
        QCOMPARE(s.tabs->count(), 2);
        QCOMPARE(modes, (std::vector<bool>{true, true}));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(s.tabs->iconIndexAt(i), 12);
            QCOMPARE(s.tabs->tabText(i), QStringLiteral("미등록 고객 매출 등록"));
        }
    }

    void backupInSharedMode_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("backups");
        QTest::newRow("no keeps the windows") << int(MsgResult::No) << 3 << 0;
        QTest::newRow("yes closes them first") << int(MsgResult::Yes) << 0 << 1;
    }
    void backupInSharedMode()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        QFETCH(int, backups);
        Shell s;
        s.hub.registerWindow<WindowId::ViewCustomer>(testWindow<WindowId::ViewCustomer>("TFrmCustomSalesInfo"));
        int shown = 0;
        int openWhenShown = -1;
        // Returning an empty Created leaves nothing in the area, so windows() counts only the
        // customer windows.
        s.hub.registerWindow<WindowId::Backup>([&](TMyMenu&, const TNoArgs&) {
            ++shown;
            openWhenShown = s.windows();
            return TMyMenu::Created{};
        });
        s.hub.ViewCustomer(1);
        s.hub.ViewCustomer(2);
        s.hub.ViewCustomer(3);
        env_->dialogs().answer(MsgResult(answer));
        // In shared mode with windows open, Backup first asks whether to close them all. With Yes,
        // all three customer windows and their tabs are gone before the backup factory runs, which
        // openWhenShown records as 0. With No, nothing closes and the factory is not called.
        s.hub.Backup();
        // Delivering deferred deletes removes the closed sub-windows from subWindowList before
        // they are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().last()->text, QStringLiteral("사용중인 모든 화면을 종료합니다.\r\n종료할까요?"));
        QCOMPARE(env_->dialogs().last()->buttons, MsgButtons::YesNo);
        QCOMPARE(s.windows(), left);
        QCOMPARE(s.tabs->count(), left);
        QCOMPARE(shown, backups);
        if (backups)
            QCOMPARE(openWhenShown, 0);
    }

    void backupWithoutWindowsOrSinglePc_data()
    {
        QTest::addColumn<bool>("singlePc");
        QTest::newRow("shared") << false;
        QTest::newRow("single PC") << true;
    }
    void backupWithoutWindowsOrSinglePc()
    {
        QFETCH(bool, singlePc);
        SetSinglePcMode(singlePc);
        Shell s;
        QStringList ran;
        const auto recording = [&ran](const QString& name) {
            return [&ran, name](TMyMenu&, const TNoArgs&) {
                ran << name;
                return TMyMenu::Created{};
            };
        };
        s.hub.registerWindow<WindowId::Backup>(recording(QStringLiteral("Backup")));
        s.hub.registerWindow<WindowId::LocalBackup>(recording(QStringLiteral("LocalBackup")));
        // With no window open there is no question. Single-PC mode routes Backup to LocalBackup
        // instead.
        s.hub.Backup();
        QCOMPARE(ran, QStringList{singlePc ? QStringLiteral("LocalBackup") : QStringLiteral("Backup")});
        QVERIFY(env_->dialogs().shown().empty());
        // Also switched off here, so the global mode does not remain on after the last row.
        SetSinglePcMode(false);
    }

    void unregisteredShowsNoticeOnly_data()
    {
        QTest::addColumn<int>("op");
        const char* names[] = {"GoodsCode", "Report", "Schedule", "CustGroupCode", "Login", "About", "ViewCompany",
                               "FindCustomer", "NoneCustSales", "Backup", "DownloadUtil"};
        // Row i is the index into the ops table of unregisteredShowsNoticeOnly, so both lists must
        // keep the same order and length.
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void unregisteredShowsNoticeOnly()
    {
        QFETCH(int, op);
        Shell s;
        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        const std::function<void(TMyMenu&)> ops[] = {
            [](TMyMenu& h) { h.GoodsCode(); },     [](TMyMenu& h) { h.Report(); },
            [](TMyMenu& h) { h.Schedule(); },      [](TMyMenu& h) { h.CustGroupCode(); },
            [](TMyMenu& h) { h.Login(); },         [](TMyMenu& h) { h.About(); },
            [](TMyMenu& h) { h.ViewCompany(4); },  [](TMyMenu& h) { h.FindCustomer(QStringLiteral("010")); },
            [](TMyMenu& h) { h.NoneCustSales(); }, [](TMyMenu& h) { h.Backup(); },
            [](TMyMenu& h) { h.DownloadUtil(); },
        };
        // With nothing registered, each call shows exactly one information box, opens no window or
        // tab, and posts no notify.
        ops[op](s.hub);
        QCOMPARE(env_->dialogs().shown().size(), size_t(1));
        QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Information);
        QCOMPARE(env_->dialogs().last()->text, kNotReady);
        QCOMPARE(s.windows(), 0);
        QCOMPARE(s.tabs->count(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 0);
    }

    void findCustomerOpensChosen_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("chosen");  // -1: no row chosen
        QTest::addColumn<bool>("opened");
        QTest::newRow("ok") << int(QDialog::Accepted) << qint64(42) << true;
        QTest::newRow("cancel") << int(QDialog::Rejected) << qint64(42) << false;
        QTest::newRow("ok without a row") << int(QDialog::Accepted) << qint64(-1) << false;
    }
    void findCustomerOpensChosen()
    {
        QFETCH(int, result);
        QFETCH(qint64, chosen);
        QFETCH(bool, opened);
        Shell s;
        std::vector<TFindCustomerArgs> searches;
        s.hub.registerWindow<WindowId::FindCustomer>([&](TMyMenu& hub, const TFindCustomerArgs& args) {
            searches.push_back(args);
            // The search factory receives the typed phone text. The chosen key opens that customer
            // only when the dialog was accepted and a row was chosen.
            return TMyMenu::Created{
                new TestChooserDialog(result, chosen < 0 ? std::nullopt : std::optional<qint64>(chosen), hub.FOwnerForm), true};
        });
        s.hub.registerWindow<WindowId::ViewCustomer>(testWindow<WindowId::ViewCustomer>("TFrmCustomSalesInfo"));
        s.hub.FindCustomer(QStringLiteral("1234"));
        QCOMPARE(searches.size(), size_t(1));
        QCOMPARE(searches.front().tel, QStringLiteral("1234"));
        QCOMPARE(s.hub.FindChild(WindowId::ViewCustomer, 42) != nullptr, opened);
        QCOMPARE(s.windows(), opened ? 1 : 0);
        // The dialog is gone after use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once deferred deletes have run, no QDialog remains under main.
        QVERIFY(s.main.findChildren<QDialog*>().isEmpty());
    }

    void findCompanyOpensChosen()
    {
        Shell s;
        s.hub.registerWindow<WindowId::FindCompany>(testDialog<WindowId::FindCompany>(QDialog::Accepted, 7));
        std::vector<TViewCompanyArgs> opened;
        s.hub.registerWindow<WindowId::ViewCompany>([&](TMyMenu&, const TViewCompanyArgs& args) {
            opened.push_back(args);
            return TMyMenu::Created{new TestWorkWindow(QStringLiteral("TFrmCompanyBuyInfo")), true};
        });
        // The company picked in the search dialog, key 7, opens a company window keyed by it, with
        // tab icon 6 and a fixed caption.
        s.hub.FindCompany();
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened.front().key, 7);
        QMdiSubWindow* sub = s.hub.FindChild(WindowId::ViewCompany, 7);
        QVERIFY(sub);
        QCOMPARE(s.tabs->iconIndexAt(s.tabs->tabOf(sub)), 6);
        QCOMPARE(sub->windowTitle(), QStringLiteral("거래처 정보"));
    }

    void newLoginReachesOpenWindows()
    {
        ScopedLogin staff(QStringLiteral("kim"), 2);
        Shell s;
        // Customer 9 no longer exists: its empty window takes no grade.
        s.hub.registerWindow<WindowId::ViewCustomer>([](TMyMenu&, const TViewCustomerArgs& args) {
            const bool found = args.key != 9;
            return TMyMenu::Created{new TestWorkWindow(QStringLiteral("TFrmCustomSalesInfo"), args, found), found};
        });
        s.hub.registerWindow<WindowId::GoodsCode>(testWindow<WindowId::GoodsCode>("TFrmGoodsCode"));
        s.hub.ViewCustomer(7);
        s.hub.ViewCustomer(9);
        s.hub.GoodsCode();
        TestWorkWindow* seven = workWindow(s.hub.FindChild(WindowId::ViewCustomer, 7));
        TestWorkWindow* nine = workWindow(s.hub.FindChild(WindowId::ViewCustomer, 9));
        TestWorkWindow* goods = workWindow(s.hub.FindChild(WindowId::GoodsCode));
        // A window the hub did not open is left alone.
        auto* stranger = new TestWorkWindow(QStringLiteral("stranger"));
        s.area->addSubWindow(stranger)->show();
        QVERIFY(!seven->btnCustDelete->isEnabled());
        // Opening already gave GoodsCode grade 2 from the staff login.
        QCOMPARE(goods->lastGrade, 2);

        TSession::instance().LogIn(QStringLiteral("마스터"), 1);
        QVERIFY(seven->btnCustDelete->isEnabled());
        // Two calls each: one when the window opened and one for the new login.
        QCOMPARE(seven->gradeCalls, 2);
        QCOMPARE(goods->gradeCalls, 2);
        QCOMPARE(goods->lastGrade, 1);
        QCOMPARE(nine->gradeCalls, 0);
        QVERIFY(!nine->btnCustDelete->isEnabled());
        QCOMPARE(stranger->gradeCalls, 0);

        TSession::instance().LogIn(QStringLiteral("kim"), 2);
        QVERIFY(!seven->btnCustDelete->isEnabled());
        // A further login closes nothing; all four sub-windows remain.
        QCOMPARE(s.windows(), 4);
    }

    void progUpdateStartsUtility()
    {
        Shell s;
        env_->writeFile(ProgramFiles::platformName(QStringLiteral("VarenUtil.exe")), "#!");
        // With the utility file present, ProgUpdate starts it through the installed launcher and
        // then marks the program terminated. The single argument is the current program's design
        // name ending in .exe, and the working folder is the program folder.
        s.hub.ProgUpdate();
        QCOMPARE(launcher_->launches.size(), size_t(1));
        const RecordingLauncher::Launch& l = launcher_->launches.front();
        // Both paths are compared in canonical form, so different spellings of the same file still
        // match.
        QCOMPARE(QFileInfo(l.program).canonicalFilePath(),
                 QFileInfo(ProgramFiles::programPath(QStringLiteral("VarenUtil.exe"))).canonicalFilePath());
        QCOMPARE(l.args, QStringList{ProgramFiles::designName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())});
        QVERIFY(l.args.front().endsWith(QLatin1String(".exe")));
        QCOMPARE(l.folder, AppPaths::programFolder());
        QVERIFY(Application::Terminated());
        QVERIFY(env_->dialogs().shown().empty());
    }

    void progUpdateUtilityFailsToStart()
    {
        Shell s;
        env_->writeFile(ProgramFiles::platformName(QStringLiteral("VarenUtil.exe")), "#!");
        launcher_->succeed = false;
        // A failed start shows an error box and leaves the program running.
        s.hub.ProgUpdate();
        QVERIFY(!Application::Terminated());
        QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Error);
    }

    void progUpdateWithoutUtilityOffersDownload_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgResult::Yes);
        QTest::newRow("no") << int(MsgResult::No);
    }
    void progUpdateWithoutUtilityOffersDownload()
    {
        QFETCH(int, answer);
        Shell s;
        std::vector<TDownloadArgs> downloads;
        s.hub.registerWindow<WindowId::UrlDownLoad>([&](TMyMenu&, const TDownloadArgs& args) {
            downloads.push_back(args);
            return TMyMenu::Created{};
        });
        env_->dialogs().answer(MsgResult(answer));
        // Without the utility file the hub asks whether to download it. Yes hands a file name and
        // explanation to the UrlDownLoad factory, and nothing is launched with either answer.
        s.hub.ProgUpdate();
        QCOMPARE(env_->dialogs().shown().front().text, QStringLiteral("Varen 유틸리티가 없습니다.\r\n다운받으겠습니까?"));
        QVERIFY(launcher_->launches.empty());
        QVERIFY(!Application::Terminated());
        QCOMPARE(downloads.size(), size_t(answer == int(MsgResult::Yes) ? 1 : 0));
        if (!downloads.empty()) {
            QCOMPARE(downloads.front().targetFileName, QStringLiteral("VarenUtil.exe"));
            QCOMPARE(downloads.front().explanation, QStringLiteral("Varen 유틸리티를 다운로드 합니다."));
        }
    }

    void helpOpensFileOrOffersDownload()
    {
        Shell s;
        QList<QUrl> opened;
        TMyMenu::setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        std::vector<TDownloadArgs> downloads;
        s.hub.registerWindow<WindowId::UrlDownLoad>([&](TMyMenu&, const TDownloadArgs& args) {
            downloads.push_back(args);
            return TMyMenu::Created{};
        });
        env_->dialogs().answer(MsgResult::Yes);
        // Without a help file, Help offers a download. Once the file exists, Help opens it through
        // the URL opener as a local file and asks nothing.
        s.hub.Help();
        QCOMPARE(env_->dialogs().last()->text,
                 QStringLiteral("Varen 고객관리 도움말 파일이  없습니다.\r\n다운받으겠습니까?"));
        QCOMPARE(downloads.size(), size_t(1));
        QCOMPARE(downloads.front().targetFileName, QStringLiteral("varenstd.chm"));
        QCOMPARE(downloads.front().explanation, QStringLiteral("Varen 고객관리 도움말 파일를 다운로드 합니다."));
        QVERIFY(opened.isEmpty());

        env_->writeFile(QStringLiteral("varenstd.chm"), "help");
        s.hub.Help();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QFileInfo(opened.front().toLocalFile()).fileName(), QStringLiteral("varenstd.chm"));
        // The download count is still one, so the second call did not offer a download again.
        QCOMPARE(downloads.size(), size_t(1));
    }

    void blogOpensTheMakersAddressOrSaysThereIsNone_data()
    {
        QTest::addColumn<QByteArray>("homepage");
        QTest::addColumn<QString>("opens");
        QTest::newRow("configured") << QByteArray("https://maker.example/blog") << "https://maker.example/blog";
        QTest::newRow("none") << QByteArray() << "";
    }

    void blogOpensTheMakersAddressOrSaysThereIsNone()
    {
        QFETCH(QByteArray, homepage);
        QFETCH(QString, opens);
        env_->writeDeployConf();
        // The homepage line is appended to a freshly written deploy.conf and then reloaded.
        // gotoBlog opens that address unchanged, or, when none is configured, shows one message
        // and opens nothing.
        env_->writeFile(QStringLiteral("deploy.conf"), env_->readFile(QStringLiteral("deploy.conf")) + "MAKER_HOMEPAGE=" + homepage + "\r\n");
        DeployConfig::reload();
        Shell s;
        QList<QUrl> opened;
        TMyMenu::setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        s.hub.gotoBlog();
        QCOMPARE(opened.size(), opens.isEmpty() ? 0 : 1);
        if (opens.isEmpty())
            QCOMPARE(env_->dialogs().texts(), QStringList{QStringLiteral("블로그 주소가 설정되어 있지 않습니다.")});
        else
            QCOMPARE(opened.front().toString(), opens);
    }

    void notificationIsQueued()
    {
        Shell s;
        QSignalSpy spy(&s.hub, &TMyMenu::notify);
        // PostNotify does not emit during the call; the signal arrives with both values once
        // posted events are delivered.
        s.hub.PostNotify(3, 1234);
        QCOMPARE(spy.count(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.front().at(0).toInt(), 3);
        QCOMPARE(spy.front().at(1).toLongLong(), 1234);
        // current() returns this Shell's hub.
        QCOMPARE(TMyMenu::current(), &s.hub);
        // The program's windows, the hub's own recalculation among them, register in one place.
        QVERIFY(!s.hub.isRegistered(WindowId::ReCalculateDays));
        // ReCalculateDays is absent until RegisterWorkWindows runs and present afterwards.
        RegisterWorkWindows(s.hub);
        QVERIFY(s.hub.isRegistered(WindowId::ReCalculateDays));
    }

    void clickingTabActivatesWindow()
    {
        Shell s;
        s.hub.registerWindow<WindowId::ViewCustomer>(testWindow<WindowId::ViewCustomer>("TFrmCustomSalesInfo"));
        s.hub.ViewCustomer(1);
        s.hub.ViewCustomer(2);
        QMdiSubWindow* one = s.hub.FindChild(WindowId::ViewCustomer, 1);
        one->showMinimized();
        // Emitting tabBarClicked directly acts as a mouse click. The tab's minimized window must
        // come back and become the active one.
        emit s.tabs->tabBarClicked(s.tabs->tabOf(one));
        QVERIFY(!one->isMinimized());
        QCOMPARE(s.area->activeSubWindow(), one);
    }

private:
    // Recreated in init and released in cleanup, so each case writes its files and queues its
    // answers in a fresh environment.
    std::unique_ptr<TestEnv> env_;
    // Shared with ProcessLauncher, so the test can still read launches and set succeed after
    // installing it.
    std::shared_ptr<RecordingLauncher> launcher_;
};

QTEST_MAIN(TstMyMenu)
#include "tst_mymenu.moc"
