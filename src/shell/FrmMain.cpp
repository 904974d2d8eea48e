#include "shell/FrmMain.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/Changes.h"
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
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
#include "shell/MdiTabBar.h"
#include "shell/MyMenu.h"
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
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

constexpr int kLeftTopMenuWidth = 220;
constexpr int kSideMenuWidth = 252;
constexpr int kLogWidth = 205;
constexpr int kCidListHeight = 230;
const char kTag[] = "Tag";

QString wallpaperFile() { return AppPaths::programFile(QStringLiteral("image/mainbg.bmp")); }

bool connected()
{
    TDm* dm = TDm::instance();
    return dm && dm->Connected();
}

QLabel* pane(QStatusBar* bar, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

QString& TFrmMain::InstanceName()
{
    static QString name = SingleInstance::nameFor(QString::fromUtf16(kAppTitle));
    return name;
}

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Varen 고객관리(Varen CRM)  일반형 버전"));
    buildLayout();
    buildMenus();
    buildSideMenu();
    loadWallpaper();
    pnLeftTopMenu->setFixedWidth(kLeftTopMenuWidth);
    hub_ = new TMyMenu(this, MDIWallpaper, MDITab, this);
    RegisterWorkWindows(*hub_);
    connect(hub_, &TMyMenu::notify, this, &TFrmMain::Notify);
    connect(&TChanges::instance(), &TChanges::changed, this, [this](TChanges::Kind kind, qint64) {
        if (kind == TChanges::Kind::CallLog && !pnCidList->isHidden())
            guarded([this] { RefreshCidList(); });
    });
}

TFrmMain::~TFrmMain()
{
    delete hub_;
    hub_ = nullptr;
    // The message sender must not outlive the program; only this user's copies are ended, and only
    // by the copy that ran (a refused second copy leaves the first one's sender alone).
    if (instance_ && instance_->isRunning())
        ProcessList::terminateOwn(QStringLiteral("VarenSend.exe"));
}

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
    edtCardFind->installEventFilter(this);
    searchBox->addWidget(edtCardFind);
    top->addWidget(pnLeftTopMenu);

    MDIWallpaper = new QMdiArea(central);
    MDIWallpaper->setObjectName(QStringLiteral("MDIWallpaper"));
    MDIWallpaper->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIWallpaper->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIWallpaper->installEventFilter(this);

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
    pnMenu = new TExBar(DynLeftMenu->content());
    pnMenu->setObjectName(QStringLiteral("pnMenu"));
    DynLeftMenu->contentLayout()->addWidget(pnMenu, 1);
    pnCidList = new QWidget(DynLeftMenu->content());
    pnCidList->setObjectName(QStringLiteral("pnCidList"));
    auto* cidLayout = new QVBoxLayout(pnCidList);
    cidLayout->setContentsMargins(0, 0, 0, 0);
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
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { CidListDoubleClick(); }); });
    cidLayout->addWidget(DBGrid);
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
    StatusBar->addWidget(dspSaler, 1);
    StatusBar->addPermanentWidget(logView);
    StatusBar->addPermanentWidget(Verinfo);
    logView->installEventFilter(this);
}

void TFrmMain::buildMenus()
{
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = MainMenu->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    // tag 0 = always enabled; otherwise the highest grade allowed.
    auto item = [this](QMenu* m, const char* name, const QString& caption, int tag, std::function<void()> command) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setProperty(kTag, tag);
        connect(a, &QAction::triggered, this, [this, command = std::move(command)] { guarded(command); });
        return a;
    };
    TMyMenu* const* hub = &hub_;
    auto op = [hub](void (TMyMenu::*f)()) { return [hub, f] { ((*hub)->*f)(); }; };

    QMenu* m = menu("MenuProgram", QStringLiteral("프로그램"));
    item(m, "MenuAccount", QStringLiteral("금전출납부"), 1, op(&TMyMenu::Account));
    item(m, "MenuSchedule", QStringLiteral("일정관리"), 2, op(&TMyMenu::Schedule));
    item(m, "MenuLogOff", QStringLiteral("로그 오프"), 2, [this] { LogOff(); });
    item(m, "MenuQuit", QStringLiteral("종료"), 0, [this] { close(); });

    m = menu("MenuCust", QStringLiteral("고객관리"));
    item(m, "MenuGroupCode", QStringLiteral("그룹관리"), 1, op(&TMyMenu::CustGroupCode));
    item(m, "MenuCustAdd", QStringLiteral("신규 고객 등록"), 2, [this] { hub_->ViewCustomer(-1); });
    item(m, "MenuCustFind", QStringLiteral("고객 찾기"), 2, [this] { hub_->FindCustomer(); });
    item(m, "MenuCustReport", QStringLiteral("고객목록"), 1, op(&TMyMenu::Report));
    item(m, "MenuDormCustReport", QStringLiteral("휴면고객목록"), 1, op(&TMyMenu::DormancyReport));

    m = menu("MenuGoods", QStringLiteral("상품관리"));
    item(m, "MenuGoodsCode", QStringLiteral("상품 코드 관리"), 1, op(&TMyMenu::GoodsCode));
    item(m, "MenuCompanyAdd", QStringLiteral("매입거래처  추가"), 1, [this] { hub_->ViewCompany(-1); });
    item(m, "menuBuy", QStringLiteral("상품 매입"), 1, op(&TMyMenu::FindCompany));
    item(m, "MenuReportJaego", QStringLiteral("상품 재고 확인"), 1, op(&TMyMenu::RepotJaego));
    item(m, "MenuNoneCustSales", QStringLiteral("상품 판매(미등록고객)"), 2, op(&TMyMenu::NoneCustSales));
    item(m, "MenuGoodsReport", QStringLiteral("보고서"), 1, op(&TMyMenu::GoodsReport));

    m = menu("MenuEmplyee", QStringLiteral("근태관리"));
    item(m, "MenuEmployee", QStringLiteral("사원관리"), 1, op(&TMyMenu::Employee));
    item(m, "MenuTimeSheet", QStringLiteral("근태 기록부"), 2, op(&TMyMenu::TimeSheet));

    m = menu("menuSetup", QStringLiteral("기초항목"));
    item(m, "MenuReader", QStringLiteral("장비설정"), 1, op(&TMyMenu::Reader));
    item(m, "MenuFJuso", QStringLiteral("자주사용하는 주소"), 2, op(&TMyMenu::ZipcodeFJuso));
    item(m, "MenuUserList", QStringLiteral("관리자 "), 2, op(&TMyMenu::UserList));
    // The business record is read again by the registered window after it closes.
    item(m, "MenuUserInfo", QStringLiteral("사업자 정보"), 1, op(&TMyMenu::UserInfo));

    m = menu("MenuData", QStringLiteral("자료관리"));
    item(m, "MenuBackup", QStringLiteral("자료 백업"), 1, op(&TMyMenu::Backup));
    item(m, "MenuReCalculateofDays", QStringLiteral("생일/기념일 정리"), 1, op(&TMyMenu::ReCalculateDays));

    m = menu("MenuWindow", QStringLiteral("화면보기"));
    item(m, "menuHolizon", QStringLiteral("바둑판식 배열"), 0, [this] { TileWindows(); });
    item(m, "MenuCascade", QStringLiteral("계단식 배열"), 0, [this] { CascadeWindows(); });
    item(m, "MenuMaxSize", QStringLiteral("모두 최대화"), 0, [this] { MaximizeAll(); });
    item(m, "MenuAllMinlize", QStringLiteral("모두 최소화"), 0, [this] { MinimizeAll(); });
    item(m, "MenuNormalSize", QStringLiteral("모두 원래 크기로"), 0, [this] { RestoreAll(); });
    item(m, "MeuAllClose", QStringLiteral("모두 닫기"), 0, [this] { CloseAll(); });
    item(m, "MenuBgImage", QStringLiteral("화면 배경 그림 설정"), 0, [this] { ChooseWallpaper(); });

    m = menu("MenuHelp", QStringLiteral("도움말"));
    item(m, "MenuAbout", QStringLiteral("정보"), 0, op(&TMyMenu::About));
    item(m, "MenuHelpView", QStringLiteral("매뉴얼"), 0, op(&TMyMenu::Help));
    item(m, "MenuUtilDownload", QStringLiteral("유틸리티 다운로드"), 0, op(&TMyMenu::DownloadUtil));
    item(m, "MenuProgUpdate", QStringLiteral("프로그램 업데이트"), 0, op(&TMyMenu::ProgUpdate));
    item(m, "MenuBlog", QStringLiteral("공식 블러그 (Naver Blog)"), 0, op(&TMyMenu::gotoBlog));

    // A menu-bar entry without items: a click runs it directly.
    QAction* dalmo = MainMenu->addAction(QStringLiteral("Dalmo 홈페이지"));
    dalmo->setObjectName(QStringLiteral("MenuDalmo"));
    dalmo->setProperty(kTag, 0);
    connect(dalmo, &QAction::triggered, this, [this] { guarded([this] { hub_->gotoDalmoHome(); }); });
}

void TFrmMain::buildSideMenu()
{
    const int program = pnMenu->AddGroup(QStringLiteral("프로그램 관리"));
    pnMenu->AddItem(program, QStringLiteral("로그오프"), QStringLiteral("다시 로그인 합니다."));
    pnMenu->AddItem(program, QStringLiteral("종    료"), QStringLiteral("프로그램를 종료합니다. "));
    pnMenu->AddItem(program, QStringLiteral("자료 백업"), QStringLiteral("자료를 백업합니다."));
    const int cust = pnMenu->AddGroup(QStringLiteral("고객 관리"));
    pnMenu->AddItem(cust, QStringLiteral("고객 검색"), QStringLiteral("고객 조회"));
    pnMenu->AddItem(cust, QStringLiteral("신규 고객 등록"), QStringLiteral("신규로 고객을 등록합니다. "));
    pnMenu->AddItem(cust, QStringLiteral("고객 목록"), QStringLiteral("고객 등록 현황등 다양한 보고서를 확인합니다. "));
    pnMenu->AddItem(cust, QStringLiteral("상품 판매"), QStringLiteral("미등록 고객의 매출을 등록합니다. "));
    const int quick = pnMenu->AddGroup(QStringLiteral("주요 단축 메뉴"));
    pnMenu->AddItem(quick, QStringLiteral("근태관리"), QStringLiteral("직원의 근태를 관리합니다."));
    pnMenu->AddItem(quick, QStringLiteral("일정관리"), QStringLiteral("일정관리"));
    pnMenu->AddItem(quick, QStringLiteral("금전출납부"), QStringLiteral("금전출납부를 작성합니다."));
    pnMenu->AddItem(quick, QStringLiteral("상품 입고"), QStringLiteral("상품입고을 등록합니다."));
    pnMenu->AddItem(quick, QStringLiteral("상품 재고 확인"), QStringLiteral("상품의 현재 재고를 확인합니다."));
    pnMenu->AddItem(quick, QStringLiteral("매입/매출 보고서"), QStringLiteral("상품 입고 및 판매 결과를 확인합니다."));
    connect(pnMenu, &TExBar::itemClicked, this, [this](int n) { guarded([this, n] { sideMenuClick(n); }); });
}

void TFrmMain::sideMenuClick(int item)
{
    switch (item) {
    case 0: LogOff(); break;
    case 1: close(); break;
    case 2: hub_->Backup(); break;
    case 3: hub_->FindCustomer(); break;
    case 4: hub_->ViewCustomer(-1); break;
    case 5: hub_->Report(); break;
    case 6: hub_->NoneCustSales(); break;
    case 7: hub_->TimeSheet(); break;
    case 8: hub_->Schedule(); break;
    case 9: hub_->Account(); break;
    case 10: hub_->FindCompany(); break;
    case 11: hub_->RepotJaego(); break;
    case 12: hub_->GoodsReport(); break;
    default: break;
    }
}

QAction* TFrmMain::menuItem(const QString& name) const
{
    const QList<QAction*> actions = MainMenu->findChildren<QAction*>(name);
    for (QAction* a : actions)
        if (a->property(kTag).isValid())
            return a;
    return nullptr;
}

void TFrmMain::guarded(const std::function<void()>& command)
{
    Guarded(QStringLiteral("오류"), command);
}

void TFrmMain::FormCreate()
{
    // A second copy of the program only hands over to the first one.
    instance_ = new SingleInstance(InstanceName(), this);
    if (!instance_->tryRun()) {
        dialogs().warning(QString::fromUtf16(kAppTitle), QStringLiteral("이미 실행중입니다.\r\n프로그램을 종료합니다."));
        Application::Terminate();
        return;
    }
    connect(instance_, &SingleInstance::raiseRequested, this, &TFrmMain::BringToFront);

    TDm* dm = TDm::instance();
    StatusIP->setText(SinglePcMode() ? QStringLiteral("접속IP:127.0.0.1")
                                     : QStringLiteral("접속IP:") + (dm ? dm->DbInfo().Ip : QString()));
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
            const VarenConf::ReaderSettings reader = VarenConf::readReader();
            const VarenConf::CidSettings cid = VarenConf::readCid();
            dspReadnCid->setText(QStringLiteral("장비:") + reader.model + QLatin1Char(':') + reader.comPort + QLatin1Char(' ')
                                 + QStringLiteral("CID:") + cid.model + QLatin1Char(':') + cid.comPort);
            const bool cidActive = cid.model.compare(QLatin1String(VarenConf::kNone), Qt::CaseInsensitive) != 0
                                   && !cid.model.isEmpty();
            if (cidActive) {
                pnCidList->setFixedHeight(kCidListHeight);
                RefreshCidList();
            }
            pnCidList->setVisible(cidActive);
        });
        MenusEnable(true);
    } else {
        StatusDbConected->setText(QStringLiteral("연결 실패"));
        MenusEnable(false);
    }

    if (Application::Terminated())
        return;
    // Without a window manager "maximized" is only a wish; the screen's size makes it so anyway.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
}

void TFrmMain::showLogin()
{
    hub_->Login();
    dspLogin->setText(QStringLiteral("로그인:") + LogInInfo().FUserName);
}

void TFrmMain::MenusEnable(bool enabled)
{
    const int level = LogInInfo().FLevel;
    const QList<QAction*> actions = MainMenu->findChildren<QAction*>();
    for (QAction* a : actions) {
        const QVariant tag = a->property(kTag);
        if (!tag.isValid())
            continue;
        const int t = tag.toInt();
        a->setEnabled(t == 0 || (enabled && t >= level));
    }
    if (QAction* backup = menuItem(QStringLiteral("MenuBackup")))
        backup->setEnabled(enabled && level == 1);
    DBGrid->setEnabled(enabled);

    for (int n : {0, 2})
        pnMenu->setItemVisible(n, enabled);
    for (int n : {3, 4, 6, 7, 8})
        pnMenu->setItemVisible(n, enabled && level < 3);
    for (int n : {5, 9, 10, 11, 12})
        pnMenu->setItemVisible(n, enabled && level == 1);
    pnMenu->setItemVisible(1, true);
    pnMenu->Repaint();
}

void TFrmMain::Notify(int w, qint64 l)
{
    guarded([&] {
        switch (w) {
        case 1:
            if (edtCardFind->isEnabled()) {
                focusCardFind();
                edtCardFind->clear();
            }
            break;
        case 2:
            if (NetworkState::online())
                hub_->Blog();
            focusCardFind();
            break;
        case 3:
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

void TFrmMain::LogOff()
{
    if (!connected())
        return;
    showLogin();
    MenusEnable(true);
    // A staff operator must not keep the master's delete buttons in windows left open.
    hub_->ApplyGrade();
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
    const bool show = !pnLog->isVisible();
    Log->setVisible(show);
    pnLog->setVisible(show);
}

void TFrmMain::RefreshCidList()
{
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        return;
    TCallLogStore(dm->Database).LoadRecent(*dtCidList);
}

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
    const int row = DBGrid->currentSourceRow();
    if (row < 0 || !FindCustomerByTel)
        return;
    const QString tel = dtCidList->value(row, QStringLiteral("TEL")).toString();
    const qint64 customer = FindCustomerByTel(tel);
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
    const QSize size = MDIWallpaper->viewport()->size();
    if (size.isEmpty())
        return;
    MDIWallpaper->setBackground(QBrush(QPixmap::fromImage(
        wallpaper_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
}

void TFrmMain::ChooseWallpaper()
{
    const QString source = dialogs().openFileName(QStringLiteral("이미지 지정"), QString(),
                                                  QStringLiteral("JPEG Image File (*.jpg)|*.jpg;*.jpeg"));
    if (source.isEmpty())
        return;
    QImageReader reader(source, "jpeg");
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs().error(QStringLiteral("알림"), QStringLiteral("이미지를 읽을 수 없습니다.") + QLatin1Char('\n') + reader.errorString());
        return;
    }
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
    if (text.size() == 4) {
        // The last four digits of a telephone number.
        edtCardFind->clear();
        hub_->FindCustomer(text);
        return;
    }
    const VarenConf::ReaderSettings reader = VarenConf::readReader();
    if (reader.model.compare(QLatin1String("KBTYPE"), Qt::CaseInsensitive) != 0 || !FindCustomerByCard)
        return;
    const QString cardNo = text.mid(std::max(reader.left, 1) - 1, std::max(reader.length, 0));
    const qint64 customer = FindCustomerByCard(cardNo);
    edtCardFind->clear();
    if (customer >= 1) {
        hub_->ViewCustomer(customer, cardNo, false);
        return;
    }
    if (dialogs().question(QStringLiteral("신규 고객 등록"), QStringLiteral("미등록 카드 입니다.\r\n신규 고객으로 등록할까요?")))
        hub_->ViewCustomer(0, cardNo, false);
}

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
    if (watched == MDIWallpaper && event->type() == QEvent::Resize && !wallpaper_.isNull())
        showWallpaper();
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        hub_->PostNotify(2);
    }
}

void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusCardFind();
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    guarded([this] {
        MDIWallpaper->closeAllSubWindows();
        if (SinglePcMode() && connected())
            hub_->LocalBackup();
    });
    event->accept();
}
