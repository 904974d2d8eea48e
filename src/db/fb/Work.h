#pragma once
#include "db/fb/Transaction.h"

#include <functional>
#include <optional>
#include <exception>
#include <type_traits>
#include <utility>

namespace fb {

class Attachment;

// How one unit of work runs: the transaction's options (isolation; wait, no wait or a lock time-out;
// read only) and how often the whole transaction is tried when another transaction got to the same
// rows first.
struct WorkOptions {
    TransactionOptions transaction;
    // Tries in all (at least 1). Only lock and update conflicts are tried again, never a lost
    // connection or any other error.
    int attempts = 1;
    // Called between two tries with the number of the try that failed; by default a short pause that
    // grows with the tries and has a random part, so that two PCs do not meet again at once.
    std::function<void(int failedAttempt)> pause;
    // Whether a failed try is tried again while tries are left; by default exactly the lock and update
    // conflicts. Called before `pause`.
    std::function<bool(const std::exception& error, int failedAttempt)> retryIf;

    static WorkOptions concurrency(int lockTimeout = TransactionOptions::kWait, int attempts = 1)
    {
        return {TransactionOptions::concurrency(lockTimeout), attempts, {}, {}};
    }
    static WorkOptions readCommitted(int lockTimeout = TransactionOptions::kWait, int attempts = 1)
    {
        return {TransactionOptions::readCommitted(lockTimeout), attempts, {}, {}};
    }
    // Reads only: read committed and read only, which holds back no garbage collection.
    static WorkOptions readOnly()
    {
        WorkOptions o{TransactionOptions::readCommitted(), 1, {}, {}};
        o.transaction.readOnly = true;
        return o;
    }
};

namespace detail {
// Starts `tr`, runs `body`, commits; on any exception rolls back (a failed rollback is not reported
// over the first error) and rethrows, or starts again while the options allow.
void runWork(Transaction& tr, const WorkOptions& options, const std::function<void()>& body);
}

// One unit of work: `work(tr)` runs in a transaction that commits when it returns and rolls back
// when it throws; the exception goes on to the caller. Returns what `work` returns.
//
//   const Money misu = fb::inTransaction(db, fb::WorkOptions::readOnly(), [&](fb::Transaction& tr) {
//       fb::Query q(tr, "SELECT MISUPAY FROM TB_CUSTOMER WHERE CUSTOMERIDNO = :ID");
//       ...
//   });
//
// With attempts > 1 a lock or update conflict runs `work` again from the start in a new transaction,
// so `work` must not keep state from an earlier try.
template <class F>
auto inTransaction(Attachment& db, const WorkOptions& options, F&& work)
{
    Transaction tr(db, options.transaction);
    return inTransaction(tr, options, std::forward<F>(work));
}

// The same on a transaction object the caller keeps (prepared statements bound to it stay
// prepared); its options are set from `options`. It must not be active.
template <class F>
auto inTransaction(Transaction& tr, const WorkOptions& options, F&& work)
{
    using R = std::invoke_result_t<F&, Transaction&>;
    tr.setOptions(options.transaction);
    if constexpr (std::is_void_v<R>) {
        detail::runWork(tr, options, [&] { work(tr); });
    } else {
        std::optional<R> result;
        detail::runWork(tr, options, [&] { result.emplace(work(tr)); });
        return std::move(*result);
    }
}

// With the transaction's own options, tried once.
template <class F>
auto inTransaction(Transaction& tr, F&& work)
{
    return inTransaction(tr, WorkOptions{tr.options(), 1, {}, {}}, std::forward<F>(work));
}

} // namespace fb
