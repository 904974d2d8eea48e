/*
 * Lists processes from /proc-style status files and ends the current user's copies of a named
 * program with SIGTERM. find filters list by user and by name. terminateOwn calls find with the
 * real user and skips its own pid.
 */
#include "platform/ProcessList.h"

#include "platform/ProgramFiles.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace ProcessList {

std::vector<Process> list(const QString& procRoot)
{
    std::vector<Process> result;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Only numeric directory names above 0 are processes; every other entry of the folder is
        // skipped.
        if (!ok || pid <= 0)
            continue;
        QFile status(procRoot + QLatin1Char('/') + entry + QStringLiteral("/status"));
        // A process may end between listing and reading.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        Process p;
        p.pid = pid;
        bool haveName = false, haveUid = false;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("Name:")) {
                p.name = QString::fromUtf8(line.mid(5).trimmed());
                haveName = true;
            } else if (line.startsWith("Uid:")) {
                // The Uid line holds several ids; simplified turns its tabs into single spaces and
                // the first id is the real user. A line with no number leaves haveUid false, so
                // that process is dropped.
                const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
                p.uid = uid_t(ids.value(0).toULong(&haveUid));
            }
        }
        if (haveName && haveUid)
            result.push_back(p);
    }
    return result;
}

std::vector<qint64> find(const QString& designName, uid_t uid, const QString& procRoot)
{
    const QString platform = ProgramFiles::platformName(designName);
    std::vector<qint64> pids;
    for (const Process& p : list(procRoot)) {
        if (p.uid != uid)
            continue;
        // For "VarenSend.exe" off Windows, both "VarenSend" and "varensend.exe" match.
        if (p.name.compare(platform, Qt::CaseInsensitive) == 0 || p.name.compare(designName, Qt::CaseInsensitive) == 0)
            pids.push_back(p.pid);
    }
    return pids;
}

int terminateOwn(const QString& designName)
{
    int count = 0;
    const auto self = qint64(::getpid());
    for (qint64 pid : find(designName, ::getuid())) {
        // Only signals the kernel accepted are counted; the process may still handle or ignore
        // SIGTERM.
        if (pid != self && ::kill(pid_t(pid), SIGTERM) == 0)
            ++count;
    }
    return count;
}

} // namespace ProcessList
