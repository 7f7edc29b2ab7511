#pragma once

#include "util/delay_timer.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <optional>

class QPainter;
class QVariantAnimation;

// What a scrolling area reports of one axis.
struct MosraScrollMetrics {
    double minExtent = 0, maxExtent = 0, pixels = 0, viewport = 0;
    bool scrollable() const { return maxExtent > minExtent; }
    bool sameExtents(const MosraScrollMetrics &o) const {
        return minExtent == o.minExtent && maxExtent == o.maxExtent && pixels == o.pixels && viewport == o.viewport;
    }
};

struct MosraScrollbarArgs {
    double thickness = 3;
    double thicknessWhileDragging = 8;
    double radius = 1.5;
    double radiusWhileDragging = 4;
};

// The thin fading thumb over the grid body: shown on scrolling, faded out
// 1200 ms after the last one, draggable after a 100 ms press. It draws into
// the owner's painter and asks the owner to repaint only its own strip.
class MosraScrollbar : public QObject {
    Q_OBJECT
public:
    enum class Axis { none, vertical, horizontal };
    static constexpr double kMargin = 3, kMinThumb = 36, kMinOverscrollThumb = 8;
    static constexpr int kFadeMs = 250, kFadeOutDelayMs = 1200, kPressMs = 100, kThicknessMs = 100;

    explicit MosraScrollbar(MosraScrollbarArgs args, QObject *parent = nullptr);

    void setArgs(const MosraScrollbarArgs &args);
    // A scroll of one axis (update, or end with `ended`).
    void onScroll(Axis axis, const MosraScrollMetrics &metrics, bool ended = false);
    // The area the bar lies over, in the owner's coordinates.
    void setArea(const QRectF &area) { area_ = area; }
    void setRightToLeft(bool rtl) { rtl_ = rtl; }

    void paint(QPainter &p, bool dark) const;
    double opacity() const { return opacity_; }
    Axis axis() const { return axis_; }
    QRectF thumbRect() const;
    QRectF trackRect() const;
    bool hitTest(const QPointF &p) const;
    bool dragging() const { return dragging_; }

    // Pointer handling; answers whether the bar took the press.
    bool press(const QPointF &p);
    // Moves the drag; answers the content's new pixels when it moved.
    std::optional<double> move(const QPointF &p);
    void release();

Q_SIGNALS:
    void repaintNeeded(const QRectF &strip);

private:
    double along(const QPointF &p) const { return axis_ == Axis::vertical ? p.y() : p.x(); }
    double trackLength() const;
    double thumbLength() const;
    void fadeIn();
    void startFadeOut();
    void repaint();
    double currentThickness() const;
    double currentRadius() const;

    MosraScrollbarArgs args_;
    QRectF area_;
    bool rtl_ = false;
    Axis axis_ = Axis::none;
    MosraScrollMetrics vertical_, horizontal_;
    bool hasVertical_ = false, hasHorizontal_ = false;
    double opacity_ = 0;
    double thicknessT_ = 0;
    QVariantAnimation *fade_;
    QVariantAnimation *thick_;
    // On the steady clock, so a busy machine can neither start a drag before
    // the press has lasted nor fade the bar early.
    DelayTimer fadeOutTimer_{kFadeOutDelayMs};
    DelayTimer pressTimer_{kPressMs};
    bool pressing_ = false;
    bool dragging_ = false;
    double lastDrag_ = 0;
};
