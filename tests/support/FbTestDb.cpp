#include "support/FbTestDb.h"

#include "db/fb/Script.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

void FbTestDb::prepareEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The embedded engine keeps its lock table and init files in FIREBIRD_LOCK (default
    // /tmp/firebird, shared by every process of the machine). A folder of our own keeps parallel
    // test programs apart. It outlives every attachment: it goes with the process.
    static QTemporaryDir lockDir(QDir::tempPath() + QStringLiteral("/varen-fblock-XXXXXX"));
    if (!lockDir.isValid())
        throw std::runtime_error("no temporary folder for the database engine's locks");
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir.path()));
}

FbTestDb::FbTestDb(const QString& script)
{
    prepareEngine();
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the test database");
    path_ = QDir(dir_.path()).filePath(QStringLiteral("test.fdb"));
    att_ = std::make_unique<fb::Attachment>();
    att_->create(params(), 8192);
    if (!script.isEmpty())
        runScript(script);
}

FbTestDb::~FbTestDb()
{
    try {
        att_->detach();
    } catch (...) {
    }
}

QString FbTestDb::folder() const { return dir_.path(); }

QString FbTestDb::filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

fb::ConnectParams FbTestDb::params() const
{
    fb::ConnectParams p;
    p.database = path_;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

std::unique_ptr<fb::Attachment> FbTestDb::attachAgain() const
{
    auto a = std::make_unique<fb::Attachment>();
    a->attach(params());
    return a;
}

void FbTestDb::runScript(const QString& script) { fb::runScript(*att_, script); }

void FbTestDb::runScriptFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read script " + fileName.toStdString());
    runScript(QString::fromUtf8(f.readAll()));
}
