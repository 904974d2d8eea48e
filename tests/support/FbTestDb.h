#pragma once
#include "db/fb/Attachment.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh database for one test: a new file in its own temporary folder, created through the
// embedded engine of this process (UTF8, dialect 3) and attached. The engine of every test process
// keeps its lock files in a private folder, so test programs running side by side never share one.
class FbTestDb {
public:
    // Runs `script` (see fb::runScript) on the new database when it is not empty.
    explicit FbTestDb(const QString& script = {});
    ~FbTestDb();
    FbTestDb(const FbTestDb&) = delete;
    FbTestDb& operator=(const FbTestDb&) = delete;

    // The database file.
    const QString& path() const { return path_; }
    // The temporary folder holding it; a place for other files of the test (backups).
    QString folder() const;
    QString filePath(const QString& name) const;

    // Embedded connection parameters: the file, SYSDBA, no password.
    fb::ConnectParams params() const;
    // The attachment opened at construction.
    fb::Attachment& attachment() { return *att_; }
    // One more attachment to the same database (another "PC" in lock tests).
    std::unique_ptr<fb::Attachment> attachAgain() const;

    void runScript(const QString& script);
    // Reads a script file (UTF-8) and runs it; throws std::runtime_error when it cannot be read.
    void runScriptFile(const QString& fileName);

    // Prepares the embedded engine's environment of this process; the constructor calls it. Must
    // run before the first Firebird call of the process.
    static void prepareEngine();

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<fb::Attachment> att_;
};
