#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace fb {
class Attachment;
}

// The yearly recalculation of this year's birthdays, anniversaries and ages of every customer.
class TFrmReCalculateDays : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReCalculateDays(fb::Attachment& database, QWidget* parent = nullptr);

    // Opens the window modally on the data module's connection; the hub's ReCalculateDays calls it.
    static void Execute(QWidget* parent);

    QLabel* lblInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnStart = nullptr;

    void btnStartClick();

private:
    fb::Attachment& database_;
};
