/*
 * Classifies engine errors by scanning every ISC code the status vector carried, not only the
 * first. kind() tries the predicates in a fixed order, so an error that matches several still gets
 * exactly one kind.
 */
#include "db/fb/Error.h"

#include <ibase.h>

namespace fb {

Error::Error(const QString& message, QVector<std::intptr_t> codes, int sqlCode, QString sqlState)
    : std::runtime_error(message.toStdString()), message_(message), codes_(std::move(codes)),
      sqlCode_(sqlCode), sqlState_(std::move(sqlState))
{
}

bool Error::isLostConnection() const
{
    for (const std::intptr_t code : codes_) {
        // Any of these codes anywhere in the list marks the connection gone, even when unrelated
        // codes come first.
        switch (code) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:     // also: attachment deleted from MON$ATTACHMENTS
        case isc_shutdown:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool Error::isLockConflict() const
{
    for (const std::intptr_t code : codes_) {
        switch (code) {
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool Error::isUpdateConflict() const { return hasCode(isc_update_conflict); }

bool Error::isDuplicateKey() const { return hasCode(isc_no_dup) || hasCode(isc_unique_key_violation); }

// isc_update_conflict also counts as a lock conflict, so UpdateConflict is tested before
// LockConflict. Codes {isc_update_conflict} give UpdateConflict, and codes {isc_lock_conflict,
// isc_no_dup} give LockConflict.
ErrorKind Error::kind() const
{
    if (isLostConnection())
        return ErrorKind::LostConnection;
    if (isUpdateConflict())
        return ErrorKind::UpdateConflict;
    if (isLockConflict())
        return ErrorKind::LockConflict;
    if (isDuplicateKey())
        return ErrorKind::DuplicateKey;
    return ErrorKind::Other;
}

} // namespace fb
