#pragma once
#include <QString>
#include <QtGlobal>

// Logs an operator into the session for one test's scope and leaves nobody logged in afterwards,
// also when the test fails on the way.
class ScopedLogin {
public:
    ScopedLogin(const QString& userName, qint32 level);
    ~ScopedLogin();
    ScopedLogin(const ScopedLogin&) = delete;
    ScopedLogin& operator=(const ScopedLogin&) = delete;
};
