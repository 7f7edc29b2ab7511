#pragma once

#include "util/delay_timer.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

// Milliseconds a press must last to count as a long press, everywhere.
inline constexpr int kLongPressMs = 500;

// The long-press clock of a press: started by the press, stopped by the
// release or by a move of more than `slop` pixels; fires once per press. It
// runs on the steady clock (util/delay_timer.h).
class LongPress : public QObject {
public:
    LongPress(std::function<void()> onFire, QObject *parent);

    void start(QPoint at = {});
    void stop();
    // Stops when the pointer has left the press by more than `slop`.
    void moved(QPoint at, int slop);
    bool isActive() const;
    // Whether it fired since the last start: the release then is no click.
    bool fired() const { return fired_; }
    QPoint startedAt() const { return at_; }

private:
    std::function<void()> onFire_;
    DelayTimer *timer_;
    QPoint at_;
    bool fired_ = false;
};

// The one pressable of the kit: hover, press, long press, Enter and Space,
// and the click. The click of the mouse is delivered on a later turn, after
// the mouse event has returned, since a click may rebuild what holds the
// widget and delete it; a widget deleted before then gets no click.
class Pressable : public QWidget {
    Q_OBJECT
public:
    explicit Pressable(QWidget *parent = nullptr);

    bool isHovered() const { return hovered_; }
    bool isDown() const { return pressed_; }

protected:
    // Where a press counts (inside the margin, say).
    virtual QRect pressRect() const { return rect(); }
    // A widget that cannot be pressed lets the press go on to its parent.
    virtual bool canPress() const { return true; }
    // Whether Enter and Space press it while it has the focus.
    virtual bool pressesByKey() const { return false; }
    virtual bool hasClick() const = 0;
    virtual bool hasLongPress() const { return false; }
    // Each hook reads its callback afresh; the widget may be gone once it returns.
    virtual void click() = 0;
    virtual void longPress() {}

    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

    // Calls `fn` (a copy) as the callback of a press: the copy outlives the widget.
    static void call(std::function<void()> fn) {
        if (fn)
            fn();
    }

private:
    LongPress *long_;
    bool hovered_ = false;
    bool pressed_ = false;
};
