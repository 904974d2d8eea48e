#include "db/Dm.h"

#include "app/AppPaths.h"
#include "app/ConfigFiles.h"
#include "app/Dialogs.h"
#include "app/Formats.h"
#include "app/SharedRecords.h"
#include "app/Startup.h"

namespace {
TDm* g_dm = nullptr;
bool g_singlePc = true;
}

bool SinglePcMode() { return g_singlePc; }
void SetSinglePcMode(bool single) { g_singlePc = single; }

TDm::TDm(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Dm"));
    g_dm = this;
}

TDm::~TDm()
{
    DataModuleDestroy();
    if (g_dm == this)
        g_dm = nullptr;
}

TDm* TDm::instance() { return g_dm; }

void TDm::DataModuleCreate()
{
    SetProcessFormats();
    ConfigFiles::setProgramFolder(AppPaths::programFolder());
    DecideMode();
    LogInInfo().Reset();
}

void TDm::DataModuleDestroy() {}

void TDm::DecideMode()
{
    const int type = VarenConf::appType();
    if (type == -1) {
        const bool single = dialogs().question(QString::fromUtf16(kAppTitle),
                                               QStringLiteral("프로그램을 단독(1대)으로 사용하시겠습니까? "));
        VarenConf::setAppType(single ? 1 : 0);
        SetSinglePcMode(single);
    } else {
        SetSinglePcMode(type != 0);
    }
}
