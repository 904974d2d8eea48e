/*
 * Keeps every request in call order and answers each with the current succeed flag.
 */
#include "support/RecordingLauncher.h"

bool RecordingLauncher::startDetached(const QString& program, const QStringList& args, const QString& folder)
{
    launches.push_back({program, args, folder});
    return succeed;
}
