#pragma once
#include <QString>
#include <QtGlobal>

// Records that every window shares, one instance each for the whole run, used only on the
// user-interface thread.

// The dealer who supports this installation: status bar and card terminal display.
struct TSalerInfo {
    QString FHomepage;
    QString FEmail;
    QString FSangho;  // business name
    QString FTel;
    QString FNotice;  // free text, e.g. opening hours
};

// The logged-in operator. FLevel: 1 master, 2 staff, 3 nobody logged in.
struct TLogInInfo {
    QString FUserID;  // kept empty
    QString FUserName;
    qint32 FLevel = 3;
    bool FLogined = false;
    void Reset();
};

// The own business (TB_USERINFO), printed on receipts.
struct TUserInfo {
    QString FSaNo;    // business registration number
    QString FSangho;  // business name
    QString FceoName;
    QString FTel;
    QString FJuso1;   // address lines
    QString FJuso2;
    QString FNotice;  // receipt footer
};

TSalerInfo& SalerInfo();
// The logged-in operator of the session (app/Session.h), for reading. It is changed only through
// TSession, so that its listeners follow.
const TLogInInfo& LogInInfo();
TUserInfo& UserInfo();

// Reads SaleInfo.ini (section SalesInfo). Without the file the maker's contact from the deployment
// settings stands in for all five fields; with the file, a missing key takes the maker's value,
// except Notice, which is then empty.
TSalerInfo LoadSalerInfo();
