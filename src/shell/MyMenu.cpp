/*
 * Opens and tracks the program's work windows. Factories registered per WindowId are stored
 * type-erased in registry_, and open<Id> picks a path by the window's kind from WindowInfo: a
 * modal window runs and is deleted, a singleton or keyed MDI child is reused when FindChild finds
 * it, and otherwise addChild creates the child. addChild records each child in opened_, wires
 * caption and tab, and drops the entry when the frame is destroyed. choose<Id> runs a picking
 * window for its chosen key, and the customer and supplier operations chain find, view and the
 * new-record name question. Session changes reapply the grade to prepared children.
 */
#include "shell/MyMenu.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/Helpers.h"
#include "app/Session.h"
#include "app/SharedRecords.h"
#include "customers/CustomerStore.h"
#include "db/Dm.h"
#include "goods/CompanyStore.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFiles.h"
#include "shell/MdiTabBar.h"
#include "shell/Reopenable.h"
#include "shell/WorkWindow.h"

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

// The last constructed hub; the destructor clears it only while it still points at that hub, so a
// newer hub stays current.
TMyMenu* g_current = nullptr;

// Throws instead of answering, so the default name checks report a missing connection as an error
// rather than as a free name.
fb::Attachment& connectedDatabase()
{
    TDm* dm = TDm::instance();
    if (!dm || !dm->Connected())
        throw std::runtime_error("no database connection");
    return dm->Database;
}

TMyMenu::UrlOpener& urlOpener()
{
    // One opener shared by all hubs; while it is empty the desktop services open the address.
    static TMyMenu::UrlOpener opener;
    return opener;
}

bool openUrl(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

const char kNameProperty[] = "varenWindow";  // the window's name, for people and tests
const char kTagProperty[] = "Tag";

template <WindowId Id>
const WindowArgsOf<Id>& argsOf(const void* args)
{
    // Undoes the void-pointer erasure; the pointer must point at exactly WindowArgsOf<Id>.
    return *static_cast<const WindowArgsOf<Id>*>(args);
}

// The key of a request: a member `key` of its arguments.
template <class Args>
std::optional<qint64> keyOf(const Args& args)
{
    // Chosen at compile time: argument types with a member `key` give it, all others give nullopt,
    // so FindChild then matches by id alone.
    if constexpr (requires { args.key; })
        return args.key;
    else
        return std::nullopt;
}

TWorkWindow* workWindow(QWidget* w) { return dynamic_cast<TWorkWindow*>(w); }

} // namespace

TMyMenu* TMyMenu::current() { return g_current; }

void TMyMenu::setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

TMyMenu::TMyMenu(QWidget* ownerForm, QMdiArea* mdiArea, TMdiTabBar* mdiTab, QObject* parent)
    : QObject(parent), FOwnerForm(ownerForm), FMdiTab(mdiTab), mdiArea_(mdiArea)
{
    g_current = this;
    // Each check opens a store on the database at call time, so a missing connection shows up when
    // a name is checked, not here.
    customerNameCheck_ = [](const QString& name) { return TCustomerStore(connectedDatabase()).NameExists(name); };
    companyNameCheck_ = [](const QString& name) { return TCompanyStore(connectedDatabase()).NameExists(name); };
    // A new login (log off) reaches the windows left open.
    connect(&TSession::instance(), &TSession::changed, this, &TMyMenu::ApplyGrade);
}

TMyMenu::~TMyMenu()
{
    if (g_current == this)
        g_current = nullptr;
}

void TMyMenu::PostNotify(int code, qint64 value)
{
    // Queued on the hub's own thread, so the signal fires from the event loop after the caller
    // returns; Qt drops the call if the hub is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, code, value] { emit notify(code, value); }, Qt::QueuedConnection);
}

void TMyMenu::notReady()
{
    dialogs().information(QStringLiteral("알림"), QStringLiteral("준비 중인 기능입니다."));
}

QMdiSubWindow* TMyMenu::FindChild(WindowId id, std::optional<qint64> key) const
{
    if (!mdiArea_)
        return nullptr;
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    // Creation order walked backwards: among several children with the same id, the newest one is
    // returned.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const auto opened = opened_.constFind(*it);
        // Children the hub did not open are absent from opened_ and never match.
        if (opened == opened_.constEnd() || opened->id != id)
            continue;
        // The key is the window's own Tag, which a window may change (a new record once saved).
        QWidget* w = (*it)->widget();
        // With a key, a child without a widget or with another Tag is skipped; searching key 42
        // passes over a window whose Tag became 43.
        if (key && (!w || w->property(kTagProperty).toLongLong() != *key))
            continue;
        return *it;
    }
    return nullptr;
}

QMdiSubWindow* TMyMenu::addChild(QWidget* window, WindowId id, std::optional<qint64> key, bool tab)
{
    const TWindowInfo& info = WindowInfo(id);
    window->setProperty(kNameProperty, info.name);
    if (key)
        window->setProperty(kTagProperty, *key);
    // Both the widget and its frame delete on close, so closing frees them and the destroyed
    // handler below runs.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Read before addSubWindow because adding may resize the widget. A designed 800x600 widget
    // whose frame hint exceeds its own by 10x30 gets an 810x630 frame.
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize designed = window->size();
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The tab flag doubles as the graded flag: a window for a missing record is neither tabbed nor
    // graded.
    opened_.insert(sub, Opened{id, tab});
    // The MDI area would shrink the frame to the window's size hint; a window opens at its designed
    // size instead (a saved geometry still wins when the window is shown).
    if (sized)
        sub->resize(designed + (sub->sizeHint() - window->sizeHint()));
    // The child window's own caption changes reach the frame and so the tab.
    connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    // A closing work window gives the focus back to the quick search box.
    connect(sub, &QObject::destroyed, this, [this, sub] {
        // The entry goes before another frame could reuse the same address.
        opened_.remove(sub);
        PostNotify(1);
    });
    sub->show();
    if (tab && FMdiTab)
        FMdiTab->addWindowTab(sub, info.tabIcon);
    mdiArea_->setActiveSubWindow(sub);
    return sub;
}

QString TMyMenu::hubCaption(WindowId id, const void* args) const
{
    // Only these three ids have a hub caption; all others keep their own caption or get the
    // table's.
    switch (id) {
    case WindowId::NewCustomer:
        // A card number A1 yields the caption prefix followed by [A1].
        return QStringLiteral("신규 등록 [") + argsOf<WindowId::NewCustomer>(args).cardNo + QLatin1Char(']');
    case WindowId::NewCompany:
        return QStringLiteral("신규 거래처 등록");
    case WindowId::NoneCustSales:
        return WindowInfo(id).caption;
    default:
        return {};
    }
}

void TMyMenu::prepareWindow(WindowId id, QWidget* window, const void* args, bool found)
{
    const QString caption = hubCaption(id, args);
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    else if (window->windowTitle().isEmpty())
        window->setWindowTitle(WindowInfo(id).caption);
    // A record that no longer exists gets an empty window with nothing enabled.
    if (!found)
        return;
    // Only TWorkWindow children take the grade; other windows are left as created.
    if (TWorkWindow* w = workWindow(window))
        w->ApplyGrade(TSession::instance().level());
}

QWidget* TMyMenu::runModal(WindowId id, const void* args, int* result)
{
    // at() throws std::out_of_range for an unregistered id; open and choose test registration
    // first.
    Created created = registry_.at(id)(*this, args);
    if (!created.window)
        return nullptr;
    // The guard turns null if the dialog deletes itself during exec, so the caller deletes nullptr
    // instead of a freed window.
    QPointer<QWidget> window = created.window;
    prepareWindow(id, window, args, true);
    // A window that is not a QDialog is prepared but not run here, and *result keeps its old
    // value.
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        const int r = dialog->exec();
        if (result)
            *result = r;
    }
    return window;
}

template <WindowId Id>
bool TMyMenu::open(const WindowArgsOf<Id>& args)
{
    const auto it = registry_.find(Id);
    if (it == registry_.end()) {
        notReady();
        return false;
    }
    const TWindowInfo& info = WindowInfo(Id);
    try {
        switch (info.kind) {
        case WindowKind::Modal:
            // Deleting nullptr does nothing, which covers factories that ran their own modal
            // window.
            delete runModal(Id, &args);
            break;
        case WindowKind::Singleton:
            // An existing singleton is shown and activated; otherwise control falls through to
            // creation, where it gets no key.
            if (QMdiSubWindow* sub = FindChild(Id)) {
                sub->show();
                mdiArea_->setActiveSubWindow(sub);
                break;
            }
            [[fallthrough]];
        case WindowKind::NewRecord: {
            const Created created = it->second(*this, &args);
            if (!created.window)
                break;
            // created.tab serves as found: a window for a missing record skips the grade.
            prepareWindow(Id, created.window, &args, created.tab);
            addChild(created.window, Id, info.kind == WindowKind::NewRecord ? keyOf(args) : std::nullopt, created.tab);
            break;
        }
        case WindowKind::Keyed: {
            const std::optional<qint64> key = keyOf(args);
            // The same key reuses the window: opening customer 42 twice leaves one window, and the
            // second call passes its arguments through Reopen when the widget supports it.
            if (QMdiSubWindow* sub = FindChild(Id, key)) {
                if (auto* again = dynamic_cast<TReopenable<WindowArgsOf<Id>>*>(sub->widget()))
                    again->Reopen(args);
                if (sub->isMinimized())
                    sub->showNormal();
                sub->show();
                mdiArea_->setActiveSubWindow(sub);
                break;
            }
            const Created created = it->second(*this, &args);
            if (!created.window)
                break;
            prepareWindow(Id, created.window, &args, created.tab);
            addChild(created.window, Id, key, created.tab);
            break;
        }
        }
    } catch (const std::exception& e) {
        // Factory and database errors are shown, and open still returns true because the window is
        // registered.
        ShowError(e, QStringLiteral("오류"));
    }
    return true;
}

template <WindowId Id>
std::optional<qint64> TMyMenu::choose(const WindowArgsOf<Id>& args)
{
    if (!isRegistered(Id)) {
        notReady();
        return std::nullopt;
    }
    try {
        // Starts as Rejected, so a picker that is not a QDialog never counts as accepted.
        int result = QDialog::Rejected;
        QWidget* w = runModal(Id, &args, &result);
        const TWorkWindow* picker = workWindow(w);
        // The key is read before the window is deleted on the next line.
        const std::optional<qint64> chosen = picker ? picker->ChosenKey() : std::nullopt;
        delete w;
        if (result == QDialog::Accepted)
            return chosen;
    } catch (const std::exception& e) {
        ShowError(e, QStringLiteral("오류"));
    }
    return std::nullopt;
}

void TMyMenu::ApplyGrade()
{
    if (!mdiArea_)
        return;
    const qint32 level = TSession::instance().level();
    // Only children flagged graded take the level; a window shown empty for a missing record stays
    // without rights.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        const auto opened = opened_.constFind(sub);
        if (opened == opened_.constEnd() || !opened->graded)
            continue;
        if (TWorkWindow* w = workWindow(sub->widget()))
            w->ApplyGrade(level);
    }
}

std::optional<QString> TMyMenu::askNewName(const QString& prompt, const NameCheck& taken, const QString& duplicateText,
                                           const QString& errorTitle)
{
    const std::optional<QString> name = dialogs().inputBox(QStringLiteral("신규 등록"), prompt, QString());
    // Cancelling the question stops quietly, without a notification.
    if (!name)
        return std::nullopt;
    bool exists = false;
    try {
        // A missing check counts as a free name.
        exists = taken && taken(*name);
    } catch (const std::exception& e) {
        ShowError(e, errorTitle);
        // Code 1 gives the focus back to the quick search box after the error or a refused
        // duplicate.
        PostNotify(1);
        return std::nullopt;
    }
    // A taken name only asks; answering yes goes on and registers the duplicate name.
    if (exists && !dialogs().question(QStringLiteral("확인"), duplicateText)) {
        PostNotify(1);
        return std::nullopt;
    }
    return name;
}

void TMyMenu::FindCustomer(const QString& Tel)
{
    // Only a key accepted with OK opens the customer; cancelling does nothing.
    if (const std::optional<qint64> chosen = choose<WindowId::FindCustomer>(TFindCustomerArgs{Tel}))
        ViewCustomer(*chosen);
}

void TMyMenu::ViewCustomer(qint64 ACustcode) { ViewCustomer(ACustcode, QString(), false); }

void TMyMenu::ViewCustomer(qint64 ACustcode, const QString& CardNo, bool isPet)
{
    // Both -1 and 0 mean a new customer; 0 asks for a name and opens NewCustomer with key 0.
    if (ACustcode != -1 && ACustcode != 0) {
        open<WindowId::ViewCustomer>(TViewCustomerArgs{ACustcode, CardNo, isPet});
        return;
    }
    // Tested before the name question, so nobody is asked for a name that cannot be used.
    if (!isRegistered(WindowId::NewCustomer))
        return notReady();
    const std::optional<QString> name = askNewName(
        QStringLiteral("성명을 입력하세요"), customerNameCheck_, QStringLiteral("이미 등록된 이름이 있습니다.\r\n\r\n등록할까요?"),
        QStringLiteral("성명 확인 오류 알림"));
    if (!name)
        return;
    open<WindowId::NewCustomer>(TNewCustomerArgs{ACustcode, *name, CardNo});
}

void TMyMenu::CustFormCaptionChanged(qint64 Custid, const QString& Value)
{
    // Found by the window's current Tag, so a new record whose Tag changed on saving is found by
    // its new number.
    QMdiSubWindow* sub = FindChild(WindowId::ViewCustomer, Custid);
    if (!sub || !FMdiTab)
        return;
    const int index = FMdiTab->tabOf(sub);
    if (index >= 0)
        FMdiTab->setTabText(index, Value);
}

void TMyMenu::FindCompany()
{
    if (const std::optional<qint64> chosen = choose<WindowId::FindCompany>())
        ViewCompany(*chosen);
}

void TMyMenu::ViewCompany(qint64 Acompanycode)
{
    // Only -1 means a new supplier here; 0 opens supplier 0.
    if (Acompanycode != -1) {
        open<WindowId::ViewCompany>(TViewCompanyArgs{Acompanycode});
        return;
    }
    if (!isRegistered(WindowId::NewCompany))
        return notReady();
    const std::optional<QString> name = askNewName(
        QStringLiteral("상호를 입력하세요"), companyNameCheck_, QStringLiteral("이미 등록된 상호가 있습니다.\r\n\r\n등록할까요?"),
        QStringLiteral("상호 확인 오류 알림"));
    if (!name)
        return;
    open<WindowId::NewCompany>(TNewCompanyArgs{Acompanycode, *name});
}

// The simple-mode setting is read anew on each call.
void TMyMenu::NoneCustSales() { open<WindowId::NoneCustSales>(TWalkInSaleArgs{VarenIni::simpleMode()}); }

void TMyMenu::CustGroupCode() { open<WindowId::CustGroupCode>(); }
void TMyMenu::GoodsCode() { open<WindowId::GoodsCode>(); }
void TMyMenu::GoodsReport() { open<WindowId::GoodsReport>(); }
void TMyMenu::Report() { open<WindowId::Report>(); }
void TMyMenu::DormancyReport() { open<WindowId::DormancyReport>(); }
void TMyMenu::RepotJaego() { open<WindowId::RepotJaego>(); }
void TMyMenu::ZipcodeFJuso() { open<WindowId::ZipcodeFJuso>(); }
void TMyMenu::Employee() { open<WindowId::Employee>(); }
void TMyMenu::TimeSheet() { open<WindowId::TimeSheet>(); }
void TMyMenu::Account() { open<WindowId::Account>(); }
void TMyMenu::Schedule() { open<WindowId::Schedule>(); }
void TMyMenu::Login() { open<WindowId::Login>(); }
void TMyMenu::UserList() { open<WindowId::UserList>(); }
void TMyMenu::UserInfo() { open<WindowId::UserInfo>(); }
void TMyMenu::ReCalculateDays() { open<WindowId::ReCalculateDays>(); }
void TMyMenu::Reader() { open<WindowId::Reader>(); }
void TMyMenu::LocalBackup() { open<WindowId::LocalBackup>(); }
void TMyMenu::About() { open<WindowId::About>(); }

void TMyMenu::Backup()
{
    // On a single PC the local backup runs instead, and no window is closed.
    if (SinglePcMode())
        return LocalBackup();
    // Closing the work windows for a window that is not there yet would lose work for nothing.
    if (!isRegistered(WindowId::Backup))
        return notReady();
    if (mdiArea_ && !mdiArea_->subWindowList().isEmpty()) {
        if (!dialogs().question(QStringLiteral("확인"), QStringLiteral("사용중인 모든 화면을 종료합니다.\r\n종료할까요?")))
            return;
        const QList<QMdiSubWindow*> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
        // Closed newest first; each window may refuse.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            (*it)->close();
        // A window that refused to close keeps its work; the backup waits for another try.
        if (!mdiArea_->subWindowList().isEmpty())
            return;
    }
    open<WindowId::Backup>();
}

void TMyMenu::DownloadUtil()
{
    TDownloadArgs args;
    args.targetFileName = QStringLiteral("VarenUtil.exe");
    args.explanation = QStringLiteral("Varen 유틸리티를 다운로드 합니다.");
    const QString folder = DeployConfig::current().downloadUrl;
    // An empty download folder leaves the address empty; the file name goes through
    // ProgramFiles::platformName, while Help appends its file name as it is.
    args.url = folder.isEmpty() ? QString() : folder + ProgramFiles::platformName(args.targetFileName);
    open<WindowId::UrlDownLoad>(args);
}

void TMyMenu::ProgUpdate()
{
    const QString util = ProgramFiles::programPath(QStringLiteral("VarenUtil.exe"));
    // Without the utility the download is offered and the update stops here.
    if (!QFileInfo::exists(util)) {
        if (dialogs().question(QStringLiteral("확인"), QStringLiteral("Varen 유틸리티가 없습니다.\r\n다운받으겠습니까?")))
            DownloadUtil();
        return;
    }
    // The utility gets this program's file name, passed through ProgramFiles::designName, as its
    // only argument.
    const QString self = ProgramFiles::designName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!ProcessLauncher::instance().startDetached(util, {self}, AppPaths::programFolder())) {
        // Ending without the utility running would leave nothing to finish the update.
        dialogs().error(QStringLiteral("오류"), QStringLiteral("Varen 유틸리티를 실행할 수 없습니다."));
        return;
    }
    // Reached only after the utility has started.
    Application::Terminate();
}

void TMyMenu::Help()
{
    const QString file = AppPaths::programFile(QStringLiteral("varenstd.chm"));
    if (QFileInfo::exists(file)) {
        // Opened through openUrl, so an opener installed by tests sees it too.
        openUrl(QUrl::fromLocalFile(file));
        return;
    }
    if (!dialogs().question(QStringLiteral("확인"),
                            QStringLiteral("Varen 고객관리 도움말 파일이  없습니다.\r\n다운받으겠습니까?")))
        return;
    TDownloadArgs args;
    args.targetFileName = QStringLiteral("varenstd.chm");
    args.explanation = QStringLiteral("Varen 고객관리 도움말 파일를 다운로드 합니다.");
    const QString folder = DeployConfig::current().downloadUrl;
    args.url = folder.isEmpty() ? QString() : folder + args.targetFileName;
    open<WindowId::UrlDownLoad>(args);
}

QUrl TMyMenu::blogUrl() { return QUrl(DeployConfig::current().makerHomepage); }

QUrl TMyMenu::dealerHomeUrl() { return QUrl(SalerInfo().FHomepage); }

void TMyMenu::gotoBlog()
{
    const QUrl url = blogUrl();
    // An address that is not a web address gives the notice instead of opening.
    if (!IsWebAddress(url))
        return dialogs().information(QStringLiteral("알림"), QStringLiteral("블로그 주소가 설정되어 있지 않습니다."));
    openUrl(url);
}

void TMyMenu::Blog() { open<WindowId::Blog>(); }

void TMyMenu::gotoDalmoHome()
{
    QUrl url = dealerHomeUrl();
    if (url.isValid() && url.scheme().isEmpty() && !url.isEmpty())
        url = QUrl(QStringLiteral("http://") + SalerInfo().FHomepage);
    // Unlike gotoBlog, an unusable address shows nothing.
    if (IsWebAddress(url))
        openUrl(url);
}
