/*
 * The configuration files are written and the database file is created before the data module is
 * made, so it connects to a complete single-PC setup.
 */
#include "support/ShopDm.h"

#include "app/AppPaths.h"
#include "db/Dm.h"
#include "db/Schema.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

bool ConnectSingleShop(TestEnv& env, TDm& dm)
{
    env.writeDeployConf();
    env.writeFile(QStringLiteral("varenstd.conf"), "[APP]\r\nTYPE=1\r\n");
    // Returns false if the database's folder cannot be made, before any database is created.
    if (!QDir().mkpath(QFileInfo(AppPaths::localDatabaseFile()).absolutePath()))
        return false;
    CreateShopDatabase(AppPaths::localDatabaseFile());
    dm.DataModuleCreate();
    return dm.Connected();
}
