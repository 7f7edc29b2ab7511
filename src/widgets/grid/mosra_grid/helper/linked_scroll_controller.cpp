/*
 * Keeps the scroll offsets of several views in step. A position that moves first links itself,
 * through its controller and the group, as a driver on the positions of the other attached
 * controllers, hands them the new value and then moves itself. Moves travel back up as changed()
 * from position to controller to group, which reports offsetChanged only when the offset differs
 * from the last one reported. A link is recorded on both sides, in the driver's peerActivities and
 * the activity's drivers, so ending one must clear both. Positions are children of their
 * controller, and controllers of their group.
 */
#include "widgets/grid/mosra_grid/helper/linked_scroll_controller.h"

#include <QPointF>
#include <QVariantAnimation>
#include <algorithm>
#include <memory>

// ---- activity

LinkedScrollActivity::~LinkedScrollActivity() {
    for (LinkedScrollPosition *d : std::as_const(drivers))
        d->peerActivities.remove(this);
}

ScrollDirection LinkedScrollActivity::commonDirection() const {
    std::optional<ScrollDirection> common;
    for (LinkedScrollPosition *d : drivers) {
        if (!common)
            common = d->userScrollDirection();
        else if (*common != d->userScrollDirection())
            return ScrollDirection::idle;
    }
    return common.value_or(ScrollDirection::idle);
}

// ---- position

LinkedScrollPosition::LinkedScrollPosition(LinkedScrollController *owner, double pixels)
    : QObject(owner), owner_(owner), pixels_(pixels) {}

LinkedScrollPosition::~LinkedScrollPosition() {
    stopAnimation();
    // Peers' activities hold this position as a raw pointer in their drivers, so it must withdraw
    // before it goes.
    beginActivity();
    linkedActivity.reset();
}

void LinkedScrollPosition::applyContentDimensions(double minScrollExtent, double maxScrollExtent) {
    min_ = minScrollExtent;
    // std::clamp in setPixelsPlain needs min <= max: extents of 0 and -50 become 0 and 0.
    max_ = std::max(minScrollExtent, maxScrollExtent);
    hasContent_ = true;
}

void LinkedScrollPosition::applyViewportDimension(double value) {
    // The first report counts as a change too, because viewport_ is still empty.
    if (viewport_ && *viewport_ == value)
        return;
    viewport_ = value;
    viewportChanged_ = true;
}

void LinkedScrollPosition::updateUserScrollDirection(ScrollDirection direction) { direction_ = direction; }

void LinkedScrollPosition::beginActivity() {
    const auto peers = peerActivities;
    // Emptied up front, so no pointer to an activity freed below stays in the set.
    peerActivities.clear();
    for (LinkedScrollActivity *a : peers) {
        a->drivers.remove(this);
        // With drivers A and B on one position, B keeps it linked when A leaves. When B leaves
        // too, the reset below frees a, which must not be used after it.
        if (a->drivers.isEmpty()) {
            LinkedScrollPosition *p = a->delegate;
            p->updateUserScrollDirection(ScrollDirection::idle);
            p->linkedActivity.reset(); // goes idle
        }
    }
    linkedActivity.reset();
}

// Peers get the unclamped value and clamp it to their own extents, so views of different length
// can end at different offsets. The result is this position's overscroll alone: 120 against a
// maximum of 100 moves it to 100 and answers 20.
double LinkedScrollPosition::setPixels(double value) {
    if (value == pixels_)
        return 0;
    // Set before linking, since commonDirection reads it from the drivers.
    updateUserScrollDirection(value > pixels_ ? ScrollDirection::forward : ScrollDirection::reverse);
    if (owner_->canLinkWithPeers()) {
        const auto activities = owner_->linkWithPeers(this);
        for (LinkedScrollActivity *a : activities) {
            // link() has already put this position into a->drivers; this is the other half of the
            // link.
            peerActivities.insert(a);
            a->delegate->updateUserScrollDirection(a->commonDirection());
            a->delegate->setPixelsPlain(value);
        }
    }
    return setPixelsPlain(value);
}

// Like setPixels but without clamping, here and on the peers, so a jump can pass the extents or
// come before they are known.
void LinkedScrollPosition::forcePixels(double value) {
    if (value == pixels_)
        return;
    updateUserScrollDirection(value > pixels_ ? ScrollDirection::forward : ScrollDirection::reverse);
    if (owner_->canLinkWithPeers()) {
        const auto activities = owner_->linkWithPeers(this);
        for (LinkedScrollActivity *a : activities) {
            peerActivities.insert(a);
            a->delegate->updateUserScrollDirection(a->commonDirection());
            a->delegate->forcePixelsPlain(value);
        }
    }
    forcePixelsPlain(value);
}

void LinkedScrollPosition::jumpTo(double value) {
    stopAnimation();
    beginActivity();
    forcePixels(value);
    updateUserScrollDirection(ScrollDirection::idle);
}

double LinkedScrollPosition::setPixelsPlain(double value) {
    double target = value;
    if (hasContent_)
        target = std::clamp(value, min_, max_);
    forcePixelsPlain(target);
    return value - target;
}

void LinkedScrollPosition::forcePixelsPlain(double value) {
    if (value == pixels_)
        return;
    // Set before the signal, because the group reads offset() while handling it.
    pixels_ = value;
    Q_EMIT changed();
}

void LinkedScrollPosition::animateTo(double value, int durationMs, const QEasingCurve &curve,
                                     std::function<void()> done) {
    stopAnimation();
    beginActivity();
    // Nothing to animate: done runs before this call returns, so callers must be ready for that.
    if (value == pixels_ || durationMs <= 0) {
        forcePixels(value);
        if (done)
            done();
        return;
    }
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(pixels_);
    anim->setEndValue(value);
    anim->setDuration(durationMs);
    anim->setEasingCurve(curve);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPixels(v.toDouble()); });
    // Runs only when the animation reaches its end; stopAnimation cuts the connection, so an
    // interrupted animation does not call done.
    connect(anim, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        updateUserScrollDirection(ScrollDirection::idle);
        if (done)
            done();
    });
    animation_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

bool LinkedScrollPosition::isAnimating() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void LinkedScrollPosition::stopAnimation() {
    if (animation_) {
        QVariantAnimation *a = animation_;
        animation_ = nullptr;
        a->disconnect(this);
        a->stop();
    }
}

QString LinkedScrollPosition::toString() const {
    return QStringLiteral("LinkedScrollPosition(offset: %1, owner: %2)")
        .arg(pixels_)
        .arg(QStringLiteral("LinkedScrollController(0x%1)").arg(quintptr(owner_), 0, 16));
}

// ---- controller

LinkedScrollController::LinkedScrollController(LinkedScrollControllerGroup *group, double initialOffset)
    : QObject(group), group_(group), initialOffset_(initialOffset) {}

LinkedScrollController::~LinkedScrollController() {
    if (group_)
        group_->remove(this);
}

// A view that opens late joins at the group's current offset; the value given at creation counts
// only while no controller is attached.
double LinkedScrollController::initialScrollOffset() const {
    if (group_ && group_->hasAttached())
        return group_->offset();
    return initialOffset_;
}

LinkedScrollPosition *LinkedScrollController::attach() {
    auto *p = new LinkedScrollPosition(this, initialScrollOffset());
    positions_.append(p);
    connect(p, &LinkedScrollPosition::changed, this, &LinkedScrollController::changed);
    // The offset the views open at is no change to report.
    if (group_ && !group_->lastReported_)
        group_->lastReported_ = group_->offset();
    return p;
}

void LinkedScrollController::detach(LinkedScrollPosition *position) {
    // A pointer that is not in the list is ignored; a known one is freed at once, which also ends
    // its links.
    if (positions_.removeOne(position))
        delete position;
}

void LinkedScrollController::jumpTo(double value) {
    for (LinkedScrollPosition *p : std::as_const(positions_))
        p->jumpTo(value);
}

void LinkedScrollController::animateTo(double value, int durationMs, const QEasingCurve &curve,
                                       std::function<void()> done) {
    if (positions_.isEmpty()) {
        if (done)
            done();
        return;
    }
    // One countdown shared by all positions, set to the full count first because a position can
    // finish inside animateTo. With two, one already at the value leaves 1, and the end of the
    // other leaves 0 and calls done. If one is interrupted, the count stays above 0 and done is
    // not called.
    auto left = std::make_shared<int>(int(positions_.size()));
    for (LinkedScrollPosition *p : std::as_const(positions_))
        p->animateTo(value, durationMs, curve, [left, done] {
            if (--*left == 0 && done)
                done();
        });
}

bool LinkedScrollController::canLinkWithPeers() const {
    if (!group_)
        return false;
    const auto attached = group_->attachedControllers();
    return std::any_of(attached.begin(), attached.end(), [this](auto *c) { return c != this; });
}

QList<LinkedScrollActivity *> LinkedScrollController::linkWithPeers(LinkedScrollPosition *driver) {
    QList<LinkedScrollActivity *> all;
    if (!group_)
        return all;
    // Positions of this same controller are left out, so they do not follow one another.
    for (LinkedScrollController *c : group_->attachedControllers())
        if (c != this)
            all += c->link(driver);
    return all;
}

QList<LinkedScrollActivity *> LinkedScrollController::link(LinkedScrollPosition *driver) {
    QList<LinkedScrollActivity *> out;
    for (LinkedScrollPosition *p : std::as_const(positions_)) {
        if (!p->linkedActivity) {
            // Must come before the new activity is set, since it resets linkedActivity. It also
            // stops p from driving others: when a driven position starts to move its former
            // driver, the old link is dropped and the new one runs the other way.
            p->beginActivity();
            p->linkedActivity = std::make_unique<LinkedScrollActivity>(p);
        }
        p->linkedActivity->drivers.insert(driver);
        out.append(p->linkedActivity.get());
    }
    return out;
}

// Leaves the group now but is freed later by the event loop, so a slot on its own signals can call
// this. Clearing group_ keeps the destructor from removing it again.
void LinkedScrollController::dispose() {
    if (group_)
        group_->remove(this);
    group_ = nullptr;
    deleteLater();
}

// ---- group

LinkedScrollControllerGroup::LinkedScrollControllerGroup(QObject *parent) : QObject(parent) {}

LinkedScrollControllerGroup::~LinkedScrollControllerGroup() {
    // Each controller's destructor calls back into remove(), so the loop walks a copy.
    const auto controllers = controllers_;
    controllers_.clear();
    for (LinkedScrollController *c : controllers)
        delete c;
}

LinkedScrollController *LinkedScrollControllerGroup::addAndGet() {
    const double initial = hasAttached() ? offset() : 0;
    auto *c = new LinkedScrollController(this, initial);
    controllers_.append(c);
    connect(c, &LinkedScrollController::changed, this, &LinkedScrollControllerGroup::controllerChanged);
    return c;
}

QList<LinkedScrollController *> LinkedScrollControllerGroup::attachedControllers() const {
    QList<LinkedScrollController *> out;
    for (LinkedScrollController *c : controllers_)
        if (c->hasClients())
            out.append(c);
    return out;
}

double LinkedScrollControllerGroup::offset() const {
    for (LinkedScrollController *c : controllers_)
        if (c->hasClients())
            return c->offset();
    return 0;
}

QMetaObject::Connection LinkedScrollControllerGroup::addOffsetChangedListener(std::function<void()> listener) {
    return connect(this, &LinkedScrollControllerGroup::offsetChanged, this, std::move(listener));
}

// The first call already moves the linked controllers; the later ones find the value reached and
// just stop animations, drop links and set the direction idle.
void LinkedScrollControllerGroup::jumpTo(double value) {
    for (LinkedScrollController *c : attachedControllers())
        c->jumpTo(value);
}

void LinkedScrollControllerGroup::animateTo(double value, std::function<void()> done) {
    const auto attached = attachedControllers();
    if (attached.isEmpty()) {
        if (done)
            done();
        return;
    }
    auto left = std::make_shared<int>(int(attached.size()));
    for (LinkedScrollController *c : attached)
        c->animateTo(value, 300, easeCurve(), [left, done] {
            if (--*left == 0 && done)
                done();
        });
}

// Each changed() also runs controllerChanged, which stays silent while the offset is the one last
// reported.
void LinkedScrollControllerGroup::notifyListeners() {
    for (LinkedScrollController *c : attachedControllers())
        Q_EMIT c->changed();
    Q_EMIT contentChanged();
}

void LinkedScrollControllerGroup::applyViewportDimension(double value) {
    for (LinkedScrollController *c : attachedControllers())
        for (LinkedScrollPosition *p : c->positions())
            p->applyViewportDimension(value);
}

QEasingCurve LinkedScrollControllerGroup::easeCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The same curve as CSS "ease"; the spline starts at (0, 0) and has to end at (1, 1).
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void LinkedScrollControllerGroup::controllerChanged() {
    if (!hasAttached())
        return;
    const double now = offset();
    // Say B, second in the group, drags from 100 to 120. The first controller A is moved before it
    // and its signal reports 120; B's own signal then finds 120 already reported and ends here.
    if (lastReported_ && *lastReported_ == now)
        return;
    // Stored before the signal, so a scroll made by a listener is compared with the new value.
    lastReported_ = now;
    Q_EMIT offsetChanged();
}

void LinkedScrollControllerGroup::remove(LinkedScrollController *controller) { controllers_.removeOne(controller); }
