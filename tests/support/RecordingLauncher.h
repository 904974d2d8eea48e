#pragma once
#include "platform/ProcessLauncher.h"

#include <QString>
#include <QStringList>
#include <vector>

// A program launcher that only records what it was asked to start (ProcessLauncher::install).
class RecordingLauncher : public ProcessLauncher {
public:
    struct Launch {
        QString program;
        QStringList args;
        QString folder;
    };

    bool startDetached(const QString& program, const QStringList& args, const QString& folder) override;

    std::vector<Launch> launches;
    // What startDetached answers.
    bool succeed = true;
};
