/*
 * Draws dashed outlines and thin dimension lines behind child widgets. For an outline, the shape's
 * path is split into contours, each is walked by length while dash and gap lengths are taken in
 * turn, and the dashes come back as one path to be stroked. The line painters first work out plain
 * segments from the area's size and then draw them, so the geometry can be had without a QPainter.
 * The widgets hold such a painter as a value and call it on each paint event.
 */
#include "widgets/dashed_container.h"

#include "widgets/layout/flex_layout.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// The index is checked before use, so it may rest one past the end between calls: {3, 5} gives 3,
// 5, 3. An empty list gives 0, which dashPath() takes as the sign to stop.
double CircularIntervalList::next() {
    if (values.isEmpty())
        return 0;
    if (index >= values.size())
        index = 0;
    return values[index++];
}

namespace {
// Makes each subpath a path of its own, because QPainterPath measures length over the whole path
// while dashes are counted per contour.
QList<QPainterPath> contours(const QPainterPath &source) {
    QList<QPainterPath> out;
    for (int i = 0; i < source.elementCount(); ++i) {
        const QPainterPath::Element e = source.elementAt(i);
        if (e.isMoveTo()) {
            out.append(QPainterPath(QPointF(e.x, e.y)));
        } else if (e.isLineTo()) {
            if (out.isEmpty())
                out.append(QPainterPath(QPointF()));
            out.last().lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < source.elementCount()) {
            if (out.isEmpty())
                out.append(QPainterPath(QPointF()));
            // QPainterPath stores a cubic as three elements: the first control point, the second
            // and the end. The two read ahead here are skipped below.
            const auto c2 = source.elementAt(i + 1), end = source.elementAt(i + 2);
            out.last().cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            i += 2;
        }
    }
    return out;
}

QPointF pointAt(const QPainterPath &c, double distance) {
    return c.pointAtPercent(c.percentAtLength(std::clamp(distance, 0.0, c.length())));
}

// The piece of a contour between two distances along it, as a polyline.
void addPiece(QPainterPath &out, const QPainterPath &c, double from, double to) {
    // A dash that passes the end of the contour is cut there.
    to = std::min(to, c.length());
    if (to <= from)
        return;
    out.moveTo(pointAt(c, from));
    // Curves are followed by chords of at most one unit. A piece from 0 to 2.5 gets points at 0, 1
    // and 2 and, from the line after the loop, at 2.5.
    constexpr double step = 1;
    for (double d = from + step; d < to; d += step)
        out.lineTo(pointAt(c, d));
    out.lineTo(pointAt(c, to));
}
} // namespace

QPainterPath dashPath(const QPainterPath &source, CircularIntervalList &intervals) {
    QPainterPath result;
    for (const QPainterPath &c : contours(source)) {
        const double length = c.length();
        double distance = 0;
        bool draw = true;
        // With a contour of 10 and lengths 3 and 5, the dashes are 0 to 3 and 8 to 10. That uses
        // three lengths, so the next contour opens with a dash of 5.
        while (distance < length) {
            const double len = intervals.next();
            if (len <= 0)
                break; // no lengths: nothing would ever advance
            if (draw)
                addPiece(result, c, distance, distance + len);
            distance += len;
            draw = !draw;
        }
    }
    return result;
}

QPainterPath DashPathPainter::outline(const QSizeF &size) const {
    const QRectF r(QPointF(0, 0), size);
    // The radius comes from the width alone, so only a square area gives a circle.
    if (shape == DashedShape::circle)
        return roundedPath(r, Radii::all(size.width() / 2));
    return roundedPath(r, Radii::all(radius));
}

QPainterPath DashPathPainter::dashes(const QSizeF &size) const {
    // A fresh list for each call, so that repaints at one size put the dashes in the same places.
    CircularIntervalList intervals{{dashLength, gapLength}};
    return dashPath(outline(size), intervals);
}

void DashPathPainter::paint(QPainter &p, const QSizeF &size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The path is already cut into dashes, so the pen is solid. Flat caps end each dash at its own
    // length instead of reaching into the gap.
    p.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(dashes(size));
    p.restore();
}

DashedContainer::DashedContainer(QWidget *child, DashedContainerArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), child_(child) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setCrossAlignment(CrossAxisAlignment::start);
    if (child) {
        // The outline follows the child's size.
        l->addWidget(child, 1);
    }
}

DashPathPainter DashedContainer::painter() const { return args_; }

void DashedContainer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Half the stroke inside, so the outline is not cut at the edges.
    const double inset = args_.strokeWidth / 2;
    // With a stroke of 2, a widget 100 wide gets its outline from 1 to 99, and the stroke covers 0
    // to 100.
    p.translate(inset, inset);
    painter().paint(p, QSizeF(width() - 2 * inset, height() - 2 * inset));
}

QList<LineSegment> MarkPainter::lines(const QSizeF &size) const {
    const double w = size.width(), h = size.height();
    if (axis == Qt::Horizontal) {
        // The line is centred and then limited by the padding: width 100, length 40 and no padding
        // give 30 to 70, while no length and a padding of 10 give 10 to 90. The ticks stand at
        // these ends and span the height inside the padding.
        const double half = length.value_or(w) / 2;
        const double x1 = std::max(padding.left, w / 2 - half);
        const double x2 = std::min(w / 2 + half, w - padding.right);
        const double y = h / 2;
        return {{{x1, y}, {x2, y}}, {{x1, padding.top}, {x1, h - padding.bottom}}, {{x2, padding.top}, {x2, h - padding.bottom}}};
    }
    // The same with the axes swapped: here the top and bottom padding limit the line, and the
    // ticks run from left to right.
    const double half = length.value_or(h) / 2;
    const double y1 = std::max(padding.top, h / 2 - half);
    const double y2 = std::min(h - padding.bottom, h / 2 + half);
    const double x = w / 2;
    return {{{x, y1}, {x, y2}}, {{padding.left, y1}, {w - padding.right, y1}}, {{padding.left, y2}, {w - padding.right, y2}}};
}

namespace {
void drawSegments(QPainter &p, const QColor &color, const QList<LineSegment> &segments) {
    p.save();
    p.setPen(QPen(color, 1));
    for (const auto &s : segments)
        p.drawLine(s.from, s.to);
    p.restore();
}
} // namespace

void MarkPainter::paint(QPainter &p, const QSizeF &size) const { drawSegments(p, color, lines(size)); }

LineSegment HorizontalLine::line(const QSizeF &size) const {
    // Relies on lines() putting the main line before the ticks.
    return MarkPainter{length, padding, color, Qt::Horizontal}.lines(size).first();
}

void HorizontalLine::paint(QPainter &p, const QSizeF &size) const { drawSegments(p, color, {line(size)}); }

LinePainterView::LinePainterView(MarkPainter mark, QWidget *child, QWidget *parent) : QWidget(parent), mark_(mark) {
    place(child);
}

LinePainterView::LinePainterView(HorizontalLine line, QWidget *child, QWidget *parent) : QWidget(parent), line_(line) {
    place(child);
}

void LinePainterView::place(QWidget *child) {
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setMainAlignment(MainAxisAlignment::center);
    if (child)
        l->addWidget(child);
}

void LinePainterView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Each constructor fills exactly one of the two optionals, so one branch applies for the
    // widget's whole life.
    if (mark_)
        mark_->paint(p, QSizeF(size()));
    else if (line_)
        line_->paint(p, QSizeF(size()));
}
