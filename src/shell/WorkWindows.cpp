/*
 * Registers with the navigation hub a factory for each of these windows, keyed by WindowId and fed
 * the argument type that WindowArgsOf gives for it. Modal windows run their own Execute against
 * the hub's owner form and return an empty Created once Execute returns; MDI windows are created
 * and handed back in Created for the hub to show.
 */
#include "shell/WorkWindows.h"

#include "customers/FrmCustGroupCode.h"
#include "customers/FrmCustomInfo.h"
#include "customers/FrmFindCustomer.h"
#include "devices/FrmReaderCidSet.h"
#include "goods/FrmGoodsCode.h"
#include "goods/FrmViewGoodsJaego.h"
#include "office/FrmReCalculateDays.h"
#include "shell/FrmAbout.h"
#include "shell/FrmBlog.h"
#include "shell/FrmLogIn.h"
#include "shell/FrmUserInfo.h"
#include "shell/FrmUserList.h"
#include "shell/MyMenu.h"

#include <memory>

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
    // Blog is created without the owner form and returned as a new window.
    hub.registerWindow<WindowId::Blog>([](TMyMenu&, const TNoArgs&) { return Created{new TFrmBlog}; });
    hub.registerWindow<WindowId::UserList>([](TMyMenu& h, const TNoArgs&) {
        TFrmUserList::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::ReCalculateDays>([](TMyMenu& h, const TNoArgs&) {
        TFrmReCalculateDays::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::Reader>([](TMyMenu& h, const TNoArgs&) {
        TFrmReaderCidSet::Execute(h.FOwnerForm);
        return Created{};
    });
    // This window is returned whatever OpenNew does; only ViewCustomer checks the result of its
    // open call.
    hub.registerWindow<WindowId::NewCustomer>([](TMyMenu&, const TNewCustomerArgs& a) {
        TFrmCustomInfo* w = TFrmCustomInfo::Create();
        w->OpenNew(a.key, a.name, a.cardNo);
        return Created{w};
    });
    // Until the customer's sales window exists, an existing customer opens in the record window.
    hub.registerWindow<WindowId::ViewCustomer>([](TMyMenu&, const TViewCustomerArgs& a) {
        // The unique_ptr deletes the window when OpenCustomer returns false, so a failed open
        // leaves no window behind and returns an empty Created.
        std::unique_ptr<TFrmCustomInfo> w(TFrmCustomInfo::Create());
        // The key is narrowed from qint64 to qint32 for OpenCustomer.
        if (!w->OpenCustomer(qint32(a.key)))
            return Created{};
        return Created{w.release()};
    });
    hub.registerWindow<WindowId::FindCustomer>([](TMyMenu& h, const TFindCustomerArgs& a) {
        // The search window receives the whole argument struct and the owner form, and it is
        // handed back rather than run here.
        return Created{TFrmFindCustomer::Create(a, h.FOwnerForm)};
    });
    hub.registerWindow<WindowId::CustGroupCode>([](TMyMenu& h, const TNoArgs&) {
        TFrmCustGroupCode::Execute(h.FOwnerForm);
        return Created{};
    });
    hub.registerWindow<WindowId::GoodsCode>([](TMyMenu&, const TNoArgs&) { return Created{TFrmGoodsCode::Create()}; });
    hub.registerWindow<WindowId::RepotJaego>([](TMyMenu&, const TNoArgs&) { return Created{TFrmViewGoodsJaego::Create()}; });
}
