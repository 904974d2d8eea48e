/*
 * Drives the main window end to end on a single-PC shop database that initTestCase creates once.
 * makeMain builds a TFrmMain and registers hub handlers for the login, customer view, customer
 * search and local backup windows. Those handlers record into the test's fields, so each test can
 * check what the menus, side panel, quick search box, notifications and closing asked the hub for.
 * init clears the session, the termination flag, the scripted dialogs and the records before every
 * test. cleanup restores the network probe, single-PC mode, varenstd.conf and the wallpaper file.
 * withoutConnectionMenusAreDisabled drops the shared data module, so it runs last.
 */
#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/FormSize.h"
#include "app/Session.h"
#include "app/VersionInfo.h"
#include "controls/ExBar.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NotifyPopup.h"
#include "app/DeployConfig.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "platform/NetworkState.h"
#include "platform/SingleInstance.h"
#include "shell/FrmMain.h"
#include "shell/MainMenuTable.h"
#include "shell/MyMenu.h"
#include "shell/Rights.h"
#include "support/FbTestDb.h"
#include "support/MenuTags.h"
#include "support/TestEnv.h"
#include "support/TestWorkWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {


// Returns a plain named widget with a fixed starting size, used as an MDI child where only its
// presence, placement or name matters.
QWidget* testChild(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->resize(200, 150);
    return w;
}

// Only used on windows made by the ViewCustomer handler, whose window has a btnCustDelete button.
bool deleteEnabled(QMdiSubWindow* sub)
{
    return sub->widget()->findChild<QPushButton*>(QStringLiteral("btnCustDelete"))->isEnabled();
}

} // namespace

// The main window on a single-PC database, with the login window replaced by one that logs in with
// the grade the test chose.
class TstFrmMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void layoutAndNames();
    void menusFollowTheTable();
    void commandsReachTheHub_data();
    void commandsReachTheHub();
    void menusAndSideItemsPerGrade_data();
    void menusAndSideItemsPerGrade();
    void statusTexts_data();
    void statusTexts();
    void notificationCodes();
    void logOffKeepsWorkWindowsOpen();
    void firstShowOpensTheBlogWhenOnline_data();
    void firstShowOpensTheBlogWhenOnline();
    void callList();
    void quickSearchKeys_data();
    void quickSearchKeys();
    void windowMenuCommands();
    void logViewDoubleClickTogglesTheLog();
    void wallpaperFromJpeg();
    void closingClosesChildrenAndRunsLocalBackup();
    void secondCopyIsRefused();
    void withoutConnectionMenusAreDisabled();

private:
    // Passing false for backupWindow leaves LocalBackup unregistered, so closing runs without a
    // backup handler.
    std::unique_ptr<TFrmMain> makeMain(bool backupWindow = true);
    void writeConf(const QByteArray& devices = {});

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<TDm> dm_;
    int grade_ = 1;   // 3 = the login is cancelled
    // Counts runs of the login handler. FormCreate adds one, and each log-off adds another.
    int logins_ = 0;
    // Keys given to the customer-view handler, in the order they were opened.
    QList<qint64> customers_;
    QStringList searches_;   // texts the customer search was opened with
    QList<WindowId> opened_; // windows the menu commands asked the hub for
    // Number of times the local-backup handler ran.
    int localBackups_ = 0;
};

void TstFrmMain::initTestCase()
{
    // The instance name includes this process's id, so the single-instance check cannot collide
    // with another running copy.
    TFrmMain::InstanceName() = QStringLiteral("varen-test-frmmain-%1").arg(QCoreApplication::applicationPid());
    env_ = std::make_unique<TestEnv>();
    env_->writeDeployConf();
    writeConf();
    FbTestDb::prepareEngine();
    // The database file is created before TDm, so DataModuleCreate can connect to it. Single-PC
    // mode is asserted because the later tests start from it.
    CreateShopDatabase(AppPaths::localDatabaseFile());
    dm_ = std::make_unique<TDm>();
    dm_->DataModuleCreate();
    QVERIFY(dm_->Connected());
    QVERIFY(SinglePcMode());
    // The web window only opens where a test asks for it.
    NetworkState::setProbe([] { return false; });
}

void TstFrmMain::writeConf(const QByteArray& devices)
{
    // Every varenstd.conf starts with TYPE=1. The optional devices block is appended after it,
    // such as a [READER] or [CID] section.
    env_->writeFile("varenstd.conf", "[APP]\r\nTYPE=1\r\n" + devices);
}

void TstFrmMain::init()
{
    // secondCopyIsRefused sets the termination flag. Resetting it keeps the next main window from
    // seeing it.
    Application::ResetTermination();
    env_->dialogs().clear();
    TSession::instance().Reset();
    grade_ = 1;
    logins_ = 0;
    customers_.clear();
    searches_.clear();
    opened_.clear();
    localBackups_ = 0;
}

void TstFrmMain::cleanup()
{
    NetworkState::setProbe([] { return false; });
    SetSinglePcMode(true);
    writeConf();
    // Removed so that only wallpaperFromJpeg ever sees a saved background.
    QFile::remove(env_->file("image/mainbg.bmp"));
}

std::unique_ptr<TFrmMain> TstFrmMain::makeMain(bool backupWindow)
{
    auto frm = std::make_unique<TFrmMain>();
    TMyMenu& hub = frm->hub();
    // The login handler resets the session and, for grade_ 1 or 2, logs in as operator1 or
    // operator2. Grade 3 leaves no one logged in. It returns an empty Created.
    hub.registerWindow<WindowId::Login>([this](TMyMenu&, const TNoArgs&) {
        ++logins_;
        TSession::instance().Reset();
        if (grade_ < 3)
            TSession::instance().LogIn(QStringLiteral("operator%1").arg(grade_), grade_);
        return TMyMenu::Created{};
    });
    // Records the key, then returns a real work window, so log-off tests can watch its delete
    // button.
    hub.registerWindow<WindowId::ViewCustomer>([this](TMyMenu&, const TViewCustomerArgs& args) {
        customers_.push_back(args.key);
        // A customer window with the delete button whose state follows the operator's grade.
        return TMyMenu::Created{new TestWorkWindow(QStringLiteral("ViewCustomer"), args, true), true};
    });
    hub.registerWindow<WindowId::FindCustomer>([this](TMyMenu&, const TFindCustomerArgs& args) {
        searches_ << args.tel;
        return TMyMenu::Created{};
    });
    // The backup handler only counts its runs.
    if (backupWindow)
        hub.registerWindow<WindowId::LocalBackup>([this](TMyMenu&, const TNoArgs&) {
            ++localBackups_;
            return TMyMenu::Created{};
        });
    return frm;
}

void TstFrmMain::layoutAndNames()
{
    auto frm = makeMain();
    frm->FormCreate();
    QVERIFY(frm->isVisible());
    // Every listed object name must exist, and QVERIFY2 names the one that is missing.
    for (const char* name : {"StatusBar", "StatusIP", "StatusDbConected", "dspLogin", "dspReadnCid", "dspSaler", "logView",
                             "Verinfo", "Panel2", "pnLeftTopMenu", "edtCardFind", "MDITab", "DynLeftMenu", "pnMenu",
                             "pnCidList", "DBGrid", "pnLog", "Log", "btnPetRead", "btnPetExit", "MainMenu", "MDIWallpaper"})
        QVERIFY2(frm->findChild<QWidget*>(QLatin1String(name)), name);
    QCOMPARE(frm->pnLeftTopMenu->width(), 220);
    QCOMPARE(frm->edtCardFind->placeholderText(), QStringLiteral("카드/전화번호 검색"));
    QCOMPARE(frm->edtCardFind->toolTip(), QStringLiteral("카드번호 / 전화번호 검색"));
    QVERIFY(frm->edtCardFind->font().bold());
    QCOMPARE(frm->edtCardFind->font().pixelSize(), 16);
    QCOMPARE(frm->logView->text(), QStringLiteral("?"));
    QVERIFY(!frm->pnLog->isVisible());
    // The side panel has 13 items; 12 is the last index and 1 is the quit item.
    QCOMPARE(frm->pnMenu->itemCount(), 13);
    QCOMPARE(frm->pnMenu->itemCaption(12), QStringLiteral("매입/매출 보고서"));
    QCOMPARE(frm->pnMenu->itemHint(1), QStringLiteral("프로그램를 종료합니다. "));
    for (const QStringList& names : {kMenuTag1, kMenuTag2, kMenuUntagged})
        for (const QString& name : names)
            QVERIFY2(frm->menuItem(name), qPrintable(name));
    QCOMPARE(frm->menuItem("MenuUserList")->text(), QStringLiteral("관리자 "));
    // The Tag property is 2 on the user list and 1 on the recalculation item. Tags decide which
    // grades get an item enabled, as menusAndSideItemsPerGrade checks.
    QCOMPARE(frm->menuItem("MenuUserList")->property("Tag").toInt(), 2);
    QCOMPARE(frm->menuItem("MenuReCalculateofDays")->property("Tag").toInt(), 1);
    QCOMPARE(frm->menuItem("MenuDalmo")->text(), QStringLiteral("Dalmo 홈페이지"));
}

void TstFrmMain::menusFollowTheTable()
{
    auto frm = makeMain();
    int bar = 0;
    QString menu;
    // The table is walked in order. A Menu entry sets the current submenu, and each MenuItem after
    // it must sit inside that submenu. A BarItem must sit on the bar itself. Every item's Tag must
    // equal Rights::Tag of its right.
    for (const TMenuEntry& e : MainMenuTable()) {
        switch (e.place) {
        case TMenuPlace::Menu: {
            menu = e.name;
            auto* m = frm->MainMenu->findChild<QMenu*>(e.name);
            QVERIFY2(m, qPrintable(e.name));
            QCOMPARE(m->title(), e.caption);
            break;
        }
        case TMenuPlace::MenuItem:
        case TMenuPlace::BarItem: {
            ++bar;
            QAction* a = frm->menuItem(e.name);
            QVERIFY2(a, qPrintable(e.name));
            QCOMPARE(a->text(), e.caption);
            QCOMPARE(a->property("Tag").toInt(), Rights::Tag(e.right));
            // In the menu above it in the table, or on the bar itself.
            if (e.place == TMenuPlace::MenuItem)
                QVERIFY2(frm->MainMenu->findChild<QMenu*>(menu)->actions().contains(a), qPrintable(e.name));
            else
                QVERIFY2(frm->MainMenu->actions().contains(a), qPrintable(e.name));
            break;
        }
        case TMenuPlace::SideGroup:
        case TMenuPlace::SideItem:
            break;
        }
    }
    // The number of items must equal the three tag lists combined, so an entry missing from those
    // lists fails here.
    QCOMPARE(bar, int(kMenuTag1.size() + kMenuTag2.size() + kMenuUntagged.size()));
    const QVector<TMenuEntry> side = SideMenuItems();
    // The side panel must match SideMenuItems one to one, in order, captions and hints.
    QCOMPARE(frm->pnMenu->itemCount(), int(side.size()));
    for (int n = 0; n < side.size(); ++n) {
        QCOMPARE(frm->pnMenu->itemCaption(n), side[n].caption);
        QCOMPARE(frm->pnMenu->itemHint(n), side[n].hint);
    }
}

void TstFrmMain::commandsReachTheHub_data()
{
    QTest::addColumn<QString>("item");  // a menu-bar item, or "side N"
    QTest::addColumn<int>("window");
    const QList<std::pair<const char*, WindowId>> rows = {
        {"MenuAccount", WindowId::Account},         {"MenuSchedule", WindowId::Schedule},
        {"MenuGroupCode", WindowId::CustGroupCode}, {"MenuCustFind", WindowId::FindCustomer},
        {"MenuCustReport", WindowId::Report},       {"MenuDormCustReport", WindowId::DormancyReport},
        {"MenuGoodsCode", WindowId::GoodsCode},     {"menuBuy", WindowId::FindCompany},
        {"MenuReportJaego", WindowId::RepotJaego},  {"MenuNoneCustSales", WindowId::NoneCustSales},
        {"MenuGoodsReport", WindowId::GoodsReport}, {"MenuEmployee", WindowId::Employee},
        {"MenuTimeSheet", WindowId::TimeSheet},     {"MenuReader", WindowId::Reader},
        {"MenuFJuso", WindowId::ZipcodeFJuso},      {"MenuUserList", WindowId::UserList},
        {"MenuUserInfo", WindowId::UserInfo},       {"MenuReCalculateofDays", WindowId::ReCalculateDays},
        {"MenuAbout", WindowId::About},             {"MenuBackup", WindowId::LocalBackup},
        {"side 2", WindowId::LocalBackup},          {"side 3", WindowId::FindCustomer},
        {"side 5", WindowId::Report},               {"side 6", WindowId::NoneCustSales},
        {"side 7", WindowId::TimeSheet},            {"side 8", WindowId::Schedule},
        {"side 9", WindowId::Account},              {"side 10", WindowId::FindCompany},
        {"side 11", WindowId::RepotJaego},          {"side 12", WindowId::GoodsReport},
    };
    // Side items 0, 1 and 4 have no row here.
    for (const auto& [item, window] : rows)
        QTest::newRow(item) << QString::fromLatin1(item) << int(window);
}

void TstFrmMain::commandsReachTheHub()
{
    QFETCH(QString, item);
    QFETCH(int, window);
    auto frm = makeMain();
    frm->FormCreate();
    TMyMenu& hub = frm->hub();
    // record builds, for one window id, a handler that appends that id to opened_. The generic
    // argument accepts each window's own argument type.
    const auto record = [this](WindowId id) {
        return [this, id](TMyMenu&, const auto&) {
            opened_ << id;
            return TMyMenu::Created{};
        };
    };
    // These are registered after makeMain's handlers and replace them for FindCustomer and
    // LocalBackup, so every command lands in opened_.
    hub.registerWindow<WindowId::Account>(record(WindowId::Account));
    hub.registerWindow<WindowId::Schedule>(record(WindowId::Schedule));
    hub.registerWindow<WindowId::CustGroupCode>(record(WindowId::CustGroupCode));
    hub.registerWindow<WindowId::FindCustomer>(record(WindowId::FindCustomer));
    hub.registerWindow<WindowId::Report>(record(WindowId::Report));
    hub.registerWindow<WindowId::DormancyReport>(record(WindowId::DormancyReport));
    hub.registerWindow<WindowId::GoodsCode>(record(WindowId::GoodsCode));
    hub.registerWindow<WindowId::FindCompany>(record(WindowId::FindCompany));
    hub.registerWindow<WindowId::RepotJaego>(record(WindowId::RepotJaego));
    hub.registerWindow<WindowId::NoneCustSales>(record(WindowId::NoneCustSales));
    hub.registerWindow<WindowId::GoodsReport>(record(WindowId::GoodsReport));
    hub.registerWindow<WindowId::Employee>(record(WindowId::Employee));
    hub.registerWindow<WindowId::TimeSheet>(record(WindowId::TimeSheet));
    hub.registerWindow<WindowId::Reader>(record(WindowId::Reader));
    hub.registerWindow<WindowId::ZipcodeFJuso>(record(WindowId::ZipcodeFJuso));
    hub.registerWindow<WindowId::UserList>(record(WindowId::UserList));
    hub.registerWindow<WindowId::UserInfo>(record(WindowId::UserInfo));
    hub.registerWindow<WindowId::ReCalculateDays>(record(WindowId::ReCalculateDays));
    hub.registerWindow<WindowId::About>(record(WindowId::About));
    hub.registerWindow<WindowId::LocalBackup>(record(WindowId::LocalBackup));
    // "side N" emits itemClicked with N, so "side 10" gives 10. The other rows trigger the menu
    // action by its name.
    if (item.startsWith(QLatin1String("side ")))
        emit frm->pnMenu->itemClicked(item.mid(5).toInt());
    else
        frm->menuItem(item)->trigger();
    // Exactly one request, for the expected window, and no dialog shown.
    QCOMPARE(opened_, QList<WindowId>{WindowId(window)});
    QVERIFY(env_->dialogs().shown().empty());
}

void TstFrmMain::menusAndSideItemsPerGrade_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QList<int>>("sideItems");
    QStringList staff = kMenuTag2 + kMenuUntagged;
    // Master (1) gets all three lists and all 13 side items. Staff (2) loses the Tag1 items and
    // side items 5 and 9 to 12. Grade 3 cancels the login and keeps only the untagged items and
    // side items 0 to 2.
    QTest::newRow("master") << 1 << (kMenuTag1 + kMenuTag2 + kMenuUntagged) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("staff") << 2 << staff << QList<int>{0, 1, 2, 3, 4, 6, 7, 8};
    QTest::newRow("nobody") << 3 << kMenuUntagged << QList<int>{0, 1, 2};
}

void TstFrmMain::menusAndSideItemsPerGrade()
{
    QFETCH(int, grade);
    QFETCH(QStringList, enabled);
    QFETCH(QList<int>, sideItems);
    grade_ = grade;
    auto frm = makeMain();
    frm->FormCreate();
    QCOMPARE(logins_, 1);
    // dspLogin shows the operator name after the prefix, or nothing after it when no one is logged
    // in.
    QCOMPARE(frm->dspLogin->text(), grade < 3 ? QStringLiteral("로그인:operator%1").arg(grade) : QStringLiteral("로그인:"));
    for (const QStringList& names : {kMenuTag1, kMenuTag2, kMenuUntagged})
        for (const QString& name : names)
            QVERIFY2(frm->menuItem(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    for (int n = 0; n < 13; ++n)
        QVERIFY2(frm->pnMenu->isItemVisible(n) == sideItems.contains(n), qPrintable(QString::number(n)));
    // The call grid stays enabled whatever the grade.
    QVERIFY(frm->DBGrid->isEnabled());
}

void TstFrmMain::statusTexts_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QByteArray>("devices");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("devicesText");
    QTest::addColumn<bool>("callList");
    // Single-PC mode shows the loopback address and shared mode the DbInfo IP. The devices text is
    // model:port for the reader, then for the CID, with NONE:NONE where a section is missing. The
    // call list panel follows the CID section.
    QTest::newRow("single PC") << true << QByteArray("[READER]\r\nMODEL=TP3800\r\nCOMPORT=COM3\r\n") << "접속IP:127.0.0.1"
                               << "연결성공(단독)" << "장비:TP3800:COM3 CID:NONE:NONE" << false;
    QTest::newRow("shared") << false << QByteArray("[CID]\r\nMODEL=AD800\r\nCOMPORT=COM4\r\n") << "접속IP:192.168.0.7"
                            << "연결성공(공유)" << "장비:NONE:NONE CID:AD800:COM4" << true;
}

void TstFrmMain::statusTexts()
{
    QFETCH(bool, single);
    QFETCH(QByteArray, devices);
    QFETCH(QString, ip);
    QFETCH(QString, connection);
    QFETCH(QString, devicesText);
    QFETCH(bool, callList);
    writeConf(devices);
    env_->writeFile("SaleInfo.ini", "[SalesInfo]\r\nName=Dealer\r\nTel=02-123-4567\r\nNotice=Mon-Fri\r\n");
    SetSinglePcMode(single);
    // DbInfo is assigned through, so this IP is what shared mode shows.
    dm_->DbInfo().Ip = QStringLiteral("192.168.0.7");
    auto frm = makeMain();
    frm->FormCreate();
    // The file is removed as soon as FormCreate has read it, so later tests do not get this dealer
    // line.
    QFile::remove(env_->file("SaleInfo.ini"));
    QCOMPARE(frm->StatusIP->text(), ip);
    QCOMPARE(frm->StatusDbConected->text(), connection);
    QCOMPARE(frm->dspReadnCid->text(), devicesText);
    // The dealer line joins Name, ☎ with Tel, and Notice, separated by single spaces.
    QCOMPARE(frm->dspSaler->text(), QStringLiteral("고객지원(유료) : Dealer ☎ 02-123-4567 Mon-Fri"));
    // isVisibleTo the main window checks the panel's own state up to the window, whether or not
    // the window is shown.
    QCOMPARE(frm->pnCidList->isVisibleTo(frm.get()), callList);
    QCOMPARE(frm->Verinfo->text(), GetVersionText());
}

void TstFrmMain::notificationCodes()
{
    auto frm = makeMain();
    frm->FormCreate();
    // First show: the window posts 2 to itself and the quick search box gets the focus.
    auto* other = new QLineEdit;
    other->setObjectName("other");
    frm->mdiArea()->addSubWindow(other)->show();
    other->setFocus();
    // Retried because the code-2 notice is posted and handled later by the event loop.
    QTRY_COMPARE(frm->focusWidget(), frm->edtCardFind);

    other->setFocus();
    frm->edtCardFind->setText(QStringLiteral("0101234"));
    // Code 1 posted through the hub clears the box and focuses it, even while another widget has
    // the focus.
    frm->hub().PostNotify(1);
    QTRY_VERIFY(frm->edtCardFind->text().isEmpty());
    QCOMPARE(frm->focusWidget(), frm->edtCardFind);

    // A disabled box is left alone.
    frm->edtCardFind->setText(QStringLiteral("kept"));
    frm->edtCardFind->setEnabled(false);
    // Notify is called directly, so the result can be checked at once without waiting.
    frm->Notify(1, 0);
    QCOMPARE(frm->edtCardFind->text(), QStringLiteral("kept"));
    frm->edtCardFind->setEnabled(true);

    // Code 3 with 42 opens the customer view for key 42, which the hub can then find by that key.
    frm->hub().PostNotify(3, 42);
    QTRY_COMPARE(customers_, QList<qint64>{42});
    QVERIFY(frm->hub().FindChild(WindowId::ViewCustomer, 42));
}

void TstFrmMain::logOffKeepsWorkWindowsOpen()
{
    grade_ = 2;
    auto frm = makeMain();
    frm->FormCreate();
    QVERIFY(!frm->menuItem("MenuAccount")->isEnabled());
    frm->hub().ViewCustomer(7);
    frm->hub().ViewCustomer(8);
    // Two customer windows. Under the staff login their delete buttons are disabled.
    QCOMPARE(frm->mdiArea()->subWindowList().size(), 2);
    QMdiSubWindow* seven = frm->hub().FindChild(WindowId::ViewCustomer, 7);
    QVERIFY(!deleteEnabled(seven));

    grade_ = 1;
    // Logging off runs the login handler again. The master login enables MenuAccount and side item
    // 9, and turns on the delete button of the already open window without closing it.
    frm->menuItem("MenuLogOff")->trigger();
    QCOMPARE(logins_, 2);
    QCOMPARE(frm->dspLogin->text(), QStringLiteral("로그인:operator1"));
    QVERIFY(frm->menuItem("MenuAccount")->isEnabled());
    QVERIFY(frm->pnMenu->isItemVisible(9));
    QCOMPARE(frm->mdiArea()->subWindowList().size(), 2);
    QVERIFY(deleteEnabled(seven));

    // Side item 0 logs off as well; the staff operator does not inherit the master's delete buttons.
    grade_ = 2;
    emit frm->pnMenu->itemClicked(0);
    QCOMPARE(logins_, 3);
    QVERIFY(!frm->pnMenu->isItemVisible(9));
    QCOMPARE(frm->mdiArea()->subWindowList().size(), 2);
    for (QMdiSubWindow* sub : frm->mdiArea()->subWindowList())
        QVERIFY(!deleteEnabled(sub));
}

void TstFrmMain::firstShowOpensTheBlogWhenOnline_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QByteArray>("homepage");
    QTest::addColumn<bool>("opens");
    // The blog opens only when the probe reports online and deploy.conf has a maker address.
    QTest::newRow("online") << true << QByteArray("https://maker.example/blog") << true;
    QTest::newRow("offline") << false << QByteArray("https://maker.example/blog") << false;
    QTest::newRow("online, no maker address") << true << QByteArray() << false;
}

void TstFrmMain::firstShowOpensTheBlogWhenOnline()
{
    QFETCH(bool, online);
    QFETCH(QByteArray, homepage);
    QFETCH(bool, opens);
    env_->writeDeployConf();
    // MAKER_HOMEPAGE is appended to a freshly written deploy.conf, and an empty value counts as no
    // address.
    env_->writeFile("deploy.conf", env_->readFile("deploy.conf") + "MAKER_HOMEPAGE=" + homepage + "\r\n");
    DeployConfig::reload();
    NetworkState::setProbe([online] { return online; });
    auto frm = makeMain();
    int blogs = 0;
    frm->hub().registerWindow<WindowId::Blog>([&](TMyMenu&, const TNoArgs&) {
        ++blogs;
        return TMyMenu::Created{testChild(QStringLiteral("FrmBlog"))};
    });
    // The spy is attached before FormCreate, so it catches the code-2 notice of the first show.
    QSignalSpy notified(&frm->hub(), &TMyMenu::notify);
    frm->FormCreate();
    QTRY_COMPARE(notified.size(), 1);
    QCOMPARE(notified.first().first().toInt(), 2);
    QCOMPARE(frm->focusWidget(), frm->edtCardFind);
    // The blog handler runs once or not at all. When it runs, its window can be found in the hub.
    QCOMPARE(blogs, opens ? 1 : 0);
    QCOMPARE(frm->hub().FindChild(WindowId::Blog) != nullptr, opens);
    // Only the first show opens it.
    frm->hide();
    frm->show();
    // A short wait lets anything posted by the second show run before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(blogs, opens ? 1 : 0);
    QVERIFY(env_->dialogs().texts().isEmpty());
    // deploy.conf is rewritten without the homepage line, so later tests do not open the blog.
    env_->writeDeployConf();
}

void TstFrmMain::callList()
{
    writeConf("[CID]\r\nMODEL=AD800\r\nCOMPORT=COM4\r\n");
    // The call table is emptied, so the row counts start from zero.
    dm_->UseQuery(QStringLiteral("DELETE FROM TB_CALLLIST"), [](fb::Query& q) { q.execute(); });
    auto frm = makeMain();
    frm->FormCreate();
    QVERIFY(frm->pnCidList->isVisible());
    QCOMPARE(frm->pnCidList->height(), 230);
    QCOMPARE(frm->dtCidList->rowCount(), 0);

    // The latest 100 calls, newest first.
    const QDateTime first(QDate(2026, 12, 17), QTime(9, 0, 0));
    // 101 calls are inserted one second apart, with i from 0 to 100. Only the latest 100 are
    // listed, so call 0 drops off: row 0 is call 100 and row 99 is call 1.
    for (int i = 0; i <= 100; ++i)
        QVERIFY(frm->InsertCall(first.addSecs(i), QStringLiteral("010-0000-%1").arg(i, 4, 10, QLatin1Char('0'))));
    QCOMPARE(frm->dtCidList->rowCount(), 100);
    const int tel = frm->dtCidList->columnIndex(QStringLiteral("TEL"));
    const int time = frm->dtCidList->columnIndex(QStringLiteral("CALLTIME"));
    QCOMPARE(frm->dtCidList->value(0, tel).toString(), QStringLiteral("010-0000-0100"));
    QCOMPARE(frm->dtCidList->value(99, tel).toString(), QStringLiteral("010-0000-0001"));
    // Row 0 is 100 seconds after the first call, so 9:00:00 plus 1:40 shows as 09:01:40 after the
    // month and day.
    QCOMPARE(frm->dtCidList->displayText(0, time), QStringLiteral("12.17 09:01:40"));
    QCOMPARE(frm->dtCidList->headerData(tel, Qt::Horizontal).toString(), QStringLiteral("번호(최근100건)"));
    QCOMPARE(frm->dtCidList->headerData(time, Qt::Horizontal).toString(), QStringLiteral("수신날짜시간"));

    // Double-click: an unknown number gives the notice, a known one the customer's window.
    QStringList asked;
    qint64 answer = 0;
    // The phone lookup is replaced. It records each number asked and returns answer, where 0 means
    // no customer.
    frm->FindCustomerByTel = [&](const QString& number) {
        asked << number;
        return answer;
    };
    // Rows run newest first, so source row 1 holds call 99 and the lookup is asked for
    // 010-0000-0099.
    frm->DBGrid->setCurrentSourceRow(1);
    frm->CidListDoubleClick();
    QCOMPARE(asked, QStringList{QStringLiteral("010-0000-0099")});
    auto* popup = frm->findChild<TNotifyPopup*>(QStringLiteral("MSNPopUp"));
    QVERIFY(popup && popup->isVisible());
    // For an unknown number, the MSNPopUp popup shows the notice with the number, and no customer
    // window opens.
    QCOMPARE(popup->Text(), QStringLiteral("미등록 전화번호 입니다.\r\rTEL : 010-0000-0099"));
    QCOMPARE(popup->Title(), QStringLiteral("      전화왔습니다."));
    answer = 31;
    frm->CidListDoubleClick();
    // With a known key, the customer view opens for 31.
    QCOMPARE(customers_, QList<qint64>{31});
}

void TstFrmMain::quickSearchKeys_data()
{
    QTest::addColumn<QByteArray>("reader");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<qint64>("owner");      // what the card lookup answers
    QTest::addColumn<QStringList>("searches");
    QTest::addColumn<QStringList>("cards"); // card numbers looked up
    QTest::addColumn<QList<qint64>>("customers");
    QTest::addColumn<QString>("left");      // text left in the box
    QTest::addColumn<int>("questions");
    // KBTYPE is the keyboard reader. With LEFT=2 and LENGTH=6, the typed "97654321" is cut to the
    // card number "765432".
    const QByteArray kb = "[READER]\r\nMODEL=KBTYPE\r\nLEFT=2\r\nLENGTH=6\r\n";
    const QByteArray other = "[READER]\r\nMODEL=TP3800\r\nLEFT=2\r\nLENGTH=6\r\n";
    // F2 opens the search with empty text and leaves the box. Enter on four digits searches by
    // them and clears the box. With a non-keyboard reader, a six-digit entry is left untouched.
    QTest::newRow("F2") << other << "12" << int(Qt::Key_F2) << qint64(0) << QStringList{""} << QStringList{}
                        << QList<qint64>{} << "12" << 0;
    QTest::newRow("empty") << kb << "" << int(Qt::Key_Return) << qint64(5) << QStringList{} << QStringList{}
                           << QList<qint64>{} << "" << 0;
    QTest::newRow("four digits") << other << "5678" << int(Qt::Key_Enter) << qint64(0) << QStringList{"5678"}
                                 << QStringList{} << QList<qint64>{} << "" << 0;
    QTest::newRow("other reader") << other << "123456" << int(Qt::Key_Return) << qint64(5) << QStringList{}
                                  << QStringList{} << QList<qint64>{} << "123456" << 0;
    // A found card opens that owner's customer window. An unknown card asks one question, and both
    // rows clear the box.
    QTest::newRow("keyboard card found") << kb << "97654321" << int(Qt::Key_Return) << qint64(12) << QStringList{}
                                         << QStringList{"765432"} << QList<qint64>{12} << "" << 0;
    QTest::newRow("keyboard card unknown") << kb << "97654321" << int(Qt::Key_Return) << qint64(0) << QStringList{}
                                           << QStringList{"765432"} << QList<qint64>{} << "" << 1;
}

void TstFrmMain::quickSearchKeys()
{
    QFETCH(QByteArray, reader);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(qint64, owner);
    QFETCH(QStringList, searches);
    QFETCH(QStringList, cards);
    QFETCH(QList<qint64>, customers);
    QFETCH(QString, left);
    QFETCH(int, questions);
    writeConf(reader);
    auto frm = makeMain();
    frm->FormCreate();
    QStringList looked;
    // The card lookup is replaced, so the test sees which numbers were cut from the text and
    // decides the owner key.
    frm->FindCustomerByCard = [&](const QString& card) {
        looked << card;
        return owner;
    };
    env_->dialogs().clear();
    // The unknown-card question is answered No, so only the question itself is counted.
    env_->dialogs().answer(MsgResult::No);
    frm->edtCardFind->setText(typed);
    QTest::keyClick(frm->edtCardFind, Qt::Key(key));
    QCOMPARE(searches_, searches);
    QCOMPARE(looked, cards);
    QCOMPARE(customers_, customers);
    QCOMPARE(frm->edtCardFind->text(), left);
    QCOMPARE(int(env_->dialogs().shown().size()), questions);
    if (questions)
        QCOMPARE(env_->dialogs().last()->text, QStringLiteral("미등록 카드 입니다.\r\n신규 고객으로 등록할까요?"));
}

void TstFrmMain::windowMenuCommands()
{
    auto frm = makeMain();
    frm->FormCreate();
    QMdiArea* area = frm->mdiArea();
    for (int i = 0; i < 3; ++i)
        area->addSubWindow(testChild(QStringLiteral("child%1").arg(i)))->show();
    // all reports whether every current subwindow passes the given test.
    auto all = [&](auto test) {
        for (QMdiSubWindow* w : area->subWindowList())
            if (!test(w))
                return false;
        return true;
    };

    frm->menuItem("MenuMaxSize")->trigger();
    // The MDI area shows one maximized child at a time: the active one, and whichever is activated next.
    QMdiSubWindow* active = area->activeSubWindow();
    QVERIFY(active && active->isMaximized());
    QMdiSubWindow* first = area->subWindowList().first();
    QVERIFY(first != active);
    area->setActiveSubWindow(first);
    QVERIFY(first->isMaximized());
    frm->menuItem("MenuAllMinlize")->trigger();
    QVERIFY(all([](QMdiSubWindow* w) { return w->isMinimized(); }));
    // Minimizing every window gives the focus back to the quick search box.
    QCOMPARE(frm->focusWidget(), frm->edtCardFind);
    frm->menuItem("MenuNormalSize")->trigger();
    QVERIFY(all([](QMdiSubWindow* w) { return !w->isMinimized() && !w->isMaximized(); }));

    frm->menuItem("MenuCascade")->trigger();
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    // After cascading, the first two windows no longer share a position.
    QVERIFY(windows[0]->pos() != windows[1]->pos());
    frm->menuItem("menuHolizon")->trigger();
    // Tiling keeps every window inside the viewport.
    QVERIFY(all([&](QMdiSubWindow* w) { return area->viewport()->rect().contains(w->geometry()); }));

    // The focus is cleared first, so the final check shows that closing all windows restores it.
    frm->edtCardFind->clearFocus();
    frm->menuItem("MeuAllClose")->trigger();
    // Closing can finish through the event loop, hence the retry.
    QTRY_VERIFY(area->subWindowList().isEmpty());
    QCOMPARE(frm->focusWidget(), frm->edtCardFind);
}

void TstFrmMain::logViewDoubleClickTogglesTheLog()
{
    auto frm = makeMain();
    frm->FormCreate();
    QVERIFY(!frm->pnLog->isVisible());
    QTest::mouseDClick(frm->logView, Qt::LeftButton);
    QVERIFY(frm->pnLog->isVisible());
    QVERIFY(frm->Log->isVisible());
    QTest::mouseDClick(frm->logView, Qt::LeftButton);
    QVERIFY(!frm->pnLog->isVisible());
    // isVisibleTo the window is false while the panel that holds the log is hidden.
    QVERIFY(!frm->Log->isVisibleTo(frm.get()));
}

void TstFrmMain::wallpaperFromJpeg()
{
    QTemporaryDir pictures;
    const QString jpeg = pictures.filePath("garden.jpg");
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    // A 40 by 30 single-colour JPEG is saved in a temporary folder. The image folder must not
    // exist yet, so the command has to create it.
    QVERIFY(picture.save(jpeg, "JPEG"));
    QVERIFY(!QFile::exists(env_->file("image")));

    auto frm = makeMain();
    frm->FormCreate();
    // The scripted dialogs answer the next file dialog with the JPEG path.
    env_->dialogs().answerText(jpeg);
    frm->menuItem("MenuBgImage")->trigger();
    const ScriptedDialogs::Shown* shown = env_->dialogs().last();
    QVERIFY(shown);
    QCOMPARE(shown->kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(shown->title, QStringLiteral("이미지 지정"));

    const QByteArray bmp = env_->readFile("image/mainbg.bmp");
    QVERIFY(bmp.startsWith("BM"));
    // The low byte plus the high byte shifted left by 8 must give 24, so byte 28 holding 24 and
    // byte 29 holding 0 pass.
    QCOMPARE(int(quint8(bmp[28])) | int(quint8(bmp[29])) << 8, 24);  // bits per pixel
    const QImage saved(env_->file("image/mainbg.bmp"));
    QCOMPARE(saved.size(), QSize(40, 30));
    const QColor centre = saved.pixelColor(20, 15);
    // JPEG is lossy, so the centre pixel only has to come within 10 of the fill colour's red and
    // green.
    QVERIFY(qAbs(centre.red() - 200) < 10 && qAbs(centre.green() - 40) < 10);

    QCOMPARE(frm->mdiArea()->background().style(), Qt::TexturePattern);

    // Cancelling the choice changes nothing.
    env_->dialogs().answerCancel();
    frm->menuItem("MenuBgImage")->trigger();
    // Cancelling leaves the saved file unchanged byte for byte.
    QCOMPARE(env_->readFile("image/mainbg.bmp"), bmp);

    // The next start shows the picture, stretched over the whole background rather than tiled from
    // the size the area had before it was laid out; without the file the background is plain.
    frm.reset();
    auto next = makeMain();
    next->FormCreate();
    QWidget* viewport = next->mdiArea()->viewport();
    QTRY_VERIFY(viewport->width() > 200);
    QCOMPARE(next->mdiArea()->background().style(), Qt::TexturePattern);
    QTRY_COMPARE(next->mdiArea()->background().texture().size(), viewport->size());
    // After a resize, the texture is rebuilt to the new viewport size.
    next->resize(next->width() - 100, next->height() - 50);
    QTRY_COMPARE(next->mdiArea()->background().texture().size(), viewport->size());
    next.reset();
    QVERIFY(QFile::remove(env_->file("image/mainbg.bmp")));
    // A window built without FormCreate and without the file gets a solid background.
    TFrmMain plain;
    QCOMPARE(plain.mdiArea()->background().style(), Qt::SolidPattern);
}

void TstFrmMain::closingClosesChildrenAndRunsLocalBackup()
{
    auto frm = makeMain();
    frm->FormCreate();
    frm->hub().ViewCustomer(5);
    frm->mdiArea()->addSubWindow(testChild("plain"))->show();
    // Closing a single-PC window closes both children, the customer window and the plain one, and
    // runs the backup handler once.
    QVERIFY(frm->close());
    QTRY_VERIFY(frm->mdiArea()->subWindowList().isEmpty());
    QCOMPARE(localBackups_, 1);

    // Without a backup window quitting says nothing about it. A window whose geometry cannot be kept
    // tells so before the program ends, with no event loop left to show it later.
    frm.reset();
    // A directory named varenstd.ini makes the geometry file impossible to write, so the kept
    // window's TFormSize fails to save.
    QVERIFY(QDir().mkpath(env_->file("varenstd.ini")));
    auto early = makeMain(false);
    early->FormCreate();
    auto* kept = new QWidget;
    kept->setObjectName(QStringLiteral("FrmKept"));
    auto* formSize = new TFormSize(kept);
    formSize->setSaveName(env_->file("varenstd.ini"));
    early->mdiArea()->addSubWindow(kept)->show();
    env_->dialogs().clear();
    QVERIFY(early->close());
    // Exactly one dialog, the settings-file error, is shown while closing. Processing events after
    // the window is gone must add none.
    QCOMPARE(env_->dialogs().texts().size(), 1);
    QCOMPARE(env_->dialogs().last()->title, QStringLiteral("설정 파일 오류"));
    early.reset();
    QCoreApplication::processEvents();
    QCOMPARE(env_->dialogs().texts().size(), 1);
    // makeMain(false) registered no backup handler, so the count stays at 1.
    QCOMPARE(localBackups_, 1);
    QVERIFY(QDir(env_->file("varenstd.ini")).removeRecursively());

    // Shared mode: no local backup.
    SetSinglePcMode(false);
    auto shared = makeMain();
    shared->FormCreate();
    QVERIFY(shared->close());
    // Closing in shared mode leaves the backup count unchanged.
    QCOMPARE(localBackups_, 1);
}

void TstFrmMain::secondCopyIsRefused()
{
    // This test's SingleInstance takes the name first, so the main window finds it already held.
    SingleInstance first(TFrmMain::InstanceName());
    QVERIFY(first.tryRun());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    auto frm = makeMain();
    frm->FormCreate();
    // The second copy terminates without a login, shows one warning, and asks the first instance
    // to raise itself.
    QVERIFY(Application::Terminated());
    QVERIFY(!frm->isVisible());
    QCOMPARE(logins_, 0);
    QCOMPARE(env_->dialogs().texts(), QStringList{QStringLiteral("이미 실행중입니다.\r\n프로그램을 종료합니다.")});
    QCOMPARE(env_->dialogs().last()->icon, MsgIcon::Warning);
    QTRY_COMPARE(raised.count(), 1);
}

void TstFrmMain::withoutConnectionMenusAreDisabled()
{
    // Last: the data module goes, a new one that never connected takes its place.
    dm_.reset();
    // This TDm never ran DataModuleCreate, so no connection is made.
    TDm unconnected;
    auto frm = makeMain();
    frm->FormCreate();
    QCOMPARE(frm->StatusDbConected->text(), QStringLiteral("연결 실패"));
    QCOMPARE(logins_, 0);
    // Every tagged item is disabled, MenuQuit stays enabled, the grid is disabled, and only side
    // item 1 remains visible.
    for (const QStringList& names : {kMenuTag1, kMenuTag2})
        for (const QString& name : names)
            QVERIFY2(!frm->menuItem(name)->isEnabled(), qPrintable(name));
    QVERIFY(frm->menuItem("MenuQuit")->isEnabled());
    QVERIFY(!frm->DBGrid->isEnabled());
    for (int n = 0; n < 13; ++n)
        QCOMPARE(frm->pnMenu->isItemVisible(n), n == 1);
    // Logging off needs the connection.
    frm->LogOff();
    // The login handler did not run.
    QCOMPARE(logins_, 0);
}

QTEST_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
