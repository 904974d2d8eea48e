#include "shell/MyMenu.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Helpers.h"
#include "app/SharedRecords.h"
#include "customers/CustomerStore.h"
#include "db/Dm.h"
#include "goods/CompanyStore.h"
#include "office/FrmReCalculateDays.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFiles.h"
#include "shell/MdiTabBar.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <exception>
#include <stdexcept>

namespace {

TMyMenu* g_current = nullptr;

fb::Attachment& connectedDatabase()
{
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        throw std::runtime_error("no database connection");
    return dm->Database;
}

TMyMenu::UrlOpener& urlOpener()
{
    static TMyMenu::UrlOpener opener;
    return opener;
}

bool openUrl(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

const char kOpProperty[] = "varenWindow";
const char kTagProperty[] = "Tag";
const char kGradedProperty[] = "varenGraded";   // the window has grade-bound controls set
const QString kNewCustomer = QStringLiteral("NewCustomer");
const QString kNewCompany = QStringLiteral("NewCompany");
const QString kUrlDownLoad = QStringLiteral("UrlDownLoad");

// The captions of the windows, used when a window brings none of its own.
QString defaultCaption(const QString& name)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("FindCustomer"), QStringLiteral("검색")},
        {QStringLiteral("ViewCustomer"), QStringLiteral("고객정보")},
        {kNewCustomer, QStringLiteral("고객정보")},
        {QStringLiteral("FindCompany"), QStringLiteral("거래처 선택")},
        {QStringLiteral("ViewCompany"), QStringLiteral("거래처 정보")},
        {kNewCompany, QStringLiteral("거래처 정보")},
        {QStringLiteral("NoneCustSales"), QStringLiteral("미등록 고객 매출 등록")},
        {QStringLiteral("CustGroupCode"), QStringLiteral("그룹 관리")},
        {QStringLiteral("GoodsCode"), QStringLiteral("상품코드 관리")},
        {QStringLiteral("GoodsReport"), QStringLiteral("매입/매출 보고서")},
        {QStringLiteral("Report"), QStringLiteral("고객목록")},
        {QStringLiteral("DormancyReport"), QStringLiteral("휴면고객목록")},
        {QStringLiteral("RepotJaego"), QStringLiteral("상품재고 현황")},
        {QStringLiteral("ZipcodeFJuso"), QStringLiteral("자주 사용하는 주소")},
        {QStringLiteral("Employee"), QStringLiteral("사원 정보 관리")},
        {QStringLiteral("TimeSheet"), QStringLiteral("출퇴근기록부")},
        {QStringLiteral("Account"), QStringLiteral("금전출납부")},
        {QStringLiteral("Schedule"), QStringLiteral("일정관리")},
        {QStringLiteral("UserList"), QStringLiteral("관리자  관리")},
        {QStringLiteral("UserInfo"), QStringLiteral("사업자 정보")},
        {QStringLiteral("Backup"), QStringLiteral("데이터 백업 하기")},
        {QStringLiteral("LocalBackup"), QStringLiteral("데이터 백업")},
        {QStringLiteral("About"), QStringLiteral("프로그램 정보")},
        {kUrlDownLoad, QStringLiteral("파일 내려 받기")},
    };
    return captions.value(name);
}

} // namespace

TMyMenu* TMyMenu::current() { return g_current; }

void TMyMenu::setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

TMyMenu::TMyMenu(QWidget* ownerForm, QMdiArea* mdiArea, TMdiTabBar* mdiTab, QObject* parent)
    : QObject(parent), FOwnerForm(ownerForm), FMdiTab(mdiTab), mdiArea_(mdiArea)
{
    g_current = this;
    customerNameCheck_ = [](const QString& name) { return TCustomerStore(connectedDatabase()).NameExists(name); };
    companyNameCheck_ = [](const QString& name) { return TCompanyStore(connectedDatabase()).NameExists(name); };
    registerWindow(QStringLiteral("ReCalculateDays"), Kind::Modal, -1, [](TMyMenu& hub, const OpenArgs&) {
        TFrmReCalculateDays::Execute(hub.FOwnerForm);
        return Created{};
    });
}

TMyMenu::~TMyMenu()
{
    if (g_current == this)
        g_current = nullptr;
}

void TMyMenu::registerWindow(const QString& name, Kind kind, int tabIcon, Factory factory)
{
    registry_.insert(name, Entry{kind, tabIcon, std::move(factory), defaultCaption(name), name});
}

bool TMyMenu::isRegistered(const QString& name) const { return registry_.contains(name); }

void TMyMenu::PostNotify(int code, qint64 value)
{
    QMetaObject::invokeMethod(
        this, [this, code, value] { emit notify(code, value); }, Qt::QueuedConnection);
}

void TMyMenu::notReady()
{
    dialogs().information(QStringLiteral("알림"), QStringLiteral("준비 중인 기능입니다."));
}

QMdiSubWindow* TMyMenu::FindChild(const QString& name, const QVariant& key) const
{
    if (!mdiArea_)
        return nullptr;
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget* w = (*it)->widget();
        if (!w || w->property(kOpProperty).toString() != name)
            continue;
        if (key.isValid() && w->property(kTagProperty).toLongLong() != key.toLongLong())
            continue;
        return *it;
    }
    return nullptr;
}

QMdiSubWindow* TMyMenu::addChild(QWidget* window, const QString& name, const QVariant& key, int icon, bool tab)
{
    window->setProperty(kOpProperty, name);
    if (key.isValid())
        window->setProperty(kTagProperty, key);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QString caption = registry_.value(name).caption;
    if (window->windowTitle().isEmpty() && !caption.isEmpty())
        window->setWindowTitle(caption);
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize designed = window->size();
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The MDI area would shrink the frame to the window's size hint; a window opens at its designed
    // size instead (a saved geometry still wins when the window is shown).
    if (sized)
        sub->resize(designed + (sub->sizeHint() - window->sizeHint()));
    // The child window's own caption changes reach the frame and so the tab.
    connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    // A closing work window gives the focus back to the quick search box.
    connect(sub, &QObject::destroyed, this, [this] { PostNotify(1); });
    sub->show();
    if (tab && FMdiTab)
        FMdiTab->addWindowTab(sub, icon);
    mdiArea_->setActiveSubWindow(sub);
    return sub;
}

QWidget* TMyMenu::runModal(const Entry& entry, const OpenArgs& args, int* result)
{
    Created created = entry.factory(*this, args);
    if (!created.window)
        return nullptr;
    QPointer<QWidget> window = created.window;
    if (window->windowTitle().isEmpty() && !entry.caption.isEmpty())
        window->setWindowTitle(entry.caption);
    prepareWindow(entry.name, window, args, true);
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        const int r = dialog->exec();
        if (result)
            *result = r;
    }
    return window;
}

bool TMyMenu::open(const QString& name) { return open(name, OpenArgs()); }

bool TMyMenu::open(const QString& name, const OpenArgs& args)
{
    const auto it = registry_.constFind(name);
    if (it == registry_.constEnd()) {
        notReady();
        return false;
    }
    const Entry entry = *it;
    try {
        switch (entry.kind) {
        case Kind::Modal: {
            QWidget* w = runModal(entry, args);
            delete w;
            break;
        }
        case Kind::Singleton:
            if (QMdiSubWindow* sub = FindChild(name)) {
                sub->show();
                mdiArea_->setActiveSubWindow(sub);
                break;
            }
            [[fallthrough]];
        case Kind::NewRecord: {
            const Created created = entry.factory(*this, args);
            if (!created.window)
                break;
            prepareWindow(name, created.window, args, created.tab);
            addChild(created.window, name, entry.kind == Kind::NewRecord ? QVariant(args.key) : QVariant(),
                     entry.icon, created.tab);
            break;
        }
        case Kind::Keyed: {
            if (QMdiSubWindow* sub = FindChild(name, args.key)) {
                if (sub->isMinimized())
                    sub->showNormal();
                sub->show();
                mdiArea_->setActiveSubWindow(sub);
                break;
            }
            const Created created = entry.factory(*this, args);
            if (!created.window)
                break;
            prepareWindow(name, created.window, args, created.tab);
            addChild(created.window, name, args.key, entry.icon, created.tab);
            break;
        }
        }
    } catch (const std::exception& e) {
        ShowError(e, QStringLiteral("오류"));
    }
    return true;
}

void TMyMenu::prepareWindow(const QString& name, QWidget* window, const OpenArgs& args, bool found)
{
    auto set = [window](const char* control, const char* property, bool value) {
        if (QObject* c = window->findChild<QObject*>(QLatin1String(control)))
            c->setProperty(property, value);
    };
    if (name == QLatin1String("ViewCustomer")) {
        // A customer that no longer exists gets an empty window with nothing enabled.
        if (!found)
            return;
        window->setProperty(kGradedProperty, true);
        applyGrade(name, window);
        set("PetCardIN", "checked", args.isPet);
        set("StatusBar", "visible", args.isPet);
    } else if (name == kNewCustomer) {
        window->setWindowTitle(QStringLiteral("신규 등록 [") + args.cardNo + QLatin1Char(']'));
        for (const char* c : {"btnDelete", "btnSales"}) {
            set(c, "visible", false);
            set(c, "enabled", false);
        }
        set("btnok", "enabled", true);
        if (auto* edit = window->findChild<QWidget*>(QStringLiteral("edtCustName")))
            edit->setFocus();
    } else if (name == QLatin1String("ViewCompany")) {
        window->setProperty(kGradedProperty, true);
        applyGrade(name, window);
        set("btnDelete", "visible", true);
    } else if (name == kNewCompany) {
        window->setWindowTitle(QStringLiteral("신규 거래처 등록"));
        if (auto* edit = window->findChild<QWidget*>(QStringLiteral("DBEdit2")))
            edit->setFocus();
    } else if (name == QLatin1String("NoneCustSales")) {
        window->setWindowTitle(QStringLiteral("미등록 고객 매출 등록"));
        set("ChkParentClose", "enabled", false);
    } else if (name == QLatin1String("Reader")) {
        set("GroupBox4", "visible", false);
    }
}

void TMyMenu::applyGrade(const QString& name, QWidget* window)
{
    const bool master = LogInInfo().FLevel == 1;
    auto enable = [window, master](const char* control) {
        if (QObject* c = window->findChild<QObject*>(QLatin1String(control)))
            c->setProperty("enabled", master);
    };
    if (window->property(kGradedProperty).toBool()) {
        if (name == QLatin1String("ViewCustomer")) {
            enable("btnCustDelete");
            enable("MenuDeleteSales");
        } else if (name == QLatin1String("ViewCompany")) {
            enable("btnDelete");
            enable("btnBuyDelete");
        }
    }
}

void TMyMenu::ApplyGrade()
{
    if (!mdiArea_)
        return;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        QWidget* w = sub->widget();
        if (!w)
            continue;
        applyGrade(w->property(kOpProperty).toString(), w);
        // Windows with rules of their own follow the new operator through their ApplyGrade slot.
        if (w->metaObject()->indexOfMethod("ApplyGrade()") >= 0)
            QMetaObject::invokeMethod(w, "ApplyGrade", Qt::DirectConnection);
    }
}

std::optional<QString> TMyMenu::askNewName(const QString& prompt, const NameCheck& taken, const QString& duplicateText,
                                           const QString& errorTitle)
{
    const std::optional<QString> name = dialogs().inputBox(QStringLiteral("신규 등록"), prompt, QString());
    if (!name)
        return std::nullopt;
    bool exists = false;
    try {
        exists = taken && taken(*name);
    } catch (const std::exception& e) {
        ShowError(e, errorTitle);
        PostNotify(1);
        return std::nullopt;
    }
    if (exists && !dialogs().question(QStringLiteral("확인"), duplicateText)) {
        PostNotify(1);
        return std::nullopt;
    }
    return name;
}

void TMyMenu::FindCustomer(const QString& Tel)
{
    const auto it = registry_.constFind(QStringLiteral("FindCustomer"));
    if (it == registry_.constEnd())
        return notReady();
    try {
        OpenArgs args;
        args.text = Tel;
        int result = QDialog::Rejected;
        QWidget* w = runModal(*it, args, &result);
        const QVariant chosen = w ? w->property("selectedKey") : QVariant();
        delete w;
        if (result == QDialog::Accepted && chosen.isValid())
            ViewCustomer(chosen.toLongLong());
    } catch (const std::exception& e) {
        ShowError(e, QStringLiteral("오류"));
    }
}

void TMyMenu::ViewCustomer(qint64 ACustcode) { ViewCustomer(ACustcode, QString(), false); }

void TMyMenu::ViewCustomer(qint64 ACustcode, const QString& CardNo, bool isPet)
{
    OpenArgs args;
    args.key = ACustcode;
    args.cardNo = CardNo;
    args.isPet = isPet;
    if (ACustcode != -1 && ACustcode != 0) {
        // An open window of this customer only learns whether the card lies in the terminal.
        if (QMdiSubWindow* sub = FindChild(QStringLiteral("ViewCustomer"), ACustcode)) {
            if (QObject* pet = sub->widget()->findChild<QObject*>(QStringLiteral("PetCardIN")))
                pet->setProperty("checked", isPet);
        }
        open(QStringLiteral("ViewCustomer"), args);
        return;
    }
    if (!isRegistered(kNewCustomer))
        return notReady();
    const std::optional<QString> name = askNewName(
        QStringLiteral("성명을 입력하세요"), customerNameCheck_, QStringLiteral("이미 등록된 이름이 있습니다.\r\n\r\n등록할까요?"),
        QStringLiteral("성명 확인 오류 알림"));
    if (!name)
        return;
    args.text = *name;
    open(kNewCustomer, args);
}

void TMyMenu::CustFormCaptionChanged(qint64 Custid, const QString& Value)
{
    QMdiSubWindow* sub = FindChild(QStringLiteral("ViewCustomer"), Custid);
    if (!sub || !FMdiTab)
        return;
    const int index = FMdiTab->tabOf(sub);
    if (index >= 0)
        FMdiTab->setTabText(index, Value);
}

void TMyMenu::FindCompany()
{
    const auto it = registry_.constFind(QStringLiteral("FindCompany"));
    if (it == registry_.constEnd())
        return notReady();
    try {
        int result = QDialog::Rejected;
        QWidget* w = runModal(*it, {}, &result);
        const QVariant chosen = w ? w->property("selectedKey") : QVariant();
        delete w;
        if (result == QDialog::Accepted && chosen.isValid())
            ViewCompany(chosen.toLongLong());
    } catch (const std::exception& e) {
        ShowError(e, QStringLiteral("오류"));
    }
}

void TMyMenu::ViewCompany(qint64 Acompanycode)
{
    OpenArgs args;
    args.key = Acompanycode;
    if (Acompanycode != -1) {
        open(QStringLiteral("ViewCompany"), args);
        return;
    }
    if (!isRegistered(kNewCompany))
        return notReady();
    const std::optional<QString> name = askNewName(
        QStringLiteral("상호를 입력하세요"), companyNameCheck_, QStringLiteral("이미 등록된 상호가 있습니다.\r\n\r\n등록할까요?"),
        QStringLiteral("상호 확인 오류 알림"));
    if (!name)
        return;
    args.text = *name;
    open(kNewCompany, args);
}

void TMyMenu::NoneCustSales()
{
    OpenArgs args;
    args.simpleMode = VarenIni::simpleMode();
    open(QStringLiteral("NoneCustSales"), args);
}

void TMyMenu::CustGroupCode() { open(QStringLiteral("CustGroupCode")); }
void TMyMenu::GoodsCode() { open(QStringLiteral("GoodsCode")); }
void TMyMenu::GoodsReport() { open(QStringLiteral("GoodsReport")); }
void TMyMenu::Report() { open(QStringLiteral("Report")); }
void TMyMenu::DormancyReport() { open(QStringLiteral("DormancyReport")); }
void TMyMenu::RepotJaego() { open(QStringLiteral("RepotJaego")); }
void TMyMenu::ZipcodeFJuso() { open(QStringLiteral("ZipcodeFJuso")); }
void TMyMenu::Employee() { open(QStringLiteral("Employee")); }
void TMyMenu::TimeSheet() { open(QStringLiteral("TimeSheet")); }
void TMyMenu::Account() { open(QStringLiteral("Account")); }
void TMyMenu::Schedule() { open(QStringLiteral("Schedule")); }
void TMyMenu::Login() { open(QStringLiteral("Login")); }
void TMyMenu::UserList() { open(QStringLiteral("UserList")); }
void TMyMenu::UserInfo() { open(QStringLiteral("UserInfo")); }
void TMyMenu::ReCalculateDays() { open(QStringLiteral("ReCalculateDays")); }
void TMyMenu::Reader() { open(QStringLiteral("Reader")); }
void TMyMenu::LocalBackup() { open(QStringLiteral("LocalBackup")); }
void TMyMenu::About() { open(QStringLiteral("About")); }

void TMyMenu::Backup()
{
    if (SinglePcMode())
        return LocalBackup();
    // Closing the work windows for a window that is not there yet would lose work for nothing.
    if (!isRegistered(QStringLiteral("Backup")))
        return notReady();
    if (mdiArea_ && !mdiArea_->subWindowList().isEmpty()) {
        if (!dialogs().question(QStringLiteral("확인"), QStringLiteral("사용중인 모든 화면을 종료합니다.\r\n종료할까요?")))
            return;
        const QList<QMdiSubWindow*> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            (*it)->close();
        // A window that refused to close keeps its work; the backup waits for another try.
        if (!mdiArea_->subWindowList().isEmpty())
            return;
    }
    open(QStringLiteral("Backup"));
}

void TMyMenu::DownloadUtil()
{
    OpenArgs args;
    args.targetFileName = QStringLiteral("VarenUtil.exe");
    args.explanation = QStringLiteral("Varen 유틸리티를 다운로드 합니다.");
    const QString folder = DeployConfig::current().downloadUrl;
    args.url = folder.isEmpty() ? QString() : folder + ProgramFiles::platformName(args.targetFileName);
    open(kUrlDownLoad, args);
}

void TMyMenu::ProgUpdate()
{
    const QString util = ProgramFiles::programPath(QStringLiteral("VarenUtil.exe"));
    if (!QFileInfo::exists(util)) {
        if (dialogs().question(QStringLiteral("확인"), QStringLiteral("Varen 유틸리티가 없습니다.\r\n다운받으겠습니까?")))
            DownloadUtil();
        return;
    }
    const QString self = ProgramFiles::designName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!ProcessLauncher::instance().startDetached(util, {self}, AppPaths::programFolder())) {
        // Ending without the utility running would leave nothing to finish the update.
        dialogs().error(QStringLiteral("오류"), QStringLiteral("Varen 유틸리티를 실행할 수 없습니다."));
        return;
    }
    Application::Terminate();
}

void TMyMenu::Help()
{
    const QString file = AppPaths::programFile(QStringLiteral("varenstd.chm"));
    if (QFileInfo::exists(file)) {
        openUrl(QUrl::fromLocalFile(file));
        return;
    }
    if (!dialogs().question(QStringLiteral("확인"),
                            QStringLiteral("Varen 고객관리 도움말 파일이  없습니다.\r\n다운받으겠습니까?")))
        return;
    OpenArgs args;
    args.targetFileName = QStringLiteral("varenstd.chm");
    args.explanation = QStringLiteral("Varen 고객관리 도움말 파일를 다운로드 합니다.");
    const QString folder = DeployConfig::current().downloadUrl;
    args.url = folder.isEmpty() ? QString() : folder + args.targetFileName;
    open(kUrlDownLoad, args);
}

QUrl TMyMenu::blogUrl() { return QUrl(DeployConfig::current().makerHomepage); }

QUrl TMyMenu::dealerHomeUrl() { return QUrl(SalerInfo().FHomepage); }

void TMyMenu::gotoBlog()
{
    const QUrl url = blogUrl();
    if (IsWebAddress(url))
        openUrl(url);
}

void TMyMenu::Blog() { open(QStringLiteral("Blog")); }

void TMyMenu::gotoDalmoHome()
{
    QUrl url = dealerHomeUrl();
    if (url.isValid() && url.scheme().isEmpty() && !url.isEmpty())
        url = QUrl(QStringLiteral("http://") + SalerInfo().FHomepage);
    if (IsWebAddress(url))
        openUrl(url);
}
