#include "db/fb/Services.h"

#include "db/fb/Internal.h"

#include <QThread>

#include <exception>
#include <optional>
#include <vector>

using namespace Firebird;

namespace fb {

using detail::Status;

namespace detail {
struct ServiceCore {
    IService* svc = nullptr;
};
} // namespace detail

Services::Services() = default;

Services::~Services()
{
    detach();
}

void Services::attach(const QString& service, const QString& user, const QString& password, const QString& role)
{
    if (core_)
        throw Error(QStringLiteral("the services manager is already attached"));
    detail::Xpb spb(IXpbBuilder::SPB_ATTACH);
    if (!user.isEmpty())
        spb.string(isc_spb_user_name, user.toUtf8());
    if (!password.isEmpty())
        spb.string(isc_spb_password, password.toUtf8());
    if (!role.isEmpty())
        spb.string(isc_spb_sql_role_name, role.toUtf8());

    Status st;
    IProvider* provider = detail::master()->getDispatcher();
    IService* svc = provider->attachServiceManager(st.get(), service.toUtf8().constData(), spb.length(), spb.buffer());
    provider->release();
    if (st.failed())
        throw st.error();
    core_ = new detail::ServiceCore{svc};
}

void Services::detach()
{
    if (!core_)
        return;
    IService* svc = core_->svc;
    delete core_;
    core_ = nullptr;
    Status st;
    svc->detach(st.get());
    if (st.failed())
        svc->release();
}

bool Services::isAttached() const { return core_ != nullptr; }

void Services::backup(const QString& database, const QString& backupFile, const LineHandler& onLine, unsigned options)
{
    if (!core_)
        throw Error(QStringLiteral("the services manager is not attached"));
    detail::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_backup);
    spb.string(isc_spb_dbname, database.toUtf8());
    spb.string(isc_spb_bkp_file, backupFile.toUtf8());
    if (onLine)
        spb.tag(isc_spb_verbose);
    if (options)
        spb.integer(isc_spb_options, int(options));
    start(spb);
    run(onLine);
}

void Services::restore(const QString& backupFile, const QString& database, const LineHandler& onLine,
                       const RestoreOptions& options)
{
    if (!core_)
        throw Error(QStringLiteral("the services manager is not attached"));
    detail::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore);
    spb.string(isc_spb_bkp_file, backupFile.toUtf8());
    spb.string(isc_spb_dbname, database.toUtf8());
    if (onLine)
        spb.tag(isc_spb_verbose);
    spb.integer(isc_spb_options, options.replace ? isc_spb_res_replace : isc_spb_res_create);
    if (options.pageSize > 0)
        spb.integer(isc_spb_res_page_size, options.pageSize);
    start(spb);
    run(onLine);
}

// A service that fails at once reports it to start() while its thread may still be ending.
void Services::start(detail::Xpb& spb)
{
    Status st;
    core_->svc->start(st.get(), spb.length(), spb.buffer());
    if (st.failed()) {
        const Error error = st.error();
        waitFinished();
        throw error;
    }
}

// Asks for output lines until the service says it has no more; each query blocks until a line is
// ready and an empty line means the service has ended. The service must be read to its end whatever
// happens here: detaching from a running service waits for it, and it may be waiting for us.
void Services::run(const LineHandler& onLine)
{
    const unsigned char items[] = {isc_info_svc_line};
    // The engine keeps buffer lengths in 16 bits; a 64 KB buffer arrives as none at all.
    std::vector<unsigned char> buffer(16 * 1024);
    std::exception_ptr handlerError;
    // A failing service reports its error to one query and ends with the empty line after it.
    std::optional<Error> failure;
    bool lastFailed = false;
    for (;;) {
        Status st;
        core_->svc->query(st.get(), 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
        if (st.failed()) {
            if (lastFailed)
                break;   // the manager itself no longer answers
            lastFailed = true;
            if (!failure)
                failure = st.error();
            continue;
        }
        lastFailed = false;
        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        if (p + 3 > end || *p != isc_info_svc_line)
            throw Error(QStringLiteral("unexpected answer of the services manager"));
        const int len = int(isc_portable_integer(p + 1, 2));
        if (len == 0)
            break;
        if (p + 3 + len > end)
            throw Error(QStringLiteral("unexpected answer of the services manager"));
        if (onLine && !handlerError) {
            try {
                onLine(QString::fromUtf8(reinterpret_cast<const char*>(p + 3), len));
            } catch (...) {
                handlerError = std::current_exception();
            }
        }
    }
    std::optional<Error> late = waitFinished();
    if (!failure)
        failure = std::move(late);
    if (failure)
        throw *failure;
    if (handlerError)
        std::rethrow_exception(handlerError);
}

// The last line can arrive before the service's thread has ended, and starting the next service on
// this handle meanwhile is refused as busy: wait until the manager reports it no longer running. An
// error the service still had to report can come as the answer to any of these queries.
std::optional<Error> Services::waitFinished()
{
    const unsigned char items[] = {isc_info_svc_running};
    unsigned char buffer[16];
    std::optional<Error> failure;
    int failedInRow = 0;
    for (int attempt = 0; attempt < 3000; ++attempt) {
        Status st;
        core_->svc->query(st.get(), 0, nullptr, sizeof items, items, sizeof buffer, buffer);
        if (st.failed()) {
            if (!failure)
                failure = st.error();
            if (++failedInRow >= 3)
                break;   // the manager itself no longer answers
            continue;
        }
        failedInRow = 0;
        if (buffer[0] != isc_info_svc_running || isc_portable_integer(buffer + 1, 4) == 0)
            break;
        QThread::msleep(10);
    }
    return failure;
}

} // namespace fb
