/*
 * Paints the box that follows a drag, with its shadow built from stacked translucent fills, and a
 * one-pixel divider line.
 */
#include "widgets/grid/mosra_grid/widgets/mosra_shadow.h"

#include <QPainter>

QRectF MosraShadowContainer::paint(QPainter &p) const {
    p.save();
    // grey at 50 %, spread 5, blur 7, 3 down: a few widening translucent rings
    for (int i = 7; i >= 1; --i) {
        // The alpha rises from 4 for the outermost fill to 32 for the innermost, and as the fills
        // overlap, the shadow darkens towards the box.
        QColor c(128, 128, 128, int(128.0 / 7 * (8 - i) / 4));
        p.fillRect(rect.adjusted(-5 - i / 2.0, -5 - i / 2.0 + 3, 5 + i / 2.0, 5 + i / 2.0 + 3), c);
    }
    p.fillRect(rect, backgroundColor);
    p.setPen(QPen(borderColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
    return rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
}

void MosraShadowLine::paint(QPainter &p, const QRectF &slot) const {
    if (axis == Qt::Horizontal)
        p.fillRect(QRectF(slot.left(), slot.top(), slot.width(), 1), color);
    else
        p.fillRect(QRectF(slot.left(), slot.top(), 1, slot.height()), color);
}
