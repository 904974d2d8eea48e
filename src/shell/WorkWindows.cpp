#include "shell/WorkWindows.h"

#include "shell/FrmAbout.h"
#include "shell/FrmBlog.h"
#include "shell/FrmLogIn.h"
#include "shell/FrmUserInfo.h"
#include "shell/FrmUserList.h"
#include "shell/MyMenu.h"

void RegisterWorkWindows(TMyMenu& hub)
{
    using Kind = TMyMenu::Kind;
    using Created = TMyMenu::Created;
    hub.registerWindow(QStringLiteral("About"), Kind::Modal, -1, [](TMyMenu& h, const TMyMenu::OpenArgs&) {
        TFrmAbout::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow(QStringLiteral("UserInfo"), Kind::Modal, -1, [](TMyMenu& h, const TMyMenu::OpenArgs&) {
        // Execute reads the business record back for the receipts when the window closes.
        TFrmUserInfo::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow(QStringLiteral("Login"), Kind::Modal, -1, [](TMyMenu& h, const TMyMenu::OpenArgs&) {
        TFrmLogIn::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow(QStringLiteral("Blog"), Kind::Singleton, 1, [](TMyMenu&, const TMyMenu::OpenArgs&) {
        return Created{new TFrmBlog};
    });
    hub.registerWindow(QStringLiteral("UserList"), Kind::Modal, -1, [](TMyMenu& h, const TMyMenu::OpenArgs&) {
        TFrmUserList::Execute(h.FOwnerForm);
        return Created{};
    });
}
