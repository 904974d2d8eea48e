#pragma once
#include "db/fb/Attachment.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private Firebird server for tests (scripts/fbserver-start.sh): 127.0.0.1, a port of its own,
// SYSDBA with the password generated for that server's root folder, the alias "varenstd" for
// <root>/data/varenstd.fdb.
//
// Shared (the default) uses the server that `make test` started, whose root folder the
// environment variable VAREN_FBSERVER_DIR names; without it, a server is started here in a
// temporary folder and stopped by the destructor. Private always starts one of its own: for tests
// that stop the server or need the alias's file to themselves (tests running side by side share
// the server of `make test`, and so its "varenstd").
//
// The password is read from the root folder and handed only to the database layer; never print it.
class FbServer {
public:
    enum class Mode { Shared, Private };

    static constexpr const char* kDirVariable = "VAREN_FBSERVER_DIR";

    explicit FbServer(Mode mode = Mode::Shared);
    ~FbServer();   // stops the server when it was started here
    FbServer(const FbServer&) = delete;
    FbServer& operator=(const FbServer&) = delete;

    bool available() const { return available_; }
    // Why the server is not available; empty when it is.
    const QString& reason() const { return reason_; }
    // Not available only because the server program is not installed and cannot be installed
    // here: the one case in which a test may skip rather than fail.
    bool programMissing() const { return programMissing_; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    const QString& password() const { return password_; }
    const QString& rootFolder() const { return root_; }
    QString dataFolder() const;
    // The server's process id as its pid file says; 0 when there is none.
    qint64 pid() const;
    bool startedHere() const { return startedHere_; }

    // "127.0.0.1/PORT:" followed by a path or an alias.
    QString address(const QString& pathOrAlias) const;
    // SYSDBA on that database through this server.
    fb::ConnectParams params(const QString& pathOrAlias) const;
    // A path in the data folder that no database has yet (unique for parallel tests).
    QString newDatabasePath(const QString& stem = QStringLiteral("test")) const;
    // A new shop database (the creation script) at a new path of the data folder, made through this
    // server; returns the path.
    QString newShopDatabase(const QString& stem) const;

    // Creates the empty database <root>/data/NAME through the server unless it exists (NAME is a
    // plain file name; "varenstd.fdb" is the alias's file).
    bool createDatabase(const QString& name, QString* error = nullptr);
    // Stops a server started here, by its pid. The server of `make test` is left running (false).
    bool stop(QString* error = nullptr);

    // Folder of fbserver-start.sh and fbserver-stop.sh.
    static QString scriptsFolder();

private:
    std::unique_ptr<QTemporaryDir> tempRoot_;
    QString root_;
    QString password_;
    QString reason_;
    int port_ = 0;
    bool available_ = false;
    bool programMissing_ = false;
    bool startedHere_ = false;

    bool useRunning(const QString& root);
    bool startHere();
    bool readState();
    void fail(const QString& why);
};

// In a test function: skip when the server program cannot be had at all, fail for any other reason.
#define VAREN_REQUIRE_FBSERVER(server)                                                             \
    do {                                                                                           \
        if (!(server).available()) {                                                               \
            if ((server).programMissing())                                                         \
                QSKIP(qPrintable((server).reason()));                                              \
            QFAIL(qPrintable((server).reason()));                                                  \
        }                                                                                          \
    } while (false)
