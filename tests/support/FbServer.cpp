/*
 * Gives tests a Firebird server, either by adopting one whose root folder an environment variable
 * names or by launching one in a temporary folder through bash scripts. Both paths end in
 * readState, which reads the port and the SYSDBA password from files in the root folder.
 * available_, reason_ and programMissing_ then say whether the server can be used and why not. The
 * address, params and database helpers build on port_ and password_. The destructor runs the stop
 * script only for a server this object started.
 */
#include "support/FbServer.h"

#include "support/FbTestDb.h"

#include "db/Schema.h"
#include "db/fb/Attachment.h"
#include "db/fb/Script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

namespace {

// The first start may install the server package.
constexpr int kScriptTimeoutMs = 15 * 60 * 1000;
// Exit status of fbserver-start.sh when the server program cannot be had.
constexpr int kProgramMissing = 3;

// ran is true only for a normal exit; exitCode stays -1 when bash never started or the script
// timed out.
struct ScriptResult {
    bool ran = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ScriptResult runScript(const QString& script, const QStringList& args)
{
    ScriptResult r;
    QProcess p;
    p.setProgram(QStringLiteral("bash"));
    // The script's path within scriptsFolder is bash's first argument, followed by the caller's
    // arguments.
    p.setArguments(QStringList{QDir(FbServer::scriptsFolder()).filePath(script)} + args);
    p.start();
    if (!p.waitForStarted()) {
        r.err = QStringLiteral("cannot run bash: ") + p.errorString();
        return r;
    }
    // Closing stdin gives any read in the script an immediate end of file instead of waiting until
    // the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(kScriptTimeoutMs)) {
        // After a timeout the process is killed and reaped, so it does not outlive the call.
        p.kill();
        p.waitForFinished();
        r.err = script + QStringLiteral(" did not finish");
        return r;
    }
    r.ran = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    // Trimmed, because startHere compares this output with the port number and a trailing newline
    // would break the match.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}

QString readFirstLine(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty string, which then fails readState's number and password
    // checks.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

// A live process; one that ended but was not reaped yet counts as gone.
bool processAlive(qint64 pid)
{
    // pid() reports 0 when it has no pid file, so that case counts as not running.
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // "pid (comm) S ...": the state follows the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    // For "42 (bash) S 1", the ')' is at index 8, so the state letter 'S' is at index 10.
    if (close < 0 || close + 2 >= text.size())
        return false;
    return text.at(close + 2) != 'Z';
}

} // namespace

FbServer::FbServer(Mode mode)
{
    // Remote attachments load the embedded engine's provider as well; keep its lock files private.
    FbTestDb::prepareEngine();
    const QString shared = qEnvironmentVariable(kDirVariable);
    // An empty variable is treated like an unset one, so a private server is started.
    if (mode == Mode::Shared && !shared.isEmpty())
        useRunning(shared);
    else
        startHere();
}

FbServer::~FbServer()
{
    if (startedHere_)
        stop();
}

QString FbServer::dataFolder() const { return QDir(root_).filePath(QStringLiteral("data")); }

qint64 FbServer::pid() const
{
    if (root_.isEmpty())
        return 0;
    bool ok = false;
    const qint64 pid = readFirstLine(QDir(root_).filePath(QStringLiteral("pid"))).toLongLong(&ok);
    return ok ? pid : 0;
}

QString FbServer::address(const QString& pathOrAlias) const
{
    return QStringLiteral("%1/%2:%3").arg(host()).arg(port_).arg(pathOrAlias);
}

fb::ConnectParams FbServer::params(const QString& pathOrAlias) const
{
    fb::ConnectParams p;
    p.database = address(pathOrAlias);
    p.user = user();
    p.password = password_;
    return p;
}

QString FbServer::newDatabasePath(const QString& stem) const
{
    // Id128 gives 32 hex digits with no braces or dashes, so the result is "test-<hex>.fdb".
    return QDir(dataFolder())
        .filePath(stem + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128) +
                  QStringLiteral(".fdb"));
}

QString FbServer::newShopDatabase(const QString& stem) const
{
    const QString path = newDatabasePath(stem);
    fb::Attachment att;
    // The database is created with 8192-byte pages, and the schema runs on that same attachment.
    att.create(params(path), 8192);
    fb::runScript(att, SchemaScript());
    return path;
}

bool FbServer::createDatabase(const QString& name, QString* error)
{
    auto failWith = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // An unusable server fails at once with its recorded reason, without running the script.
    if (!available_)
        return failWith(reason_);
    const ScriptResult r = runScript(QStringLiteral("fbserver-start.sh"),
                                     {root_, QString::number(port_), QStringLiteral("--create-db"), name});
    if (!r.ran || r.exitCode != 0)
        return failWith(QStringLiteral("creating %1 failed: %2").arg(name, r.err));
    return true;
}

bool FbServer::stop(QString* error)
{
    if (!startedHere_) {
        if (error)
            *error = QStringLiteral("the server was not started here");
        return false;
    }
    const ScriptResult r = runScript(QStringLiteral("fbserver-stop.sh"), {root_});
    if (!r.ran || r.exitCode != 0) {
        if (error)
            *error = QStringLiteral("stopping the server failed: ") + r.err;
        return false;
    }
    // Clearing startedHere_ keeps the destructor from running the stop script a second time.
    startedHere_ = false;
    available_ = false;
    reason_ = QStringLiteral("the server was stopped");
    return true;
}

QString FbServer::scriptsFolder()
{
#ifdef VAREN_SOURCE_DIR
    return QStringLiteral(VAREN_SOURCE_DIR "/scripts");
#else
    // This file is tests/support/FbServer.cpp of the source tree.
    QDir dir = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
    dir.cdUp();
    dir.cdUp();
    return dir.filePath(QStringLiteral("scripts"));
#endif
}

bool FbServer::useRunning(const QString& root)
{
    // useRunning never sets startedHere_, so a shared server is left running when this object
    // goes.
    root_ = QDir(root).absolutePath();
    if (!readState())
        return false;
    if (!processAlive(pid())) {
        fail(QStringLiteral("the server of %1=%2 is not running").arg(QLatin1String(kDirVariable), root_));
        return false;
    }
    available_ = true;
    return true;
}

bool FbServer::startHere()
{
    // The destructor body stops the server before members are destroyed, so this folder is removed
    // only once the server has stopped.
    tempRoot_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varen-fbserver-XXXXXX"));
    if (!tempRoot_->isValid()) {
        fail(QStringLiteral("no temporary folder for the server"));
        return false;
    }
    root_ = tempRoot_->path();
    const ScriptResult r = runScript(QStringLiteral("fbserver-start.sh"), {root_});
    if (!r.ran || r.exitCode != 0) {
        // A half-started server of this folder must not outlive the test.
        runScript(QStringLiteral("fbserver-stop.sh"), {root_});
        fail(QStringLiteral("fbserver-start.sh failed: ") + r.err);
        // Set after fail(), and only for a normal exit with status 3; a crash or a timeout still
        // counts as an ordinary failure.
        programMissing_ = r.ran && r.exitCode == kProgramMissing;
        return false;
    }
    // startedHere_ is set before the state files are checked, so a server whose files cannot be
    // read is still stopped by the destructor.
    startedHere_ = true;
    if (!readState())
        return false;
    // A mismatch between the printed port and the port file means the two disagree about which
    // server was started.
    if (QString::number(port_) != r.out) {
        fail(QStringLiteral("fbserver-start.sh printed port %1, the root folder says %2").arg(r.out).arg(port_));
        return false;
    }
    available_ = true;
    return true;
}

bool FbServer::readState()
{
    bool ok = false;
    port_ = readFirstLine(QDir(root_).filePath(QStringLiteral("port"))).toInt(&ok);
    // A port that does not parse, or is zero or negative, makes the root folder unusable.
    if (!ok || port_ <= 0) {
        fail(QStringLiteral("no port file in %1").arg(root_));
        return false;
    }
    password_ = readFirstLine(QDir(root_).filePath(QStringLiteral("sysdba.password")));
    if (password_.isEmpty()) {
        fail(QStringLiteral("no SYSDBA password in %1").arg(root_));
        return false;
    }
    return true;
}

void FbServer::fail(const QString& why)
{
    // Only a failure sets reason_; a successful start or adoption leaves it empty.
    available_ = false;
    reason_ = why;
}
