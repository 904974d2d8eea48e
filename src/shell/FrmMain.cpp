/*
 * Builds and runs the program's main frame. buildLayout creates the search box, the MDI area with
 * its tab bar, the side panel holding the menu and the call list, the hidden device log and the
 * status-bar panes. buildMenus then fills the menu bar and the side menu from MainMenuTable,
 * recording each entry's right and command. Menu triggers, side-menu clicks, key presses and
 * double-clicks all pass through guarded into Run or into the hub (TMyMenu), which opens the work
 * windows. FormCreate must run after construction: it claims the single-copy guard unless
 * AdoptInstance already has, then fills the status texts, logs in, enables the menus by grade and
 * shows the window maximized.
 */
#include "shell/FrmMain.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/Changes.h"
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/FormSize.h"
#include "app/Helpers.h"
#include "app/Session.h"
#include "app/SharedRecords.h"
#include "app/VersionInfo.h"
#include "controls/ExBar.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/NotifyPopup.h"
#include "controls/SidePanel.h"
#include "db/Dm.h"
#include "devices/CallLogStore.h"
#include "platform/NetworkState.h"
#include "platform/ProcessList.h"
#include "platform/SingleInstance.h"
#include "shell/MainMenuTable.h"
#include "shell/MdiTabBar.h"
#include "shell/MyMenu.h"
#include "shell/Rights.h"
#include "shell/UserInfoStore.h"
#include "shell/WorkWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// Fixed pixel sizes: the search-box column, the expanded side panel, the device log panel, and the
// call list's height once a caller-ID device is configured.
constexpr int kLeftTopMenuWidth = 220;
constexpr int kSideMenuWidth = 252;
constexpr int kLogWidth = 205;
constexpr int kCidListHeight = 230;
// Property set on every menu-bar action built from the table, holding its right's tag; menuItem
// relies on its presence to tell those actions apart from other objects with the same name.
const char kTag[] = "Tag";

// The same path is read at start-up and written by ChooseWallpaper, so a chosen picture is shown
// again on the next run.
QString wallpaperFile() { return AppPaths::programFile(QStringLiteral("image/mainbg.bmp")); }

// False both when no data module exists yet and when it exists but is disconnected.
bool connected()
{
    TDm* dm = TDm::instance();
    return dm && dm->Connected();
}

// The label is owned by the bar from the start, but the caller still has to add it to the bar; the
// object name lets it be found by name.
QLabel* pane(QStatusBar* bar, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// The static is built once, on first use; because it is returned by reference it can be replaced
// before the first ClaimFirstCopy reads it.
QString& TFrmMain::InstanceName()
{
    static QString name = SingleInstance::nameFor(QString::fromUtf16(kAppTitle));
    return name;
}

// The order matters: buildMenus fills pnMenu, which buildLayout creates, and the hub is given
// MDIWallpaper and MDITab, so it is made after both. Menu actions reach hub_ only when triggered,
// so creating it after the menus is fine.
TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Varen 고객관리(Varen CRM)  일반형 버전"));
    buildLayout();
    buildMenus();
    loadWallpaper();
    pnLeftTopMenu->setFixedWidth(kLeftTopMenuWidth);
    hub_ = new TMyMenu(this, MDIWallpaper, MDITab, this);
    // Registers the work windows the hub can open; Run's hub calls depend on this registration.
    RegisterWorkWindows(*hub_);
    connect(hub_, &TMyMenu::notify, this, &TFrmMain::Notify);
    // Only call-log changes matter, and only while the list is visible; the record id is ignored
    // and the whole list is reloaded.
    connect(&TChanges::instance(), &TChanges::changed, this, [this](TChanges::Kind kind, qint64) {
        if (kind == TChanges::Kind::CallLog && !pnCidList->isHidden())
            guarded([this] { RefreshCidList(); });
    });
}

// The hub is deleted here, before Qt destroys the child widgets after this body, and the pointer
// is cleared.
TFrmMain::~TFrmMain()
{
    delete hub_;
    hub_ = nullptr;
    // The message sender must not outlive the program; only this user's copies are ended, and only
    // by the copy that ran (a refused second copy leaves the first one's sender alone).
    if (instance_ && instance_->isRunning())
        ProcessList::terminateOwn(QStringLiteral("VarenSend.exe"));
}

// Three areas: a top row (search box, then the tab bar with the stretch), a body row (side panel,
// then the MDI area with the stretch, then the device log), and the status bar. Every widget gets
// an object name so it can be looked up by name.
void TFrmMain::buildLayout()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(0, 0, 0, 0);
    pnLeftTopMenu = new QWidget(Panel2);
    pnLeftTopMenu->setObjectName(QStringLiteral("pnLeftTopMenu"));
    auto* searchBox = new QHBoxLayout(pnLeftTopMenu);
    searchBox->setContentsMargins(2, 2, 2, 2);
    edtCardFind = new QLineEdit(pnLeftTopMenu);
    edtCardFind->setObjectName(QStringLiteral("edtCardFind"));
    QFont bold = edtCardFind->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    edtCardFind->setFont(bold);
    edtCardFind->setPlaceholderText(QStringLiteral("카드/전화번호 검색"));
    edtCardFind->setToolTip(QStringLiteral("카드번호 / 전화번호 검색"));
    // The filter catches F2 and Enter before the line edit handles them itself.
    edtCardFind->installEventFilter(this);
    searchBox->addWidget(edtCardFind);
    top->addWidget(pnLeftTopMenu);

    MDIWallpaper = new QMdiArea(central);
    MDIWallpaper->setObjectName(QStringLiteral("MDIWallpaper"));
    MDIWallpaper->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIWallpaper->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIWallpaper->installEventFilter(this);
    // The picture is stretched to the viewport, whose size is known only when it is resized.
    MDIWallpaper->viewport()->installEventFilter(this);

    // The tab bar follows the MDI area's windows but sits in the top row beside the search box.
    MDITab = new TMdiTabBar(MDIWallpaper, Panel2);
    MDITab->setObjectName(QStringLiteral("MDITab"));
    MDITab->setDocumentMode(true);
    top->addWidget(MDITab, 1);
    outer->addWidget(Panel2);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    DynLeftMenu = new TSidePanel(central);
    DynLeftMenu->setObjectName(QStringLiteral("DynLeftMenu"));
    DynLeftMenu->setExpandedWidth(kSideMenuWidth);
    // The call list takes the bottom of the panel; the menu scrolls above it rather than being cut.
    auto* menuScroll = new QScrollArea(DynLeftMenu->content());
    menuScroll->setObjectName(QStringLiteral("pnMenuScroll"));
    menuScroll->setFrameShape(QFrame::NoFrame);
    menuScroll->setWidgetResizable(true);
    menuScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnMenu = new TExBar(menuScroll);
    pnMenu->setObjectName(QStringLiteral("pnMenu"));
    menuScroll->setWidget(pnMenu);
    DynLeftMenu->contentLayout()->addWidget(menuScroll, 1);
    pnCidList = new QWidget(DynLeftMenu->content());
    pnCidList->setObjectName(QStringLiteral("pnCidList"));
    auto* cidLayout = new QVBoxLayout(pnCidList);
    cidLayout->setContentsMargins(0, 0, 0, 0);
    // Three columns: an integer id that is hidden and never offered to the user, the call time
    // with its own display format, and the number.
    dtCidList = new GridModel(this);
    dtCidList->setObjectName(QStringLiteral("dtCidList"));
    GridColumn id(QStringLiteral("CALLIDNO"), QStringLiteral("CALLIDNO"), GridType::Integer);
    id.neverShown = true;
    id.visible = false;
    dtCidList->setColumns({id,
                           GridColumn(QStringLiteral("CALLTIME"), QStringLiteral("수신날짜시간"), GridType::DateTime,
                                      QStringLiteral("mm.dd hh:mm:ss")),
                           GridColumn(QStringLiteral("TEL"), QStringLiteral("번호(최근100건)"), GridType::Text)});
    DBGrid = new GridView(pnCidList);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGridModel(dtCidList);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->verticalHeader()->hide();
    // A double-click on a row looks up the caller's customer; an exception there ends in the error
    // dialog rather than leaving the slot.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { CidListDoubleClick(); }); });
    cidLayout->addWidget(DBGrid);
    // Hidden until FormCreate finds a caller-ID device configured.
    pnCidList->hide();
    DynLeftMenu->contentLayout()->addWidget(pnCidList);
    body->addWidget(DynLeftMenu);
    body->addWidget(MDIWallpaper, 1);

    pnLog = new QWidget(central);
    pnLog->setObjectName(QStringLiteral("pnLog"));
    pnLog->setFixedWidth(kLogWidth);
    auto* logLayout = new QVBoxLayout(pnLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    Log = new QPlainTextEdit(pnLog);
    Log->setObjectName(QStringLiteral("Log"));
    Log->setReadOnly(true);
    logLayout->addWidget(Log, 1);
    auto* logButtons = new QHBoxLayout;
    btnPetRead = new QPushButton(QStringLiteral("초기화"), pnLog);
    btnPetRead->setObjectName(QStringLiteral("btnPetRead"));
    btnPetExit = new QPushButton(QStringLiteral("카드 배출"), pnLog);
    btnPetExit->setObjectName(QStringLiteral("btnPetExit"));
    logButtons->addWidget(btnPetRead);
    logButtons->addWidget(btnPetExit);
    logLayout->addLayout(logButtons);
    // The panel and its text both start hidden; ToggleLog always sets the two together.
    pnLog->hide();
    Log->hide();
    body->addWidget(pnLog);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusIP = pane(StatusBar, "StatusIP");
    StatusDbConected = pane(StatusBar, "StatusDbConected");
    dspLogin = pane(StatusBar, "dspLogin");
    dspReadnCid = pane(StatusBar, "dspReadnCid");
    dspSaler = pane(StatusBar, "dspSaler");
    logView = pane(StatusBar, "logView", QStringLiteral("?"));
    Verinfo = pane(StatusBar, "Verinfo");
    StatusBar->addWidget(StatusIP);
    StatusBar->addWidget(StatusDbConected);
    StatusBar->addWidget(dspLogin);
    StatusBar->addWidget(dspReadnCid);
    // The supplier text takes the spare width, while the "?" pane and the version stay at the
    // right as permanent widgets.
    StatusBar->addWidget(dspSaler, 1);
    StatusBar->addPermanentWidget(logView);
    StatusBar->addPermanentWidget(Verinfo);
    // A double-click on the "?" pane toggles the device log.
    logView->installEventFilter(this);
}

// Walks the table once, in order. A Menu entry opens a submenu that later MenuItem entries join,
// and a SideGroup starts a group that later SideItems join. BarItems go straight onto the menu
// bar, as do MenuItems that come before any Menu.
void TFrmMain::buildMenus()
{
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* menu = nullptr;
    // Stays -1 until the first SideGroup, so side items listed before any group are added with
    // group -1.
    int group = -1;
    for (const TMenuEntry& e : MainMenuTable()) {
        switch (e.place) {
        case TMenuPlace::Menu:
            menu = MainMenu->addMenu(e.caption);
            menu->setObjectName(e.name);
            menu->menuAction()->setObjectName(e.name);
            break;
        case TMenuPlace::MenuItem:
        case TMenuPlace::BarItem: {
            QAction* a = e.place == TMenuPlace::MenuItem && menu ? menu->addAction(e.caption) : MainMenu->addAction(e.caption);
            a->setObjectName(e.name);
            a->setProperty(kTag, Rights::Tag(e.right));
            // The command is copied into the lambda, so the table entry need not outlive the
            // connection.
            const TMenuCommand command = e.command;
            connect(a, &QAction::triggered, this, [this, command] { guarded([this, command] { Run(command); }); });
            // Kept with its right so that MenusEnable can enable the action by grade.
            barRights_.emplace_back(a, e.right);
            break;
        }
        case TMenuPlace::SideGroup:
            group = pnMenu->AddGroup(e.caption);
            break;
        case TMenuPlace::SideItem:
            pnMenu->AddItem(group, e.caption, e.hint);
            // sideRights_ and sideCommands_ grow together, one slot per side item in table order;
            // both MenusEnable and the itemClicked handler index them by that position.
            sideRights_ << e.right;
            sideCommands_ << e.command;
            break;
        }
    }
    connect(pnMenu, &TExBar::itemClicked, this, [this](int n) {
        // Indexes outside the command list are ignored; the command is copied out before it runs.
        if (n >= 0 && n < sideCommands_.size())
            guarded([this, command = sideCommands_.at(n)] { Run(command); });
    });
}

// Maps each command to a hub call or a window action; NewCustomer and NewCompany pass -1 as the
// record number, and None does nothing.
void TFrmMain::Run(TMenuCommand command)
{
    switch (command) {
    case TMenuCommand::None: break;
    case TMenuCommand::LogOff: LogOff(); break;
    case TMenuCommand::Quit: close(); break;
    case TMenuCommand::Backup: hub_->Backup(); break;
    case TMenuCommand::Account: hub_->Account(); break;
    case TMenuCommand::Schedule: hub_->Schedule(); break;
    case TMenuCommand::CustGroupCode: hub_->CustGroupCode(); break;
    case TMenuCommand::NewCustomer: hub_->ViewCustomer(-1); break;
    case TMenuCommand::FindCustomer: hub_->FindCustomer(); break;
    case TMenuCommand::CustomerReport: hub_->Report(); break;
    case TMenuCommand::DormancyReport: hub_->DormancyReport(); break;
    case TMenuCommand::GoodsCode: hub_->GoodsCode(); break;
    case TMenuCommand::NewCompany: hub_->ViewCompany(-1); break;
    case TMenuCommand::FindCompany: hub_->FindCompany(); break;
    case TMenuCommand::RepotJaego: hub_->RepotJaego(); break;
    case TMenuCommand::NoneCustSales: hub_->NoneCustSales(); break;
    case TMenuCommand::GoodsReport: hub_->GoodsReport(); break;
    case TMenuCommand::Employee: hub_->Employee(); break;
    case TMenuCommand::TimeSheet: hub_->TimeSheet(); break;
    case TMenuCommand::Reader: hub_->Reader(); break;
    case TMenuCommand::ZipcodeFJuso: hub_->ZipcodeFJuso(); break;
    case TMenuCommand::UserList: hub_->UserList(); break;
    case TMenuCommand::UserInfo: hub_->UserInfo(); break;
    case TMenuCommand::ReCalculateDays: hub_->ReCalculateDays(); break;
    case TMenuCommand::TileWindows: TileWindows(); break;
    case TMenuCommand::CascadeWindows: CascadeWindows(); break;
    case TMenuCommand::MaximizeAll: MaximizeAll(); break;
    case TMenuCommand::MinimizeAll: MinimizeAll(); break;
    case TMenuCommand::RestoreAll: RestoreAll(); break;
    case TMenuCommand::CloseAll: CloseAll(); break;
    case TMenuCommand::ChooseWallpaper: ChooseWallpaper(); break;
    case TMenuCommand::About: hub_->About(); break;
    case TMenuCommand::Help: hub_->Help(); break;
    case TMenuCommand::DownloadUtil: hub_->DownloadUtil(); break;
    case TMenuCommand::ProgUpdate: hub_->ProgUpdate(); break;
    case TMenuCommand::GotoBlog: hub_->gotoBlog(); break;
    case TMenuCommand::GotoDealerHome: hub_->gotoDalmoHome(); break;
    }
}

// Several objects can share a name, since a submenu and its menuAction both get the entry's name,
// so only an action carrying the Tag property is returned; the first such match wins.
QAction* TFrmMain::menuItem(const QString& name) const
{
    const QList<QAction*> actions = MainMenu->findChildren<QAction*>(name);
    for (QAction* a : actions)
        if (a->property(kTag).isValid())
            return a;
    return nullptr;
}

// Every handler's failure shows up under the same error-dialog title.
void TFrmMain::guarded(const std::function<void()>& command)
{
    Guarded(QStringLiteral("오류"), command);
}

// Returns the guard when tryRun succeeds. Otherwise it warns, asks the application to end and
// returns null, so the caller must check the result.
std::unique_ptr<SingleInstance> TFrmMain::ClaimFirstCopy()
{
    auto guard = std::make_unique<SingleInstance>(InstanceName());
    if (guard->tryRun())
        return guard;
    dialogs().warning(QString::fromUtf16(kAppTitle), QStringLiteral("이미 실행중입니다.\r\n프로그램을 종료합니다."));
    Application::Terminate();
    return nullptr;
}

void TFrmMain::AdoptInstance(std::unique_ptr<SingleInstance> guard)
{
    // Ownership moves from the unique_ptr to Qt's parent tree, so the window deletes the guard. A
    // non-null instance_ then tells FormCreate and the destructor that this copy really ran.
    instance_ = guard.release();
    instance_->setParent(this);
    // A raise request from another copy brings this window to the front.
    connect(instance_, &SingleInstance::raiseRequested, this, &TFrmMain::BringToFront);
}

void TFrmMain::FormCreate()
{
    // A second copy of the program only hands over to the first one.
    if (!instance_) {
        // A refused copy returns before any status text, login or show; Application::Terminate has
        // already been asked.
        std::unique_ptr<SingleInstance> guard = ClaimFirstCopy();
        if (!guard)
            return;
        AdoptInstance(std::move(guard));
    }

    TDm* dm = TDm::instance();
    // In single-PC mode the loopback address is always shown; otherwise the data module's IP, or
    // nothing when there is no module.
    StatusIP->setText(SinglePcMode() ? QStringLiteral("접속IP:127.0.0.1")
                                     : QStringLiteral("접속IP:") + (dm ? dm->DbInfo().Ip : QString()));
    // The supplier info is stored in shared state first, then read back for the status bar.
    SalerInfo() = LoadSalerInfo();
    const TSalerInfo& saler = SalerInfo();
    dspSaler->setText(QStringLiteral("고객지원(유료) : ") + saler.FSangho + QStringLiteral(" ☎ ") + saler.FTel + QLatin1Char(' ')
                      + saler.FNotice);
    Verinfo->setText(GetVersionText());

    if (connected()) {
        StatusDbConected->setText(SinglePcMode() ? QStringLiteral("연결성공(단독)") : QStringLiteral("연결성공(공유)"));
        // A failure on the way still leaves the menus usable for the operator's grade.
        guarded([&] {
            showLogin();
            GetUserInfo(dm->Database);
            // Both device settings are read fresh here rather than kept; CardFindEnter reads the
            // reader settings again on each search.
            const VarenConf::ReaderSettings reader = VarenConf::readReader();
            const VarenConf::CidSettings cid = VarenConf::readCid();
            dspReadnCid->setText(QStringLiteral("장비:") + reader.model + QLatin1Char(':') + reader.comPort + QLatin1Char(' ')
                                 + QStringLiteral("CID:") + cid.model + QLatin1Char(':') + cid.comPort);
            // The caller-ID device counts only when its model is non-empty and differs from kNone,
            // ignoring case.
            const bool cidActive = cid.model.compare(QLatin1String(VarenConf::kNone), Qt::CaseInsensitive) != 0
                                   && !cid.model.isEmpty();
            if (cidActive) {
                pnCidList->setFixedHeight(kCidListHeight);
                RefreshCidList();
            }
            // Set only at the end of the guarded block, so an exception before it leaves the list
            // hidden, as buildLayout made it.
            pnCidList->setVisible(cidActive);
        });
        // With a connection, the menus are enabled by the session's level whatever the guarded
        // block did.
        MenusEnable(true);
    } else {
        StatusDbConected->setText(QStringLiteral("연결 실패"));
        // With enabled false, Rights::Allowed decides each entry, and the call grid is disabled.
        MenusEnable(false);
    }

    // When start-up has been asked to end, for example by a refused second copy, the window is
    // never shown.
    if (Application::Terminated())
        return;
    // Without a window manager "maximized" is only a wish; the screen's size makes it so anyway.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
}

// Runs the hub's login, then shows the user name that the session now holds.
void TFrmMain::showLogin()
{
    hub_->Login();
    dspLogin->setText(QStringLiteral("로그인:") + TSession::instance().info().FUserName);
}

void TFrmMain::MenusEnable(bool enabled)
{
    // A single session level is read and used for both the bar actions and the side items; the
    // call grid follows only the enabled flag.
    const qint32 level = TSession::instance().level();
    for (const auto& [action, right] : barRights_)
        action->setEnabled(Rights::Allowed(right, enabled, level));
    DBGrid->setEnabled(enabled);
    for (int n = 0; n < sideRights_.size(); ++n)
        pnMenu->setItemVisible(n, Rights::Allowed(sideRights_.at(n), enabled, level));
    pnMenu->Repaint();
}

// w selects the action and l is used only by 3, as the customer number; any other w does nothing.
void TFrmMain::Notify(int w, qint64 l)
{
    guarded([&] {
        switch (w) {
        case 1:
            if (edtCardFind->isEnabled()) {
                // Focus first, then clear, so the box is empty and ready for the next search.
                focusCardFind();
                edtCardFind->clear();
            }
            break;
        case 2:
            // Without a maker address the page could only be an error.
            if (NetworkState::online() && IsWebAddress(TMyMenu::blogUrl()))
                hub_->Blog();
            focusCardFind();
            break;
        case 3:
            // The customer number arrives through l, for example from a notification posted by the
            // hub.
            hub_->ViewCustomer(l);
            break;
        default:
            break;
        }
    });
}

void TFrmMain::focusCardFind()
{
    if (edtCardFind->isEnabled())
        edtCardFind->setFocus(Qt::OtherFocusReason);
}

// Without a connection nothing happens: the current login and menu state stay as they were.
void TFrmMain::LogOff()
{
    if (!connected())
        return;
    // The new login reaches the windows left open through the session (TMyMenu::ApplyGrade), so a
    // staff operator does not keep the master's delete buttons.
    showLogin();
    MenusEnable(true);
}

void TFrmMain::TileWindows() { MDIWallpaper->tileSubWindows(); }

void TFrmMain::CascadeWindows() { MDIWallpaper->cascadeSubWindows(); }

void TFrmMain::MaximizeAll()
{
    // The MDI area keeps one child maximized at a time and maximizes each one it activates; the
    // active child is done last so that it stays in front.
    QMdiSubWindow* active = MDIWallpaper->activeSubWindow();
    for (QMdiSubWindow* w : MDIWallpaper->subWindowList())
        if (w != active)
            w->showMaximized();
    if (active)
        active->showMaximized();
}

// With every work window minimized, the search box takes the focus.
void TFrmMain::MinimizeAll()
{
    for (QMdiSubWindow* w : MDIWallpaper->subWindowList())
        w->showMinimized();
    focusCardFind();
}

void TFrmMain::RestoreAll()
{
    for (QMdiSubWindow* w : MDIWallpaper->subWindowList())
        w->showNormal();
}

void TFrmMain::CloseAll()
{
    MDIWallpaper->closeAllSubWindows();
    focusCardFind();
}

void TFrmMain::ToggleLog()
{
    // The new state comes from the panel's visibility, and both widgets are set to it, so they
    // never differ after a toggle.
    const bool show = !pnLog->isVisible();
    Log->setVisible(show);
    pnLog->setVisible(show);
}

// Does nothing without a connected data module; otherwise the store loads the recent calls into
// the grid's model.
void TFrmMain::RefreshCidList()
{
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        return;
    TCallLogStore(dm->Database).LoadRecent(*dtCidList);
}

// False when there is no connected module, or when Guarded reports that the insert threw.
bool TFrmMain::InsertCall(const QDateTime& when, const QString& tel)
{
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        return false;
    // The list follows through the store's announcement.
    return Guarded(QStringLiteral("오류"), [&] { TCallLogStore(dm->Database).Insert(when, tel); });
}

void TFrmMain::CidListDoubleClick()
{
    // A negative row means there is no current row; with no lookup set, a double-click does
    // nothing.
    const int row = DBGrid->currentSourceRow();
    if (row < 0 || !FindCustomerByTel)
        return;
    const QString tel = dtCidList->value(row, QStringLiteral("TEL")).toString();
    const qint64 customer = FindCustomerByTel(tel);
    // Numbers below 1 mean not found; an unknown number gets a call notice instead of a customer
    // window.
    if (customer < 1) {
        ShowCallPopUp(QStringLiteral("미등록 전화번호 입니다.\r\rTEL : ") + tel);
        return;
    }
    hub_->ViewCustomer(customer);
}

TNotifyPopup* TFrmMain::ShowCallPopUp(const QString& text)
{
    // One notice per call; notices that are still up make room, so several cascade.
    auto* popup = new TNotifyPopup(this);
    popup->setObjectName(QStringLiteral("MSNPopUp"));
    popup->setTitle(QStringLiteral("      전화왔습니다."));
    popup->setText(text);
    // Each popup is deleted after it closes, so the returned pointer is valid only until then.
    connect(popup, &TNotifyPopup::closed, popup, &QObject::deleteLater);
    popup->ShowPopUp();
    return popup;
}

void TFrmMain::BringToFront()
{
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

// A missing file leaves a null image, which showWallpaper turns into the palette's dark
// background.
void TFrmMain::loadWallpaper()
{
    const QString file = wallpaperFile();
    wallpaper_ = QFileInfo::exists(file) ? QImage(file) : QImage();
    showWallpaper();
}

void TFrmMain::showWallpaper()
{
    if (wallpaper_.isNull()) {
        // No picture: the plain background, tiled.
        MDIWallpaper->setBackground(QBrush(palette().color(QPalette::Dark)));
        return;
    }
    // Before the first layout the viewport is empty and the old background stays; the resize
    // filter calls this again once it has a size.
    const QSize size = MDIWallpaper->viewport()->size();
    if (size.isEmpty())
        return;
    // Stretched to exactly the viewport, ignoring the aspect ratio: a 1024x768 picture on a
    // 1600x900 viewport is drawn at 1600x900.
    MDIWallpaper->setBackground(QBrush(QPixmap::fromImage(
        wallpaper_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
}

// The picture is swapped in only after the BMP has been saved, so the shown background always
// matches the file loaded on the next run.
void TFrmMain::ChooseWallpaper()
{
    const QString source = dialogs().openFileName(QStringLiteral("이미지 지정"), QString(),
                                                  QStringLiteral("JPEG Image File (*.jpg)|*.jpg;*.jpeg"));
    if (source.isEmpty())
        return;
    // The JPEG format is forced, so a file that is not JPEG fails to read and the reader's error
    // is shown.
    QImageReader reader(source, "jpeg");
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("이미지를 읽을 수 없습니다.") + QLatin1Char('\n') + reader.errorString());
        return;
    }
    // Creates the image folder when it is missing, since saving the BMP does not create folders.
    QDir(AppPaths::programFolder()).mkpath(QStringLiteral("image"));
    // 24 bits per pixel, whatever the picture had.
    const QImage bitmap = picture.convertToFormat(QImage::Format_RGB888);
    if (!bitmap.save(wallpaperFile(), "BMP")) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("배경 그림을 저장할 수 없습니다.") + QLatin1Char('\n')
                                                   + QDir::toNativeSeparators(wallpaperFile()));
        return;
    }
    wallpaper_ = bitmap;
    showWallpaper();
}

void TFrmMain::CardFindEnter()
{
    const QString text = edtCardFind->text();
    if (text.isEmpty())
        return;
    // Exactly four characters is always a search on the last four digits of a telephone number,
    // whatever the reader type.
    if (text.size() == 4) {
        // The last four digits of a telephone number.
        edtCardFind->clear();
        hub_->FindCustomer(text);
        return;
    }
    const VarenConf::ReaderSettings reader = VarenConf::readReader();
    // Any other length is a card number only for a reader whose model is KBTYPE and only when a
    // card lookup is set; otherwise the text stays in the box.
    if (reader.model.compare(QLatin1String("KBTYPE"), Qt::CaseInsensitive) != 0 || !FindCustomerByCard)
        return;
    // left is 1-based and length is a count, both clamped. Example: left 3, length 8 on
    // "AB12345678CD" takes mid(2, 8), which is "12345678"; a length of 0 gives an empty string,
    // which the check below rejects.
    const QString cardNo = text.mid(std::max(reader.left, 1) - 1, std::max(reader.length, 0));
    // A text too short to reach the card number holds none: nothing to look up or register.
    if (cardNo.trimmed().isEmpty())
        return;
    const qint64 customer = FindCustomerByCard(cardNo);
    edtCardFind->clear();
    // A found customer opens with the card number; customer number 0 below opens a new customer
    // record carrying that card.
    if (customer >= 1) {
        hub_->ViewCustomer(customer, cardNo, false);
        return;
    }
    if (dialogs().question(QStringLiteral("신규 고객 등록"), QStringLiteral("미등록 카드 입니다.\r\n신규 고객으로 등록할까요?")))
        hub_->ViewCustomer(0, cardNo, false);
}

// Returning true keeps the key or double-click from reaching the watched widget; the viewport
// resize is passed on after the picture is rescaled.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtCardFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2) {
            guarded([this] { hub_->FindCustomer(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { CardFindEnter(); });
            return true;
        }
    }
    if (watched == logView && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] { ToggleLog(); });
        return true;
    }
    if (watched == MDIWallpaper->viewport() && event->type() == QEvent::Resize && !wallpaper_.isNull())
        showWallpaper();
    return QMainWindow::eventFilter(watched, event);
}

// Notification 2 is posted only on the first show, so the web page opens once per run, not after
// each restore.
void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        hub_->PostNotify(2);
    }
}

// Each time the window becomes active, the search box takes the focus.
void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusCardFind();
}

// Work windows close first, then pending form sizes are reported, then a local backup runs in
// single-PC mode. The close is accepted whatever happens inside, so an error cannot keep the
// program open.
void TFrmMain::closeEvent(QCloseEvent* event)
{
    guarded([this] {
        MDIWallpaper->closeAllSubWindows();
        TFormSize::ReportPending();
        // Until the backup window exists, quitting says nothing about it.
        if (SinglePcMode() && connected() && hub_->isRegistered(WindowId::LocalBackup))
            hub_->LocalBackup();
    });
    event->accept();
}
