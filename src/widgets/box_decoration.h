#pragma once

#include "util/theme.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;
class QPainterPath;

// Room on the four sides of a box, in logical pixels.
struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;

    static constexpr Insets all(double v) { return {v, v, v, v}; }
    static constexpr Insets symmetric(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
    constexpr double width() const { return left + right; }
    constexpr double height() const { return top + bottom; }
    QMargins margins() const;
    QRectF shrink(const QRectF &r) const { return r.adjusted(left, top, -right, -bottom); }
    constexpr Insets operator+(const Insets &o) const {
        return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
    }
    bool operator==(const Insets &) const = default;
};

// Corner radii: top-left, top-right, bottom-right, bottom-left.
struct Radii {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;

    static constexpr Radii all(double r) { return {r, r, r, r}; }
    bool isZero() const { return topLeft == 0 && topRight == 0 && bottomRight == 0 && bottomLeft == 0; }
    bool operator==(const Radii &) const = default;
};

struct BorderSide {
    QColor color;
    double width = 1;
};

struct BoxShadow {
    QColor color = KitColor::softShadow();
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;
};

// A left-to-right (or any direction) linear gradient across the box.
struct LinearGradient {
    QList<QColor> colors;
    QPointF begin{0, 0.5}; // fractions of the box
    QPointF end{1, 0.5};
};

// Fill, border, corners, shadows and gradient of a box, drawn as one.
struct BoxDecoration {
    std::optional<QColor> color;
    std::optional<BorderSide> border;
    Radii radius;
    QList<BoxShadow> shadows;
    std::optional<LinearGradient> gradient;

    bool isEmpty() const { return !color && !border && shadows.isEmpty() && !gradient; }
    void paint(QPainter &p, const QRectF &rect) const;
};

// A box of `size` in `area`, placed by `alignment`; a direction without a flag is centred.
QRect alignedIn(const QRect &area, QSize size, Qt::Alignment alignment);

// A rounded rectangle path with per-corner radii.
QPainterPath roundedPath(const QRectF &r, const Radii &radii);
// A soft shadow under a rounded rectangle.
void paintShadow(QPainter &p, const QRectF &rect, const Radii &radii, const BoxShadow &shadow);
