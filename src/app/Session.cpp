/*
 * Holds the single session object and changes its operator record, emitting changed() after each
 * change except a rename to the name already held.
 */
#include "app/Session.h"

TSession& TSession::instance()
{
    static TSession session;
    return session;
}

void TSession::LogIn(const QString& userName, qint32 level)
{
    info_.FUserName = userName;
    info_.FLevel = level;
    info_.FLogined = true;
    emit changed();
}

void TSession::Reset()
{
    info_.Reset();
    emit changed();
}

void TSession::Rename(const QString& userName)
{
    if (info_.FUserName == userName)
        return;
    info_.FUserName = userName;
    emit changed();
}
