/*
 * Wraps one engine transaction in a TransactionCore shared through a shared_ptr; the core holds
 * the attachment's core, the options and the handle. A null handle means the transaction is not
 * active. start() builds the parameter block from the options. commit() and rollback() clear the
 * handle; the retaining forms keep it.
 */
#include "db/fb/Transaction.h"

#include "db/fb/Attachment.h"
#include "db/fb/Internal.h"

using namespace Firebird;

namespace fb {

using detail::Status;

Transaction::Transaction(Attachment& attachment, TransactionOptions options)
    : core_(std::make_shared<detail::TransactionCore>(attachment.core(), options))
{
}

Transaction::~Transaction() { core_->abandon(); }

void Transaction::start()
{
    auto& att = *core_->att;
    att.requireConnected();
    if (core_->tra)
        throw Error(QStringLiteral("the transaction is already active"));

    const TransactionOptions& o = core_->options;
    detail::Xpb tpb(IXpbBuilder::TPB);
    tpb.tag(o.readOnly ? isc_tpb_read : isc_tpb_write);
    // rec_version makes reads take the latest committed version instead of waiting for a pending
    // change.
    if (o.isolation == Isolation::ReadCommitted) {
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
    } else {
        tpb.tag(isc_tpb_concurrency);
    }
    // kNoWait maps to nowait and kWait to wait with no limit; a positive value such as 5 adds a
    // 5-second lock timeout.
    if (o.lockTimeout == TransactionOptions::kNoWait) {
        tpb.tag(isc_tpb_nowait);
    } else {
        tpb.tag(isc_tpb_wait);
        if (o.lockTimeout > 0)
            tpb.integer(isc_tpb_lock_timeout, o.lockTimeout);
    }

    Status st;
    ITransaction* t = att.att->startTransaction(st.get(), tpb.length(), tpb.buffer());
    // check() throws before the handle is stored, so a failed start leaves the transaction
    // inactive.
    att.check(st);
    core_->tra = t;
}

void Transaction::commit()
{
    ITransaction* t = core_->require();
    Status st;
    t->commit(st.get());
    core_->att->check(st);   // a failed commit leaves the transaction active for a rollback
    core_->tra = nullptr;
}

void Transaction::commitRetaining()
{
    ITransaction* t = core_->require();
    Status st;
    // The handle stays valid, so the transaction remains active.
    t->commitRetaining(st.get());
    core_->att->check(st);
}

void Transaction::rollback()
{
    ITransaction* t = core_->require();
    Status st;
    t->rollback(st.get());
    // On failure the handle is dropped and released before the error is raised.
    if (st.failed()) {
        // The work is gone either way (the engine undoes it when the connection ends); keep no
        // handle that nothing could end.
        core_->tra = nullptr;
        t->release();
        core_->att->raise(st);
    }
    core_->tra = nullptr;
}

void Transaction::rollbackRetaining()
{
    ITransaction* t = core_->require();
    Status st;
    t->rollbackRetaining(st.get());
    core_->att->check(st);
}

bool Transaction::active() const { return core_->tra != nullptr; }

const TransactionOptions& Transaction::options() const { return core_->options; }

void Transaction::setOptions(const TransactionOptions& options) { core_->options = options; }

} // namespace fb
