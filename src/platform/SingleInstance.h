#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user: the first copy listens on a local socket named after the program and
// the user; a later copy finds it there, asks it to come to the front and is refused.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The guard's name for a program title and the current user.
    static QString nameFor(const QString& title);

    // True when this is the only copy (it now holds the name). False when another copy holds it; that
    // copy has then been asked to raise its window.
    bool tryRun();
    bool isRunning() const { return server_ != nullptr; }
    const QString& name() const { return name_; }

Q_SIGNALS:
    // Another copy was started and refused.
    void raiseRequested();

private:
    void acceptConnections();

    QString name_;
    QLocalServer* server_ = nullptr;
};
