/*
 * Keeps one instance of each shared record as a function-local static created on first use, reads
 * the dealer record from SaleInfo.ini, and hands out the operator record only read-only through
 * the session.
 */
#include "app/SharedRecords.h"

#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/IniFile.h"
#include "app/Session.h"

void TLogInInfo::Reset()
{
    // Clears FUserID along with the rest, so a reset leaves the same state as a freshly
    // constructed TLogInInfo.
    FUserID.clear();
    FUserName.clear();
    FLevel = 3;
    FLogined = false;
}

TSalerInfo& SalerInfo()
{
    // LoadSalerInfo returns a new record and does not touch this instance; whoever loads it stores
    // it here.
    static TSalerInfo info;
    return info;
}

const TLogInInfo& LogInInfo() { return TSession::instance().info(); }

TUserInfo& UserInfo()
{
    static TUserInfo info;
    return info;
}

TSalerInfo LoadSalerInfo()
{
    const DeployConfig& maker = DeployConfig::current();
    const IniFile ini(ConfigFiles::saleInfoPath());
    TSalerInfo info;
    if (!ini.exists()) {
        info.FHomepage = maker.makerHomepage;
        info.FEmail = maker.makerEmail;
        info.FSangho = maker.makerName;
        info.FTel = maker.makerTel;
        info.FNotice = maker.makerNotice;
        return info;
    }
    const QString section = QStringLiteral("SalesInfo");
    info.FHomepage = ini.readString(section, QStringLiteral("Home"), maker.makerHomepage);
    info.FEmail = ini.readString(section, QStringLiteral("Email"), maker.makerEmail);
    info.FSangho = ini.readString(section, QStringLiteral("Name"), maker.makerName);
    info.FTel = ini.readString(section, QStringLiteral("Tel"), maker.makerTel);
    info.FNotice = ini.readString(section, QStringLiteral("Notice"));
    return info;
}
