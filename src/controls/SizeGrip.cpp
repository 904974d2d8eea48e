/*
 * Draws a 16×16 size grip as six raised 2×2 dots, with a light dot offset by one pixel under each
 * dark one.
 */
#include "controls/SizeGrip.h"

#include <QPainter>

// The size is fixed at the 16×16 hint, so the dot positions in paintEvent line up with the
// widget's edges.
TSizeGrip::TSizeGrip(QWidget* parent) : QSizeGrip(parent) { setFixedSize(sizeHint()); }

void TSizeGrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Dots on the diagonals towards the bottom right corner: 1, 2, then 3 of them.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col <= row; ++col) {
            // For 16×16, row 0 gives a dot at (11,11), and row 2 gives dots at (3,11), (7,7) and
            // (11,3).
            const int x = width() - 4 - 4 * (row - col) - 1;
            const int y = height() - 4 - 4 * col - 1;
            p.fillRect(x + 1, y + 1, 2, 2, light);
            p.fillRect(x, y, 2, 2, dark);
        }
    }
}
