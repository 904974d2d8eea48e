/*
 * A shared list of visible notices gives each new one the lowest free stack place, and restingPos
 * turns that place into a position above the bottom-right corner. ShowPopUp builds an animation
 * group: a slide up from below the screen, then, when a show time is set, a pause and an opacity
 * fade whose end calls finish. ClosePopUp replaces any running group with a fade from the current
 * opacity. finish frees the place, hides the window and resets the opacity. The destructor also
 * removes the notice, so the list never holds a deleted widget.
 */
#include "controls/NotifyPopup.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <algorithm>
#include <vector>

namespace {
// Notices now up, for the stacking.
std::vector<TNotifyPopup*>& shownPopups()
{
    static std::vector<TNotifyPopup*> popups;
    return popups;
}
} // namespace

TNotifyPopup::TNotifyPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The notice is shown without being activated, so it does not take keyboard focus from the
    // window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

TNotifyPopup::~TNotifyPopup()
{
    auto& popups = shownPopups();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
}

void TNotifyPopup::setTitle(const QString& title)
{
    title_ = title;
    update();
}

void TNotifyPopup::setText(const QString& text)
{
    text_ = text;
    update();
}

QRect TNotifyPopup::screenArea() const
{
    const QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024 by 768 area is assumed.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QPoint TNotifyPopup::restingPos() const
{
    const QRect area = screenArea();
    // As many notices as fit one above the other; further ones start again at the bottom.
    const int rows = std::max(1, area.height() / kHeight);
    // Example: an area 1040 pixels high holds 6 rows; place 7 lands in row 1 and rests 300 pixels
    // above the bottom edge.
    const int row = std::max(place_, 0) % rows;
    return {area.right() + 1 - kWidth, area.bottom() + 1 - (row + 1) * kHeight};
}

void TNotifyPopup::ShowPopUp()
{
    // Deleting the old group also deletes its slide and fade children, and the QPointer members go
    // null, so a repeated call starts clean.
    if (sequence_)
        sequence_->stop();
    delete sequence_;
    auto& popups = shownPopups();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    // The lowest free place.
    place_ = 0;
    // Example: with places 0 and 2 taken, this notice gets place 1.
    while (std::any_of(popups.begin(), popups.end(), [this](const TNotifyPopup* p) { return p->place_ == place_; }))
        ++place_;
    popups.push_back(this);

    const QPoint rest = restingPos();
    const QPoint below(rest.x(), screenArea().bottom() + 1);
    setWindowOpacity(1.0);

    sequence_ = new QSequentialAnimationGroup(this);
    slide_ = new QPropertyAnimation(this, "pos", sequence_);
    slide_->setStartValue(below);
    slide_->setEndValue(rest);
    slide_->setDuration(animationTime_);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    sequence_->addAnimation(slide_);
    // With a show time of 0 there is no pause, fade or finish connection, so nothing hides the
    // notice except a click or ClosePopUp.
    if (showTime_ > 0) {
        sequence_->addPause(showTime_);
        auto* fade = new QPropertyAnimation(this, "windowOpacity", sequence_);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(animationTime_);
        sequence_->addAnimation(fade);
        connect(sequence_, &QAbstractAnimation::finished, this, &TNotifyPopup::finish);
    }

    // With no slide time the notice appears straight at rest; when a show time is set, the
    // zero-length slide still runs first in the group.
    move(animationTime_ > 0 ? below : rest);
    show();
    raise();
    if (sound_)
        QApplication::beep();
    // With both times 0 the group is never started.
    if (animationTime_ > 0 || showTime_ > 0)
        sequence_->start();
}

void TNotifyPopup::ClosePopUp()
{
    if (!isVisible())
        return;
    if (sequence_)
        sequence_->stop();
    delete sequence_;
    // With no fade time the notice hides at once.
    if (animationTime_ == 0)
        return finish();
    sequence_ = new QSequentialAnimationGroup(this);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", sequence_);
    // Starting from the current opacity lets a close during the automatic fade carry on from where
    // it is.
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    fade->setDuration(animationTime_);
    sequence_->addAnimation(fade);
    connect(sequence_, &QAbstractAnimation::finished, this, &TNotifyPopup::finish);
    sequence_->start();
}

void TNotifyPopup::finish()
{
    auto& popups = shownPopups();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    place_ = -1;
    hide();
    // The opacity is restored after hiding, so the hidden widget is not left transparent.
    setWindowOpacity(1.0);
    Q_EMIT closed();
}

void TNotifyPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel antialiased border on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x3C, 0x7B, 0xD8));
    g.setColorAt(1, QColor(0x0E, 0x2A, 0x5C));
    p.fillRect(rect(), g);
    p.setPen(QPen(QColor(0xB8, 0xD0, 0xF0), 1));
    p.drawRect(r);

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    // The title leaves 34 pixels on the right for the close mark, which is centred 16 pixels from
    // the edge.
    const QRect titleRect(8, 6, width() - 34, 22);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title_);
    // Close mark; the whole notice closes on a click.
    p.setPen(QPen(Qt::white, 1.5));
    const QPointF c(width() - 16, 17);
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.drawLine(QPointF(8, 30.5), QPointF(width() - 8, 30.5));

    QFont body = bold;
    body.setPointSizeF(bold.pointSizeF() * 1.15);
    p.setFont(body);
    p.setPen(Qt::white);
    QString text = text_;
    // Both CR LF and a lone CR become LF, so either line-break style wraps the same.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    p.drawText(QRect(10, 36, width() - 20, height() - 44), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void TNotifyPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release anywhere on the notice closes it, not only on the mark; clicked is emitted
    // first.
    if (event->button() == Qt::LeftButton) {
        Q_EMIT clicked();
        ClosePopUp();
    }
}
