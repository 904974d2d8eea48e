#pragma once
#include "app/SharedRecords.h"

#include <QObject>

// The logged-in operator for the whole run. Only a login, the operator renaming itself and the
// start of the data module change it; whoever shows or depends on the operator follows changed().
// Used only on the user-interface thread.
class TSession : public QObject {
    Q_OBJECT
public:
    static TSession& instance();

    // FUserName, FLevel (1 master, 2 staff, 3 nobody) and FLogined as the last login left them.
    const TLogInInfo& info() const { return info_; }
    qint32 level() const { return info_.FLevel; }

    // A successful login. A log-off keeps the old operator until the next login succeeds.
    void LogIn(const QString& userName, qint32 level);
    // Nobody logged in (grade 3).
    void Reset();
    // The logged-in operator changed its own name in the operator list.
    void Rename(const QString& userName);

signals:
    void changed();

private:
    TSession() = default;
    TLogInInfo info_;
};
