/*
 * Fills the server settings from varenstd.conf, decrypting the stored password, and shows whatever
 * dialog the window layer has registered.
 */
#include "db/DbInfo.h"

#include "app/ConfigCipher.h"
#include "app/ConfigFiles.h"

namespace {
// One slot shared by every TDbInfo, built on first use; while it holds an empty function,
// SetDatabaseInfo does nothing.
std::function<void()>& settingsDialog()
{
    static std::function<void()> show;
    return show;
}
}

void TDbInfo::GetDatabaseInfo()
{
    const VarenConf::DbmsSettings s = VarenConf::readDbms();
    Ip = s.ip;
    Port = s.port;
    UserId = s.id;
    UserPassword = DecryptConfigValueOrEmpty(s.storedPw, ConfigKey());
}

void TDbInfo::SetDatabaseInfo()
{
    if (settingsDialog())
        settingsDialog()();
}

void TDbInfo::setSettingsDialog(std::function<void()> showDialog) { settingsDialog() = std::move(showDialog); }
