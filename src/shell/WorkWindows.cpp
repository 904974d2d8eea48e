#include "shell/WorkWindows.h"

#include "customers/FrmCustGroupCode.h"
#include "devices/FrmReaderCidSet.h"
#include "office/FrmReCalculateDays.h"
#include "shell/FrmAbout.h"
#include "shell/FrmBlog.h"
#include "shell/FrmLogIn.h"
#include "shell/FrmUserInfo.h"
#include "shell/FrmUserList.h"
#include "shell/MyMenu.h"

void RegisterWorkWindows(TMyMenu& hub)
{
    using Created = TMyMenu::Created;
    hub.registerWindow<WindowId::About>([](TMyMenu& h, const TNoArgs&) {
        TFrmAbout::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::UserInfo>([](TMyMenu& h, const TNoArgs&) {
        // Execute reads the business record back for the receipts when the window closes.
        TFrmUserInfo::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::Login>([](TMyMenu& h, const TNoArgs&) {
        TFrmLogIn::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::Blog>([](TMyMenu&, const TNoArgs&) { return Created{new TFrmBlog}; });
    hub.registerWindow<WindowId::UserList>([](TMyMenu& h, const TNoArgs&) {
        TFrmUserList::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::ReCalculateDays>([](TMyMenu& h, const TNoArgs&) {
        TFrmReCalculateDays::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::CustGroupCode>([](TMyMenu& h, const TNoArgs&) {
        TFrmCustGroupCode::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::Reader>([](TMyMenu& h, const TNoArgs&) {
        TFrmReaderCidSet::Execute(h.FOwnerForm);
        return Created{};
    });
}
