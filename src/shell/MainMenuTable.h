#pragma once
#include "shell/Rights.h"

#include <QString>
#include <QVector>

// What a menu entry does; the main window runs it (a hub operation, the log off, a window command).
enum class TMenuCommand {
    None,  // a menu or a side-menu group: opens, runs nothing
    LogOff,
    Quit,
    Backup,
    Account,
    Schedule,
    CustGroupCode,
    NewCustomer,
    FindCustomer,
    CustomerReport,
    DormancyReport,
    GoodsCode,
    NewCompany,
    FindCompany,
    RepotJaego,
    NoneCustSales,
    GoodsReport,
    Employee,
    TimeSheet,
    Reader,
    ZipcodeFJuso,
    UserList,
    UserInfo,
    ReCalculateDays,
    TileWindows,
    CascadeWindows,
    MaximizeAll,
    MinimizeAll,
    RestoreAll,
    CloseAll,
    ChooseWallpaper,
    About,
    Help,
    DownloadUtil,
    ProgUpdate,
    GotoBlog,
    GotoDealerHome,
};

// Where an entry of the table goes.
enum class TMenuPlace {
    Menu,       // a menu of the menu bar
    MenuItem,   // an item of the last Menu above it
    BarItem,    // an entry of the menu bar without items: a click runs its command
    SideGroup,  // a group of the side menu
    SideItem,   // an item of the last SideGroup above it; side items are numbered 0, 1, ... in table order
};

// One row of the main window's menus. Menu-bar entries carry their right as the property "Tag"
// (Rights::Tag) for people and tests; the enabling itself follows `right`.
struct TMenuEntry {
    TMenuPlace place = TMenuPlace::MenuItem;
    QString name;     // object name in the menu bar; empty in the side menu (its items are numbered)
    QString caption;
    QString hint;     // side-menu items
    TRight right = TRight::Always;
    TMenuCommand command = TMenuCommand::None;
};

// The menu bar and the side menu, in the order they are built.
const QVector<TMenuEntry>& MainMenuTable();

// The side-menu items in order; an item's number is its index here.
QVector<TMenuEntry> SideMenuItems();
