/*
 * Holds the application's menus as one flat, ordered list built on first use. Each entry gives its
 * place (top menu, menu item, bar item, side group or side item), object name, caption, hint, the
 * right it requires and the command it runs. Menu headings are followed by their items, then comes
 * one bar item, then side groups each followed by their side items. MainMenuTable returns the same
 * list on every call, and SideMenuItems copies out just the side items.
 */
#include "shell/MainMenuTable.h"

namespace {

using P = TMenuPlace;
using R = TRight;
using C = TMenuCommand;

// Headings carry no right restriction and run no command (R::Always, C::None); only the name and
// caption vary.
TMenuEntry menu(const char* name, const QString& caption) { return {P::Menu, QLatin1String(name), caption, {}, R::Always, C::None}; }

TMenuEntry item(const char* name, const QString& caption, R right, C command)
{
    return {P::MenuItem, QLatin1String(name), caption, {}, right, command};
}

// Side groups have no object name and, like headings, no restriction or command.
TMenuEntry group(const QString& caption) { return {P::SideGroup, {}, caption, {}, R::Always, C::None}; }

// Side items have no object name; the hint is the extra field, and menu items leave it empty.
TMenuEntry side(const QString& caption, const QString& hint, R right, C command)
{
    return {P::SideItem, {}, caption, hint, right, command};
}

QVector<TMenuEntry> build()
{
    // One command can appear in both the menu and the side panel with different rights.
    // C::CustomerReport needs Tag1 in the menu but Grade1 on the side, and C::LogOff needs Tag2 in
    // the menu but only Connected on the side.
    return {
        menu("MenuProgram", QStringLiteral("프로그램")),
        item("MenuAccount", QStringLiteral("금전출납부"), R::Tag1, C::Account),
        item("MenuSchedule", QStringLiteral("일정관리"), R::Tag2, C::Schedule),
        item("MenuLogOff", QStringLiteral("로그 오프"), R::Tag2, C::LogOff),
        item("MenuQuit", QStringLiteral("종료"), R::Always, C::Quit),

        menu("MenuCust", QStringLiteral("고객관리")),
        item("MenuGroupCode", QStringLiteral("그룹관리"), R::Tag1, C::CustGroupCode),
        item("MenuCustAdd", QStringLiteral("신규 고객 등록"), R::Tag2, C::NewCustomer),
        item("MenuCustFind", QStringLiteral("고객 찾기"), R::Tag2, C::FindCustomer),
        item("MenuCustReport", QStringLiteral("고객목록"), R::Tag1, C::CustomerReport),
        item("MenuDormCustReport", QStringLiteral("휴면고객목록"), R::Tag1, C::DormancyReport),

        menu("MenuGoods", QStringLiteral("상품관리")),
        item("MenuGoodsCode", QStringLiteral("상품 코드 관리"), R::Tag1, C::GoodsCode),
        item("MenuCompanyAdd", QStringLiteral("매입거래처  추가"), R::Tag1, C::NewCompany),
        item("menuBuy", QStringLiteral("상품 매입"), R::Tag1, C::FindCompany),
        item("MenuReportJaego", QStringLiteral("상품 재고 확인"), R::Tag1, C::RepotJaego),
        item("MenuNoneCustSales", QStringLiteral("상품 판매(미등록고객)"), R::Tag2, C::NoneCustSales),
        item("MenuGoodsReport", QStringLiteral("보고서"), R::Tag1, C::GoodsReport),

        menu("MenuEmplyee", QStringLiteral("근태관리")),
        item("MenuEmployee", QStringLiteral("사원관리"), R::Tag1, C::Employee),
        item("MenuTimeSheet", QStringLiteral("근태 기록부"), R::Tag2, C::TimeSheet),

        menu("menuSetup", QStringLiteral("기초항목")),
        item("MenuReader", QStringLiteral("장비설정"), R::Tag1, C::Reader),
        item("MenuFJuso", QStringLiteral("자주사용하는 주소"), R::Tag2, C::ZipcodeFJuso),
        item("MenuUserList", QStringLiteral("관리자 "), R::Tag2, C::UserList),
        // The business record is read again by the registered window after it closes.
        item("MenuUserInfo", QStringLiteral("사업자 정보"), R::Tag1, C::UserInfo),

        menu("MenuData", QStringLiteral("자료관리")),
        // Tag 1, and besides only for grade 1 exactly.
        item("MenuBackup", QStringLiteral("자료 백업"), R::Grade1, C::Backup),
        item("MenuReCalculateofDays", QStringLiteral("생일/기념일 정리"), R::Tag1, C::ReCalculateDays),

        menu("MenuWindow", QStringLiteral("화면보기")),
        item("menuHolizon", QStringLiteral("바둑판식 배열"), R::Always, C::TileWindows),
        item("MenuCascade", QStringLiteral("계단식 배열"), R::Always, C::CascadeWindows),
        item("MenuMaxSize", QStringLiteral("모두 최대화"), R::Always, C::MaximizeAll),
        item("MenuAllMinlize", QStringLiteral("모두 최소화"), R::Always, C::MinimizeAll),
        item("MenuNormalSize", QStringLiteral("모두 원래 크기로"), R::Always, C::RestoreAll),
        item("MeuAllClose", QStringLiteral("모두 닫기"), R::Always, C::CloseAll),
        item("MenuBgImage", QStringLiteral("화면 배경 그림 설정"), R::Always, C::ChooseWallpaper),

        menu("MenuHelp", QStringLiteral("도움말")),
        item("MenuAbout", QStringLiteral("정보"), R::Always, C::About),
        item("MenuHelpView", QStringLiteral("매뉴얼"), R::Always, C::Help),
        item("MenuUtilDownload", QStringLiteral("유틸리티 다운로드"), R::Always, C::DownloadUtil),
        item("MenuProgUpdate", QStringLiteral("프로그램 업데이트"), R::Always, C::ProgUpdate),
        item("MenuBlog", QStringLiteral("공식 블러그 (Naver Blog)"), R::Always, C::GotoBlog),

        {P::BarItem, QStringLiteral("MenuDalmo"), QStringLiteral("Dalmo 홈페이지"), {}, R::Always, C::GotoDealerHome},

        group(QStringLiteral("프로그램 관리")),
        side(QStringLiteral("로그오프"), QStringLiteral("다시 로그인 합니다."), R::Connected, C::LogOff),
        side(QStringLiteral("종    료"), QStringLiteral("프로그램를 종료합니다. "), R::Always, C::Quit),
        side(QStringLiteral("자료 백업"), QStringLiteral("자료를 백업합니다."), R::Connected, C::Backup),
        group(QStringLiteral("고객 관리")),
        side(QStringLiteral("고객 검색"), QStringLiteral("고객 조회"), R::Tag2, C::FindCustomer),
        side(QStringLiteral("신규 고객 등록"), QStringLiteral("신규로 고객을 등록합니다. "), R::Tag2, C::NewCustomer),
        side(QStringLiteral("고객 목록"), QStringLiteral("고객 등록 현황등 다양한 보고서를 확인합니다. "), R::Grade1,
             C::CustomerReport),
        side(QStringLiteral("상품 판매"), QStringLiteral("미등록 고객의 매출을 등록합니다. "), R::Tag2, C::NoneCustSales),
        group(QStringLiteral("주요 단축 메뉴")),
        side(QStringLiteral("근태관리"), QStringLiteral("직원의 근태를 관리합니다."), R::Tag2, C::TimeSheet),
        side(QStringLiteral("일정관리"), QStringLiteral("일정관리"), R::Tag2, C::Schedule),
        side(QStringLiteral("금전출납부"), QStringLiteral("금전출납부를 작성합니다."), R::Grade1, C::Account),
        side(QStringLiteral("상품 입고"), QStringLiteral("상품입고을 등록합니다."), R::Grade1, C::FindCompany),
        side(QStringLiteral("상품 재고 확인"), QStringLiteral("상품의 현재 재고를 확인합니다."), R::Grade1, C::RepotJaego),
        side(QStringLiteral("매입/매출 보고서"), QStringLiteral("상품 입고 및 판매 결과를 확인합니다."), R::Grade1,
             C::GoodsReport),
    };
}

} // namespace

const QVector<TMenuEntry>& MainMenuTable()
{
    // A function-local static, built once on the first call; C++ makes that initialization
    // thread-safe and the returned reference stays valid for the rest of the program.
    static const QVector<TMenuEntry> table = build();
    return table;
}

QVector<TMenuEntry> SideMenuItems()
{
    QVector<TMenuEntry> items;
    // Keeps only side items in table order, so the three groups are dropped and the thirteen side
    // items remain.
    for (const TMenuEntry& e : MainMenuTable())
        if (e.place == TMenuPlace::SideItem)
            items << e;
    return items;
}
