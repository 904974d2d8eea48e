#pragma once
// Shared plumbing of the Firebird layer; not for use outside src/db/fb/.
#include "db/fb/Error.h"
#include "db/fb/Transaction.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();

// One status object for a sequence of calls; every call is checked right after it returns.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;
    void clear() { wrapper_.init(); }
    Error error() const;

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

struct TransactionCore;

// What an Attachment, its transactions and statements share. Lives as long as the longest of them.
struct AttachmentCore {
    Firebird::IAttachment* att = nullptr;
    // Counts the connections made through this core; statements prepared on an earlier one are
    // prepared again.
    unsigned long long generation = 0;
    QString database;
    std::function<void(const Error&)> lostHandler;
    bool lost = false;
    bool lostReported = false;
    std::vector<TransactionCore*> transactions;

    // Throws the status' error; a lost connection is marked and reported to the handler first.
    [[noreturn]] void raise(const Status& status);
    void check(const Status& status)
    {
        if (status.failed())
            raise(status);
    }
    // Throws unless attached.
    void requireConnected() const;
    // Rolls back every active transaction, then detaches; the interface is released even when the
    // engine refuses (a lost connection), so that nothing keeps a dead attachment.
    void detach();
};

struct TransactionCore {
    std::shared_ptr<AttachmentCore> att;
    Firebird::ITransaction* tra = nullptr;
    TransactionOptions options;

    explicit TransactionCore(std::shared_ptr<AttachmentCore> a, TransactionOptions o);
    ~TransactionCore();
    TransactionCore(const TransactionCore&) = delete;
    TransactionCore& operator=(const TransactionCore&) = delete;

    bool active() const { return tra != nullptr; }
    // Throws unless active.
    Firebird::ITransaction* require() const;
    // Rolls back and drops the handle whatever the engine says (used when the attachment closes).
    void abandon() noexcept;
};

// A parameter block built through the engine's builder.
class Xpb {
public:
    explicit Xpb(unsigned kind);
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    void tag(unsigned char t);
    void integer(unsigned char t, int value);
    void string(unsigned char t, const QByteArray& value);
    const unsigned char* buffer();
    unsigned length();

private:
    Status status_;
    Firebird::IXpbBuilder* builder_;
    void check();
};

// Blob helpers shared by the statement code and the public functions.
QByteArray readBlob(AttachmentCore& att, Firebird::ITransaction* tra, const ISC_QUAD& id);
ISC_QUAD writeBlob(AttachmentCore& att, Firebird::ITransaction* tra, const QByteArray& data);

} // namespace fb::detail
