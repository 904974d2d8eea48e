#include "shell/FrmMain.h"

#include "app/Application.h"
#include "app/VersionInfo.h"
#include "db/Dm.h"

#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Varen 고객관리(Varen CRM)  일반형 버전"));

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIWallpaper"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    verInfo_ = new QLabel(bar);
    verInfo_->setObjectName(QStringLiteral("Verinfo"));
    bar->addPermanentWidget(verInfo_);
}

void TFrmMain::FormCreate()
{
    if (Application::Terminated())
        return;
    verInfo_->setText(GetVersionText());
    // Without a window manager "maximized" is only a wish; the screen's size makes it so anyway.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
}
