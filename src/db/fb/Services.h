#pragma once
#include "db/fb/Error.h"

#include <QString>
#include <functional>
#include <optional>

namespace fb {

namespace detail {
struct ServiceCore;
class Xpb;
}

struct RestoreOptions {
    bool replace = false;   // overwrite an existing database file
    int pageSize = 0;       // 0: the page size of the backup
};

// The engine's services manager, used for backup and restore. Attach with "service_mgr" to run
// the services inside this process (embedded engine), or "host/port:service_mgr" for a server;
// the database and file names are then the server's own (an alias or a path on that machine).
class Services {
public:
    using LineHandler = std::function<void(const QString& line)>;

    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    void attach(const QString& service, const QString& user, const QString& password, const QString& role = {});
    void detach();
    bool isAttached() const;

    // Backs up `database` into `backupFile`. With a handler the service runs verbose and every
    // output line reaches it as soon as the service gives it out; returns when the service ends.
    // `options` takes isc_spb_bkp_* flags. A failure of the service throws fb::Error.
    void backup(const QString& database, const QString& backupFile, const LineHandler& onLine = {},
                unsigned options = 0);
    // Restores `backupFile` into `database`; lines as for backup.
    void restore(const QString& backupFile, const QString& database, const LineHandler& onLine = {},
                 const RestoreOptions& options = {});

private:
    detail::ServiceCore* core_ = nullptr;
    void run(const LineHandler& onLine);
    void start(detail::Xpb& spb);
    std::optional<Error> waitFinished();
};

} // namespace fb
