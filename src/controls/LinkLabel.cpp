/*
 * Makes a plain-text label act as a link. Hovering swaps the text colour. A left release inside
 * the label, or Enter, Return or Space, emits clicked and then tries Open, and paintEvent draws
 * the underline itself. Opening goes through one process-wide opener held in a function-local
 * static, and falls back to QDesktopServices when none is set. isOpenable gates every attempt.
 */
#include "controls/LinkLabel.h"

#include "app/Helpers.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
TLinkLabel::Opener& opener()
{
    static TLinkLabel::Opener o;
    return o;
}
} // namespace

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Plain text keeps markup in the text from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setHot(false);
}

TLinkLabel::TLinkLabel(const QString& text, const QUrl& url, QWidget* parent) : TLinkLabel(parent)
{
    setText(text);
    url_ = url;
}

void TLinkLabel::setOpener(Opener o) { opener() = std::move(o); }

bool TLinkLabel::isOpenable(const QUrl& url)
{
    if (IsWebAddress(url))
        return true;
    // Besides web addresses, only mailto URLs with no host pass; the scheme is compared in lower
    // case, so MAILTO works too.
    return url.isValid() && url.host().isEmpty() && url.scheme().toLower() == QLatin1String("mailto");
}

bool TLinkLabel::Open() const
{
    if (!isOpenable(url_))
        return false;
    // An empty std::function falls through to the desktop opener.
    if (opener())
        return opener()(url_);
    return QDesktopServices::openUrl(url_);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the label cancels the click, as on a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // clicked is emitted even when Open refuses the address.
        Q_EMIT clicked();
        Open();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT clicked();
        Open();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    setHot(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // The underline is drawn here: the label's own text drawing leaves it out for some fonts.
    const QFontMetrics fm = fontMetrics();
    const QRect r = style()->itemTextRect(fm, contentsRect(), int(alignment()), isEnabled(), text());
    // The line sits underlinePos below the baseline, at least one pixel, and spans the text's
    // advance from the left of the laid-out text rect.
    const int y = r.top() + fm.ascent() + std::max(1, fm.underlinePos());
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), std::max(1, fm.lineWidth())));
    p.drawLine(r.left(), y, r.left() + fm.horizontalAdvance(text()), y);
}

void TLinkLabel::setHot(bool hot)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, hot ? QColor(0xD3, 0x4A, 0x12) : QColor(0x1A, 0x4F, 0xB8));
    setPalette(pal);
}
