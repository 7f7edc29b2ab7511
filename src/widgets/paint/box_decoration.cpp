/*
 * Paints decorated boxes through a QPainter and offers two integer helpers, for margins and for
 * alignment. BoxDecoration::paint layers its parts from back to front: shadows, plain colour,
 * gradient, border. The outlines all come from roundedPath, so fill, border and shadow agree on
 * the corners. A blurred shadow is drawn as a stack of cut-out paths, which shadowRings keeps in a
 * small cache for each thread, stored without colour or position so that paintShadow can reuse
 * them for equal boxes elsewhere.
 */
#include "widgets/paint/box_decoration.h"

#include <QLinearGradient>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

QMargins Insets::margins() const {
    return QMargins(int(std::lround(left)), int(std::lround(top)), int(std::lround(right)), int(std::lround(bottom)));
}

// Each axis is centred unless a flag names an edge. QRect::right() is x + width - 1, hence the +
// 1: in an area from x 10 of width 100, a box 30 wide aligned right starts at 109 + 1 - 30 = 80
// and covers 80 to 109.
QRect alignedIn(const QRect &area, QSize size, Qt::Alignment alignment) {
    int x = area.x() + (area.width() - size.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = area.x();
    else if (alignment & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    int y = area.y() + (area.height() - size.height()) / 2;
    if (alignment & Qt::AlignTop)
        y = area.y();
    else if (alignment & Qt::AlignBottom)
        y = area.bottom() + 1 - size.height();
    return QRect(QPoint(x, y), size);
}

QPainterPath roundedPath(const QRectF &r, const Radii &radii) {
    QPainterPath path;
    if (radii.isZero()) {
        path.addRect(r);
        return path;
    }
    // No corner may exceed half the shorter side, or neighbouring arcs would overlap: a 100 x 20
    // box with radius 16 is drawn with radius 10.
    const double maxR = std::min(r.width(), r.height()) / 2;
    const double tl = std::min(radii.topLeft, maxR), tr = std::min(radii.topRight, maxR);
    const double br = std::min(radii.bottomRight, maxR), bl = std::min(radii.bottomLeft, maxR);
    // The outline runs clockwise from the top edge. arcTo takes the bounding square of the full
    // circle and counts angles counter-clockwise from three o'clock, so each corner sweeps -90
    // degrees.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

namespace {
// The rings of a blurred shadow around a box of one size, from its top left:
// cutting the box out of each ring is the costly part of the shadow, and a view
// paints the same box over and over.
struct ShadowRings {
    QSizeF size;
    Radii radii;
    QPointF offset;
    // A negative blur marks an unused slot: paintShadow asks for rings only with a blur above 0,
    // so such a slot cannot match.
    double blur = -1, spread = 0;
    QList<QPainterPath> rings; // outermost first
};

// The returned reference points into the cache of this thread and holds only until its slot is
// reused, so use it at once and do not store it.
const QList<QPainterPath> &shadowRings(const QSizeF &size, const Radii &radii, const BoxShadow &shadow) {
    constexpr int kKept = 16;
    thread_local std::array<ShadowRings, kKept> kept;
    thread_local int next = 0;
    // The key holds whatever shapes the paths. Colour is missing from it because it is applied
    // while painting; a new field that alters the geometry must be compared here too.
    for (const ShadowRings &k : kept)
        if (k.blur == shadow.blurRadius && k.size == size && k.radii == radii && k.offset == shadow.offset &&
            k.spread == shadow.spreadRadius)
            return k.rings;
    const QRectF rect(QPointF(0, 0), size);
    const QRectF base = rect.translated(shadow.offset)
                            .adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius,
                                      shadow.spreadRadius);
    const QPainterPath inner = roundedPath(rect, radii);
    ShadowRings &k = kept[size_t(next)];
    // Slots are overwritten in turn, the oldest entry first, whether or not it was used lately.
    next = (next + 1) % kKept;
    k = ShadowRings{size, radii, shadow.offset, shadow.blurRadius, shadow.spreadRadius, {}};
    // About one ring for each pixel of blur, but at least 4: a blur of 10 grows in steps of 1, a
    // blur of 2 in steps of 0.5.
    const int steps = std::max(4, int(shadow.blurRadius));
    for (int i = steps; i >= 1; --i) {
        const double grow = shadow.blurRadius * i / steps;
        Radii r = radii;
        r.topLeft += grow;
        r.topRight += grow;
        r.bottomRight += grow;
        r.bottomLeft += grow;
        // Each ring is the whole grown shape minus the box, not a thin band, so rings overlap and
        // their alphas build up towards the box. The box is cut out at its own place, without the
        // shadow's offset.
        k.rings.append(roundedPath(base.adjusted(-grow, -grow, grow, grow), r).subtracted(inner));
    }
    return k.rings;
}
} // namespace

void paintShadow(QPainter &p, const QRectF &rect, const Radii &radii, const BoxShadow &shadow) {
    p.save();
    p.setPen(Qt::NoPen);
    if (shadow.blurRadius <= 0) {
        const QRectF base = rect.translated(shadow.offset)
                                .adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius,
                                          shadow.spreadRadius);
        p.setBrush(shadow.color);
        p.drawPath(roundedPath(base, radii));
        p.restore();
        return;
    }
    // Rings fading outwards approximate the blur; the inner box is left out so
    // a translucent box in front does not darken.
    const QList<QPainterPath> &rings = shadowRings(rect.size(), radii, shadow);
    const int steps = int(rings.size());
    const double alpha = shadow.color.alphaF();
    // The cached paths start at the origin, so the painter is moved to the box instead.
    p.translate(rect.topLeft());
    for (int i = steps; i >= 1; --i) {
        QColor c = shadow.color;
        // Outer rings are fainter. With 4 steps the outermost gets 0.25 / 4 * 2.2 = 0.1375 of the
        // colour's alpha and the innermost 1 / 4 * 2.2 = 0.55; with at least 4 steps the value
        // stays within the range of setAlphaF.
        c.setAlphaF(alpha * (1.0 - double(i - 1) / steps) / steps * 2.2);
        p.setBrush(c);
        p.drawPath(rings[steps - i]);
    }
    p.restore();
}

void BoxDecoration::paint(QPainter &p, const QRectF &rect) const {
    if (isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto &s : shadows)
        paintShadow(p, rect, radius, s);
    const QPainterPath path = roundedPath(rect, radius);
    p.setPen(Qt::NoPen);
    if (color) {
        p.setBrush(*color);
        p.drawPath(path);
    }
    if (gradient && !gradient->colors.isEmpty()) {
        // begin and end are fractions of the box, so (0, 0) to (1, 1) runs from its top left to
        // its bottom right.
        QLinearGradient g(rect.left() + gradient->begin.x() * rect.width(), rect.top() + gradient->begin.y() * rect.height(),
                          rect.left() + gradient->end.x() * rect.width(), rect.top() + gradient->end.y() * rect.height());
        const auto n = gradient->colors.size();
        // Colours are spread evenly: three land at 0, 0.5 and 1. A single colour is put at 0,
        // which avoids dividing by zero.
        for (qsizetype i = 0; i < n; ++i)
            g.setColorAt(n == 1 ? 0 : double(i) / double(n - 1), gradient->colors[i]);
        p.setBrush(g);
        p.drawPath(path);
    }
    if (border && border->width > 0) {
        // A pen is centred on its path, so the path moves inwards by half the width to keep the
        // stroke inside the box. The radius shrinks alike: radius 8 with width 2 gives a path of
        // radius 7 whose outer edge is 8 again.
        const double w = border->width;
        p.setPen(QPen(border->color, w));
        p.setBrush(Qt::NoBrush);
        Radii inner = radius;
        inner.topLeft = std::max(0.0, inner.topLeft - w / 2);
        inner.topRight = std::max(0.0, inner.topRight - w / 2);
        inner.bottomRight = std::max(0.0, inner.bottomRight - w / 2);
        inner.bottomLeft = std::max(0.0, inner.bottomLeft - w / 2);
        p.drawPath(roundedPath(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), inner));
    }
    p.restore();
}
