/*
 * Turns mouse and key events into clicks and long presses. A left press sets pressed_ and starts
 * the LongPress timer; the release ends both, and posts click() if it falls inside pressRect() and
 * no long press was taken. A release without an accepted press is passed on.
 */
#include "widgets/button/pressable.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

LongPress::LongPress(std::function<void()> onFire, QObject *parent)
    : QObject(parent), onFire_(std::move(onFire)), timer_(new DelayTimer(kLongPressMs, this)) {
    connect(timer_, &DelayTimer::timeout, this, [this] {
        fired_ = true;
        // The copy keeps the callback alive if it deletes this object; fired_ is set earlier
        // because no member may be touched afterwards.
        const auto fn = onFire_;
        if (fn)
            fn();
    });
}

void LongPress::start(QPoint at) {
    at_ = at;
    fired_ = false;
    timer_->start();
}

void LongPress::stop() { timer_->stop(); }

void LongPress::moved(QPoint at, int slop) {
    // Horizontal and vertical distance are added: with a slop of 10, a move of 6 and 5 makes 11
    // and stops the clock.
    if (timer_->isActive() && (at - at_).manhattanLength() > slop)
        timer_->stop();
}

bool LongPress::isActive() const { return timer_->isActive(); }

Pressable::Pressable(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    long_ = new LongPress(
        [this] {
            if (pressed_ && canPress() && hasLongPress())
                longPress();
        },
        this);
}

void Pressable::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !canPress()) {
        e->ignore();
        return;
    }
    pressed_ = true;
    long_->start(e->position().toPoint());
    update();
}

void Pressable::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !pressed_) {
        e->ignore();
        return;
    }
    pressed_ = false;
    long_->stop();
    update();
    // A long hold that a long press took is no click; without one it still clicks.
    const bool longTaken = long_->fired() && hasLongPress();
    if (!longTaken && pressRect().contains(e->position().toPoint()) && canPress() && hasClick())
        // Posted to the application, not to the widget: the click may delete the widget.
        QMetaObject::invokeMethod(
            qApp,
            [self = QPointer<Pressable>(this)] {
                if (self)
                    self->click();
            },
            Qt::QueuedConnection);
}

void Pressable::mouseMoveEvent(QMouseEvent *e) {
    // Only the long press is lost: coming back before the release still gives a click.
    if (pressed_ && !pressRect().contains(e->position().toPoint()))
        long_->stop();
    QWidget::mouseMoveEvent(e);
}

void Pressable::enterEvent(QEnterEvent *) {
    hovered_ = true;
    update();
}

void Pressable::leaveEvent(QEvent *) {
    hovered_ = false;
    update();
}

void Pressable::keyPressEvent(QKeyEvent *e) {
    const int k = e->key();
    if (pressesByKey() && canPress() && hasClick() && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        // Runs directly, so it must return at once: the widget may be gone.
        click();
        return;
    }
    QWidget::keyPressEvent(e);
}
