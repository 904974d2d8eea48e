#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr char kRaise[] = "raise\n";
constexpr int kConnectMs = 1000;
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::nameFor(const QString& title)
{
    // The socket lives in the temporary folder: a plain file name, unique per title and user.
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("varen-%1-%2").arg(QString::fromLatin1(hash)).arg(uint(::getuid()));
}

bool SingleInstance::tryRun()
{
    if (server_)
        return true;
    // Two copies started at the same moment must not both find nobody and both listen.
    QLockFile lock(QDir::temp().filePath(name_ + QStringLiteral(".lock")));
    lock.tryLock(5000);
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(kConnectMs)) {
            probe.write(kRaise);
            probe.waitForBytesWritten(kConnectMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left by a copy that crashed must not lock the program out.
    QLocalServer::removeServer(name_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto check = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kRaise)
                    emit raiseRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, check);
        check();
    }
}
