/*
 * Maps between Windows-style program names ending in ".exe" and this platform's names, and builds
 * program paths from the platform form.
 */
#include "platform/ProgramFiles.h"

#include "app/AppPaths.h"

#include <QFileInfo>

namespace ProgramFiles {

QString platformName(const QString& name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // The comparison ignores case, so "Tool.EXE" becomes "Tool".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
#endif
}

QString designName(const QString& name)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1String(".exe");
}

QString programPath(const QString& name) { return AppPaths::programFile(platformName(name)); }

} // namespace ProgramFiles
