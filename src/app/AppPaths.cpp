/*
 * Keeps the program folder in one function-local string, which programFolder fills on first use
 * from VAREN_HOME, else the running application's folder, else the working folder.
 * setProgramFolder overwrites it, and an empty text lets the next call decide afresh. The other
 * functions resolve their paths against that folder.
 */
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& folder()
{
    static QString f;
    return f;
}
}

namespace AppPaths {

QString programFolder()
{
    if (folder().isEmpty()) {
        const QString home = qEnvironmentVariable("VAREN_HOME");
        if (!home.isEmpty())
            folder() = QDir(home).absolutePath();
        else if (QCoreApplication::instance())
            folder() = QCoreApplication::applicationDirPath();
        else
            folder() = QDir::currentPath();
    }
    return folder();
}

void setProgramFolder(const QString& f) { folder() = f.isEmpty() ? QString() : QDir(f).absolutePath(); }

bool enterProgramFolder() { return QDir::setCurrent(programFolder()); }

QString programFile(const QString& name) { return QDir(programFolder()).filePath(name); }

QString localDatabaseFile()
{
    return QDir::cleanPath(QDir(programFolder()).filePath(QStringLiteral("../data/data_varenstd.fdb")));
}

} // namespace AppPaths
