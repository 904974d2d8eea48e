#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Runs a console program and hands its output over as it arrives, for long jobs such as the
// database backup whose log the operator watches. The program is started directly with an argument
// list; no shell ever sees the arguments.
struct ConsoleRunResult {
    enum class Status {
        Finished,        // the program ran and exited; exitCode is its code
        FailedToStart,   // missing, not executable, or the working folder is unusable
        Crashed,         // ended by a signal
    };
    Status status = Status::FailedToStart;
    int exitCode = -1;
    QString errorText;   // why it did not start or did not end normally

    bool succeeded() const { return status == Status::Finished && exitCode == 0; }
};

// Standard output and standard error are merged and decoded as the system's text (multi-byte
// characters split across reads stay whole). onOutput gets each piece as it arrives. Pending events
// run while waiting (a local event loop), so the window stays painted; callers keep the operator
// from starting a second run meanwhile. Standard input is empty. Returns when the process has ended.
ConsoleRunResult RunConsoleProgram(const QString& program, const QStringList& args, const QString& workingFolder,
                                   const std::function<void(const QString&)>& onOutput);
