#include "app/Startup.h"

#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/Desktop.h"
#include "app/FrmSplash.h"
#include "app/ProgramIcon.h"
#include "app/QtDialogs.h"
#include "customers/CardLookup.h"
#include "db/Dm.h"
#include "db/FrmServerInfo.h"
#include "platform/SingleInstance.h"
#include "shell/FrmBlog.h"
#include "shell/FrmMain.h"

#include <QApplication>
#include <memory>

int RunVarenStd(int argc, char** argv)
{
    TFrmBlog::PrepareApplication();
    // 1. The application object; the main window's task-bar button stands for the program.
    QApplication app(argc, argv);
    // No display name: Qt would append it to every window and message title.
    QApplication::setApplicationName(QStringLiteral("VarenStd"));
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(true);
    // Relative paths in the configuration are relative to the program folder, as from a shortcut.
    AppPaths::enterProgramFolder();
    SetUpDesktop(app);
    Dialogs::install(std::make_shared<QtDialogs>());
    TDbInfo::setSettingsDialog([] {
        TFrmServerInfo dialog;
        dialog.exec();
    });

    // A second copy only brings the first one to the front, before it touches the database.
    std::unique_ptr<SingleInstance> guard = TFrmMain::ClaimFirstCopy();
    if (!guard)
        return 0;

    // 2. Splash window, painted before anything slow happens.
    auto splash = std::make_unique<TFrmSplash>();
    splash->showNow();

    // 3. The data module: formats, configuration paths, mode, operator record, connection.
    TDm dm;
    dm.DataModuleCreate();

    // 4. The main window; with no connection it ends the program itself.
    auto mainWindow = std::make_unique<TFrmMain>();
    mainWindow->AdoptInstance(std::move(guard));
    // A keyboard-type card reader's number in the quick search box.
    mainWindow->FindCustomerByCard = [&dm](const QString& cardNo) { return qint64(FindCustomerbyCard(dm.Database, cardNo)); };
    mainWindow->FormCreate();

    // 5. The splash window goes.
    splash->hide();
    splash.reset();

    // 6. The message loop, unless start-up already asked to end.
    int rc = 0;
    if (!Application::Terminated() && mainWindow->isVisible())
        rc = app.exec();
    mainWindow.reset();
    dm.DataModuleDestroy();
    return rc;
}
