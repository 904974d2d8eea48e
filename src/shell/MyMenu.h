#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class TMdiTabBar;

// The one place that knows how each work window is opened: modal dialogs live only while shown, some
// MDI children exist once, customer and supplier windows exist once per number. Work windows that
// are built later register their factory here; until then their operation says it is not ready.
class TMyMenu : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Modal,      // created, shown modally, destroyed
        Singleton,  // one MDI child of its kind; a second request brings it forward
        Keyed,      // one MDI child per key (customer or supplier number) in the property "Tag"
        NewRecord,  // a new MDI child on every request
    };

    // What an operation hands to the window it opens.
    struct OpenArgs {
        qint64 key = 0;         // customer or supplier number
        QString text;           // FindCustomer: telephone; new records: the name asked for
        QString cardNo;         // ViewCustomer: card number
        bool isPet = false;     // ViewCustomer: the card lies in the terminal
        bool simpleMode = false; // NoneCustSales: SIMPLEMODE of varenstd.ini
        QString targetFileName; // UrlDownLoad: file to fetch, its explanation and address
        QString explanation;
        QString url;
    };

    // A factory creates the window: a modal one with hub.FOwnerForm as parent, an MDI child without a
    // parent (the hub adds it to the MDI area and frees it when it closes). It returns
    // nullptr when there is nothing to show (a supplier that does not exist), or when it ran a modal
    // window itself. For keyed windows `tab` = false shows the window without a tab (a customer that
    // no longer exists).
    struct Created {
        QWidget* window = nullptr;
        bool tab = true;
    };
    using Factory = std::function<Created(TMyMenu& hub, const OpenArgs& args)>;

    // The hub sets, when the window has them: delete controls (`btnCustDelete`, `MenuDeleteSales`,
    // `btnDelete`, `btnBuyDelete`) enabled for grade 1 only, `PetCardIN` and `StatusBar` by the card,
    // the captions of new records, `ChkParentClose` disabled for walk-in sales, `GroupBox4` hidden on
    // the device settings.
    // FindCustomer and FindCompany windows, when accepted, give the chosen number in their property
    // "selectedKey". Registry names besides the operations: "NewCustomer" (TFrmCustomInfo), "NewCompany"
    // (TFrmCompanyInfo) and "UrlDownLoad" (TFrmUrlDownLoad).
    void registerWindow(const QString& name, Kind kind, int tabIcon, Factory factory);
    bool isRegistered(const QString& name) const;

    // The hub of the main window; nullptr before it exists or after it is gone.
    static TMyMenu* current();

    TMyMenu(QWidget* ownerForm, QMdiArea* mdiArea, TMdiTabBar* mdiTab, QObject* parent = nullptr);
    ~TMyMenu() override;

    QWidget* FOwnerForm;
    TMdiTabBar* FMdiTab;
    QMdiArea* mdiArea() const { return mdiArea_; }

    // Operations.
    void FindCustomer(const QString& Tel = {});
    void ViewCustomer(qint64 ACustcode);
    void ViewCustomer(qint64 ACustcode, const QString& CardNo, bool isPet);
    void CustFormCaptionChanged(qint64 Custid, const QString& Value);
    void FindCompany();
    void ViewCompany(qint64 Acompanycode);
    void NoneCustSales();
    void CustGroupCode();
    void GoodsCode();
    void GoodsReport();
    void Report();
    void DormancyReport();
    void RepotJaego();
    void ZipcodeFJuso();
    void Employee();
    void TimeSheet();
    void Account();
    void Schedule();
    void Login();
    void UserList();
    void UserInfo();
    void ReCalculateDays();
    void Reader();
    void Backup();
    void LocalBackup();
    void About();
    void DownloadUtil();
    void ProgUpdate();
    void Help();
    void gotoBlog();
    // The blog inside the program (the web window).
    void Blog();
    void gotoDalmoHome();

    // After a new login: the open work windows take the new operator's grade (delete controls for
    // grade 1 only; a window with a slot ApplyGrade() applies its own rules).
    void ApplyGrade();

    // The main-window notification: 1 = focus the quick search box (a work window closed), 3 = open
    // the customer `value` (a new customer was saved). Delivered later through notify(), never inside
    // the caller. The hub posts 1 itself when one of its MDI children closes.
    void PostNotify(int code, qint64 value = 0);

    // The open MDI child of a registered window, searched from the last to the first; key only for
    // keyed windows.
    QMdiSubWindow* FindChild(const QString& name, const QVariant& key = {}) const;

    // Opening files and web pages with the desktop; tests install their own. nullptr restores it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

    // The duplicate-name checks of new customers and new suppliers: true when the name is taken.
    // Throw on a database error. The customer and supplier stores unless replaced (tests).
    using NameCheck = std::function<bool(const QString& name)>;
    void setCustomerNameCheck(NameCheck check) { customerNameCheck_ = std::move(check); }
    void setCompanyNameCheck(NameCheck check) { companyNameCheck_ = std::move(check); }

    // The program's own web addresses.
    static QUrl blogUrl();
    static QUrl dealerHomeUrl();

signals:
    void notify(int code, qint64 value);

private:
    struct Entry {
        Kind kind = Kind::Modal;
        int icon = -1;
        Factory factory;
        QString caption;
        QString name;
    };
    // Runs the registered window of `name`; false (after the notice) when it is not registered.
    bool open(const QString& name, const OpenArgs& args);
    bool open(const QString& name);
    QWidget* runModal(const Entry& entry, const OpenArgs& args, int* result = nullptr);
    QMdiSubWindow* addChild(QWidget* window, const QString& name, const QVariant& key, int icon, bool tab);
    void notReady();
    // The settings the hub gives a freshly created window before it is shown (by control name, so a
    // window without such a control is left alone).
    void prepareWindow(const QString& name, QWidget* window, const OpenArgs& args, bool found);
    // The grade-bound controls of a window the hub prepared.
    void applyGrade(const QString& name, QWidget* window);
    // The new-record name question with its duplicate check; the name, or nothing to stop.
    std::optional<QString> askNewName(const QString& prompt, const NameCheck& taken, const QString& duplicateText,
                                      const QString& errorTitle);

    QMdiArea* mdiArea_;
    QHash<QString, Entry> registry_;
    NameCheck customerNameCheck_;
    NameCheck companyNameCheck_;
};
