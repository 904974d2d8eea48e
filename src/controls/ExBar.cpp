/*
 * Paints the side menu by hand. layoutBar computes a rectangle for every shown group header, group
 * body and item, and painting, hit tests, tool tips and the size hints all read those stored
 * rectangles. After any change to groups, visibility or folding, layoutBar must run again (Repaint
 * does this and also refreshes hover and geometry), or the screen and the hit tests go stale. A
 * left press records what it hit, and the release counts as a click only on that same item or
 * header. hover_ holds the item under the cursor for the underline and the hand cursor.
 */
#include "controls/ExBar.h"

#include <QCursor>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
// An expanded group with two visible items takes 26 + 6 + 2×24 + 6 = 86 pixels, and the next group
// starts 10 pixels below it.
constexpr int kMargin = 8;
constexpr int kHeaderHeight = 26;
constexpr int kItemHeight = 24;
constexpr int kBodyPadding = 6;
constexpr int kGroupGap = 10;
constexpr int kIconSize = 16;

const QColor kHeaderTop(0x4F, 0x86, 0xC6);
const QColor kHeaderBottom(0x23, 0x4E, 0x86);
const QColor kBodyColor(0xEE, 0xF3, 0xFA);
const QColor kItemColor(0x1F, 0x3A, 0x60);
const QColor kHoverColor(0xD3, 0x4A, 0x12);
} // namespace

TExBar::TExBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // paintEvent fills the whole widget first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

int TExBar::AddGroup(const QString& caption)
{
    groups_.push_back(Group{caption});
    layoutBar();
    // Numbers are indexes into groups_; only Clear starts them again from 0.
    return int(groups_.size()) - 1;
}

int TExBar::AddItem(int group, const QString& caption, const QString& hint, const QIcon& icon)
{
    if (group < 0 || group >= groupCount())
        return -1;
    items_.push_back(Item{group, caption, hint, icon});
    layoutBar();
    return int(items_.size()) - 1;
}

void TExBar::Clear()
{
    groups_.clear();
    items_.clear();
    // Resetting these keeps any stale index from pointing at a removed item.
    hover_ = pressedItem_ = pressedGroup_ = -1;
    Repaint();
}

QString TExBar::groupCaption(int group) const
{
    return group >= 0 && group < groupCount() ? groups_[std::size_t(group)].caption : QString();
}

QString TExBar::itemCaption(int item) const
{
    return item >= 0 && item < itemCount() ? items_[std::size_t(item)].caption : QString();
}

QString TExBar::itemHint(int item) const
{
    return item >= 0 && item < itemCount() ? items_[std::size_t(item)].hint : QString();
}

int TExBar::itemGroup(int item) const { return item >= 0 && item < itemCount() ? items_[std::size_t(item)].group : -1; }

bool TExBar::isItemVisible(int item) const
{
    return item >= 0 && item < itemCount() && items_[std::size_t(item)].visible;
}

void TExBar::setItemVisible(int item, bool visible)
{
    if (item >= 0 && item < itemCount())
        items_[std::size_t(item)].visible = visible;
}

bool TExBar::isGroupExpanded(int group) const
{
    return group >= 0 && group < groupCount() && groups_[std::size_t(group)].expanded;
}

void TExBar::setGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= groupCount())
        return;
    groups_[std::size_t(group)].expanded = expanded;
    Repaint();
}

void TExBar::Repaint()
{
    layoutBar();
    trackHover();
    updateGeometry();
    update();
}

void TExBar::layoutBar()
{
    // sizeHint's width does not depend on the layout, so calling it here is fine; it keeps w at
    // 160 or more, so a narrow widget gets rectangles wider than itself.
    const int w = std::max(width(), sizeHint().width()) - 2 * kMargin;
    int y = kMargin;
    // Items of hidden or folded groups, and hidden items, keep this empty rect, which drops them
    // from hit tests and painting.
    for (auto& item : items_)
        item.rect = QRect();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        Group& group = groups_[g];
        int visible = 0;
        for (const auto& item : items_)
            visible += item.group == int(g) && item.visible;
        // A group with no visible item gets no header and leaves no gap.
        group.shown = visible > 0;
        group.header = group.body = QRect();
        if (!group.shown)
            continue;
        group.header = QRect(kMargin, y, w, kHeaderHeight);
        y += kHeaderHeight;
        // A folded group takes only its header and the gap after it.
        if (group.expanded) {
            int iy = y + kBodyPadding;
            for (auto& item : items_) {
                if (item.group != int(g) || !item.visible)
                    continue;
                item.rect = QRect(kMargin, iy, w, kItemHeight);
                iy += kItemHeight;
            }
            // Body height is padding, items, padding: 6 + 48 + 6 = 60 for two items.
            group.body = QRect(kMargin, y, w, iy + kBodyPadding - y);
            y = group.body.bottom() + 1;
        }
        y += kGroupGap;
    }
}

// Reads the rectangles of the last layoutBar; an empty bar gives just the margin, 8.
int TExBar::laidOutHeight() const
{
    int bottom = 0;
    for (const auto& g : groups_)
        if (g.shown)
            bottom = std::max(bottom, (g.body.isNull() ? g.header : g.body).bottom() + 1);
    return bottom + kMargin;
}

int TExBar::itemAt(const QPoint& pos) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].rect.contains(pos))
            return int(i);
    return -1;
}

int TExBar::groupAt(const QPoint& pos) const
{
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].shown && groups_[g].header.contains(pos))
            return int(g);
    return -1;
}

QRect TExBar::itemRect(int item) const { return item >= 0 && item < itemCount() ? items_[std::size_t(item)].rect : QRect(); }

QRect TExBar::groupRect(int group) const
{
    return group >= 0 && group < groupCount() ? groups_[std::size_t(group)].header : QRect();
}

QSize TExBar::sizeHint() const
{
    int widest = 0;
    const QFontMetrics fm(font());
    for (const auto& g : groups_)
        widest = std::max(widest, fm.horizontalAdvance(g.caption) + 30);
    for (const auto& i : items_)
        widest = std::max(widest, fm.horizontalAdvance(i.caption) + kIconSize + 30);
    return {std::max(widest, 160) + 2 * kMargin, laidOutHeight()};
}

// All groups as laid out: a scroll area around the bar then scrolls instead of cutting them off.
QSize TExBar::minimumSizeHint() const { return {120, laidOutHeight()}; }

bool TExBar::event(QEvent* event)
{
    // The item rect makes the tip vanish once the cursor leaves the item. The event is consumed
    // whether a tip is shown or not.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int item = itemAt(help->pos());
        if (item >= 0 && !itemHint(item).isEmpty())
            QToolTip::showText(help->globalPos(), itemHint(item), this, itemRect(item));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TExBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    QFont bold = font();
    bold.setBold(true);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        if (!group.shown)
            continue;
        // The frame spans header and body; for a folded group it is the header alone.
        const QRect whole = group.body.isNull() ? group.header : group.header.united(group.body);
        QPainterPath frame;
        // The half-pixel inset puts the 1-pixel outline on pixel centres under antialiasing.
        frame.addRoundedRect(QRectF(whole).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.fillPath(frame, kBodyColor);

        QPainterPath head;
        head.addRoundedRect(QRectF(group.header).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        QLinearGradient grad(group.header.topLeft(), group.header.bottomLeft());
        grad.setColorAt(0, kHeaderTop);
        grad.setColorAt(1, kHeaderBottom);
        p.fillPath(head, grad);
        p.setPen(Qt::white);
        p.setFont(bold);
        p.drawText(group.header.adjusted(10, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, group.caption);
        // Fold mark: a chevron pointing where a click takes the group.
        const QPointF c(group.header.right() - 13, group.header.center().y() + 0.5);
        // Expanded gives d = -3: the middle point sits 1.5 above the ends, pointing up, the way a
        // click folds. Folded flips it down.
        const qreal d = group.expanded ? -3 : 3;
        p.setPen(QPen(Qt::white, 1.6));
        p.drawPolyline(QPolygonF{QPointF(c.x() - 4, c.y() - d / 2), QPointF(c.x(), c.y() + d / 2),
                                 QPointF(c.x() + 4, c.y() - d / 2)});
        // The outline is drawn last, over the header's gradient.
        p.setPen(kHeaderBottom);
        p.drawPath(frame);
    }
    p.setFont(font());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        // Hidden items and items of folded or hidden groups have no rect and are skipped.
        if (item.rect.isNull())
            continue;
        QRect r = item.rect.adjusted(10, 0, -6, 0);
        if (!item.icon.isNull()) {
            item.icon.paint(&p, QRect(r.left(), r.center().y() - kIconSize / 2, kIconSize, kIconSize));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(kHeaderTop);
            // A dot takes the icon's place, so captions stay aligned.
            p.drawEllipse(QPointF(r.left() + kIconSize / 2.0, r.center().y() + 0.5), 2.5, 2.5);
        }
        r.setLeft(r.left() + kIconSize + 6);
        const bool hot = int(i) == hover_;
        QFont f = font();
        f.setUnderline(hot);
        p.setFont(f);
        p.setPen(hot ? kHoverColor : kItemColor);
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, item.caption);
    }
}

void TExBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedItem_ = itemAt(event->position().toPoint());
    // A press on an item never also counts for a group.
    pressedGroup_ = pressedItem_ < 0 ? groupAt(event->position().toPoint()) : -1;
}

void TExBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int item = itemAt(pos);
    const int group = groupAt(pos);
    const int pressedItem = pressedItem_;
    const int pressedGroup = pressedGroup_;
    // Cleared before the signal or the toggle, so the next press starts fresh whatever a connected
    // slot does.
    pressedItem_ = pressedGroup_ = -1;
    // A press and a release on the same place make a click.
    if (item >= 0 && item == pressedItem)
        Q_EMIT itemClicked(item);
    else if (group >= 0 && group == pressedGroup)
        setGroupExpanded(group, !isGroupExpanded(group));
}

void TExBar::mouseMoveEvent(QMouseEvent* event)
{
    const int item = itemAt(event->position().toPoint());
    // Repaints only when the hot item changes, not on every move.
    if (item != hover_) {
        hover_ = item;
        setCursor(item >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TExBar::leaveEvent(QEvent* event)
{
    // Leaving the bar drops the underline and the hand cursor.
    if (hover_ >= 0) {
        hover_ = -1;
        unsetCursor();
        update();
    }
    QWidget::leaveEvent(event);
}

void TExBar::trackHover()
{
    // Items move when others are hidden or groups fold: the hot item is the one under the cursor now.
    hover_ = underMouse() ? itemAt(mapFromGlobal(QCursor::pos())) : -1;
    if (hover_ >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TExBar::resizeEvent(QResizeEvent* event)
{
    // A new width changes every rectangle, and the item under the cursor may change with it.
    layoutBar();
    trackHover();
    QWidget::resizeEvent(event);
}
