/*
 * Paints the program icon at seven sizes from 16 to 256 pixels and collects them in one QIcon, so
 * each place that shows it can take the size nearest its need. Every size is drawn from the same
 * proportions, so only the line width and the rounding scale with the size.
 */
#include "app/ProgramIcon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the outline pen, which is centred on the path, stays inside
    // the pixmap.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(0x2a, 0x5c, 0x9e));
    fill.setColorAt(1, QColor(0x10, 0x2a, 0x52));
    QPainterPath shape;
    shape.addRoundedRect(box, size * 0.18, size * 0.18);
    p.fillPath(shape, fill);
    // The frame line grows with the icon: 1 pixel up to 24 pixels, 2 at 48, about 10.7 at 256.
    p.setPen(QPen(QColor(0xd8, 0xb4, 0x5a), std::max(1.0, size / 24.0)));
    p.drawPath(shape);
    QFont font(QStringLiteral("NanumGothic"));
    font.setBold(true);
    font.setPixelSize(int(size * 0.68));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}
