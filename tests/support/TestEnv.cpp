/*
 * Makes a temporary program folder current for one test. The constructor points AppPaths at it,
 * clears ConfigFiles' folder, reloads DeployConfig and installs the scripted dialogs. The
 * destructor undoes each of these in reverse, so the next test starts from the defaults.
 */
#include "support/TestEnv.h"

#include "app/AppPaths.h"
#include "app/ConfigFiles.h"
#include "app/DeployConfig.h"
#include "app/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TestEnv::TestEnv() : dialogs_(std::make_shared<ScriptedDialogs>())
{
    // Throws when the temporary folder could not be made, so no test writes under an empty path.
    if (!root_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(root_.path()).mkpath(QStringLiteral("program"));
    AppPaths::setProgramFolder(programFolder());
    ConfigFiles::setProgramFolder(QString());
    DeployConfig::reload();
    Dialogs::install(dialogs_);
}

TestEnv::~TestEnv()
{
    Dialogs::install(nullptr);
    AppPaths::setProgramFolder(QString());
    ConfigFiles::setProgramFolder(QString());
    DeployConfig::reload();
}

QString TestEnv::ConfigKey() { return QStringLiteral("0123456789ABCDEF0123456789ABCDEF"); }

QString TestEnv::programFolder() const { return QDir(root_.path()).filePath(QStringLiteral("program")); }

QString TestEnv::file(const QString& name) const { return QDir(programFolder()).filePath(name); }

void TestEnv::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    // Missing subfolders in `name` are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write fails just as an open error does; both throw.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TestEnv::readFile(const QString& name) const
{
    QFile f(file(name));
    // A missing or unreadable file reads as an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestEnv::writeDeployConf(const QString& configKey) const
{
    writeFile(QStringLiteral("deploy.conf"),
              "[DEPLOY]\r\nCONFIG_KEY=" + configKey.toUtf8() + "\r\nEMBEDDED_DB_PASSWORD=masterkey\r\n"
              "DEFAULT_DB_PASSWORD=masterkey\r\nMAKER_NAME=Varen\r\nMAKER_TEL=1588-0000\r\n");
    // Reloaded at once, so the new key takes effect without a new TestEnv.
    DeployConfig::reload();
}
