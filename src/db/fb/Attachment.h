#pragma once
#include "db/fb/Error.h"

#include <QString>
#include <functional>
#include <memory>

namespace fb {

namespace detail {
struct AttachmentCore;
}

// Where and as whom to connect. `database` is a file path (opened by the embedded engine in this
// process) or "host/port:alias" / "host:alias" (a database server). The password is only handed to
// the engine; nothing here logs or keeps it.
struct ConnectParams {
    QString database;
    QString user;
    QString password;
    QString role;                               // empty: none
    QString charset = QStringLiteral("UTF8");   // lc_ctype
};

// One connection to a database (SQL dialect 3). Transactions and statements made on it share it;
// closing it rolls back their active transactions first.
class Attachment {
public:
    Attachment();
    ~Attachment();   // detaches, errors ignored
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void attach(const ConnectParams& params);
    // Creates the database (UTF8 default character set, dialect 3) and stays attached to it.
    // pageSize 0 leaves the engine's default.
    void create(const ConnectParams& params, int pageSize = 0);
    // Rolls back every active transaction of this connection, then disconnects. Does nothing when
    // not attached; after a lost connection it only forgets the dead connection.
    void detach();
    // Deletes the database; the only attachment to it must be this one.
    void drop();

    bool isConnected() const;
    // A call on this connection failed because the connection is gone.
    bool isLost() const;
    QString databaseName() const;
    // Asks the engine whether the connection still works; throws (and reports) when it does not.
    void ping();

    // Called once, with the error, the first time a call on this connection finds the connection
    // lost; the error is thrown to the caller afterwards as usual.
    void setLostConnectionHandler(std::function<void(const Error&)> handler);

    // Rolls back every active transaction of this connection (errors ignored).
    void rollbackAll();

    const std::shared_ptr<detail::AttachmentCore>& core() const { return core_; }

private:
    std::shared_ptr<detail::AttachmentCore> core_;
    void open(const ConnectParams& params, bool create, int pageSize);
};

// Ends the engine's threads and closes every connection of this process; for the very end of a
// program that used the embedded engine.
void shutdownEngine();

} // namespace fb
