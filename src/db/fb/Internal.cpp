/*
 * Wraps the engine's interface API: cached master and util pointers, a status holder that turns
 * the status vector into fb::Error, the connection and transaction cores, a parameter-block
 * builder and segmented blob I/O. Each TransactionCore registers in its AttachmentCore's list
 * while it lives, so detaching can roll every open one back first. Engine handles are cleared in
 * the core before they are ended, and they are released here only when ending them failed.
 */
#include "db/fb/Internal.h"

#include <algorithm>

using namespace Firebird;

namespace fb::detail {

IMaster* master()
{
    // As a function-local static, the master interface is fetched once, on first use, and shared
    // by every later call.
    static IMaster* const m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* const u = master()->getUtilInterface();
    return u;
}

// ---- Status

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::failed() const
{
    // getState is not const in the wrapper; asking does not change it.
    return (const_cast<CheckStatusWrapper&>(wrapper_).getState() & IStatus::STATE_ERRORS) != 0;
}

Error Status::error() const
{
    auto& w = const_cast<CheckStatusWrapper&>(wrapper_);
    const intptr_t* vector = w.getErrors();
    QVector<std::intptr_t> codes;
    QString sqlState;
    // Each entry is a type word followed by its arguments. A cstring entry carries a length and a
    // pointer, so it takes three words; every other kind takes two. Only gds codes and the
    // SQLSTATE are kept.
    for (const intptr_t* v = vector; v && *v != isc_arg_end;) {
        switch (v[0]) {
        case isc_arg_gds:
            codes.append(v[1]);
            v += 2;
            break;
        case isc_arg_cstring:
            v += 3;
            break;
        case isc_arg_sql_state:
            sqlState = QString::fromLatin1(reinterpret_cast<const char*>(v[1]));
            v += 2;
            break;
        default:
            v += 2;
            break;
        }
    }
    char text[4096];
    // One byte is held back and the returned length is clamped, so a long message is cut short
    // instead of being read past the buffer.
    const unsigned n = util()->formatStatus(text, sizeof text - 1, &w);
    QString message = QString::fromUtf8(text, std::min<qsizetype>(n, sizeof text - 1)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("database error %1").arg(codes.isEmpty() ? 0 : codes.first());
    const int sqlCode = vector ? static_cast<int>(isc_sqlcode(vector)) : 0;
    return Error(message, std::move(codes), sqlCode, sqlState);
}

// ---- AttachmentCore

void AttachmentCore::raise(const Status& status)
{
    Error e = status.error();
    // The handler runs once per connection, before the error is thrown. lostReported is cleared
    // only when Attachment::open connects again.
    if (e.isLostConnection()) {
        lost = true;
        if (!lostReported && lostHandler) {
            lostReported = true;
            lostHandler(e);
        }
    }
    throw e;
}

void AttachmentCore::requireConnected() const
{
    if (!att)
        throw Error(QStringLiteral("not connected to a database"));
}

void AttachmentCore::detach()
{
    if (!att)
        return;
    // Copy: abandon() does not unregister, but a handler might.
    const std::vector<TransactionCore*> open = transactions;
    for (TransactionCore* t : open)
        t->abandon();
    Status st;
    IAttachment* a = att;
    // The handle is cleared before the engine call, so the core reads as not connected even when
    // detach fails.
    att = nullptr;
    a->detach(st.get());
    if (st.failed())
        a->release();
}

// ---- TransactionCore

TransactionCore::TransactionCore(std::shared_ptr<AttachmentCore> a, TransactionOptions o)
    : att(std::move(a)), options(o)
{
    // Registering lets AttachmentCore::detach and Attachment::drop roll this transaction back. The
    // destructor below removes it again.
    att->transactions.push_back(this);
}

TransactionCore::~TransactionCore()
{
    abandon();
    auto& list = att->transactions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

ITransaction* TransactionCore::require() const
{
    if (!tra)
        throw Error(QStringLiteral("the transaction is not active"));
    return tra;
}

void TransactionCore::abandon() noexcept
{
    if (!tra)
        return;
    ITransaction* t = tra;
    // Clearing first makes a second call do nothing. A failed rollback is only released, never
    // reported, so abandon keeps its noexcept promise.
    tra = nullptr;
    Status st;
    t->rollback(st.get());
    if (st.failed())
        t->release();
}

// ---- Xpb

Xpb::Xpb(unsigned kind) : builder_(util()->getXpbBuilder(status_.get(), kind, nullptr, 0)) { check(); }

Xpb::~Xpb()
{
    if (builder_)
        builder_->dispose();
}

void Xpb::check()
{
    if (status_.failed())
        throw status_.error();
}

void Xpb::tag(unsigned char t)
{
    builder_->insertTag(status_.get(), t);
    check();
}

void Xpb::integer(unsigned char t, int value)
{
    builder_->insertInt(status_.get(), t, value);
    check();
}

void Xpb::string(unsigned char t, const QByteArray& value)
{
    builder_->insertBytes(status_.get(), t, value.constData(), static_cast<unsigned>(value.size()));
    check();
}

const unsigned char* Xpb::buffer()
{
    const unsigned char* b = builder_->getBuffer(status_.get());
    check();
    return b;
}

unsigned Xpb::length()
{
    const unsigned n = builder_->getBufferLength(status_.get());
    check();
    return n;
}

// ---- blobs

QByteArray readBlob(AttachmentCore& att, ITransaction* tra, const ISC_QUAD& id)
{
    att.requireConnected();
    Status st;
    ISC_QUAD blobId = id;
    IBlob* blob = att.att->openBlob(st.get(), tra, &blobId, 0, nullptr);
    att.check(st);
    QByteArray data;
    char buffer[65535];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(st.get(), sizeof buffer, buffer, &got);
        // RESULT_SEGMENT means the segment did not fit in the buffer; its rest comes with the next
        // call.
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            data.append(buffer, got);
            continue;
        }
        if (rc == IStatus::RESULT_NO_DATA)
            break;
        // Any other result is an error: the blob handle is released first, then raise throws.
        blob->release();
        att.raise(st);
    }
    blob->close(st.get());
    if (st.failed()) {
        blob->release();
        att.raise(st);
    }
    return data;
}

ISC_QUAD writeBlob(AttachmentCore& att, ITransaction* tra, const QByteArray& data)
{
    att.requireConnected();
    Status st;
    ISC_QUAD id{};
    IBlob* blob = att.att->createBlob(st.get(), tra, &id, 0, nullptr);
    att.check(st);
    constexpr qsizetype kSegment = 32768;
    // Writes in 32768-byte pieces, so 70000 bytes go as 32768, 32768 and 4464. Empty data writes
    // no segment and yields an empty blob.
    for (qsizetype at = 0; at < data.size(); at += kSegment) {
        const qsizetype n = std::min(kSegment, data.size() - at);
        blob->putSegment(st.get(), static_cast<unsigned>(n), data.constData() + at);
        if (st.failed()) {
            // A separate status keeps st holding the putSegment error that is raised.
            Status ignored;
            blob->cancel(ignored.get());
            if (ignored.failed())
                blob->release();
            att.raise(st);
        }
    }
    blob->close(st.get());
    if (st.failed()) {
        blob->release();
        att.raise(st);
    }
    return id;
}

} // namespace fb::detail
