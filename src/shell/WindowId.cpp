/*
 * Builds the hub's table of windows once, on the first call of WindowTable, and looks up a
 * window's row by its enum number; the table's order therefore has to follow the WindowId enum
 * exactly, with one row per value.
 */
#include "shell/WindowId.h"

namespace {

// Inserting a WindowId without a row at the same place would shift every later lookup onto the
// wrong row.
QVector<TWindowInfo> build()
{
    using K = WindowKind;
    using W = WindowId;
    // icon is the tab icon index; every Modal row passes -1, while the MDI kinds pass an index of
    // 0 or more.
    const auto row = [](W id, const char* name, const QString& caption, K kind, int icon) {
        return TWindowInfo{id, QLatin1String(name), caption, kind, icon};
    };
    // In the order of the enum, so that a window's row is found by its number.
    return {
        row(W::FindCustomer, "FindCustomer", QStringLiteral("검색"), K::Modal, -1),
        row(W::ViewCustomer, "ViewCustomer", QStringLiteral("고객정보"), K::Keyed, 3),
        row(W::NewCustomer, "NewCustomer", QStringLiteral("고객정보"), K::NewRecord, 0),
        row(W::FindCompany, "FindCompany", QStringLiteral("거래처 선택"), K::Modal, -1),
        row(W::ViewCompany, "ViewCompany", QStringLiteral("거래처 정보"), K::Keyed, 6),
        row(W::NewCompany, "NewCompany", QStringLiteral("거래처 정보"), K::NewRecord, 7),
        row(W::NoneCustSales, "NoneCustSales", QStringLiteral("미등록 고객 매출 등록"), K::NewRecord, 12),
        row(W::CustGroupCode, "CustGroupCode", QStringLiteral("그룹 관리"), K::Modal, -1),
        row(W::GoodsCode, "GoodsCode", QStringLiteral("상품코드 관리"), K::Singleton, 5),
        row(W::GoodsReport, "GoodsReport", QStringLiteral("매입/매출 보고서"), K::Singleton, 2),
        row(W::Report, "Report", QStringLiteral("고객목록"), K::Singleton, 2),
        row(W::DormancyReport, "DormancyReport", QStringLiteral("휴면고객목록"), K::Singleton, 2),
        row(W::RepotJaego, "RepotJaego", QStringLiteral("상품재고 현황"), K::Singleton, 2),
        row(W::ZipcodeFJuso, "ZipcodeFJuso", QStringLiteral("자주 사용하는 주소"), K::Singleton, 4),
        row(W::Employee, "Employee", QStringLiteral("사원 정보 관리"), K::Singleton, 8),
        row(W::TimeSheet, "TimeSheet", QStringLiteral("출퇴근기록부"), K::Singleton, 9),
        row(W::Account, "Account", QStringLiteral("금전출납부"), K::Singleton, 10),
        row(W::Schedule, "Schedule", QStringLiteral("일정관리"), K::Singleton, 11),
        row(W::Login, "Login", QString(), K::Modal, -1),
        row(W::UserList, "UserList", QStringLiteral("관리자  관리"), K::Modal, -1),
        row(W::UserInfo, "UserInfo", QStringLiteral("사업자 정보"), K::Modal, -1),
        row(W::ReCalculateDays, "ReCalculateDays", QStringLiteral("금년생일 및 기념일을  정리합니다."), K::Modal, -1),
        row(W::Reader, "Reader", QStringLiteral("발신자 정보 표시기(CID) , 카드 장비 및 영수증 프린터 설정"), K::Modal, -1),
        row(W::Backup, "Backup", QStringLiteral("데이터 백업 하기"), K::Modal, -1),
        row(W::LocalBackup, "LocalBackup", QStringLiteral("데이터 백업"), K::Modal, -1),
        row(W::About, "About", QStringLiteral("프로그램 정보"), K::Modal, -1),
        row(W::UrlDownLoad, "UrlDownLoad", QStringLiteral("파일 내려 받기"), K::Modal, -1),
        row(W::Blog, "Blog", QStringLiteral("Varen 고객관리  공식 블로그"), K::Singleton, 1),
    };
}

} // namespace

const QVector<TWindowInfo>& WindowTable()
{
    // As a function-local static, the table is built on first use and shared by every later call.
    static const QVector<TWindowInfo> table = build();
    return table;
}

// The enum value is the index: WindowId::NewCustomer is 2 and finds the third row.
const TWindowInfo& WindowInfo(WindowId id) { return WindowTable().at(int(id)); }
