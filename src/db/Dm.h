#pragma once
#include <QObject>

// The data module: created before any window, it fixes the process-wide formats and configuration
// paths, decides between single-PC and shared mode, resets the operator record and owns the database
// connection and the services that several windows share.
class TDm : public QObject {
    Q_OBJECT
public:
    explicit TDm(QObject* parent = nullptr);
    ~TDm() override;

    // The creation sequence, run once at start-up.
    void DataModuleCreate();
    // Rolls back and disconnects; safe to call twice.
    void DataModuleDestroy();

    static TDm* instance();

private:
    void DecideMode();
};

// The process-wide mode, fixed at data-module creation: true = single PC on the embedded engine
// ("단독"), false = shared database server ("공유").
bool SinglePcMode();
void SetSinglePcMode(bool single);
