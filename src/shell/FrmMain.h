#pragma once
#include <QDateTime>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class GridModel;
class GridView;
class SingleInstance;
class TExBar;
class TMdiTabBar;
class TMyMenu;
class TNotifyPopup;
class TSidePanel;
enum class TMenuCommand;
enum class TRight;

// The program's one top-level window: a multi-document frame shown maximized. It logs the operator
// in, shows the connection and the devices in its status bar and hands every menu command to the
// navigation hub.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The creation sequence: single-copy check, status texts, login, enabling by grade, maximized
    // window. Without a database connection the menus stay disabled and the window is not shown.
    void FormCreate();

    // The name of the single-copy guard; tests give their own so they never meet a running program.
    static QString& InstanceName();
    // The single-copy check on its own, for start-up to run before it connects to the database: the
    // guard when this is the only copy; otherwise the warning is shown, the running copy comes to the
    // front, the program is asked to end and nothing is returned.
    static std::unique_ptr<SingleInstance> ClaimFirstCopy();
    // Takes the guard ClaimFirstCopy gave, so FormCreate does not check again.
    void AdoptInstance(std::unique_ptr<SingleInstance> guard);

    TMyMenu& hub() const { return *hub_; }
    QMdiArea* mdiArea() const { return MDIWallpaper; }

    // Enabling by the operator's grade: the rights of the menu table (shell/MainMenuTable).
    void MenusEnable(bool enabled);
    // What a menu-bar or side-menu entry does.
    void Run(TMenuCommand command);
    // The main-window notification (1 quick search box, 2 first show, 3 open a customer).
    void Notify(int w, qint64 l);
    // Logs in again while the work windows stay open.
    void LogOff();
    // Wallpaper choice: a JPEG becomes "image/mainbg.bmp" and the background.
    void ChooseWallpaper();
    // Shows or hides the device log.
    void ToggleLog();
    // The window commands of the window menu.
    void TileWindows();
    void CascadeWindows();
    void MaximizeAll();
    void MinimizeAll();
    void RestoreAll();
    void CloseAll();
    // The latest 100 calls, newest first, read again.
    void RefreshCidList();
    // Records an incoming call and shows it at the top of the call list. False (after the
    // database's message) when it could not be saved.
    bool InsertCall(const QDateTime& when, const QString& tel);
    // How a call list double-click finds the caller's customer number (below 1: not found); the
    // caller-ID service sets it.
    std::function<qint64(const QString& tel)> FindCustomerByTel;
    // The call notice at the screen corner with this text.
    TNotifyPopup* ShowCallPopUp(const QString& text);
    // How the quick search finds the owner of a card typed by a keyboard-type reader (below 1: not
    // found); the card-terminal service sets it.
    std::function<qint64(const QString& cardNo)> FindCustomerByCard;
    // The quick search box's Enter: four characters search the telephone numbers, a keyboard-type
    // reader's text is a card number.
    void CardFindEnter();
    // Call list double-click on the current row.
    void CidListDoubleClick();
    // Restores the window when minimized and brings it to the front.
    void BringToFront();

    QStatusBar* StatusBar = nullptr;
    QLabel* StatusIP = nullptr;
    QLabel* StatusDbConected = nullptr;
    QLabel* dspLogin = nullptr;
    QLabel* dspReadnCid = nullptr;
    QLabel* dspSaler = nullptr;
    QLabel* logView = nullptr;
    QLabel* Verinfo = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* pnLeftTopMenu = nullptr;
    QLineEdit* edtCardFind = nullptr;
    TMdiTabBar* MDITab = nullptr;
    TSidePanel* DynLeftMenu = nullptr;
    TExBar* pnMenu = nullptr;
    QWidget* pnCidList = nullptr;
    GridView* DBGrid = nullptr;
    GridModel* dtCidList = nullptr;
    QWidget* pnLog = nullptr;
    QPlainTextEdit* Log = nullptr;
    QPushButton* btnPetRead = nullptr;
    QPushButton* btnPetExit = nullptr;
    QMenuBar* MainMenu = nullptr;
    QMdiArea* MDIWallpaper = nullptr;

    // A menu-bar item by its name, or nullptr.
    QAction* menuItem(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    // The menu bar and the side menu from the menu table.
    void buildMenus();
    void loadWallpaper();
    void showWallpaper();
    void focusCardFind();
    void showLogin();
    // Runs a command so that no exception leaves a handler.
    void guarded(const std::function<void()>& command);

    TMyMenu* hub_ = nullptr;
    std::vector<std::pair<QAction*, TRight>> barRights_;
    QVector<TRight> sideRights_;
    QVector<TMenuCommand> sideCommands_;
    SingleInstance* instance_ = nullptr;
    QImage wallpaper_;
    bool shownOnce_ = false;
};
