#pragma once
#include <QString>
#include <QVector>
#include <cstdint>
#include <stdexcept>

namespace fb {

// What kind of failure an engine error is, for the callers that react to it (retry, refuse, end).
enum class ErrorKind {
    Other,
    // Another transaction got to the record first. The engine reports a record that another
    // transaction holds and one it changed after a snapshot began alike, as an update conflict; a
    // lock conflict is a refused lock without it (no wait, lock time-out, deadlock).
    LockConflict,
    UpdateConflict,
    DuplicateKey,     // a unique index or key refused the value
    LostConnection,   // the connection is gone; nothing on it will work again
};

// A failed database call: the status codes of the engine (the ISC codes of the status vector, in
// order), the SQLCODE and SQLSTATE derived from them, and the engine's message text. Errors raised by
// this layer itself (unknown parameter, failed conversion) carry no codes.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, QVector<std::intptr_t> codes = {}, int sqlCode = 0,
                   QString sqlState = {});

    const QString& message() const { return message_; }
    // ISC codes in the order the engine reported them (isc_arg_gds entries).
    const QVector<std::intptr_t>& codes() const { return codes_; }
    // The first code, 0 when none.
    std::intptr_t gdsCode() const { return codes_.isEmpty() ? 0 : codes_.first(); }
    bool hasCode(std::intptr_t code) const { return codes_.contains(code); }
    int sqlCode() const { return sqlCode_; }
    const QString& sqlState() const { return sqlState_; }

    // The first kind that fits, in the order LostConnection, UpdateConflict, LockConflict, DuplicateKey.
    ErrorKind kind() const;

    // The connection to the database is gone (network failure, server or database shut down, the
    // attachment deleted through the monitoring tables); nothing on it will work again.
    bool isLostConnection() const;
    // Another transaction holds the record or the lock wait ended (no wait, lock time-out, deadlock,
    // update conflict).
    bool isLockConflict() const;
    // A snapshot transaction tried to change a record changed by a transaction it cannot see.
    bool isUpdateConflict() const;
    // A unique index, primary or unique key refused a value.
    bool isDuplicateKey() const;

private:
    QString message_;
    QVector<std::intptr_t> codes_;
    int sqlCode_ = 0;
    QString sqlState_;
};

} // namespace fb
