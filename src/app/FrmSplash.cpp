/*
 * Draws a fixed 520 by 300 borderless splash window entirely in paintEvent. showNow shows it
 * synchronously, so it appears before the application's event loop starts.
 */
#include "app/FrmSplash.h"

#include "app/FormSize.h"
#include "app/VersionInfo.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFrmSplash::TFrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    // Showing the splash must not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(520, 300);
}

void TFrmSplash::showNow()
{
    CenterOnScreen(this);
    show();
    // repaint paints at once instead of scheduling an update. processEvents then lets the window
    // system put it on screen without handling any user input.
    repaint();
    QGuiApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0.0, QColor(0x1f, 0x4e, 0x8c));
    bg.setColorAt(1.0, QColor(0x0c, 0x22, 0x44));
    p.fillRect(rect(), bg);

    p.setPen(QColor(0xff, 0xc8, 0x3d));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect().adjusted(10, 10, -11, -11), 8, 8);

    QFont title = font();
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 70, width(), 70), Qt::AlignCenter, QStringLiteral("Varen 고객관리"));

    QFont sub = font();
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(0xd8, 0xe4, 0xf5));
    p.drawText(QRect(0, 150, width(), 30), Qt::AlignCenter, QStringLiteral("고객관리 · 판매 · 재고"));

    sub.setPixelSize(13);
    p.setFont(sub);
    // The last two lines sit in 24-pixel rows, 70 and 46 pixels above the bottom, so they follow
    // the window's height.
    p.drawText(QRect(0, height() - 70, width(), 24), Qt::AlignCenter, GetVersionText());
    p.drawText(QRect(0, height() - 46, width(), 24), Qt::AlignCenter, QStringLiteral("잠시만 기다려 주세요..."));
}
