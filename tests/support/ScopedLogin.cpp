/*
 * Logs in through the session singleton and resets that session when the object goes out of scope.
 */
#include "support/ScopedLogin.h"

#include "app/Session.h"

ScopedLogin::ScopedLogin(const QString& userName, qint32 level) { TSession::instance().LogIn(userName, level); }

ScopedLogin::~ScopedLogin() { TSession::instance().Reset(); }
