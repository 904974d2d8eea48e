/*
 * Holds the process-wide launcher behind a shared pointer, which starts as a launcher calling
 * QProcess::startDetached. install replaces it, and nullptr puts a fresh system launcher back.
 */
#include "platform/ProcessLauncher.h"

#include <QProcess>

namespace {
std::shared_ptr<ProcessLauncher>& current()
{
    static std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SystemProcessLauncher>();
    return launcher;
}
}

ProcessLauncher& ProcessLauncher::instance() { return *current(); }

void ProcessLauncher::install(std::shared_ptr<ProcessLauncher> launcher)
{
    current() = launcher ? std::move(launcher) : std::make_shared<SystemProcessLauncher>();
}

bool SystemProcessLauncher::startDetached(const QString& program, const QStringList& args,
                                          const QString& workingFolder)
{
    return QProcess::startDetached(program, args, workingFolder);
}
