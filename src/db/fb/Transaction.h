#pragma once
#include <memory>

namespace fb {

class Attachment;
namespace detail {
struct TransactionCore;
}

enum class Isolation {
    Concurrency,     // snapshot: sees the data as of its start
    ReadCommitted,   // record version: sees every committed change, reads never wait
};

struct TransactionOptions {
    // Lock resolution: kWait waits for a conflicting lock to go, kNoWait fails at once, a positive
    // value waits at most that many seconds.
    static constexpr int kWait = -1;
    static constexpr int kNoWait = 0;

    Isolation isolation = Isolation::Concurrency;
    int lockTimeout = kWait;
    bool readOnly = false;

    static TransactionOptions readCommitted(int lockTimeout = kWait)
    {
        return {Isolation::ReadCommitted, lockTimeout, false};
    }
    static TransactionOptions concurrency(int lockTimeout = kWait)
    {
        return {Isolation::Concurrency, lockTimeout, false};
    }
};

// A transaction on one attachment. Not started on construction; start() begins it, commit() and
// rollback() end it, the retaining forms keep it going. Destroying an active transaction rolls it
// back, and so does closing its attachment.
class Transaction {
public:
    explicit Transaction(Attachment& attachment, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws when already active.
    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool active() const;

    const TransactionOptions& options() const;
    // Takes effect at the next start.
    void setOptions(const TransactionOptions& options);

    const std::shared_ptr<detail::TransactionCore>& core() const { return core_; }

private:
    std::shared_ptr<detail::TransactionCore> core_;
};

} // namespace fb
