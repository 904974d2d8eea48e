/*
 * Reads the installer's deploy.conf into a DeployConfig and keeps one copy for the whole process.
 * current() loads the file on its first call, and reload() empties the cache so that the next
 * current() reads the file again.
 */
#include "app/DeployConfig.h"

#include "app/AppPaths.h"
#include "app/IniFile.h"

#include <optional>

namespace {
const QString kSection = QStringLiteral("DEPLOY");

// A function-local static is built on first use, so it does not depend on the order in which
// statics are initialised.
std::optional<DeployConfig>& cached()
{
    static std::optional<DeployConfig> config;
    return config;
}
}

DeployConfig DeployConfig::loadFrom(const QString& path)
{
    const IniFile ini(path);
    // No default is passed, so an absent key or a missing file gives whatever IniFile::readString
    // returns for it.
    auto get = [&](const char* key) { return ini.readString(kSection, QLatin1String(key)); };
    DeployConfig c;
    c.configKey = get("CONFIG_KEY");
    c.initialMasterPassword = get("INITIAL_MASTER_PASSWORD");
    c.embeddedDbPassword = get("EMBEDDED_DB_PASSWORD");
    c.defaultDbPassword = get("DEFAULT_DB_PASSWORD");
    c.makerName = get("MAKER_NAME");
    c.makerHomepage = get("MAKER_HOMEPAGE");
    c.makerEmail = get("MAKER_EMAIL");
    c.makerTel = get("MAKER_TEL");
    c.makerNotice = get("MAKER_NOTICE");
    c.updateUrl = get("UPDATE_URL");
    c.downloadUrl = get("DOWNLOAD_URL");
    c.updatePublicKey = get("UPDATE_PUBLIC_KEY");
    c.postalHost = get("POSTAL_HOST");
    c.postalKey = get("POSTAL_KEY");
    c.ftpHost = get("FTP_HOST");
    c.ftpUser = get("FTP_USER");
    c.ftpPassword = get("FTP_PASSWORD");
    c.installId = get("INSTALL_ID");
    return c;
}

QString DeployConfig::fileName() { return AppPaths::programFile(QStringLiteral("deploy.conf")); }

const DeployConfig& DeployConfig::current()
{
    if (!cached())
        cached() = loadFrom(fileName());
    // The returned reference stays valid until reload() resets the cache.
    return *cached();
}

void DeployConfig::reload() { cached().reset(); }
