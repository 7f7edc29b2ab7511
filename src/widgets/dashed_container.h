#pragma once

#include "widgets/box_decoration.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QWidget>
#include <optional>

class QPainter;

// Alternating dash and gap lengths, handed out one after the other for ever.
struct CircularIntervalList {
    QList<double> values;
    int index = 0;
    double next();
};

// The dashes of every contour of `source`: each contour starts with a dash and
// takes its lengths from `intervals`, which runs on from contour to contour.
QPainterPath dashPath(const QPainterPath &source, CircularIntervalList &intervals);

enum class DashedShape { rectangle, circle };

// A dashed outline of a w × h area.
struct DashPathPainter {
    QColor color;
    double strokeWidth = 1;
    double dashLength = 3;
    double gapLength = 3;
    double radius = 0;
    DashedShape shape = DashedShape::rectangle;

    QPainterPath outline(const QSizeF &size) const;
    QPainterPath dashes(const QSizeF &size) const;
    void paint(QPainter &p, const QSizeF &size) const;
};

// A dashed container is told what its outline painter is.
using DashedContainerArgs = DashPathPainter;

// A child with a dashed outline drawn behind it over its full size.
class DashedContainer : public QWidget {
    Q_OBJECT
public:
    DashedContainer(QWidget *child, DashedContainerArgs args, QWidget *parent = nullptr);
    DashPathPainter painter() const;
    QWidget *child() const { return child_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DashedContainerArgs args_;
    QWidget *child_;
};

struct LineSegment {
    QPointF from, to;
    bool operator==(const LineSegment &) const = default;
};

// A dimension line with a tick at each end, across the middle of its area.
struct MarkPainter {
    std::optional<double> length; // none: the full width (height when vertical)
    Insets padding;
    QColor color = KitColor::dashedLine();
    Qt::Orientation axis = Qt::Horizontal;

    // The line, then the two ticks.
    QList<LineSegment> lines(const QSizeF &size) const;
    void paint(QPainter &p, const QSizeF &size) const;
};

// One horizontal line across the middle of its area, without ticks.
struct HorizontalLine {
    std::optional<double> length;
    Insets padding;
    QColor color = KitColor::dashedLine();

    LineSegment line(const QSizeF &size) const;
    void paint(QPainter &p, const QSizeF &size) const;
};

// A view that draws a MarkPainter or a HorizontalLine behind an optional child
// (the label laid over the middle of the line).
class LinePainterView : public QWidget {
    Q_OBJECT
public:
    LinePainterView(MarkPainter mark, QWidget *child = nullptr, QWidget *parent = nullptr);
    LinePainterView(HorizontalLine line, QWidget *child = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void place(QWidget *child);
    std::optional<MarkPainter> mark_;
    std::optional<HorizontalLine> line_;
};
