#pragma once
#include <QString>
#include <QVector>

// Every window the navigation hub opens.
enum class WindowId {
    FindCustomer,
    ViewCustomer,
    NewCustomer,
    FindCompany,
    ViewCompany,
    NewCompany,
    NoneCustSales,
    CustGroupCode,
    GoodsCode,
    GoodsReport,
    Report,
    DormancyReport,
    RepotJaego,
    ZipcodeFJuso,
    Employee,
    TimeSheet,
    Account,
    Schedule,
    Login,
    UserList,
    UserInfo,
    ReCalculateDays,
    Reader,
    Backup,
    LocalBackup,
    About,
    UrlDownLoad,
    Blog,
};

// How the hub opens a window.
enum class WindowKind {
    Modal,      // created, shown modally, destroyed
    Singleton,  // one MDI child of its kind; a second request brings it forward
    Keyed,      // one MDI child per key (customer or supplier number, the window's property "Tag")
    NewRecord,  // a new MDI child on every request
};

// The hub's table of windows: what each is called and how it opens.
struct TWindowInfo {
    WindowId id = WindowId::About;
    QString name;     // "ViewCustomer": for people, the window's property "varenWindow" and tests
    QString caption;  // given to a window that brings no caption of its own
    WindowKind kind = WindowKind::Modal;
    int tabIcon = -1; // the tab's icon index; MDI children only
};

const TWindowInfo& WindowInfo(WindowId id);
const QVector<TWindowInfo>& WindowTable();
