#pragma once

#include <QColor>
#include <QRectF>
#include <Qt>

class QPainter;

// The floating box shown under the pointer while a column (or a row) is
// dragged: filled, a 1-pixel border, one soft grey shadow below.
struct MosraShadowContainer {
    QRectF rect;
    double horizontalPadding = 10;
    QColor backgroundColor;
    QColor borderColor;
    // Draws the box and answers the content rectangle inside its padding.
    QRectF paint(QPainter &p) const;
};

// A one-pixel divider along its axis.
struct MosraShadowLine {
    Qt::Orientation axis = Qt::Horizontal;
    QColor color;
    void paint(QPainter &p, const QRectF &slot) const;
};
