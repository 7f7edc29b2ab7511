/*
 * Runs an action on a click. A left press arms a flag, and the release that follows runs the
 * action if it comes inside the box. InkBox passes both events on to this logic, repaints on each
 * change, and paints its rounded overlay only while hovered or held.
 */
#include "widgets/editor/tap_box.h"

#include "widgets/box_decoration.h"
#include "util/theme.h"

#include <QMouseEvent>
#include <QPainter>

TapBox::TapBox(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap)) {}

void TapBox::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        down_ = true;
    e->accept();
}

void TapBox::mouseReleaseEvent(QMouseEvent *e) {
    const bool hit = down_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Disarmed on every release, so a press let go outside the box cannot count towards a later
    // one.
    down_ = false;
    e->accept();
    if (hit && onTap_) {
        // The action may replace this box; keep the handler alive while it runs.
        const auto action = onTap_;
        action();
    }
}

InkBox::InkBox(std::function<void()> onTap, double radius, QWidget *parent)
    : TapBox(std::move(onTap), parent), radius_(radius) {
    // Without this attribute Qt sends no HoverEnter or HoverLeave, which event() turns into
    // repaints.
    setAttribute(Qt::WA_Hover);
}

bool InkBox::event(QEvent *e) {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
        update();
    return TapBox::event(e);
}

void InkBox::mousePressEvent(QMouseEvent *e) {
    TapBox::mousePressEvent(e);
    update();
}

void InkBox::mouseReleaseEvent(QMouseEvent *e) {
    TapBox::mouseReleaseEvent(e);
    update();
}

void InkBox::paintEvent(QPaintEvent *) {
    if (!underMouse() && !isDown())
        return;
    QPainter p(this);
    BoxDecoration d;
    d.color = ThemeColor::buttonOverlay();
    d.radius = Radii::all(radius_);
    d.paint(p, QRectF(rect()));
}
