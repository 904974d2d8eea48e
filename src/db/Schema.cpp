#include "db/Schema.h"

#include "db/fb/Attachment.h"
#include "db/fb/Error.h"
#include "db/fb/Query.h"
#include "db/fb/Script.h"
#include "db/fb/Transaction.h"
#include "db/fb/Work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include <stdlib.h>
#include <unistd.h>

QString SchemaScript()
{
    Q_INIT_RESOURCE(varen_schema);
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the creation script is missing from the program");
    return QString::fromUtf8(f.readAll());
}

void PrepareEmbeddedEngine()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    // The default lock folder is shared by every user of the machine and may belong to a server.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString name = QStringLiteral("varen-firebird");
    if (base.isEmpty()) {
        base = QDir::tempPath();
        name += QLatin1Char('-') + QString::number(::getuid());
    }
    QString lockDir = QDir(base).filePath(name);
    QDir().mkpath(lockDir);
    const QFileInfo info(lockDir);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid()) {
        // Someone else's folder under our name: take a fresh one of our own instead.
        QByteArray tmpl = QFile::encodeName(QDir(base).filePath(name + QStringLiteral("-XXXXXX")));
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("no lock folder for the database engine");
        lockDir = QFile::decodeName(tmpl);
    }
    QFile::setPermissions(lockDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
}

void CreateShopDatabase(const QString& path, const QString& user, const QString& password)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw std::runtime_error(("the database file already exists: " + path).toStdString());
    PrepareEmbeddedEngine();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString script = SchemaScript();
    fb::ConnectParams p;
    p.database = path;
    p.user = user;
    p.password = password;
    fb::Attachment db;
    // A create that fails leaves no file of its own (fb::Attachment::create).
    db.create(p, 8192);
    try {
        fb::runScript(db, script);
        db.detach();
    } catch (...) {
        // A half-made database must not pass for the shop's: a later create would refuse to replace
        // it. The file was not there before this call.
        try {
            db.drop();
        } catch (const std::exception&) {
            try {
                db.detach();
            } catch (const std::exception&) {
                // The connection goes with the file below.
            }
            QFile::remove(path);
        }
        throw;
    }
}

std::optional<qint64> ReadDataVersion(fb::Attachment& database)
{
    try {
        return fb::inTransaction(database, fb::WorkOptions::readOnly(), [](fb::Transaction& tr) {
            fb::Query q(tr, QStringLiteral("SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE"));
            std::optional<qint64> v;
            if (q.fetchOne())
                v = q.field(0).toInt64();
            return v;
        });
    } catch (const fb::Error&) {
        return std::nullopt;
    }
}
