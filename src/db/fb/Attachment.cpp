#include "db/fb/Attachment.h"

#include "db/fb/Internal.h"

#include <QFile>
#include <QFileInfo>

using namespace Firebird;

namespace fb {

using detail::Status;

Attachment::Attachment() : core_(std::make_shared<detail::AttachmentCore>()) {}

Attachment::~Attachment()
{
    try {
        detach();
    } catch (...) {
    }
}

void Attachment::attach(const ConnectParams& params) { open(params, false, 0); }

void Attachment::create(const ConnectParams& params, int pageSize) { open(params, true, pageSize); }

void Attachment::open(const ConnectParams& params, bool create, int pageSize)
{
    if (core_->att)
        throw Error(QStringLiteral("already connected to a database"));

    detail::Xpb dpb(IXpbBuilder::DPB);
    dpb.tag(isc_dpb_utf8_filename);   // every text below is UTF-8
    if (!params.user.isEmpty())
        dpb.string(isc_dpb_user_name, params.user.toUtf8());
    if (!params.password.isEmpty())
        dpb.string(isc_dpb_password, params.password.toUtf8());
    if (!params.role.isEmpty())
        dpb.string(isc_dpb_sql_role_name, params.role.toUtf8());
    if (!params.charset.isEmpty())
        dpb.string(isc_dpb_lc_ctype, params.charset.toUtf8());
    dpb.integer(isc_dpb_sql_dialect, 3);
    if (create) {
        if (pageSize > 0)
            dpb.integer(isc_dpb_page_size, pageSize);
        dpb.string(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"));
    }

    // A database file of this machine (no "host:" in front) that is not there yet: what a failed
    // create leaves of it is removed below.
    const bool newLocalFile = create && !params.database.contains(QLatin1Char(':')) && !params.database.isEmpty() &&
                              !QFileInfo::exists(params.database) && !QFileInfo(params.database).isSymLink();

    Status st;
    IProvider* provider = detail::master()->getDispatcher();
    const QByteArray name = params.database.toUtf8();
    IAttachment* att = create ? provider->createDatabase(st.get(), name.constData(), dpb.length(), dpb.buffer())
                              : provider->attachDatabase(st.get(), name.constData(), dpb.length(), dpb.buffer());
    provider->release();
    if (st.failed()) {
        Error e = st.error();   // nothing to report as lost: there was no connection yet
        // The engine can fail after it made the file (a full disk while it writes the first pages)
        // and leaves a broken file that would pass for an existing database. When the file itself
        // could not be made (another program made it meanwhile), the file there is not ours.
        if (newLocalFile && !e.hasCode(isc_io_create_err))
            QFile::remove(params.database);
        throw e;
    }

    // One core for every connection of this object: transactions and queries made before the
    // connection opened, or on an earlier connection, work on this one; statements are prepared anew.
    core_->att = att;
    ++core_->generation;
    core_->database = params.database;
    core_->lost = false;
    core_->lostReported = false;
}

void Attachment::detach() { core_->detach(); }

void Attachment::drop()
{
    core_->requireConnected();
    const std::vector<detail::TransactionCore*> open = core_->transactions;
    for (auto* t : open)
        t->abandon();
    Status st;
    core_->att->dropDatabase(st.get());
    core_->check(st);
    core_->att = nullptr;   // released by a successful drop
}

bool Attachment::isConnected() const { return core_->att != nullptr; }

bool Attachment::isLost() const { return core_->lost; }

QString Attachment::databaseName() const { return core_->database; }

void Attachment::ping()
{
    core_->requireConnected();
    Status st;
    core_->att->ping(st.get());
    core_->check(st);
}

void Attachment::setLostConnectionHandler(std::function<void(const Error&)> handler)
{
    core_->lostHandler = std::move(handler);
}

void Attachment::rollbackAll()
{
    const std::vector<detail::TransactionCore*> open = core_->transactions;
    for (auto* t : open)
        t->abandon();
}

void shutdownEngine() { fb_shutdown(0, fb_shutrsn_app_stopped); }

} // namespace fb
