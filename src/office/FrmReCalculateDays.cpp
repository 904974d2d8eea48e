/*
 * Runs the yearly recalculation of every customer's this-year birthday, anniversary and age from a
 * modal window. The start button hands the work to RecalculateDays and passes it a progress
 * callback that sizes and advances the bar. It then shows the count of customers read, or reports
 * the error that stopped the run.
 */
#include "office/FrmReCalculateDays.h"

#include "app/Application.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "db/Dm.h"
#include "office/Anniversary.h"
#include "office/SolarLunar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// The bar starts at range 0 to 1 with value 0, so before a run it reads "0 / 1".
TFrmReCalculateDays::TFrmReCalculateDays(fb::Attachment& database, QWidget* parent)
    : QDialog(parent), database_(database)
{
    setObjectName(QStringLiteral("FrmReCalculateDays"));
    setWindowTitle(QStringLiteral("금년생일 및 기념일을  정리합니다."));
    setModal(true);

    lblInfo = new QLabel(QStringLiteral("모든 고객의 금년 생일, 기념일과 나이를 다시 계산합니다."), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    btnStart = new QPushButton(QStringLiteral("정리 시작"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnStart, 0, Qt::AlignRight);
    resize(420, 130);

    connect(btnStart, &QPushButton::clicked, this, &TFrmReCalculateDays::btnStartClick);
}

void TFrmReCalculateDays::Execute(QWidget* parent)
{
    TFrmReCalculateDays dlg(TDm::instance()->Database, parent);
    dlg.exec();
}

void TFrmReCalculateDays::btnStartClick()
{
    btnStart->setEnabled(false);
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    // The range is set only when the row count differs from the current maximum. With 5000 rows
    // the window repaints at rows 200, 400 and so on, 25 times in all.
    const auto progress = [this](int row, int rows) {
        if (ProgressBar1->maximum() != rows)
            ProgressBar1->setRange(0, rows);
        ProgressBar1->setValue(row);
        // Let the bar repaint now and then; no input reaches the window meanwhile.
        if (row % 200 == 0 || row == rows)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        // Rows committed before an exception stay written. Refused lunar dates are shown one by
        // one while the run goes on.
        const RecalcResult done = RecalculateDays(database_, Clock::instance().today(), progress, &TSolarLunar::ShowError);
        // The end is shown, also when there was nothing to do and the bar never moved.
        ProgressBar1->setRange(0, std::max(done.rows, 1));
        ProgressBar1->setValue(ProgressBar1->maximum());
        // With no customers the maximum is 1, so "%v / %m" would read "1 / 1". The fixed text
        // reads "0 / 0".
        ProgressBar1->setFormat(QStringLiteral("%1 / %1").arg(done.rows));
        lblInfo->setText(QStringLiteral("정리가 끝났습니다. (고객 %1명)").arg(done.rows));
    } catch (const std::exception& e) {
        // A customer row held past the lock wait gets its own refusal text; any other error is
        // shown as it is.
        if (IsCustomerBusy(e))
            ShowError(CustomerBusyRefusal(QString::fromUtf16(kAppTitle)));
        else
            ShowError(e, QString::fromUtf16(kAppTitle));
    }
    // Both the success path and the catch reach this line, so the button is enabled again after a
    // failed run too.
    btnStart->setEnabled(true);
}
