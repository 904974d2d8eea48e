#pragma once
#include <QWidget>

class QLabel;

// The companion utility's window. Its jobs (downloads, alias registration, remote support, account
// control) arrive with the utility's own work; for now it shows what it is and its version.
class TFrmUtilMain : public QWidget {
    Q_OBJECT
public:
    explicit TFrmUtilMain(QWidget* parent = nullptr);

private:
    QLabel* dspCaption_ = nullptr;
};
