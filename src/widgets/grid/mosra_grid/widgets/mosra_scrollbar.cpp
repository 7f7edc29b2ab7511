/*
 * Draws one fading scroll thumb for whichever axis scrolled last and turns drags of it into scroll
 * positions. onScroll() stores the metrics of the axis, and the geometry methods work out the
 * thumb from them and the area. Two animations drive the opacity and the thickness, while two
 * timers decide when the bar fades and when a press becomes a drag. The bar does not scroll
 * anything itself: move() answers a position for the caller to apply, and a press that was taken
 * has to be followed by release().
 */
#include "widgets/grid/mosra_grid/widgets/mosra_scrollbar.h"

#include "util/theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

MosraScrollbar::MosraScrollbar(MosraScrollbarArgs args, QObject *parent)
    : QObject(parent), args_(args), fade_(new QVariantAnimation(this)), thick_(new QVariantAnimation(this)) {
    fade_->setDuration(kFadeMs);
    fade_->setEasingCurve(QEasingCurve::OutCubic); // fast out, slow in
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        opacity_ = v.toDouble();
        repaint();
    });
    thick_->setDuration(kThicknessMs);
    connect(thick_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        thicknessT_ = v.toDouble();
        repaint();
    });
    // The fade starts from the present opacity, so a bar that was still fading in does not jump to
    // full strength first.
    connect(&fadeOutTimer_, &DelayTimer::timeout, this, [this] {
        fade_->stop();
        fade_->setStartValue(opacity_);
        fade_->setEndValue(0.0);
        fade_->start();
    });
    connect(&pressTimer_, &DelayTimer::timeout, this, [this] {
        if (!pressing_)
            return;
        dragging_ = true;
        // A scroll reported between the press and this moment may have started the fade-out again,
        // so it is stopped here too.
        fadeOutTimer_.stop();
        thick_->stop();
        thick_->setStartValue(thicknessT_);
        thick_->setEndValue(1.0);
        thick_->start();
    });
}

void MosraScrollbar::setArgs(const MosraScrollbarArgs &args) {
    args_ = args;
    repaint();
}

void MosraScrollbar::onScroll(Axis axis, const MosraScrollMetrics &m, bool ended) {
    if (!m.scrollable())
        return;
    MosraScrollMetrics &stored = axis == Axis::vertical ? vertical_ : horizontal_;
    bool &has = axis == Axis::vertical ? hasVertical_ : hasHorizontal_;
    // Metrics equal to the stored ones on the same axis leave the thumb where it is; the first
    // report of an axis never counts as equal.
    const bool same = has && stored.sameExtents(m) && axis_ == axis;
    stored = m;
    has = true;
    axis_ = axis;
    if (ended) {
        // During a drag the bar has to stay visible; release() starts the fade-out instead.
        if (!dragging_)
            startFadeOut();
        return;
    }
    fadeIn();
    fadeOutTimer_.stop();
    if (!same)
        repaint();
    if (!dragging_)
        startFadeOut(); // a jump or a wheel notch has no end notification of its own
}

void MosraScrollbar::fadeIn() {
    // A fade-in already on its way is left alone, as restarting it on each scroll event would keep
    // stretching it.
    if (fade_->state() == QAbstractAnimation::Running && fade_->endValue().toDouble() == 1.0)
        return;
    if (opacity_ >= 1.0)
        return;
    fade_->stop();
    fade_->setStartValue(opacity_);
    fade_->setEndValue(1.0);
    fade_->start();
}

void MosraScrollbar::startFadeOut() { fadeOutTimer_.start(); }

void MosraScrollbar::repaint() { Q_EMIT repaintNeeded(area_); }

double MosraScrollbar::currentThickness() const {
    return args_.thickness + thicknessT_ * (args_.thicknessWhileDragging - args_.thickness);
}

double MosraScrollbar::currentRadius() const {
    return args_.radius + thicknessT_ * (args_.radiusWhileDragging - args_.radius);
}

double MosraScrollbar::trackLength() const {
    const double viewport = axis_ == Axis::vertical ? area_.height() : area_.width();
    return viewport - 2 * kMargin;
}

double MosraScrollbar::thumbLength() const {
    const MosraScrollMetrics &m = axis_ == Axis::vertical ? vertical_ : horizontal_;
    const double track = trackLength();
    const double total = m.maxExtent - m.minExtent + m.viewport;
    const double fraction = total > 0 ? std::clamp(m.viewport / total, 0.0, 1.0) : 1.0;
    // With a 200 pixel track, a viewport of 250 and a scroll range of 750, the thumb takes 250 /
    // 1000 of the track, which is 50 pixels.
    double length = std::max(std::min(track, kMinOverscrollThumb), track * fraction);
    const bool inside = m.pixels > m.minExtent && m.pixels < m.maxExtent;
    double lower = std::min(kMinThumb, track);
    if (!inside) {
        // At an end (or beyond it) the thumb shrinks with the overscroll.
        const double before = m.pixels < m.minExtent ? m.minExtent - m.pixels : 0;
        const double after = m.pixels > m.maxExtent ? m.pixels - m.maxExtent : 0;
        const double inView = m.viewport - before - after;
        // Only the lower limit shrinks, from 36 down to 8 at a fifth of the viewport: 10 pixels
        // beyond the end of a 100 pixel viewport halve it to 18. A thumb that is longer by its
        // share of the content keeps its length.
        lower *= 1 - std::clamp(1 - inView / std::max(1.0, m.viewport), 0.0, 0.2) / 0.2;
        lower = std::max(lower, std::min(kMinOverscrollThumb, track));
    }
    return std::clamp(length, lower, track);
}

QRectF MosraScrollbar::trackRect() const {
    const double lane = currentThickness() + 2 * kMargin;
    if (axis_ == Axis::vertical) {
        const double x = rtl_ ? area_.left() : area_.right() - lane;
        return {x, area_.top(), lane, area_.height()};
    }
    return {area_.left(), area_.bottom() - lane, area_.width(), lane};
}

QRectF MosraScrollbar::thumbRect() const {
    if (axis_ == Axis::none)
        return {};
    const MosraScrollMetrics &m = axis_ == Axis::vertical ? vertical_ : horizontal_;
    const double track = trackLength();
    if (!m.scrollable() || track <= 0)
        return {};
    const double length = thumbLength();
    // The scrollable() test above keeps the divisor from being zero, and the clamp holds the thumb
    // at the end of its track during overscroll.
    const double fraction = std::clamp((m.pixels - m.minExtent) / (m.maxExtent - m.minExtent), 0.0, 1.0);
    const double along = kMargin + (track - length) * fraction;
    const double t = currentThickness();
    if (axis_ == Axis::vertical) {
        const double x = rtl_ ? area_.left() + kMargin : area_.right() - kMargin - t;
        return {x, area_.top() + along, t, length};
    }
    return {area_.left() + along, area_.bottom() - kMargin - t, length, t};
}

void MosraScrollbar::paint(QPainter &p, bool dark) const {
    if (opacity_ <= 0)
        return;
    const QRectF thumb = thumbRect();
    if (thumb.isEmpty())
        return;
    QColor c = GridColor::scrollThumb(dark);
    c.setAlphaF(c.alphaF() * opacity_);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The radius may not exceed half the shorter side, or the rounded ends would overlap.
    const double r = std::min(currentRadius(), std::min(thumb.width(), thumb.height()) / 2);
    path.addRoundedRect(thumb, r, r);
    p.fillPath(path, c);
    p.restore();
}

bool MosraScrollbar::hitTest(const QPointF &pt) const {
    // The whole lane counts as a hit here, whereas press() accepts only the thumb.
    return opacity_ > 0 && axis_ != Axis::none && trackRect().contains(pt) && !thumbRect().isEmpty();
}

bool MosraScrollbar::press(const QPointF &pt) {
    if (opacity_ <= 0 || !thumbRect().contains(pt))
        return false; // a click on the track does nothing
    pressing_ = true;
    fadeOutTimer_.stop();
    fadeIn();
    lastDrag_ = along(pt);
    pressTimer_.start();
    return true;
}

std::optional<double> MosraScrollbar::move(const QPointF &pt) {
    pressTimer_.fireIfDue(); // a move may come before the timer has woken the bar
    if (!dragging_)
        return std::nullopt;
    const MosraScrollMetrics &m = axis_ == Axis::vertical ? vertical_ : horizontal_;
    const double delta = along(pt) - lastDrag_;
    // Moves made before the drag began did not get this far, so the first one after it covers the
    // whole way from the press point.
    lastDrag_ = along(pt);
    const double room = trackLength() - thumbLength();
    if (room <= 0)
        return std::nullopt;
    // The thumb has less room than the content has range, so the distance is scaled: with a range
    // of 750 and 150 pixels of room, a drag of 15 scrolls by 75.
    const double scroll = (m.maxExtent - m.minExtent) * delta / room;
    return std::clamp(m.pixels + scroll, m.minExtent, m.maxExtent);
}

void MosraScrollbar::release() {
    pressTimer_.stop();
    const bool wasDragging = dragging_;
    pressing_ = false;
    dragging_ = false;
    if (wasDragging) {
        thick_->stop();
        thick_->setStartValue(thicknessT_);
        thick_->setEndValue(0.0);
        thick_->start();
    }
    startFadeOut();
}
