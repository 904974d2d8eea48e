#pragma once
#include <QString>
#include <sys/types.h>
#include <vector>

// The running processes as /proc shows them, for ending helper programs that must not outlive the
// program. Only processes of one user are ever touched.
namespace ProcessList {

struct Process {
    qint64 pid = 0;
    uid_t uid = 0;   // real user
    QString name;    // image name
};

std::vector<Process> list(const QString& procRoot = QStringLiteral("/proc"));

// The processes of `uid` whose image is the program `designName` ("VarenSend.exe"), the name compared
// case-insensitively in its Windows and its platform form.
std::vector<qint64> find(const QString& designName, uid_t uid, const QString& procRoot = QStringLiteral("/proc"));

// Sends SIGTERM to every process of the current user running `designName`; the number signalled.
int terminateOwn(const QString& designName);

} // namespace ProcessList
