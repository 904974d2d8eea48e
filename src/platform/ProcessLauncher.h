#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// Starting another program without waiting for it (the companion utility, the message sender).
// Always a program and an argument list, never a shell. Tests install a recorder instead.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // True when the program was started.
    virtual bool startDetached(const QString& program, const QStringList& args, const QString& workingFolder) = 0;

    static ProcessLauncher& instance();
    // nullptr restores the real launcher.
    static void install(std::shared_ptr<ProcessLauncher> launcher);
};

class SystemProcessLauncher : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& args, const QString& workingFolder) override;
};
