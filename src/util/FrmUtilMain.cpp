/*
 * Builds the utility's window: a bold caption made from the name and the text GetVersionText
 * returns, above a stretch that keeps the caption at the top of a 420 by 240 window.
 */
#include "util/FrmUtilMain.h"

#include "app/VersionInfo.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmUtilMain::TFrmUtilMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmUtilMain"));
    setWindowTitle(QStringLiteral("Varen 유틸리티"));
    auto* layout = new QVBoxLayout(this);
    dspCaption_ = new QLabel(this);
    dspCaption_->setObjectName(QStringLiteral("dspCaption"));
    QFont f = dspCaption_->font();
    f.setBold(true);
    dspCaption_->setFont(f);
    // The version stands in square brackets after the name.
    dspCaption_->setText(QStringLiteral("Varen 유틸리티 [") + GetVersionText() + QLatin1Char(']'));
    layout->addWidget(dspCaption_);
    layout->addStretch();
    resize(420, 240);
}
