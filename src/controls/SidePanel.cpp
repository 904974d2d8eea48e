/*
 * Builds a left-docked frame with a 26-pixel header (a bold caption and a collapse button) above a
 * stretching content area, and switches it between full width and a narrow strip. All visible
 * state comes from the fields `collapsed_` and `expandedWidth_`: every setter changes one field
 * and then calls applyState, which sets child visibility, the arrow, the tooltip and the fixed
 * width. The button's click runs toggle, which goes through setCollapsed, so the change signal is
 * emitted only on a real change. paintEvent draws the header gradient over the frame, and when the
 * panel is folded it also fills the strip below the header.
 */
#include "controls/SidePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// Runs applyState at the end, so a new panel already has its expanded width and its left arrow
// before it is shown.
TSidePanel::TSidePanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("pnSideHeader"));
    // The header's height is also the height of the gradient band that paintEvent draws.
    header_->setFixedHeight(26);
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(6, 0, 2, 0);
    caption_ = new QLabel(header_);
    caption_->setObjectName(QStringLiteral("lblSideCaption"));
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setStyleSheet(QStringLiteral("color: white;"));
    button_ = new QToolButton(header_);
    button_->setObjectName(QStringLiteral("btnSideCollapse"));
    button_->setAutoRaise(true);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setFixedSize(20, 20);
    // The caption's stretch factor of 1 takes the spare width and pushes the button to the right
    // edge.
    headerLayout->addWidget(caption_, 1);
    headerLayout->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, &TSidePanel::toggle);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("pnSideContent"));
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    outer->addWidget(header_);
    outer->addWidget(content_, 1);
    applyState();
}

QString TSidePanel::caption() const { return caption_->text(); }

void TSidePanel::setCaption(const QString& caption) { caption_->setText(caption); }

// The static_cast holds because the constructor gives `content_` a QVBoxLayout and nothing else
// replaces it.
QVBoxLayout* TSidePanel::contentLayout() const { return static_cast<QVBoxLayout*>(content_->layout()); }

void TSidePanel::setExpandedWidth(int width)
{
    // The width can never drop below the strip width. For example, setExpandedWidth(10) stores 24.
    expandedWidth_ = std::max(width, kCollapsedWidth);
    applyState();
}

void TSidePanel::setCollapsed(bool collapsed)
{
    // Returning early when nothing changes keeps collapsedChanged from firing on repeated calls
    // with the same value.
    if (collapsed == collapsed_)
        return;
    collapsed_ = collapsed;
    applyState();
    Q_EMIT collapsedChanged(collapsed_);
}

void TSidePanel::applyState()
{
    content_->setVisible(!collapsed_);
    caption_->setVisible(!collapsed_);
    // The arrow points the way the panel will move.
    button_->setArrowType(collapsed_ ? Qt::RightArrow : Qt::LeftArrow);
    button_->setToolTip(collapsed_ ? QStringLiteral("펼치기") : QStringLiteral("접기"));
    // The fixed width is what folds the panel: 24 pixels when collapsed, otherwise
    // `expandedWidth_`.
    setFixedWidth(collapsed_ ? kCollapsedWidth : expandedWidth_);
}

void TSidePanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect head(0, 0, width(), header_->height());
    QLinearGradient g(head.topLeft(), head.bottomLeft());
    g.setColorAt(0, QColor(0x5B, 0x8F, 0xC9));
    g.setColorAt(1, QColor(0x2F, 0x5D, 0x95));
    p.fillRect(head, g);
    if (collapsed_) {
        // The folded strip keeps the header colour from top to bottom.
        QLinearGradient side(QPointF(0, 0), QPointF(width(), 0));
        side.setColorAt(0, QColor(0x5B, 0x8F, 0xC9));
        side.setColorAt(1, QColor(0x2F, 0x5D, 0x95));
        // head.bottom() is 25 for a 26-pixel header, so the strip starts at y = 26 and covers the
        // rest of the height. Unlike the header's top-to-bottom gradient, this one runs left to
        // right.
        p.fillRect(QRect(0, head.bottom() + 1, width(), height() - head.height()), side);
    }
}
