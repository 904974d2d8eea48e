/*
 * Runs one unit of database work in a loop: start the transaction, run the caller's body, commit.
 * On any exception it rolls back, then either rethrows or pauses and starts a fresh transaction.
 * The caller's retryIf and pause replace worthRetrying and the built-in pause when they are set.
 */
#include "db/fb/Work.h"

#include "db/fb/Error.h"

#include <QRandomGenerator>
#include <QThread>

namespace fb::detail {

namespace {

void rollbackQuietly(Transaction& tr)
{
    try {
        if (tr.active())
            tr.rollback();
    } catch (const std::exception&) {
        // The first error is the one to report.
    }
}

bool worthRetrying(const std::exception& e)
{
    const auto* fe = dynamic_cast<const Error*>(&e);
    if (!fe)
        return false;
    const ErrorKind k = fe->kind();
    return k == ErrorKind::LockConflict || k == ErrorKind::UpdateConflict;
}

} // namespace

void runWork(Transaction& tr, const WorkOptions& options, const std::function<void()>& body)
{
    // Someone else's work is under way on it; ending it here would end theirs.
    if (tr.active())
        throw Error(QStringLiteral("the transaction is already active"));
    // Zero or a negative count still gives one try: attempts = 0 runs the body once and rethrows
    // its first error.
    const int attempts = options.attempts < 1 ? 1 : options.attempts;
    for (int attempt = 1;; ++attempt) {
        try {
            tr.start();
            body();
            tr.commit();
            return;
        } catch (const std::exception& e) {
            // The rollback comes first, so the transaction is inactive again both for the next
            // start() and for the caller after a rethrow.
            rollbackQuietly(tr);
            const bool again = options.retryIf ? options.retryIf(e, attempt) : worthRetrying(e);
            if (attempt >= attempts || !again)
                throw;
            // The default pause after try n is 5·n ms plus 0 to 19 ms of random wait; after try 2
            // that is 10 to 29 ms.
            if (options.pause)
                options.pause(attempt);
            else
                QThread::msleep(5 * attempt + QRandomGenerator::global()->bounded(20));
        } catch (...) {
            // Anything not derived from std::exception is rolled back and passed on, never tried
            // again.
            rollbackQuietly(tr);
            throw;
        }
    }
}

} // namespace fb::detail
