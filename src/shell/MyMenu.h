#pragma once
#include "shell/WindowArgs.h"
#include "shell/WindowId.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class TMdiTabBar;

// The one place that knows how each work window is opened: modal dialogs live only while shown, some
// MDI children exist once, customer and supplier windows exist once per number (the table of
// shell/WindowId). Work windows register their factory here (shell/WorkWindows.cpp); until then
// their operation says it is not ready.
class TMyMenu : public QObject {
    Q_OBJECT
public:
    // A factory creates the window: a modal one with hub.FOwnerForm as parent, an MDI child without a
    // parent (the hub adds it to the MDI area and frees it when it closes). It returns nullptr when
    // there is nothing to show (a supplier that does not exist), or when it ran a modal window
    // itself. `tab` = false: the record was not found; the window is shown empty, without a tab and
    // without the grade's rights.
    struct Created {
        QWidget* window = nullptr;
        bool tab = true;
    };
    template <WindowId Id>
    using Factory = std::function<Created(TMyMenu& hub, const WindowArgsOf<Id>& args)>;

    // What the hub does to a window besides creating it: its caption (from the table, or the hub's
    // own for new records and walk-in sales), the property "Tag" = the key of keyed and new-record
    // windows, the tab, and through TWorkWindow (shell/WorkWindow.h) the grade and a chosen record;
    // a keyed window asked for again hears of it through TReopenable (shell/Reopenable.h).
    template <WindowId Id>
    void registerWindow(Factory<Id> factory)
    {
        registry_[Id] = [f = std::move(factory)](TMyMenu& hub, const void* args) {
            return f(hub, *static_cast<const WindowArgsOf<Id>*>(args));
        };
    }
    bool isRegistered(WindowId id) const { return registry_.count(id) > 0; }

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

    // The open work windows take the logged-in operator's grade (TWorkWindow::ApplyGrade); runs on
    // every change of the session (a new login after a log off).
    void ApplyGrade();

    // The main-window notification: 1 = focus the quick search box (a work window closed), 3 = open
    // the customer `value` (a new customer was saved). Delivered later through notify(), never inside
    // the caller. The hub posts 1 itself when one of its MDI children closes.
    void PostNotify(int code, qint64 value = 0);

    // The open MDI child of a window the hub opened, searched from the last to the first; with a
    // key only one whose property "Tag" equals it.
    QMdiSubWindow* FindChild(WindowId id, std::optional<qint64> key = std::nullopt) const;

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
    using ErasedFactory = std::function<Created(TMyMenu& hub, const void* args)>;
    // Runs window Id; false (after the notice) when it is not registered.
    template <WindowId Id>
    bool open(const WindowArgsOf<Id>& args = {});
    // Runs a picking window and gives the chosen key when it closed with OK.
    template <WindowId Id>
    std::optional<qint64> choose(const WindowArgsOf<Id>& args = {});
    QWidget* runModal(WindowId id, const void* args, int* result = nullptr);
    QMdiSubWindow* addChild(QWidget* window, WindowId id, std::optional<qint64> key, bool tab);
    // The caption the hub itself gives a window; empty: the window's own, else the table's.
    QString hubCaption(WindowId id, const void* args) const;
    // Grade and caption of a freshly created window, before it is shown.
    void prepareWindow(WindowId id, QWidget* window, const void* args, bool found);
    void notReady();
    // The new-record name question with its duplicate check; the name, or nothing to stop.
    std::optional<QString> askNewName(const QString& prompt, const NameCheck& taken, const QString& duplicateText,
                                      const QString& errorTitle);

    QMdiArea* mdiArea_;
    std::map<WindowId, ErasedFactory> registry_;
    // The MDI children the hub opened: which window each is; prepared ones follow the grade.
    struct Opened {
        WindowId id;
        bool graded = false;
    };
    QHash<const QMdiSubWindow*, Opened> opened_;
    NameCheck customerNameCheck_;
    NameCheck companyNameCheck_;
};
